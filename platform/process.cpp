// Child programs. A DOS command line becomes an argument vector and runs the
// program its first word names; only the command shell itself goes through
// /bin/sh. The screen is handed to the child and taken back afterwards.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/video.h"

extern char** environ;

namespace pc {
namespace {

// Signals the modules ignore or catch that a child must have as usual.
constexpr std::array<int, 7> kChildDefaultSignals{SIGINT, SIGQUIT, SIGPIPE, SIGTSTP,
                                                  SIGTTIN, SIGTTOU, SIGCHLD};
constexpr std::array<std::string_view, 2> kProgramExtensions{"COM", "EXE"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_program(const std::string& host) {
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(host.c_str(), X_OK) == 0;
}

std::string_view last_component(std::string_view word) {
  if (auto sep = word.find_last_of("\\/:"); sep != std::string_view::npos) return word.substr(sep + 1);
  return word;
}

// ".EXE" or ".COM" at the end of the word's last component: its length, else 0.
std::size_t program_extension(std::string_view word) {
  std::string_view name = last_component(word);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return 0;
  std::string_view ext = name.substr(dot + 1);
  for (auto e : kProgramExtensions)
    if (dos_host::same_name(ext, e)) return ext.size() + 1;
  return 0;
}

bool has_extension(std::string_view word) {
  return last_component(word).find('.') != std::string_view::npos;
}

int run_argv(const std::string& program, const std::vector<std::string>& argv) {
  detail::flush_devices();  // the printer has what came before the child's own output
  console_suspend();
  int pid = dos_host::spawn(program, argv, -1, false);
  int code = pid < 0 ? -1 : dos_host::wait_child(pid);
  int err = errno;
  console_resume();
  errno = err;
  return code;
}

}  // namespace

namespace dos_host {

int spawn(const std::string& program, const std::vector<std::string>& argv, int stdin_fd, bool quiet) {
  if (program.empty() || argv.empty()) {
    errno = EINVAL;
    return -1;
  }
  // Keep the child's input clear of the descriptors it is about to be given.
  int moved = -1;
  if (stdin_fd >= 0 && stdin_fd <= 2) {
    moved = fcntl(stdin_fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return -1;
    stdin_fd = moved;
  }
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int s : kChildDefaultSignals) sigaddset(&defaults, s);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  int r = posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (moved >= 0) close(moved);
  if (r != 0) {
    errno = r;
    return -1;
  }
  return static_cast<int>(pid);
}

int wait_child(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0x100 | WTERMSIG(status);
}

}  // namespace dos_host

std::vector<std::string> split_command(std::string_view command_line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (is_blank(c) && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string resolve_program(std::string_view dos_program) {
  std::string_view word = trim(dos_program);
  if (word.empty() || device_of(word) != Device::None) return {};
  std::vector<std::string> candidates;
  std::size_t ext = program_extension(word);
  if (ext) {
    candidates = {std::string(word), std::string(word.substr(0, word.size() - ext))};
  } else if (!has_extension(word)) {
    for (auto e : kProgramExtensions) candidates.push_back(std::string(word) + "." + std::string(e));
    candidates.emplace_back(word);
  } else {
    candidates.emplace_back(word);
  }
  for (auto& c : candidates) {
    std::string host = host_path(c);
    if (is_program(host)) return host;
  }
  // Installed programs live beside the running one, by lower-case base name.
  std::string base(last_component(word.substr(0, word.size() - ext)));
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (base.empty() || base == "." || base == "..") return {};
  std::string host = executable_directory() + "/" + base;
  return is_program(host) ? host : std::string{};
}

int run_program(std::string_view dos_command_line) {
  auto words = split_command(dos_command_line);
  return run_program(dos_command_line, words.empty() ? std::string{} : resolve_program(words.front()));
}

int run_program(std::string_view dos_command_line, const std::string& host_program) {
  auto words = split_command(dos_command_line);
  if (words.empty() || host_program.empty()) {
    errno = ENOENT;
    dos_host::set_error(dos_host::kErrFileNotFound);
    return -1;
  }
  // argv[0] is the program as the command line named it, as under DOS.
  return run_argv(host_program, words);
}

int run_shell(std::string_view command_line) {
  std::string_view cmd = trim(command_line);
  if (!cmd.empty()) return run_argv("/bin/sh", {"sh", "-c", std::string(cmd)});
  // No command: an interactive shell, the user's own when it names one.
  std::string shell = get_env("SHELL").value_or(std::string{});
  if (shell.empty() || shell[0] != '/' || !is_program(shell)) shell = "/bin/sh";
  return run_argv(shell, {shell});
}

}  // namespace pc
