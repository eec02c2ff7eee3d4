// The typesetter of the PDF printer: printer bytes into US Letter sheets of
// DejaVu Sans Mono (found through fontconfig, embedded by cairo), a form
// drawn in light grey beneath the pages that have one, "Page n of N" at
// every foot. Control strings are obeyed or dropped, never drawn.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/pdfset/typeset.h"

namespace pc {
namespace {

// Bytes pass through three stages here: split_sheets turns them into sheets of code page 437
// lines, geometry_of fits a character grid to each sheet, and the draw functions paint that grid.
// typeset runs the stages, and splits the whole job before it draws because each footer states the
// total. Form, text and footer are painted in that order, so print lies over the form. The two
// font faces are shared through one global that load_fonts must fill before anything is drawn.
// cairo hands the finished PDF to write_out piece by piece, and the outcome is known once the
// surface is finished.
constexpr double kSheetWidth = 612, kSheetHeight = 792;  // US Letter in points
constexpr double kSideMargin = 18, kTopMargin = 22, kBottomLimit = 762, kFooterBaseline = 778;
// kPlainRows is both the least number of rows a sheet without a form is laid out for and the point
// above which line spacing tightens; kMaxRows forces a new sheet.
constexpr int kPlainRows = 66, kPlainCols = 80, kMaxRows = 100;
constexpr double kMonoAdvance = 0.6021;  // DejaVu Sans Mono: advance per em
constexpr double kBaseline = 0.77;       // of the line height, from its top
constexpr double kFormGrey = 0.72, kLabelGrey = 0.5, kTitleGrey = 0.35;
constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr const char* kFontPackage = "fonts-dejavu-core";

// ---- fonts --------------------------------------------------------------------------
struct Fonts {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  // Set before the attempt, so a failure is remembered as well: a font installed later is not
  // noticed by the running process.
  bool tried = false;
};
Fonts fonts;

// Returns a face the caller owns, or null when fontconfig could only offer a substitute family.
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
  // The order matters: cairo's caches can still hold font patterns after our references are gone,
  // and FcFini expects that none are in use.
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
      // Without a bold face, titles use the regular one. The extra reference lets release_fonts
      // destroy both pointers independently.
      if (!fonts.bold && fonts.regular) fonts.bold = cairo_font_face_reference(fonts.regular);
    }
  }
  return fonts.regular != nullptr;
}

// ---- the byte stream into sheets -----------------------------------------------------------
struct Sheet {
  std::vector<std::string> lines;  // code page 437 text
  // Points into the caller's forms, which must outlive the sheet.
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
  // For ESC & l 0 O the scan starts at the l and stops at the O. A command without its closing
  // capital swallows the rest of the bytes.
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

// Expects forms in ascending order of offset, since they are taken one after another. Lines are
// kept as overwritable cells, so carriage returns and backspaces move the column and the last
// character put in a cell wins.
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
  // A sheet with neither form nor visible text is dropped, so a trailing form feed adds no blank
  // page.
  auto end_sheet = [&] {
    if (!line.empty()) end_line();
    if (cur.form || cur.has_text()) sheets.push_back(std::move(cur));
    cur = Sheet{};
  };
  // Runs one step past the last byte so that a form placed at the very end of the output still
  // gets its sheet.
  for (std::size_t i = 0; i <= b.size(); ++i) {
    // The test is "at or before", because skipping an escape sequence can jump over a form's exact
    // offset.
    while (next_form < forms.size() && forms[next_form].offset <= i) {
      if (cur.form || cur.has_text() || line.find_first_not_of(' ') != std::string::npos) end_sheet();
      // What is left here is blank, and it is discarded so that the form's first line is the next
      // one sent.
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
      // Moves without writing: from column 3 to 8, for instance. The gap is filled with spaces
      // when the next character lands.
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
  // Origin, cell width and line height, then the font's horizontal and vertical sizes, all in
  // points.
  double x0, y0, cw, lh, xsize, ysize;
  int top = 0, left = 0;
  // Form columns and rows count from 1 and are shifted by the form's offset; text lines count from
  // 0 and are not.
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
  // Starts from 6 or 8 lines an inch and shrinks to fit the 740 points available: 66 rows get
  // 11.21 points instead of 12, and 100 rows get 7.4 instead of 9.
  lh = std::min(lh, (kBottomLimit - kTopMargin) / rows);
  // Ten characters an inch fill the 576 usable points at exactly 80 columns; 132 columns shrink to
  // 4.36 points each.
  double cw = std::min(72.0 / 10, (kSheetWidth - 2 * kSideMargin) / cols);
  g.cw = cw;
  g.lh = lh;
  // Chosen so that one advance equals one cell: 7.2 / 0.6021 gives 11.96. draw_text relies on this
  // to keep columns aligned.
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
  // One byte is one cell in code page 437, so the size in bytes gives the width. Twenty characters
  // in ten 7.2-point cells get 5.98, then 5.75 after rounding down, which still fits.
  double xs = std::min(g.xsize * 0.86, room / (static_cast<double>(text.size()) * kMonoAdvance));
  xs = std::floor(xs * 4) / 4;  // few distinct sizes: each is a font of its own to cairo
  // Height follows the narrowed width but stays between 0.62 and 0.84 of the text's height before
  // rounding, so squeezed labels remain legible.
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
  // Showing text leaves a current point behind; clearing it keeps the labels out of the path that
  // is stroked below.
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
        // The centre sits above the baseline, at about the middle of a capital, so that a mark
        // typed in the cell falls inside the square.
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
  // Measures with the font just set, so set_font has to come first.
  cairo_text_extents(cr, text, &e);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_move_to(cr, (kSheetWidth - e.x_advance) / 2, kFooterBaseline);
  cairo_show_text(cr, text);
}

struct Sink {
  int fd;
  bool failed = false;
  // Kept here because errno may change before typeset reports the failure.
  int err = 0;
};

// Repeats until cairo's whole block is written, since a write may take part of it or be
// interrupted. A write that accepts nothing is reported as a full disk.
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
}  // namespace

namespace pdf {

std::string font_problem() {
  if (load_fonts()) return {};
  return std::string("the PDF printer needs the font ") + kFontFamily + ": install the package " +
         kFontPackage + " (apt-get install " + kFontPackage + ")";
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
  // cairo needs a terminated string, which a string_view does not promise.
  std::string t(title);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, t.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "prform");
  cairo_t* cr = cairo_create(surface);
  // A job with nothing to print still yields one page, bearing just its footer, and returns 1.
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
  // Finishing writes out what cairo still holds, so the sink must still be alive and the status is
  // read only afterwards.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (sink.failed || status != CAIRO_STATUS_SUCCESS) {
    // The system's error is preferred, as cairo itself knows merely that writing failed.
    why = sink.failed ? std::strerror(sink.err) : cairo_status_to_string(status);
    errno = sink.failed ? sink.err : EIO;
    return -1;
  }
  return total;
}
}  // namespace pdf
}  // namespace pc
