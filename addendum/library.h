// The user's side of the document and scrap libraries: the typed number
// list, the library prompt of the addendum editor, the document printer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace addendum {

constexpr int kNumberListMax = 40;
constexpr int kHighestDocument = 512;

// Digits and commas as typed; a comma always ends a number.
class NumberList {
 public:
  // Appends a digit or a comma (a comma only once a number is being typed);
  // refused when the list is full or the last number would pass 512.
  bool add(char c);
  bool backspace();
  void clear() { text_.clear(); }
  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }
  // The numbers split at the commas, empty items passed over.
  std::vector<int> numbers() const;
  int choice() const;  // the first number, 0 when none

 private:
  std::string text_;
};

// The text the library's numbered entries give: the first string of each
// listed document, a blank in front of every one after the first; numbers
// that name nothing are passed over.
std::string listed_text(std::string_view file, const std::vector<int>& numbers);

inline constexpr std::string_view kDocumentsPrompt = "Documents Available: ";
inline constexpr std::string_view kScrapsPrompt = "   Scraps Available: ";
inline constexpr std::string_view kNoDocuments = "No Documents Available";
inline constexpr std::string_view kNoScraps = "No Scraps Available   ";

// F6 / Shift-F6 in the addendum editor: the prompt on row 24, the list typed
// there (Enter on an empty list opens the view). Returns the text to insert,
// empty for none.
std::string library_text_for_editor(std::string_view file, std::string_view code, bool scraps);

// The library view: returns the chosen number (0 none); the list typed in it
// stays in `list`. The library view unless tests put another in.
// `code` is the field whose library it is (the title names it).
using LibraryView = int (*)(std::string_view file, std::string_view code, bool scraps, NumberList& list);
void set_library_view(LibraryView view);
int open_library_view(std::string_view file, std::string_view code, bool scraps, NumberList& list);

// The document printer PRTDOC.COM from the print program's location, run as
// a child program with the file's name; a box tells when it cannot start.
inline constexpr std::string_view kPrinterProgram = "prtdoc.com";
inline constexpr std::string_view kCannotSpawn = "Error...Cannot Spawn PRTDOC.COM";
inline constexpr std::string_view kPressToContinue = "Press any key to continue";
// The command line the printer is started with (tests look at it).
std::string printer_command(std::string_view file);
void print_library_file(std::string_view file);

// The built-in library view again.
void reset_library();
}  // namespace addendum
