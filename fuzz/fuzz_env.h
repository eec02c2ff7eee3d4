// What the fuzz targets of the programs' readers share: a scratch drive C:
// with the session's locations, a key script that is empty (a reader that
// waits for a key it was not given ends the run, which is a finding), and
// fatal stops of the print program that unwind instead of ending the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Sets up once: the drive, the folders DATA, DEFAULTS, DOCS, PAK, TEXT and
// PICTURES under it, the locations in the session block, form code C73.
void setup();
// Host path of a file on drive C: ("DATA/FUZZ.C73").
std::string host(std::string_view rel);
void write_file(std::string_view rel, const std::uint8_t* data, std::size_t size);
void write_file(std::string_view rel, std::string_view text);
void remove_file(std::string_view rel);
// A file of the repository (seeds, shipped configurations).
std::string repository_file(std::string_view rel);
// Keys for readers that wait for one (a message): pushed, then cleared after.
void push_keys(int n);
void clear_keys();

// A fatal stop of the print program inside f is the reader's refusal.
struct PrintStop {};
template <class F>
void catching_print_stops(F&& f) {
  try {
    f();
  } catch (const PrintStop&) {
  }
}
void arm_print_stops();

}  // namespace fuzz
