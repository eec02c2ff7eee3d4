// The library view: a pageable list of a library's documents with number
// entry, find, blanking, renumbering, alphabetizing and printing.
#pragma once
#include <string>
#include <string_view>

#include "addendum/library.h"

namespace addendum {

inline constexpr const char* kViewDocumentsTitle = "VIEW DOCUMENTS (%s), %d Available";
inline constexpr const char* kViewScrapsTitle = "VIEW SCRAPS, %d Available";
inline constexpr std::string_view kEnterNumber = "Enter Document Number:";
inline constexpr std::string_view kNoDocsInView = "No documents available.";
inline constexpr std::string_view kPressToExit = "Press any key to exit";
inline constexpr std::string_view kFindPrompt = "Doc Find String:";
inline constexpr std::string_view kSearching = "Searching...(   )";
inline constexpr std::string_view kRenumberQuestion = "Renumber Documents <Y/N>? N";
inline constexpr std::string_view kAlphabetizeQuestion = "Alphabetize Documents <Y/N>? N";
inline constexpr const char* kRenumbering = "Renumbering, Please wait...(    )";
inline constexpr const char* kAlphabetizing = "Alphabetizing, Please wait...(    )";
inline constexpr const char* kAlphabetizeError = "Alphabetizing, Error.........(%4d)";
inline constexpr const char* kRenumberError = "Renumbering, Error...........(%4d)";
constexpr int kViewHelpPage = 3;

// The box of the view for a library shown under or above a field on `row`.
struct ViewBox {
  int left = 0, top = 0, width = 0, height = 0;
  int rows_per_doc = 1, heading = 2, per_page = 1;
};
ViewBox view_box(int width, int rows_per_doc, int heading, int field_row);

// Returns the chosen number or 0; the list typed stays in `list`.
int view_library(std::string_view file, std::string_view code, bool scraps, NumberList& list);

// Told each document's number as it is copied.
using Progress = void (*)(int count);
// Drops blanked documents and closes the numbers up. 0 done, 1 not.
int renumber_library(std::string_view file, Progress progress = nullptr);
// Sorts by first character, then by text (case-blind, `compare_length`
// characters), dropping blanked documents. 0 done, else the error code
// (3 header not readable, 4 file not openable); the library is then as it was.
int alphabetize_library(std::string_view file, int compare_length, Progress progress = nullptr);

}  // namespace addendum
