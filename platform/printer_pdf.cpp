// The PDF printer. What a job sends is kept until the job ends (or the
// program does; a close around a child program or a D command only puts
// the job aside, to go on when the output opens again); then it is typeset onto US Letter sheets in DejaVu Sans Mono (embedded), each page
// image on one sheet, the form of a page drawn in light grey beneath it, and
// written under a temporary name beside the target and renamed, so nobody
// sees half a file. Control strings are obeyed or dropped, never drawn.
#include "platform/printer_pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/cp437.h"
#include "platform/dos_host.h"

namespace pc {
namespace {

constexpr double kSheetWidth = 612, kSheetHeight = 792;  // US Letter in points
constexpr double kSideMargin = 18, kTopMargin = 22, kBottomLimit = 762, kFooterBaseline = 778;
constexpr int kPlainRows = 66, kPlainCols = 80, kMaxRows = 100;
constexpr double kMonoAdvance = 0.6021;  // DejaVu Sans Mono: advance per em
constexpr double kBaseline = 0.77;       // of the line height, from its top
constexpr double kFormGrey = 0.72, kLabelGrey = 0.5, kTitleGrey = 0.35;
constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr const char* kFontPackage = "fonts-dejavu-core";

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

// ---- fonts --------------------------------------------------------------------------
struct Fonts {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  bool tried = false;
};
Fonts fonts;

cairo_font_face_t* find_face(const char* pattern_text) {
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  if (!want) return nullptr;
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult r;
  FcPattern* got = FcFontMatch(nullptr, want, &r);
  FcPatternDestroy(want);
  if (!got) return nullptr;
  FcChar8* family = nullptr;
  cairo_font_face_t* face = nullptr;
  // fontconfig always offers something; only the real family will do.
  if (FcPatternGetString(got, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0)
    face = cairo_ft_font_face_create_for_pattern(got);
  FcPatternDestroy(got);
  return face;
}

// The faces hold fontconfig's patterns; they go back when the program ends.
void release_fonts() {
  for (cairo_font_face_t** f : {&fonts.regular, &fonts.bold}) {
    if (*f) cairo_font_face_destroy(*f);
    *f = nullptr;
  }
  cairo_debug_reset_static_data();
  FcFini();
}

bool load_fonts() {
  if (!fonts.tried) {
    fonts.tried = true;
    std::atexit(release_fonts);
    if (FcInit()) {
      fonts.regular = find_face("DejaVu Sans Mono:style=Book");
      fonts.bold = find_face("DejaVu Sans Mono:style=Bold");
      if (!fonts.bold && fonts.regular) fonts.bold = cairo_font_face_reference(fonts.regular);
    }
  }
  return fonts.regular != nullptr;
}

// ---- the byte stream into sheets -----------------------------------------------------------
struct Sheet {
  std::vector<std::string> lines;  // code page 437 text
  const pdf::FormAt* form = nullptr;
  bool has_text() const {
    for (auto& l : lines)
      if (l.find_first_not_of(' ') != std::string::npos) return true;
    return false;
  }
};

// Printer commands that take one more byte after ESC and the letter (ESC/P).
bool takes_argument(char c) { return std::strchr("CJAlQ3NW-SxktR!", c) != nullptr; }

// Skips an escape sequence that starts at bytes[i] (the ESC); returns the
// index of its last byte. PCL's parameterised commands end at a capital.
std::size_t skip_escape(std::string_view b, std::size_t i) {
  if (i + 1 >= b.size()) return i;
  char c = b[i + 1];
  if (c >= '!' && c <= '/') {
    std::size_t j = i + 2;
    while (j < b.size() && !(b[j] >= '@' && b[j] <= 'Z')) ++j;
    return std::min(j, b.size() - 1);
  }
  if (takes_argument(c)) {
    std::size_t j = i + 2;
    if (c == 'C' && j < b.size() && b[j] == 0) ++j;  // ESC C 0 n: inches
    return std::min(j, b.size() - 1);
  }
  return i + 1;
}

std::vector<Sheet> split_sheets(std::string_view b, std::span<const pdf::FormAt> forms) {
  std::vector<Sheet> sheets;
  Sheet cur;
  std::string line;
  std::size_t col = 0, next_form = 0;
  auto end_line = [&] {
    cur.lines.push_back(line);
    line.clear();
    col = 0;
  };
  auto end_sheet = [&] {
    if (!line.empty()) end_line();
    if (cur.form || cur.has_text()) sheets.push_back(std::move(cur));
    cur = Sheet{};
  };
  for (std::size_t i = 0; i <= b.size(); ++i) {
    while (next_form < forms.size() && forms[next_form].offset <= i) {
      if (cur.form || cur.has_text() || line.find_first_not_of(' ') != std::string::npos) end_sheet();
      cur.lines.clear();
      line.clear();
      col = 0;
      cur.form = &forms[next_form++];
    }
    if (i == b.size()) break;
    unsigned char c = static_cast<unsigned char>(b[i]);
    switch (c) {
      case 27: i = skip_escape(b, i); continue;
      case '\r': col = 0; continue;
      case '\n':
        end_line();
        if (cur.lines.size() >= static_cast<std::size_t>(kMaxRows)) end_sheet();
        continue;
      case '\f': end_sheet(); continue;
      case '\t': col = (col / 8 + 1) * 8; continue;
      case '\b': if (col > 0) --col; continue;
      default: break;
    }
    if (c < 32 || c == 127) continue;
    if (col >= line.size()) line.resize(col + 1, ' ');
    line[col++] = static_cast<char>(c);
  }
  end_sheet();
  return sheets;
}

// ---- drawing ----------------------------------------------------------------------------------
struct Geometry {
  double x0, y0, cw, lh, xsize, ysize;
  int top = 0, left = 0;
  double x(double col) const { return x0 + (left + col - 1) * cw; }  // left edge of a form column
  double y(double row) const { return y0 + (top + row - 1) * lh; }   // top edge of a form row
  double baseline(int line) const { return y0 + (line + kBaseline) * lh; }
};

Geometry geometry_of(const Sheet& s) {
  int rows = static_cast<int>(s.lines.size()), cols = 0;
  for (auto& l : s.lines) {
    std::size_t last = l.find_last_not_of(' ');
    if (last != std::string::npos) cols = std::max(cols, static_cast<int>(last) + 1);
  }
  Geometry g{};
  if (s.form) {
    g.top = s.form->top;
    g.left = s.form->left;
    rows = std::max(rows, s.form->top + s.form->sheet.rows);
    cols = std::max(cols, s.form->left + s.form->sheet.cols);
  }
  rows = std::max(rows, 1);
  cols = std::max(cols, kPlainCols);
  if (!s.form) rows = std::max(rows, kPlainRows);
  double lh = 72.0 / (rows > kPlainRows ? 8 : 6);
  lh = std::min(lh, (kBottomLimit - kTopMargin) / rows);
  double cw = std::min(72.0 / 10, (kSheetWidth - 2 * kSideMargin) / cols);
  g.cw = cw;
  g.lh = lh;
  g.xsize = cw / kMonoAdvance;
  g.ysize = std::min(g.xsize, lh * 0.92);
  g.x0 = (kSheetWidth - cols * cw) / 2;
  g.y0 = kTopMargin;
  return g;
}

void set_font(cairo_t* cr, cairo_font_face_t* face, double xs, double ys) {
  cairo_set_font_face(cr, face);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, xs, ys);
  cairo_set_font_matrix(cr, &m);
}

std::string utf8_of(std::string_view cp437_text) {
  std::string out;
  for (unsigned char c : cp437_text) {
    if (c < 128) out += static_cast<char>(c);
    else cp437::append_utf8(out, cp437::to_unicode(c));
  }
  return out;
}

void draw_label(cairo_t* cr, const Geometry& g, const FormMark& m, bool bold) {
  std::string_view text = m.text ? m.text : "";
  if (text.empty() || m.col2 <= 0) return;
  double room = m.col2 * g.cw;
  double xs = std::min(g.xsize * 0.86, room / (static_cast<double>(text.size()) * kMonoAdvance));
  xs = std::floor(xs * 4) / 4;  // few distinct sizes: each is a font of its own to cairo
  double ys = std::floor(std::min(g.ysize * 0.84, std::max(xs * 1.25, g.ysize * 0.62)) * 4) / 4;
  set_font(cr, bold ? fonts.bold : fonts.regular, xs, ys);
  double grey = bold ? kTitleGrey : kLabelGrey;
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, g.x(m.col), g.y(m.row) + kBaseline * g.lh);
  std::string u = utf8_of(text);
  cairo_show_text(cr, u.c_str());
}

void draw_form(cairo_t* cr, const Geometry& g, const FormSheet& form) {
  for (const FormMark& m : form.marks) {
    if (m.kind == FormMark::Kind::Label) draw_label(cr, g, m, false);
    if (m.kind == FormMark::Kind::Title) draw_label(cr, g, m, true);
  }
  cairo_new_path(cr);
  for (const FormMark& m : form.marks) {
    switch (m.kind) {
      case FormMark::Kind::Label:
      case FormMark::Kind::Title: continue;
      case FormMark::Kind::Rule:
        cairo_move_to(cr, g.x(m.col), g.y(m.row));
        cairo_line_to(cr, g.x(m.col2), g.y(m.row));
        break;
      case FormMark::Kind::Line:
        cairo_move_to(cr, g.x(m.col), g.y(m.row));
        cairo_line_to(cr, g.x(m.col), g.y(m.row2));
        break;
      case FormMark::Kind::Box:
        cairo_rectangle(cr, g.x(m.col), g.y(m.row), g.x(m.col2) - g.x(m.col), g.y(m.row2) - g.y(m.row));
        break;
      case FormMark::Kind::Square: {
        double side = std::min(g.cw * 1.05, g.lh * 0.8);
        double cx = g.x(m.col) + g.cw / 2;
        double cy = g.y(m.row) + kBaseline * g.lh - 0.36 * g.ysize;
        cairo_rectangle(cr, cx - side / 2, cy - side / 2, side, side);
        break;
      }
    }
  }
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgb(cr, kFormGrey, kFormGrey, kFormGrey);
  cairo_stroke(cr);
}

void draw_text(cairo_t* cr, const Geometry& g, const Sheet& s) {
  set_font(cr, fonts.regular, g.xsize, g.ysize);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (std::size_t n = 0; n < s.lines.size(); ++n) {
    std::string_view l = s.lines[n];
    std::size_t first = l.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    std::size_t last = l.find_last_not_of(' ');
    // One run per line: the font's advance is the cell, so columns hold.
    cairo_move_to(cr, g.x0 + static_cast<double>(first) * g.cw, g.baseline(static_cast<int>(n)));
    std::string u = utf8_of(l.substr(first, last - first + 1));
    cairo_show_text(cr, u.c_str());
  }
}

void draw_footer(cairo_t* cr, int n, int total) {
  char text[48];
  std::snprintf(text, sizeof text, "Page %d of %d", n, total);
  set_font(cr, fonts.regular, 8, 8);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_move_to(cr, (kSheetWidth - e.x_advance) / 2, kFooterBaseline);
  cairo_show_text(cr, text);
}

struct Sink {
  int fd;
  bool failed = false;
  int err = 0;
};

cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
  auto& s = *static_cast<Sink*>(closure);
  while (length > 0) {
    ssize_t w = write(s.fd, data, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      s.failed = true;
      s.err = w < 0 ? errno : ENOSPC;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += w;
    length -= static_cast<unsigned int>(w);
  }
  return CAIRO_STATUS_SUCCESS;
}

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

std::string font_problem() {
  if (load_fonts()) return {};
  return std::string("the PDF printer needs the font ") + kFontFamily + ": install the package " +
         kFontPackage + " (apt-get install " + kFontPackage + ")";
}

std::string destination(std::string_view target) {
  std::string t(target);
  if (!t.empty() && t.back() == '/') return t + pdf_name_of(printer.document);
  return t;
}

int typeset(std::string_view bytes, std::span<const FormAt> forms, std::string_view title, int fd,
            std::string& why) {
  if (!load_fonts()) {
    why = font_problem();
    errno = ENOENT;
    return -1;
  }
  std::vector<Sheet> sheets = split_sheets(bytes, forms);
  Sink sink{fd};
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_out, &sink, kSheetWidth, kSheetHeight);
  std::string t(title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, t.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "prform");
  cairo_t* cr = cairo_create(surface);
  int total = std::max<int>(static_cast<int>(sheets.size()), 1);
  for (int n = 0; n < total; ++n) {
    if (n < static_cast<int>(sheets.size())) {
      const Sheet& s = sheets[static_cast<std::size_t>(n)];
      Geometry g = geometry_of(s);
      if (s.form) draw_form(cr, g, s.form->sheet);
      draw_text(cr, g, s);
    }
    draw_footer(cr, n + 1, total);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (sink.failed || status != CAIRO_STATUS_SUCCESS) {
    why = sink.failed ? std::strerror(sink.err) : cairo_status_to_string(status);
    errno = sink.failed ? sink.err : EIO;
    return -1;
  }
  return total;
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
