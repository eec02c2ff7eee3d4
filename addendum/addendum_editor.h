// The addendum editor: one section at a time in the window on the lower
// half of the screen, the current line edited by the text engine in
// addendum-line mode, paragraphs kept filled, rulers, block commands and
// library text. The store opens it (open_section_for_field / _from_menu).
#pragma once
#include <string>
#include <string_view>

namespace addendum {

// Window rows and columns.
constexpr int kEditTop = 12, kEditRuler = 13, kFirstTextRow = 14, kLastTextRow = 23, kEditBottom = 24;
constexpr int kTextRows = kLastTextRow - kFirstTextRow + 1;
constexpr int kTextCol = 1, kMarkerCol = 79;

inline constexpr std::string_view kAddendumTitle = " ADDENDUM ";
inline constexpr std::string_view kReturnToForm = " <F3>,<ESC> RETURN TO FORM ";
inline constexpr const char* kRemainingLines = "Remaining Lines: %3d";
inline constexpr std::string_view kZapAddendum = "ZAP Addendum <Y/N>? N";

void open_addendum_window(int section);
// Runs until F3, or Esc outside block mode.
void edit_section(int section, int line, int column);
void close_addendum_window();

// The marker a line shows in the window's right column, and its colour.
char line_marker(int index);
int marker_colour(int index);

// Alt-X: extracting a section from another report into this one at the
// cursor (line, column); true when the section changed, the cursor then
// where it says. Without one, Alt-X beeps.
using SectionExtract = bool (*)(int section, int& line, int& column);
void set_section_extract(SectionExtract fn);

// Ctrl-K P and the library view print through this (the document printer).
using BlockPrinter = void (*)(std::string_view file);
void set_block_printer(BlockPrinter fn);

// Makes the store run this editor.
void install_addendum_editor();

// The field code whose document library F6 uses: the section's name unless
// the sections menu emptied it ("1", "2").
void set_editor_field_code(std::string_view code);

// The editor's cursor row, field code, extract and printer hooks as at start-up.
void reset_addendum_editor();
}  // namespace addendum
