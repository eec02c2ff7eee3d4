/*
 * Keeps named files and open handles in one global store and offers them through the storage
 * layer's table of file operations. An open adds a handle and passes its address out as the opaque
 * file pointer; the byte calls turn it back and work on the file's vector by name. The write
 * budget and the close switch are shared by all handles, and reset() invalidates every handle
 * still open.
 */
#include "mem_file.h"

#include <list>
#include <map>

namespace memfs {
namespace {

struct Handle {
  std::string name;
  std::size_t pos = 0;
  bool reading = false;
  bool eof = false;
  bool error = false;
};

struct Store {
  std::map<std::string, Bytes, std::less<>> files;
  // A list keeps each handle at its address while others come and go, which the pointers given out
  // depend on.
  std::list<Handle> handles;
  long budget = -1;
  bool closeFails = false;
};
Store store;

Handle& handle(void* f) { return *static_cast<Handle*>(f); }

void* openOp(std::string_view name, const char* mode, const storage::FileOps*) {
  const bool reading = mode[0] == 'r';
  if (reading && !exists(name)) return nullptr;
  if (!reading) store.files[std::string(name)].clear();
  store.handles.push_back(Handle{std::string(name), 0, reading});
  return &store.handles.back();
}

int closeOp(void* f) {
  // Matched by address, since several handles may share a name. The handle goes even when the
  // close is told to fail.
  const Handle* h = &handle(f);
  store.handles.remove_if([h](const Handle& x) { return &x == h; });
  return store.closeFails ? -1 : 0;
}

int getcOp(void* f) {
  Handle& h = handle(f);
  const Bytes& data = file(h.name);
  // The end flag rises on the first read past the last byte, not on reading that byte.
  if (h.pos >= data.size()) {
    h.eof = true;
    return -1;
  }
  return data[h.pos++];
}

int putcOp(int c, void* f) {
  Handle& h = handle(f);
  if (h.reading || store.budget == 0) {
    h.error = true;
    return -1;
  }
  // Only a positive budget counts down; -1 stays as it is and never reaches 0.
  if (store.budget > 0) --store.budget;
  file(h.name).push_back(static_cast<unsigned char>(c));
  return c & 0xFF;
}

int eofOp(void* f) { return handle(f).eof; }
int errorOp(void* f) { return handle(f).error; }

// The span calls stop where the byte calls would have.
std::size_t readOp(void* buffer, std::size_t n, void* f) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t i = 0;
  for (int c; i < n && (c = getcOp(f)) >= 0;) out[i++] = static_cast<unsigned char>(c);
  return i;
}
std::size_t writeOp(const void* buffer, std::size_t n, void* f) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::size_t i = 0;
  while (i < n && putcOp(in[i], f) >= 0) ++i;
  return i;
}

constexpr storage::FileOps kOps{openOp, closeOp, getcOp, putcOp, eofOp, errorOp, nullptr};
constexpr storage::FileOps kBulkOps{openOp, closeOp, getcOp, putcOp, eofOp, errorOp, nullptr, readOp, writeOp};

}  // namespace

void reset() {
  store.files.clear();
  store.handles.clear();
  store.budget = -1;
  store.closeFails = false;
}

Bytes& file(std::string_view name) {
  auto it = store.files.find(name);
  // Asking for an unknown name creates an empty file, so openOp calls exists() first.
  if (it == store.files.end()) it = store.files.emplace(std::string(name), Bytes{}).first;
  return it->second;
}

bool exists(std::string_view name) { return store.files.find(name) != store.files.end(); }
void set_write_budget(long bytes) { store.budget = bytes; }
void set_close_fails(bool fails) { store.closeFails = fails; }
int open_handles() { return static_cast<int>(store.handles.size()); }
const storage::FileOps& ops() { return kOps; }
const storage::FileOps& bulk_ops() { return kBulkOps; }

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace memfs
