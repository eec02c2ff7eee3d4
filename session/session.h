// The launcher's session block: layout, handshake, command slots, exit routine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sess {
// Offsets in the shared block.
constexpr int kNextCommand = 0, kReturnCommand = 126, kMarker = 252, kModuleId = 253;
constexpr int kSessionStart = 254;
constexpr int kCommandSlot = 126;
constexpr int kMaxCommand = 124;  // longest command a slot takes, with room for its NULs
constexpr std::uint8_t kMarkerValid = 0xAA, kModuleForm = 171;

// Offsets from the session pointer (block + 254).
constexpr int kLocationBytes = 67, kProgramEntryBytes = 101;
constexpr int MASPATH = 1, DATPATH = 68, DEFPATH = 135, DOCPATH = 202, PIMPATH = 269,
              ADDPATH = 336, TEXTPATH = 403, PAKPATH = 470, COMPATH = 537, COPYPATH = 604,
              ARCPATH = 671;
constexpr int kSelectorChoice = 818, kFormCode = 819;
constexpr int kSketchEntry = 823, kFormEntry = 924, kPrintEntry = 1025;
constexpr int kEntryDir = 3, kEntryFile = 67;  // within a program entry
constexpr int kColours = 1227, kAbbrevs = 1243, kAbbrevCount = 12, kAbbrevBytes = 15;
constexpr int kKeepBackup = 1423, kEconomicLife = 1425, kGrossLimit = 1426, kNetLimit = 1427,
              kLineLimit = 1428, kCarryForward = 1429, kPrintMargins = 1430;
constexpr int kZeroTexts = 1431, kZeroTextBytes = 16;
constexpr int kInsertMode = 1495, kAutosave = 1496, kCursorStart = 1497, kUpperCase = 1499,
              kSignedAdjust = 1500, kCarryIntoAddendum = 1510, kImportAddendumYes = 1511,
              kCursorEnd = 1512, kCompsAsChild = 1513;
constexpr int kSessionBytes = 2048 - kSessionStart;

// The session pointer. Before (or without) a successful handshake it points
// at a built-in block with a readable colour table, so messages still show.
std::uint8_t* session();
inline std::uint8_t byte(int off) { return session()[off]; }
inline const char* text(int off) { return reinterpret_cast<const char*>(session() + off); }
// The form code (+819) as a string of at most 4 characters.
std::string_view form_code();
// The colour table's attribute for a colour index (low 4 bits used).
std::uint8_t attribute(int colour);
bool attached();
// The location a report lives in: DEFPATH for names that begin with DEFAULTS
// (case-blind, 8 characters), else DATPATH.
int report_location(std::string_view report_name);

// Handshake; ends the program with code 1 on failure.
void attach_session(std::uint8_t module_id);
// The release version: from the form's map file, else "1.63.??".
std::string_view release_version();

// A string field of the block of at most `room` bytes (NUL or not).
std::string field_text(int off, std::size_t room);
// Drive and directory of a program entry, "0:" parts taken from MASPATH.
std::string entry_location(int entry);
// The entry's location and program file name ("C:\APPRAISE\EDFORM.EXE").
std::string entry_program(int entry);

// Both return false and write nothing when the text is over kMaxCommand
// characters (a cut command would run the wrong thing) or when the PSP names
// no block.
bool set_next_command(std::string_view text);
bool set_return_command(std::string_view text);

// Buffers the exit routine releases (field values, addendum pool).
using ReleaseFn = void (*)();
void on_exit_release(ReleaseFn fn);
// Restores the interrupt vectors; installed by the toolkit's hooks.
void on_exit_remove_hooks(ReleaseFn fn);
// The exit routine's screen work: the message on row 23 and, when the code is
// not 0, the wait for Enter. The screen toolkit above installs it before main.
using ExitScreenFn = void (*)(int code, std::string_view text);
void on_exit_screen(ExitScreenFn fn);

// The one way a module ends.
[[noreturn]] void exit_with_message(int code, std::string_view text);

// The built-in block again (its colours and cursor), detached, no releases
// pending; the exit screen and hook removal stay installed.
void reset_session();
}  // namespace sess
