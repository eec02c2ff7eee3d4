// DOS character devices. A device name is a device in any folder, with or
// without an extension; DUNSK_DEV_<NAME> says where its bytes go:
// "file:PATH" appends to a host file, "pipe:COMMAND" feeds a command's
// standard input (the user's own configuration, run by /bin/sh -c),
// "pdf:PATH" typesets the job into a PDF (printer_pdf.cpp).
// Printer devices without a mapping write to a file of their own, so
// printed output is never lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "platform/printer_pdf.h"
#include "platform/video.h"

namespace pc {
namespace {

struct DeviceName {
  std::string_view name;
  Device device;
};
constexpr std::array<DeviceName, 9> kDevices{{
    {"CON", Device::Con},   {"PRN", Device::Prn},   {"LPT1", Device::Lpt1},
    {"LPT2", Device::Lpt2}, {"LPT3", Device::Lpt3}, {"AUX", Device::Aux},
    {"COM1", Device::Com1}, {"COM2", Device::Com2}, {"NUL", Device::Nul},
}};

// PRN is LPT1 and AUX is COM1 unless mapped on their own.
struct Alias {
  Device device, stands_for;
};
constexpr std::array<Alias, 2> kAliases{{{Device::Prn, Device::Lpt1}, {Device::Aux, Device::Com1}}};

Device alias_of(Device d) {
  for (auto& a : kAliases)
    if (a.device == d) return a.stands_for;
  return d;
}

std::string env_text(const std::string& name) { return get_env(name).value_or(std::string{}); }

bool make_folders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// /tmp is shared: use a folder only this user owns and can write.
std::string private_tmp_folder() {
  std::string dir = "/tmp/appraise-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 022) != 0)
    return {};
  return dir;
}

// Folder of the default printer files: $DUNSK_SPOOL, else
// $XDG_DATA_HOME/appraise, else ~/.local/share/appraise, else /tmp/appraise-<uid>.
std::string spool_folder() {
  std::string dir = env_text("DUNSK_SPOOL");
  if (dir.empty()) {
    std::string data = env_text("XDG_DATA_HOME");
    std::string home = env_text("HOME");
    if (!data.empty() && data[0] == '/')
      dir = data + "/appraise";
    else if (!home.empty() && home[0] == '/')
      dir = home + "/.local/share/appraise";
  }
  if (!dir.empty() && make_folders(dir)) return dir;
  return private_tmp_folder();
}

}  // namespace

std::string dos_host::private_temp_folder() { return private_tmp_folder(); }

namespace {

std::string_view after_prefix(std::string_view v, std::string_view prefix) {
  return v.substr(prefix.size());
}

std::FILE* append_to(const std::string& path, Device d, const char* mode) {
  if (path.empty()) {
    errno = ENOENT;
    dos_host::set_error(dos_host::kErrPathNotFound);
    return nullptr;
  }
  int fd;
  while ((fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) < 0) {
    int err = errno;
    if (err == EINTR) continue;
    if (dos_host::is_hardware_error(err) &&
        dos_host::raise_critical(err, 0, true, device_name(d)) == kRetry)
      continue;
    dos_host::set_error_from_errno(err, path);
    errno = err;
    return nullptr;
  }
  return dos_host::make_stream({dos_host::StreamSpec::Kind::File, fd, -1, device_name(d)}, mode);
}

std::FILE* pipe_to(std::string_view command, Device d, const char* mode) {
  int fds[2];
  if (command.empty()) {
    errno = EINVAL;
    dos_host::set_error(dos_host::kErrFunction);
    return nullptr;
  }
  if (pipe2(fds, O_CLOEXEC) != 0) {
    dos_host::set_error_from_errno(errno, {});
    return nullptr;
  }
  int pid = dos_host::spawn("/bin/sh", {"sh", "-c", std::string(command)}, fds[0], true);
  int err = errno;
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    dos_host::set_error_from_errno(err, {});
    errno = err;
    return nullptr;
  }
  return dos_host::make_stream({dos_host::StreamSpec::Kind::Pipe, fds[1], pid, device_name(d)}, mode);
}

}  // namespace

Device device_of(std::string_view dos_path) {
  std::string_view name = dos_path;
  if (auto sep = name.find_last_of("\\/"); sep != std::string_view::npos)
    name = name.substr(sep + 1);
  else if (name.size() >= 2 && name[1] == ':')
    name = name.substr(2);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);  // "LPT1:"
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (auto& d : kDevices)
    if (dos_host::same_name(d.name, name)) return d.device;
  return Device::None;
}

const char* device_name(Device d) {
  for (auto& n : kDevices)
    if (n.device == d) return n.name.data();
  return "";
}

std::string default_printer_file(Device d) {
  d = alias_of(d);
  if (d == Device::None || d == Device::Con || d == Device::Nul) return {};
  std::string dir = spool_folder();
  if (dir.empty()) return {};
  return dir + "/printer-" + device_name(d) + ".txt";
}

std::string default_printer_file() { return default_printer_file(Device::Prn); }

std::string device_destination(std::string_view dos_name) {
  Device d = device_of(dos_name);
  if (d == Device::None) return {};
  std::string v = env_text(std::string("DUNSK_DEV_") + device_name(d));
  if (v.empty() && alias_of(d) != d) v = env_text(std::string("DUNSK_DEV_") + device_name(alias_of(d)));
  std::string_view sv = v;
  if (sv.empty()) {
    if (d == Device::Con) return "the screen";
    if (d == Device::Nul) return "nowhere (NUL)";
    return default_printer_file(d);
  }
  if (sv.rfind("pipe:", 0) == 0) return "the command " + std::string(after_prefix(sv, "pipe:"));
  if (sv.rfind("pdf:", 0) == 0) return pdf::destination(after_prefix(sv, "pdf:"));
  if (sv.rfind("file:", 0) == 0) sv = after_prefix(sv, "file:");
  return std::string(sv);
}

namespace dos_host {

std::FILE* open_device(Device d, const char* mode) {
  std::string v = env_text(std::string("DUNSK_DEV_") + device_name(d));
  if (v.empty()) {
    if (Device base = alias_of(d); base != d) {
      std::string base_v = env_text(std::string("DUNSK_DEV_") + device_name(base));
      if (!base_v.empty()) v = base_v;
    }
  }
  if (v.empty()) {
    if (d == Device::Con) return make_stream({StreamSpec::Kind::Console, -1, -1, device_name(d)}, mode);
    if (d == Device::Nul) return make_stream({StreamSpec::Kind::Null, -1, -1, device_name(d)}, mode);
    return append_to(default_printer_file(d), d, mode);
  }
  std::string_view sv = v;
  if (sv.rfind("pipe:", 0) == 0) return pipe_to(after_prefix(sv, "pipe:"), d, mode);
  if (sv.rfind("pdf:", 0) == 0) return pdf::open(after_prefix(sv, "pdf:"), d);
  if (sv.rfind("file:", 0) == 0) sv = after_prefix(sv, "file:");
  return append_to(std::string(sv), d, mode);
}

}  // namespace dos_host

// Interrupt 5 as the BIOS does it: the 25 rows of text to the printer, each
// ended by CR LF. Characters go out as the code page 437 bytes they are, as
// they would have to a PC printer, except the control codes (shown on screen
// as symbols), which a printer would obey: those become blanks. Trailing
// blanks are left off.
void default_print_screen() {
  auto vm = video_memory();
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; c < kCols; ++c) {
      std::uint8_t ch = vm[static_cast<std::size_t>((r * kCols + c) * 2)];
      line += ch < 0x20 || ch == 0x7F ? ' ' : static_cast<char>(ch);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\r\n";
  }
  std::FILE* f = dos_fopen("PRN", "wb");
  if (!f) return;
  set_raw_mode(f, true);
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

}  // namespace pc
