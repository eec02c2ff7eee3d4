// The PDF printer's jobs. What a job sends is kept until the job ends (or
// the program does; a close around a child program or a D command only puts
// the job aside, to go on when the output opens again); then it is typeset
// by the program pdfset (platform/pdfset/) into a file made under a temporary name beside the
// target and renamed, so nobody sees half a PDF.
#include "platform/printer_pdf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/dos_host.h"
#include "platform/host.h"

extern char** environ;

namespace pc {
namespace {

struct OpenJob {
  std::string target;  // the file the job makes
  std::string temp;    // beside it until the close
  int fd = -1;
  std::string bytes;
  std::vector<pdf::FormAt> forms;
  std::FILE* file = nullptr;
  std::string device;  // for the critical-error screen
};

// Module state: the open jobs, the document being printed, what the last
// close made, and what a job keeps between its outputs (closed and opened
// again around a child program or a D command).
// Invariants: a job is either open (in `jobs`, keyed by its stream, whose
// cookie it is) or put aside (in `kept`, by target, its stream gone), never
// both; each holds its temporary file beside the target until it is made
// or dropped. No reset: it owns open streams, which only their owners or
// the end of the program close.
struct PrinterState {
  std::map<std::FILE*, std::unique_ptr<OpenJob>> jobs;
  std::string document;
  bool fresh = true;
  Delivery delivery;
  std::string problem;
  std::map<std::string, std::unique_ptr<OpenJob>> kept;  // closed, not yet made; by target file
  bool at_exit = false;
  bool in_jobs = false;  // the program names its jobs (printer_document): else every close makes its PDF
};
PrinterState printer;

// ---- the stream -------------------------------------------------------------------------------
std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// SMITH.C73 -> SMITH.pdf (the last component of a DOS or host name).
std::string pdf_name_of(std::string_view document) {
  if (auto sep = document.find_last_of("\\/:"); sep != std::string_view::npos)
    document = document.substr(sep + 1);
  if (auto dot = document.find('.'); dot != std::string_view::npos) document = document.substr(0, dot);
  std::string name;
  for (char c : document)
    if (c != ' ') name += c;
  return (name.empty() ? std::string("PRINTOUT") : name) + ".pdf";
}

ssize_t job_write(void* cookie, const char* buf, std::size_t size) {
  static_cast<OpenJob*>(cookie)->bytes.append(buf, size);
  return static_cast<ssize_t>(size);
}

void drop_temp(OpenJob& j) {
  if (j.fd >= 0) close(j.fd);
  j.fd = -1;
  if (!j.temp.empty()) unlink(j.temp.c_str());
}

// Writes `data` whole to a new file of its own (0600); false when it could not.
bool write_private(const std::string& path, const std::string& data, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | flags, 0600);
  if (fd < 0) return false;
  std::string_view rest = data;
  while (!rest.empty()) {
    ssize_t w = write(fd, rest.data(), rest.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(w));
  }
  if (close(fd) != 0 || !rest.empty()) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

// ---- the typesetter: the program pdfset ------------------------------------------------------
// Only pdfset carries cairo and fontconfig, so that no other program pays
// for them at its start. Found by DUNSK_PDFSET, beside this program, or on PATH.
constexpr const char* kTypesetter = "pdfset";

std::string typesetter_path() {
  if (const char* set = std::getenv("DUNSK_PDFSET"); set && *set) return set;
  std::string beside = executable_directory() + "/" + kTypesetter;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return {};  // the search path
}

struct Typeset {
  int status = -1;  // pdfset's exit code; -1: it did not run to its end
  int err = 0;
  std::string said;  // its one line on standard error
};

// Runs pdfset with these arguments, its standard output on out_fd (or
// /dev/null when negative).
Typeset run_typesetter(const std::vector<std::string>& args, int out_fd) {
  Typeset t;
  std::string program = typesetter_path();
  std::vector<std::string> argv{program.empty() ? kTypesetter : program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> words;
  for (auto& a : argv) words.push_back(a.data());
  words.push_back(nullptr);
  int said[2];
  if (pipe2(said, O_CLOEXEC) != 0) {
    t.err = errno;
    return t;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, said[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP}) sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int r = program.empty() ? posix_spawnp(&pid, kTypesetter, &actions, &attr, words.data(), environ)
                          : posix_spawn(&pid, program.c_str(), &actions, &attr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(said[1]);
  if (r != 0) {
    close(said[0]);
    t.err = r;
    t.said = std::string("the PDF printer needs its typesetter, the program ") + kTypesetter + ", which " +
             (program.empty() ? std::string("is not on the search path") : "cannot be run: " + program) + " (" +
             std::strerror(r) + ")";
    return t;
  }
  char buf[512];
  ssize_t n;
  while ((n = read(said[0], buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (t.said.size() < 4096) t.said.append(buf, static_cast<std::size_t>(n));
  }
  close(said[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      t.err = errno;
      return t;
    }
  }
  if (auto end = t.said.find('\n'); end != std::string::npos) t.said.resize(end);
  if (WIFEXITED(status)) {
    t.status = WEXITSTATUS(status);
    t.err = t.status == 0 ? 0 : t.status < 126 ? t.status : EIO;
  } else {
    t.err = EIO;
    t.said = std::string("the PDF typesetter ") + kTypesetter + " ended abnormally (signal " +
             std::to_string(WTERMSIG(status)) + ")";
  }
  return t;
}

pdf::LinkedTypesetter linked;  // set once at start by a program that links one

// The job typeset into j.fd: the sheets made, or -1 with `why` and errno.
int typeset(const OpenJob& j, std::string& why) {
  if (linked.typeset) return linked.typeset(j.bytes, j.forms, pdf_name_of(j.target), j.fd, why);
  std::string dir = dos_host::private_temp_folder();
  if (dir.empty()) {
    why = "no private temporary folder for the PDF printer's job";
    errno = EACCES;
    return -1;
  }
  std::string job_file = dir + "/pdfset-XXXXXX";
  int fd = mkostemp(job_file.data(), O_CLOEXEC);  // O_EXCL, 0600
  if (fd < 0) {
    why = std::string("cannot make the PDF printer's job file: ") + std::strerror(errno);
    return -1;
  }
  close(fd);
  if (!write_private(job_file, pdf::encode_job(j.bytes, j.forms), O_TRUNC)) {
    int err = errno ? errno : EIO;
    unlink(job_file.c_str());
    why = std::string("cannot write the PDF printer's job file: ") + std::strerror(err);
    errno = err;
    return -1;
  }
  Typeset t = run_typesetter({job_file, pdf_name_of(j.target)}, j.fd);
  unlink(job_file.c_str());
  if (t.status == 0) {
    char* end = nullptr;
    long sheets = std::strtol(t.said.c_str(), &end, 10);
    if (end != t.said.c_str() && sheets >= 0) return static_cast<int>(sheets);
    t.err = EIO;
  }
  why = t.said;
  errno = t.err ? t.err : EIO;
  return -1;
}

// Empty when the typesetter runs and has its font, else what is missing.
// Asked once per program (and per typesetter).
std::string font_problem() {
  if (linked.font_problem) return linked.font_problem();
  static std::string asked_of, answer;
  static bool asked = false;
  std::string program = typesetter_path();
  if (asked && asked_of == program) return answer;
  Typeset t = run_typesetter({"--check-font"}, -1);
  answer = t.status == 0 ? std::string() : t.said.empty() ? std::string("the PDF typesetter failed") : t.said;
  asked_of = program;
  asked = true;
  return answer;
}

int finish(OpenJob& j) {
  std::string why;
  int sheets = typeset(j, why);
  int err = errno;
  if (sheets >= 0) {
    while (fsync(j.fd) != 0 && errno == EINTR) {
    }
    if (close(j.fd) != 0) sheets = -1, err = errno;
    j.fd = -1;
    if (sheets >= 0 && rename(j.temp.c_str(), j.target.c_str()) != 0) sheets = -1, err = errno;
  }
  if (sheets < 0) {
    drop_temp(j);
    if (!err) err = EIO;
    printer.problem = why.empty() ? std::strerror(err) : why;
    dos_host::raise_critical(err, 0, true, j.device.c_str());
    errno = err ? err : EIO;
    return -1;
  }
  int dir = ::open(folder_of(j.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  printer.delivery = Delivery{j.target, sheets};
  return 0;
}

int job_close(void* cookie) {
  auto* j = static_cast<OpenJob*>(cookie);
  auto it = printer.jobs.find(j->file);
  if (it == printer.jobs.end()) return 0;
  std::unique_ptr<OpenJob> job = std::move(it->second);
  printer.jobs.erase(it);
  job->file = nullptr;
  if (!printer.in_jobs) return finish(*job) == 0 ? 0 : EOF;  // e.g. a print screen: made at once
  if (auto old = printer.kept.find(job->target); old != printer.kept.end()) {
    finish(*old->second);  // a second output to the same file: the first one is made now
    printer.kept.erase(old);
  }
  std::string target = job->target;
  printer.kept[target] = std::move(job);
  return 0;
}

// Makes every job put aside; false when one could not be written.
bool make_kept() {
  bool ok = true;
  for (auto& [target, job] : printer.kept)
    if (finish(*job) != 0) ok = false;
  printer.kept.clear();
  return ok;
}

// ---- a job that goes on in the next run -----------------------------------------------------
// When the program ends inside a job (a hand-over to another program, which
// restarts this one to go on), the job's bytes and forms are kept in the
// user's private temporary folder, and the next run's open takes them up.
std::string carry_path(const std::string& target) {
  std::string dir = dos_host::private_temp_folder();
  if (dir.empty()) return {};
  char name[40];
  std::snprintf(name, sizeof name, "/pdfjob-%016zx", std::hash<std::string>{}(target));
  return dir + name;
}

// Marks read back from a carried job live as long as the program.
std::vector<pdf::Job> carried;

void carry_over(const OpenJob& j) {
  std::string path = carry_path(j.target);
  if (!path.empty()) write_private(path, pdf::encode_job(j.bytes, j.forms), O_TRUNC);
}

bool take_up(OpenJob& j) {
  std::string path = carry_path(j.target);
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::string data;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
  close(fd);
  unlink(path.c_str());
  pdf::Job job;
  if (!pdf::decode_job(data, job)) return false;
  j.bytes = std::move(job.bytes);
  j.forms = std::move(job.forms);
  carried.push_back(std::move(job));
  return true;
}

// The program ends: a job still going (open or put aside) is made as far as
// it got, and carried to the next run, which goes on with it unless it
// starts a new job.
void make_kept_at_exit() {
  for (auto& [file, job] : printer.jobs) {
    std::fflush(file);
    job->file = nullptr;
    std::string target = job->target;
    printer.kept[target] = std::move(job);
  }
  printer.jobs.clear();
  if (!printer.fresh)
    for (auto& [target, job] : printer.kept) carry_over(*job);
  make_kept();
}

// A folder that is missing is a printer that is not ready; one that cannot
// be written, a write-protected one.
int critical_errno(int err) {
  if (err == ENOENT || err == ENOTDIR) return ENODEV;
  if (err == EACCES || err == EPERM) return EROFS;
  return err;
}

}  // namespace

namespace pdf {

void use_linked_typesetter(LinkedTypesetter t) { linked = t; }

std::string destination(std::string_view target) {
  std::string t(target);
  if (!t.empty() && t.back() == '/') return t + pdf_name_of(printer.document);
  return t;
}

std::FILE* open(std::string_view target_text, Device d) {
  printer.problem.clear();
  if (std::string p = font_problem(); !p.empty()) {
    printer.problem = p;
    dos_host::set_error(dos_host::kErrFileNotFound);
    errno = ENOENT;
    return nullptr;
  }
  if (!printer.at_exit) {
    std::atexit(make_kept_at_exit);
    printer.at_exit = true;
  }
  std::string target = destination(target_text);
  std::unique_ptr<OpenJob> job;
  // A job that goes on after its output was closed keeps its earlier pages.
  if (auto it = printer.kept.find(target); it != printer.kept.end()) {
    job = std::move(it->second);
    printer.kept.erase(it);
    if (printer.fresh) {  // a new job: the old one is made first
      finish(*job);
      job.reset();
    }
  }
  const bool fresh = printer.fresh;
  printer.fresh = false;
  if (!job) {
    job = std::make_unique<OpenJob>();
    job->target = target;
    job->device = device_name(d);
    // A restarted program goes on with the job its last run carried over.
    if (fresh) {
      if (std::string carried_job = carry_path(target); !carried_job.empty()) unlink(carried_job.c_str());
    } else {
      take_up(*job);
    }
    std::string dir = folder_of(job->target);
    std::string base = job->target.substr(job->target.find_last_of('/') + 1);
    while (true) {
      job->temp = dir + "/." + base + ".XXXXXX";
      job->fd = mkostemp(job->temp.data(), O_CLOEXEC);
      if (job->fd >= 0) break;
      int err = errno;
      if (err == EINTR) continue;
      if (dos_host::raise_critical(critical_errno(err), 0, true, device_name(d)) == kRetry) continue;
      job->temp.clear();
      dos_host::set_error_from_errno(err, job->target);
      errno = err;
      return nullptr;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(job->fd, 0666 & ~mask);
  }
  cookie_io_functions_t io{nullptr, job_write, nullptr, job_close};
  std::FILE* f = fopencookie(job.get(), "w", io);
  if (!f) {
    int err = errno;
    drop_temp(*job);
    errno = err;
    return nullptr;
  }
  job->file = f;
  printer.jobs[f] = std::move(job);
  return f;
}

}  // namespace pdf

void printer_form_page(std::FILE* f, const FormSheet& sheet, int top_lines, int left_cols) {
  auto it = printer.jobs.find(f);
  if (it == printer.jobs.end()) return;  // preprinted paper: nothing to draw
  std::fflush(f);
  OpenJob& j = *it->second;
  j.forms.push_back(pdf::FormAt{j.bytes.size(), sheet, top_lines, left_cols});
}

void printer_document(std::string_view name, bool fresh) {
  printer.in_jobs = true;
  if (fresh) make_kept();
  printer.fresh = fresh;
  printer.document = std::string(name);
}

bool printer_job_end() {
  printer.fresh = true;
  return make_kept();
}

Delivery take_delivery() {
  Delivery d = std::move(printer.delivery);
  printer.delivery = {};
  return d;
}

std::string printer_problem() { return printer.problem; }

}  // namespace pc
