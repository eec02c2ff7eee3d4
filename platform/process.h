// Child programs, the command shell, the shared block and the way out.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
// The launcher's shared block as the PSP would show it: segment word 0 when
// DUNSK_BLOCK is unset, empty, missing or shorter than 2048 bytes.
constexpr int kBlockBytes = 2048;
std::uint16_t psp_block_segment();
std::uint16_t psp_block_offset();  // DUNSK_BLOCK_OFFSET
// The mapped block (MAP_SHARED), or an empty span when there is none.
std::span<std::uint8_t> shared_block();

// Host path of the program a DOS command word names: drive map, case-blind,
// with or without .EXE/.COM, else the launcher's own bin/ folder. Empty if none.
std::string resolve_program(std::string_view dos_program);
// Splits a command tail into words (blanks separate; double quotes group).
std::vector<std::string> split_command(std::string_view command_line);
// Runs a child with an argument vector, never through a shell; the screen is
// handed over and taken back. Returns its exit code, -1 when it could not start.
int run_program(std::string_view dos_command_line);
// The same, for a program resolve_program has found already.
int run_program(std::string_view dos_command_line, const std::string& host_program);
// For the commands whose job is the command shell: /bin/sh -c (COMSPEC stand-in).
int run_shell(std::string_view command_line);

// Ends the process: restores the terminal, writes the final headless snapshot.
[[noreturn]] void terminate(int exit_code);
bool headless();
}  // namespace pc
