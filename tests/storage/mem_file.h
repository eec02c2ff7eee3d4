// Files in memory for the storage tests: named byte vectors, with a budget
// of bytes that may be written before writes fail and a switch for close.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_ops.h"

namespace memfs {

using Bytes = std::vector<unsigned char>;

void reset();
Bytes& file(std::string_view name);
bool exists(std::string_view name);
// Writes that succeed from now on before every write fails (-1: no limit).
void set_write_budget(long bytes);
void set_close_fails(bool fails);
int open_handles();
const storage::FileOps& ops();       // byte calls only
const storage::FileOps& bulk_ops();  // with the span calls as well

Bytes bytes(std::string_view text);

}  // namespace memfs
