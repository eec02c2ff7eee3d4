// The printer configuration file "torb.pcd": printers, default settings,
// paper tables and name lists; the current paper table and the printer
// selection by paper type.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/state.h"

namespace prt {

constexpr std::string_view kConfigFile = "torb.pcd";
constexpr int kMaxPaperTables = 10;
constexpr int kPaperCommands = 11;
constexpr int kMaxListNames = 14;
constexpr int kMaxPaperTypes = 99;

// Device kinds of a printer.
enum DeviceKind { kPlain = 0, kFileMedia = 1, kPrinter = 2, kLaser = 3 };
// Printer kinds of a paper table.
enum PrinterKind { kAlignPrinter = 2, kPagePrinter = 3 };

// Paper table commands by use (0-based slot of the eleven).
enum PaperCommand {
  kInit = 0, kEnd = 1, kCarriageReturn = 4, kNewLine = 5, kStopCommand = 6,
  kAlignStart = 7, kAlignMark = 8, kAlignEnd = 9, kAlignStep = 10,
};

struct Printer {
  int paper_table = 0, feed = 0, paper_type = 0, device_kind = 0;
  std::string name, device;  // of the paper table it names
};

struct PaperTable {
  std::string name, device;
  std::array<std::string, kPaperCommands> commands{};  // type letter and operand
  int check_char = 0, left_margin = 0, printer_kind = 0, fourth = 0;
};

struct PrinterConfig {
  bool loaded = false;
  std::array<Printer, kMaxPrinters> printers{};
  int printer_count = 0;
  std::vector<std::string> table_names, table_devices;  // paper tables 1..n
  std::vector<std::string> kind_names, second_names, feed_names, paper_names;
  PaperTable paper;        // the current paper table
  int paper_number = 0;    // which table `paper` holds (0 none)
};
PrinterConfig& config();
void release_config();

// Reads torb.pcd from the PAK location ("loadpaper() Paper file [%s] not
// found" when missing) and sets the default settings.
void load_config();
// Loads paper table n (1..10) as the current one.
void loadpt(int n);
// The current printer's record (printer 1 when the number is out of range).
const Printer& current_printer();
// The first printer (1-based) with a paper type, -902 when there is none.
int printer_for_paper(int paper_type);
// Selects the printer a block needs at the current stage.
void config_ok(int block);
// Makes printer n current and loads its paper table.
void select_printer(int n);
// A page printer's preferred page order replaces the user's for one job.
void apply_order_preference();
void restore_order();

// Text of a name list entry, empty when the index is outside the list.
std::string_view list_name(const std::vector<std::string>& list, int index);

}  // namespace prt
