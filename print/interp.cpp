// The PAK interpreter.
#include "print/interp.h"

#include "print/output.h"
#include "print/pak.h"
#include "print/state.h"

namespace prt {

int propak(std::string_view pak_name, int start, bool, int, int) {
  if (start == 0 || start == -1) loadpak(pak_name);
  return 0;
}

void docommand(std::string_view command) {
  if (!command.empty() && command.front() == 'C') prt_fwrite(command.data() + 1, command.size() - 1);
}

int stop_key() { return st().stop ? 1 : 0; }

void show_block_title(int) {}

}  // namespace prt
