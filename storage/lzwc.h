// LZW coder: a byte stream with the calls of a buffered file whose bytes are
// compressed with 12-bit codes on their way to the file. A code is the slot
// of a 4096-entry hash table holding the string; two codes share three bytes.
#pragma once
#include <cstddef>
#include <string_view>

#include "storage/file_ops.h"

namespace storage {

constexpr int kLzwcStreams = 5;
constexpr int kLzwcTableSize = 4096;

struct LzwcStream;  // one slot of the coder's descriptor table

void lzwcInit();
// Mode "r", "rb", "w" or "wb". The file opens through plainFileOps(), or
// through the given operations (memory files, host paths at the edge).
LzwcStream* lzwcOpen(std::string_view name, const char* mode);
LzwcStream* lzwcOpen(std::string_view name, const char* mode, const FileOps& file);
int lzwcClose(LzwcStream* s);
LzwcStream* lzwcReopen(std::string_view name, const char* mode, LzwcStream* s);
void lzwcTerm();

int lzwcGetChar(LzwcStream* s);
char* lzwcGets(char* buffer, int size, LzwcStream* s);
std::size_t lzwcRead(void* buffer, std::size_t size, std::size_t count, LzwcStream* s);
int lzwcPutChar(int c, LzwcStream* s);
int lzwcPuts(const char* text, LzwcStream* s);
std::size_t lzwcWrite(const void* buffer, std::size_t size, std::size_t count, LzwcStream* s);
int lzwcEof(LzwcStream* s);
int lzwcError(LzwcStream* s);
int lzwcDumpTable(LzwcStream* s);

// Internal steps, open for tests.
void AddToTable(LzwcStream* s, int prefix, int c);
int GetIndex(LzwcStream* s);
int lzwcHash(int prefix, int c);
int lzwcTableCount(const LzwcStream* s);  // used entries, -1 without a table

// The coder as the layer below a run-length stream; `below` names the file
// operations (plainFileOps() when null).
const FileOps& lzwcOps();
FileOps lzwcOpsOn(const FileOps& file);

}  // namespace storage
