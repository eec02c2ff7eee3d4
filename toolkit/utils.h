// Paths, the scratch arena, allocation with the memory-failure procedure,
// per-report file names, drive tests and the network attribute operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Full path of a file in a location (session offset of its drive string).
// The result lives in the program's path buffer until the next call; it is
// not cut at 80 bytes, as a current directory can be deeper than DOS allows.
const char* compose_path(int location, std::string_view file_name);

constexpr std::size_t kArenaBytes = 4096;
char* get_buf(std::size_t size);
void release_to(char* p);
void reset_arena();
char* arena_base();  // also the report file's stdio buffer while loading/saving

// Near allocation; on failure saves (through the hook below) and exits with 8.
void* alloc_or_die(std::size_t size);
void free_and_clear(void*& p);  // frees when not null, then nulls the pointer
// Set while a report is being edited: saves report and addendum before exit 8.
using EmergencySave = void (*)();
void set_emergency_save(EmergencySave fn);
[[noreturn]] void memory_failure(std::string_view message);

// "%s.%Fs" of the base name and the form code, in a static buffer.
const char* file_name_with_form_ext(std::string_view base);
std::int64_t disk_free(char drive_letter);
int unhide_file(std::string_view dos_path);  // 1 success, 0 failure
int hide_file(std::string_view dos_path);
