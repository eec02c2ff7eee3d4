// mkhelp SOURCE OUTPUT: compiles the help text into the screen file that the
// form program pages through (FORM.HLP). The output is replaced only when the
// whole source compiled; errors go to standard error as FILE:LINE: what.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cmdline.h"
#include "tools/mkhelp/help_source.h"

int main(int argc, char** argv) {
  static constexpr pc::cli::Program kProgram{
      "mkhelp", "SOURCE.txt OUTPUT.HLP",
      "Compiles the help text into the screen file the form program pages through (FORM.HLP).", {},
      "Errors go to standard error as FILE:LINE: what; the output is replaced only when all compiled."};
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkhelp SOURCE.txt OUTPUT.HLP\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mkhelp: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const helpfile::Compiled help = helpfile::compile(text.str(), argv[1]);
  for (const std::string& e : help.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!help.errors.empty()) return 1;

  const std::string temp = std::string(argv[2]) + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(help.bytes.data()), static_cast<std::streamsize>(help.bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "mkhelp: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "mkhelp: cannot replace %s\n", argv[2]);
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
