/*
 * Builds a full path from a location's drive and directory plus a file name, and names files by
 * form code. Drive and directory are resolved separately: the location's own text, MASPATH's where
 * that text is "0:", and at last the current drive or directory.
 */
#include "toolkit/paths.h"

#include <algorithm>

#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/keys.h"

namespace {

constexpr std::string_view kDefaultFromMaster = "0:";

// file_name_with_form_ext's result; holds the last one made.
std::string form_name;

std::string_view field(int off, std::size_t bytes) {
  const char* text = sess::text(off);
  return {text, static_cast<std::size_t>(std::find(text, text + bytes, '\0') - text)};
}

std::string_view drive_text(int location) { return field(location, 3); }
std::string_view directory_text(int location) {
  return field(location + 3, sess::kLocationBytes - 3);
}

}  // namespace

std::string compose_path(int location, std::string_view file_name) {
  std::string drive{drive_text(location)};
  if (drive == kDefaultFromMaster) drive = drive_text(sess::MASPATH);
  // MASPATH can itself hold "0:", hence the second test. An empty text comes here without trying
  // MASPATH.
  if (drive.empty() || drive == kDefaultFromMaster) drive = {pc::current_drive(), ':'};

  std::string directory{directory_text(location)};
  if (directory == kDefaultFromMaster) directory = directory_text(sess::MASPATH);
  if (directory.empty() || directory == kDefaultFromMaster) {
    // The drive must be settled by now, since the current directory is asked for that drive.
    const char letter = is_letter(drive[0]) ? to_upper(drive[0]) : pc::current_drive();
    directory = pc::current_directory(letter);
    if (directory.empty() || directory.back() != '\\') directory += '\\';
  }
  std::string path = drive + directory;
  path += file_name;
  return path;
}

const char* file_name_with_form_ext(std::string_view base) {
  form_name = std::string{base} + "." + std::string{sess::form_code()};
  return form_name.c_str();
}
