// The report file: a 128-byte header, a 0x1A marker and the text value of
// every field record of the form's 33 tables, in table order, each ending in
// a NUL. Shared by the form program and the print program.
//
// Saves never write over the report in place: the new file is written beside
// it under a temporary name, checked, flushed to disk, and then renamed over
// the report, so a failure at any point leaves the old report whole.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- layout ---------------------------------------------------------------------
constexpr int kHeaderBytes = 128;
constexpr std::string_view kReportTag = "1073:";  // followed by a NUL
constexpr std::uint8_t kReportVersion = 5;
constexpr std::uint8_t kValuesMarker = 0x1A;      // at offset 128
constexpr int kValuesStart = kHeaderBytes + 1;
// Header offsets.
constexpr int kHdrVersion = 6, kHdrDocSlot4 = 8, kHdrDocSlot5 = 10, kHdrDocSlot1 = 12,
              kHdrDocSlot2 = 14, kHdrDocSlot3 = 16, kHdrSection = 18, kHdrPage = 19,
              kHdrField = 20, kHdrStatus = 31, kHdrStateText = 33, kHdrKeptText = 108,
              kHdrKeptWord = 125, kHdrChecksum = 127;
constexpr int kStateTextBytes = 75, kKeptTextBytes = 17;
constexpr int kValueLineBytes = 1000;  // a stored value is cut at 999 characters when read

// ---- load and save ------------------------------------------------------------------
// Fills every value buffer and the header copy. 0 on success, 1 on failure.
// A file that ends before or inside table R-1 loads with R-1 and every later
// table cleared, and counts as a success (older files end there).
int load_report(std::string_view path);

// Start-up: clears the document numbers, loads, and on failure starts a new
// report (a report of an older version that cannot be converted ends the
// program with exit code 1). True when an existing report was loaded.
bool open_report(std::string_view path);

enum class ReportSaveMode {
  Plain,  // one attempt; the caller handles a failure
  Retry,  // on failure "Error writing %s:  A=Abort/R=Retry " at row 23 until saved or A
  Quiet,  // one attempt; a failure is said in one line on row 24 (F2)
};
struct ReportSaveOptions {
  ReportSaveMode mode = ReportSaveMode::Plain;
  // Keep the previous file under the backup name when session +1423 is set
  // (the save that ends the program).
  bool backup = false;
};
// 0 on success or when the user abandons at "Disk Full!"; 1 on a failure
// (with Retry: after the user chose Abort). The old file is untouched on
// every path except success.
int save_report(std::string_view path, ReportSaveOptions options = {});
// The write-failure question of the saves: "Error writing %s:  A=Abort/R=Retry "
// at row 23; true for Retry (R or Enter), false for Abort. Also asked for the
// addendum companion.
bool ask_write_retry(std::string_view path);
// True when the last save_report was abandoned at "Disk Full!" (it returned 0
// without writing).
bool save_abandoned();

// Every computed (kind 6) value gets the formatted 0 of its field, every
// other value becomes empty; then I-1-15 gets its formatted 0 when empty.
void clear_values();
// The same reset for one table (Alt-Z on a page, the R-1 rule on load).
void clear_table_values(int table);

// Keeps the report under its backup name (the last character of the form
// code replaced by 'K'), replacing an older backup. The report itself stays
// where it is, so there is never a moment without it. 0 success, 1 failure.
// save_report with `backup` calls this at the right moment (after the new
// file is safely written); call it directly only outside a save.
int backup_report(std::string_view path);

// Bytes the report file will take: 129 + the sum of (value length + 1).
std::uint32_t report_size();

// ---- header state ----------------------------------------------------------------------
// The header as loaded (or as made for a new report). Bytes 31, 108-124 and
// 125-126 are written back at every save.
const std::array<std::uint8_t, kHeaderBytes>& report_header();
// The form tag of the header copy (up to its NUL, at most 5 characters).
std::string_view report_tag();
// The last load read a checksum equal to header byte 127.
bool report_checksum_ok();

// Document numbers last used for the five document slots (1..5): slot 1 is
// field A-1-20, slot 2 O-2-1, slot 3 O-2-3.
std::uint16_t document_number(int slot);
void set_document_number(int slot, std::uint16_t number);
// Takes the five numbers from the header copy (what open_report does for a
// report whose checksum is valid; the print program writes them back too).
void restore_document_numbers();

// Where the user was: written into every save. load_report takes it from the
// file (so a program that never moves writes it back unchanged); the
// navigator sets it as the user moves; open_report also offers it to reopen.
struct ReportPlace {
  char section = 0;  // letter, 0 none
  int page = 0;      // within the section, from 0
  int field = 0;     // index of the field last left on that page
};
void set_report_place(ReportPlace place);
// The place to reopen, when open_report restored one ("ABCDEFGHIJKLMO" only).
std::optional<ReportPlace> saved_place();
void forget_saved_place();

// This run was started with the second argument exactly "CREATE": the
// status byte is saved as 'N'.
void set_create_run(bool created);
// The program's state text, written into the header when shorter than 75
// characters (the print program's state line for a queued job).
void set_state_text(std::string_view text);

// ---- names -------------------------------------------------------------------------------
// The report's path: the defaults directory for names beginning with
// "DEFAULTS" (8 characters, case-blind), else the data directory.
std::string compose_report_path(std::string_view report_name);
// A companion of a report file or name: same directory, the base name (cut
// at its first '.'), a point and the form code with its last character
// replaced by `last` ('K' backup, 'A' addendum, 'S' print data, ...).
std::string companion_name(std::string_view report_path, char last);
// Same directory and base name with the extension given ("BAD").
std::string name_with_extension(std::string_view report_path, std::string_view ext);

// ---- pieces shared with other readers of report files ----------------------------------------
// One step of the checksum: the byte as a signed number, remaindered by 8
// (truncating toward zero), added with 8-bit wrap-around.
std::uint8_t checksum_add(std::uint8_t sum, std::uint8_t byte);
constexpr std::uint8_t checksum_stored(std::uint8_t sum) { return static_cast<std::uint8_t>(sum % 255); }

// Positions (counted in the current layout) at which `count` empty values
// stand in for records a file of an older version does not hold, sorted.
struct Insertion {
  int position;
  int count;
};
// nullopt when a file of this version cannot be converted (version 5 has an
// empty list).
std::optional<std::vector<Insertion>> conversion_list(int version);

// ---- test seams ---------------------------------------------------------------------------------
enum class ReportSaveStep {
  HalfWritten,  // about half the values are in the temporary file
  TempClosed,   // the new file is complete, flushed and closed
  Replaced,     // the new file has been renamed over the report
};
using ReportSaveHook = void (*)(ReportSaveStep);
void set_report_save_hook(ReportSaveHook hook);
using FreeSpaceProbe = std::int64_t (*)(char drive);
void set_free_space_probe(FreeSpaceProbe probe);  // nullptr: the drive's real free space
// No report open, no hooks: as at start-up.
void reset_report_file();
