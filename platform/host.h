// Host services for the launcher, which stands where the resident DUNSK was:
// it creates the shared block and sets the environment its modules inherit.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {
// A fresh zeroed 2048-byte block file, mapped shared; removed by release.
struct BlockFile {
  std::string path;
  std::span<std::uint8_t> bytes;
};
std::optional<BlockFile> create_block_file();
void release_block_file(BlockFile& block);

std::optional<std::string> get_env(std::string_view name);
// Sets a variable for this process and its children; overwrite=false keeps one already set.
void set_env(std::string_view name, std::string_view value, bool overwrite = true);
void unset_env(std::string_view name);

bool host_file_exists(std::string_view host_path);
std::string host_home_directory();
// A host path as a user reads it best: the home folder shown as "~".
std::string host_path_for_people(std::string_view host_path);
std::string host_current_directory();
// The folder holding the running program (bin/).
std::string executable_directory();
// Makes a host path absolute against a base folder.
std::string absolute_host_path(std::string_view path, std::string_view base);
// Prints one line on the terminal between modules (the launcher's own voice).
void launcher_say(std::string_view line);
// On a terminal (never headless): shows the prompt and waits for Enter.
void launcher_wait_for_enter(std::string_view prompt);

// A folder and every missing parent; false with the reason in `error`.
bool host_make_directories(std::string_view host_path, std::string& error);
bool host_is_directory(std::string_view host_path);
bool host_change_directory(std::string_view host_path);
// Whether host_make_directories could make it: the nearest existing parent is
// a folder this user may write in.
bool host_can_make_directories(std::string_view host_path);
// Copies a folder's tree, keeping files already there; false with the reason.
bool host_copy_tree(std::string_view from, std::string_view to, std::string& error);
// Writes a whole file through a temporary beside it; false with the reason.
bool host_write_file(std::string_view host_path, std::string_view text, std::string& error);
// A whole (small) file into `text`; false when it cannot be read.
bool host_read_file(std::string_view host_path, std::string& text);
// An XDG base folder: $VARIABLE when absolute, else HOME/fallback (".config").
std::string xdg_directory(std::string_view variable, std::string_view fallback);
}  // namespace pc

namespace pc {
// This machine's figures where the DOS information screen showed its own.
struct MemoryFigures {
  std::uint64_t heap_free;      // free bytes kept by the allocator
  std::uint64_t stack_free;     // stack limit less what is in use
  std::uint64_t program_break;  // the heap's current end
  std::uint64_t system_free;    // memory the system can still give
  std::uint64_t data_address;   // where data and code live
  std::uint64_t code_address;
};
MemoryFigures memory_figures();
}  // namespace pc
