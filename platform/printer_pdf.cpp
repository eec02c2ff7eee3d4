// The PDF printer's jobs. What a job sends is kept until the job ends (or
// the program does; a close around a child program or a D command only puts
// the job aside, to go on when the output opens again); then it is typeset
// by the program pdfset (platform/pdfset/), one process serving the whole
// program run, into a file made under a temporary name beside the target
// and renamed, so nobody sees half a PDF.
#include "platform/printer_pdf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/dos_host.h"
#include "platform/host.h"
#include "platform/pdf_job.h"
#include "platform/pdf_wire.h"

extern char** environ;

namespace pc {
namespace {

namespace wire = pdf::wire;

struct OpenJob {
  std::string target;  // the file the job makes
  std::string temp;    // beside it until the close
  int fd = -1;
  std::string bytes;
  std::vector<pdf::FormAt> forms;
  std::FILE* file = nullptr;
  std::string device;  // for the critical-error screen
};

// The served typesetter (pdfset --serve): it runs (pid >= 0) exactly while
// its socket is open.
struct Typesetter {
  pid_t pid = -1;
  int sock = -1;         // ours, close-on-exec: no child program inherits it
  std::string program;   // as found (empty: the search path)
  bool stop_registered = false;
  // The font check's answer, for this program.
  bool asked = false;
  std::string asked_of, font_answer;
};

// Module state: the typesetter, the open jobs, the document being printed,
// what the last close made, and what a job keeps between its outputs (closed
// and opened again around a child program or a D command).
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
  Typesetter typesetter;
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

// ---- the typesetter: the program pdfset, served ----------------------------------------------
// Only pdfset carries cairo and fontconfig, so that no other program pays
// for them at its start. Found by DUNSK_PDFSET, beside this program, or on
// PATH. Started at the first PDF open and kept for the program's life, so a
// queue of reports pays for its start and its font set-up once.
constexpr const char* kTypesetter = "pdfset";

std::string typesetter_path() {
  if (const char* set = std::getenv("DUNSK_PDFSET"); set && *set) return set;
  std::string beside = executable_directory() + "/" + kTypesetter;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return {};  // the search path
}

std::string cannot_run(const std::string& program, int err) {
  return std::string("the PDF printer needs its typesetter, the program ") + kTypesetter + ", which " +
         (program.empty() ? std::string("is not on the search path") : "cannot be run: " + program) + " (" +
         std::strerror(err) + ")";
}

std::string ended_abnormally(int status) {
  std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                        : "exit code " + std::to_string(WEXITSTATUS(status));
  return std::string("the PDF typesetter ") + kTypesetter + " ended abnormally (" + how + ")";
}

// A descriptor clear of the standard three, which the child's are.
int above_standard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// Closes the socket (the typesetter ends at its end) and waits for it: its
// wait status.
int stop_typesetter() {
  Typesetter& t = printer.typesetter;
  if (t.pid < 0) return 0;
  close(t.sock);
  t.sock = -1;
  int status = 0;
  while (waitpid(t.pid, &status, 0) < 0 && errno == EINTR) {
  }
  t.pid = -1;
  return status;
}

void stop_typesetter_at_exit() { stop_typesetter(); }

// Registered before the exit's making of kept jobs, so that it runs after it.
void stop_typesetter_at_exit_once() {
  if (printer.typesetter.stop_registered) return;
  std::atexit(stop_typesetter_at_exit);
  printer.typesetter.stop_registered = true;
}

// `pdfset --serve` on a socket that is its standard input; false with why.
bool start_typesetter(const std::string& program, wire::Answer& a) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    a = {-1, errno, std::string("cannot reach the PDF typesetter: ") + std::strerror(errno)};
    return false;
  }
  sv[0] = above_standard(sv[0]);
  sv[1] = above_standard(sv[1]);
  if (sv[0] < 0 || sv[1] < 0) {
    int err = errno;
    for (int fd : sv)
      if (fd >= 0) close(fd);
    a = {-1, err, std::string("cannot reach the PDF typesetter: ") + std::strerror(err)};
    return false;
  }
  std::vector<std::string> argv{program.empty() ? kTypesetter : program, "--serve"};
  std::vector<char*> words;
  for (auto& w : argv) words.push_back(w.data());
  words.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
  close(sv[1]);
  if (r != 0) {
    close(sv[0]);
    a = {-1, r, cannot_run(program, r)};
    return false;
  }
  Typesetter& t = printer.typesetter;
  t.pid = pid;
  t.sock = sv[0];
  t.program = program;
  stop_typesetter_at_exit_once();
  return true;
}

// One request to the served typesetter, started when none runs (or another
// program is the typesetter now). One that ends fails this request (`ended`
// says so), and the next request starts a new one.
wire::Answer ask_typesetter(wire::Kind kind, std::string_view job, std::string_view title, int fd,
                            bool* ended = nullptr) {
  Typesetter& t = printer.typesetter;
  std::string program = typesetter_path();
  if (t.pid >= 0 && t.program != program) stop_typesetter();
  wire::Answer a;
  if (t.pid < 0 && !start_typesetter(program, a)) return a;
  wire::Got got = wire::Got::kFailed;
  if (wire::send_request(t.sock, kind, job, title, fd)) got = wire::receive_answer(t.sock, a);
  if (got == wire::Got::kWhole) return a;
  if (got == wire::Got::kBad) kill(t.pid, SIGKILL);  // out of step: it cannot be asked again
  a = {-1, EIO, ended_abnormally(stop_typesetter())};
  if (ended) *ended = true;
  return a;
}

// The job typeset into j.fd: the sheets made, or -1 with `why` and errno.
int typeset(const OpenJob& j, std::string& why) {
  wire::Answer a =
      ask_typesetter(wire::Kind::kTypeset, pdf::encode_job(j.bytes, j.forms), pdf_name_of(j.target), j.fd);
  if (a.sheets >= 0) return a.sheets;
  why = a.why;
  errno = a.err ? a.err : EIO;
  return -1;
}

// Empty when the typesetter runs and has its font, else what is missing.
// Asked once per program (and per typesetter); a typesetter that ended
// while asked is asked again at the next open.
std::string font_problem() {
  Typesetter& t = printer.typesetter;
  std::string program = typesetter_path();
  if (t.asked && t.asked_of == program) return t.font_answer;
  bool ended = false;
  wire::Answer a = ask_typesetter(wire::Kind::kCheckFont, {}, {}, -1, &ended);
  std::string answer = a.sheets >= 0 ? std::string() : a.why.empty() ? std::string("the PDF typesetter failed") : a.why;
  if (!ended) {
    t.asked = true;
    t.asked_of = program;
    t.font_answer = answer;
  }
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
    stop_typesetter_at_exit_once();  // runs after the kept jobs are made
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
