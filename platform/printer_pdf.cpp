// The PDF printer's jobs. What a job sends is kept until the job ends (or
// the program does; a close around a child program or a D command only puts
// the job aside, to go on when the output opens again); then it is typeset
// (pdf_typeset.cpp) into a file made under a temporary name beside the
// target and renamed, so nobody sees half a PDF.
#include "platform/printer_pdf.h"

#include <fcntl.h>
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
struct PrinterState {
  std::map<std::FILE*, std::unique_ptr<OpenJob>> jobs;
  std::string document;
  bool fresh = true;
  Delivery delivery;
  std::string problem;
  std::map<std::string, std::unique_ptr<OpenJob>> kept;  // closed, not yet made; by target file
  bool at_exit = false;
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

int finish(OpenJob& j) {
  std::string why;
  int sheets = pdf::typeset(j.bytes, j.forms, pdf_name_of(j.target), j.fd, why);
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
struct CarriedForms {
  std::vector<std::unique_ptr<std::vector<FormMark>>> marks;
  std::vector<std::unique_ptr<std::string>> texts;
};
CarriedForms carried;

template <typename T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <typename T>
bool take(std::string_view& in, T& v) {
  if (in.size() < sizeof v) return false;
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return true;
}
constexpr std::string_view kCarryTag = "PDFJOB1\n";
constexpr std::uint32_t kNoText = 0xFFFFFFFF;

void carry_over(const OpenJob& j) {
  std::string path = carry_path(j.target);
  if (path.empty()) return;
  std::string out(kCarryTag);
  put(out, static_cast<std::uint64_t>(j.bytes.size()));
  out += j.bytes;
  put(out, static_cast<std::uint32_t>(j.forms.size()));
  for (const pdf::FormAt& f : j.forms) {
    put(out, static_cast<std::uint64_t>(f.offset));
    for (int v : {f.top, f.left, f.sheet.rows, f.sheet.cols}) put(out, static_cast<std::int32_t>(v));
    put(out, static_cast<std::uint32_t>(f.sheet.marks.size()));
    for (const FormMark& m : f.sheet.marks) {
      put(out, static_cast<std::uint8_t>(m.kind));
      for (float v : {m.row, m.col, m.row2, m.col2}) put(out, v);
      std::uint32_t n = m.text ? static_cast<std::uint32_t>(std::strlen(m.text)) : kNoText;
      put(out, n);
      if (m.text) out += m.text;
    }
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  if (close(fd) != 0 || !ok) unlink(path.c_str());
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
  std::string_view in = data;
  if (in.substr(0, kCarryTag.size()) != kCarryTag) return false;
  in.remove_prefix(kCarryTag.size());
  std::uint64_t size = 0;
  if (!take(in, size) || in.size() < size) return false;
  std::string bytes(in.substr(0, size));
  in.remove_prefix(size);
  std::uint32_t count = 0;
  if (!take(in, count)) return false;
  std::vector<pdf::FormAt> forms;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t offset = 0;
    std::int32_t v[4];
    std::uint32_t marks = 0;
    if (!take(in, offset) || !take(in, v[0]) || !take(in, v[1]) || !take(in, v[2]) || !take(in, v[3]) ||
        !take(in, marks) || marks > in.size())
      return false;
    auto list = std::make_unique<std::vector<FormMark>>();
    for (std::uint32_t k = 0; k < marks; ++k) {
      std::uint8_t kind = 0;
      FormMark m{};
      std::uint32_t len = 0;
      if (!take(in, kind) || kind > static_cast<std::uint8_t>(FormMark::Kind::Square) || !take(in, m.row) ||
          !take(in, m.col) || !take(in, m.row2) || !take(in, m.col2) || !take(in, len))
        return false;
      m.kind = static_cast<FormMark::Kind>(kind);
      if (len != kNoText) {
        if (len > in.size()) return false;
        carried.texts.push_back(std::make_unique<std::string>(in.substr(0, len)));
        in.remove_prefix(len);
        m.text = carried.texts.back()->c_str();
      }
      list->push_back(m);
    }
    pdf::FormAt f;
    f.offset = offset;
    f.top = v[0];
    f.left = v[1];
    f.sheet = FormSheet{*list, v[2], v[3]};
    carried.marks.push_back(std::move(list));
    forms.push_back(f);
  }
  j.bytes = std::move(bytes);
  j.forms = std::move(forms);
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
