// Printer services beyond the byte stream, as a printer's own firmware or a
// spooler would offer them: naming the document a job makes, telling a
// device that the next page goes onto a given form (a device that prints
// on blank paper draws that form beneath the text; others ignore it), and
// saying afterwards where the output went.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace pc {

// One mark of a form, on the character grid of the page it lies beneath:
// row 1 is the page's first printed row, column 1 its first printed column;
// fractions place lines between cells.
struct FormMark {
  enum class Kind : std::uint8_t {
    Label,   // text in cells [col, col + width) of row; shrunk to fit
    Title,   // like Label, in bold
    Rule,    // horizontal line at height row, from col to col2
    Line,    // vertical line at col, from row to row2
    Box,     // rectangle: rows row..row2, columns col..col2 (edges)
    Square,  // check square around the cell (row, col)
  };
  Kind kind;
  float row, col, row2, col2;  // Label/Title: col2 is the width in cells
  const char* text;
};
struct FormSheet {
  std::span<const FormMark> marks;
  int rows = 0;  // rows and columns the form needs on the sheet
  int cols = 0;
};

// The next page written to f is printed on this form; the page's row 1 is
// the (top_lines + 1)th line sent, its column 1 the (left_cols + 1)th column.
void printer_form_page(std::FILE* f, const FormSheet& sheet, int top_lines, int left_cols);

// The document the following printer output belongs to (a report file
// name such as SMITH.C73). `fresh`: a new job, which replaces what an
// earlier job left; otherwise the job goes on where it was (a restart).
void printer_document(std::string_view name, bool fresh);
// The job has ended: a document it made is written now. False when that
// failed (printer_problem() says why).
bool printer_job_end();

// Where the output of a DOS device goes, in words for the user: a file's
// path, a command, a PDF file or folder. Empty for names that are no device.
std::string device_destination(std::string_view dos_name);

// What the last closed document output made (a PDF's path and its sheets);
// sheets is 0 when no document was made since the last call.
struct Delivery {
  std::string where;
  int sheets = 0;
};
Delivery take_delivery();

// Why the last printer open failed, in words, when the device knows more
// than an error number (a missing font names its package). Empty otherwise.
std::string printer_problem();

}  // namespace pc
