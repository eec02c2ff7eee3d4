// Drive tests and the network attribute operations.
#pragma once
#include <cstdint>
#include <string_view>

std::int64_t disk_free(char drive_letter);
int unhide_file(std::string_view dos_path);  // 1 success, 0 failure
int hide_file(std::string_view dos_path);
