// The scratch arena, and allocation with the memory-failure procedure.
#pragma once
#include <cstddef>
#include <string_view>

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
