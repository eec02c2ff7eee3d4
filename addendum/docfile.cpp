#include "addendum/docfile.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "addendum/docfile_io.h"
#include "form/fields.h"
#include "platform/dos.h"
#include "report/blocks.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace addendum {

const DocumentGroup kDocumentGroups[] = {
    {"A-1-10", 4, {"City", "County", "State", "Zip Code"}},
    {"A-1-20", 2, {"Lender/Client", "Lender's Address"}},
    {"O-2-1", 2, {"Appraiser(s)", "Certification"}},
    {"O-2-3", 2, {"Review Appraiser", "Certification"}},
    {"Q-1-2", 6, {"Attention", "Client Name", "Client Addr", "Client Add2", "Client CSZ", "Salutation"}},
    {"Q-1-3", 4, {"Client Name", "Client Addr", "Client Add2", "Client CSZ"}},
    {nullptr, 0, {}},
};

namespace {

constexpr int kDosFileNotFound = 2;
constexpr char kTempLast = '~';
constexpr char kLibraryTempLast = '$';
constexpr char kLockLast = '&';  // the companion every rewrite of a library locks
constexpr int kMessageRow = 24, kMessageCol = 0, kWarningColour = colour::kWarning;

// Invariants: failure and dos_error describe the last document read or
// written; dos_error is 0 unless failure names a DOS failure.
struct DocFileState {
  DocFailure failure = DocFailure::None;
  int dos_error = 0;
};
DocFileState docs;

int failed(DocFailure why, int result) {
  docs.failure = why;
  docs.dos_error = why == DocFailure::Write ? pc::dos_error() : 0;
  return result;
}

struct Header {
  int marker = 0;
  int count = 0;
  std::array<unsigned char, kDocHeaderBytes> bytes{};
};

// False when fewer than four bytes could be read.
bool read_header(std::FILE* f, Header& h) {
  if (std::fread(h.bytes.data(), 1, h.bytes.size(), f) != h.bytes.size()) return false;
  h.marker = h.bytes[0] | h.bytes[1] << 8;
  h.count = h.bytes[2] | h.bytes[3] << 8;
  return true;
}

// A message on row 24 until a key is pressed; the row is put back after.
void row24_wait(std::string_view text) {
  std::array<std::array<std::uint8_t, 2>, 80> saved{};
  for (int c = 0; c < 80; ++c) saved[static_cast<std::size_t>(c)] = {cell_char(kMessageRow, c), cell_attr(kMessageRow, c)};
  write_text(kMessageRow, kMessageCol, text, kWarningColour);
  get_key();
  for (int c = 0; c < 80; ++c) set_cell(kMessageRow, c, saved[static_cast<std::size_t>(c)][0], saved[static_cast<std::size_t>(c)][1]);
}

void bad_version() { row24_wait(kBadVersionText); }

// Where document k (from 1) starts and ends (past its 0x1A, or at the end of
// a last document left without one), how many documents the file holds and
// whether its last byte closes a document.
struct Scan {
  long start = -1;
  long end = -1;
  long size = kDocHeaderBytes;
  int documents = 0;
  bool closed = true;
  bool found() const { return start >= 0 && start < size; }
};

Scan scan_library(std::FILE* f, int k) {
  Scan s;
  if (k == 1) s.start = kDocHeaderBytes;
  std::fseek(f, kDocHeaderBytes, SEEK_SET);
  long p = kDocHeaderBytes;
  for (int c; (c = std::getc(f)) != EOF;) {
    ++p;
    s.closed = c == kDocEnd;
    if (!s.closed) continue;
    ++s.documents;
    if (s.documents == k) s.end = p;
    if (s.documents == k - 1) s.start = p;
  }
  s.size = p;
  if (s.found() && s.end < 0) s.end = s.size;
  return s;
}

// The bytes of one document: at most ten strings, each with its NUL, then
// 0x1A. A 0x1A inside a string would split the library's numbering, so it
// is stored as a blank.
std::string document_bytes(const DocList& strings) {
  std::string out;
  for (std::size_t i = 0; i < strings.size() && i < static_cast<std::size_t>(kMaxDocStrings); ++i) {
    std::string s = strings[i].substr(0, strings[i].find('\0'));
    for (char& c : s)
      if (c == kDocEnd) c = ' ';
    out += s;
    out += '\0';
  }
  out += kDocEnd;
  return out;
}

bool put_header(std::FILE* out, int count) { return put_word(out, kDocMarker) && put_word(out, count); }

// A library written anew with `count` documents: the old file's bytes from
// 4 to `keep_to`, the new document, then the old bytes from `resume` on
// (none when resume < 0). `close_last` first ends a last document that the
// old file left open.
bool rewrite_library(std::string_view file, std::FILE* old, int count, long keep_to, bool close_last,
                     const std::string& doc, long resume) {
  return replace_file(file, kTempLast, [&](std::FILE* out) {
    if (!put_header(out, count)) return false;
    if (old != nullptr) {
      if (std::fseek(old, kDocHeaderBytes, SEEK_SET) != 0) return false;
      if (!copy_bytes(old, out, keep_to - kDocHeaderBytes)) return false;
    }
    if (close_last && std::fputc(kDocEnd, out) == EOF) return false;
    if (!put_bytes(out, doc.data(), doc.size())) return false;
    if (old != nullptr && resume >= 0) {
      if (std::fseek(old, resume, SEEK_SET) != 0) return false;
      if (!copy_bytes(old, out, -1)) return false;
    }
    return true;
  });
}

// A library new on a network drive is claimed by this station at once.
void claim_if_remote(std::string_view file) {
  const char drive = file.size() >= 2 && file[1] == ':' ? to_upper(file[0]) : pc::current_drive();
  if (pc::drive_is_remote(drive)) pc::dos_set_attributes(file, pc::kAttrHidden);
}

int create_library(std::string_view file, const std::string& doc) {
  if (!rewrite_library(file, nullptr, 1, kDocHeaderBytes, false, doc, -1)) return failed(DocFailure::Write, -2);
  claim_if_remote(file);
  return 0;
}

void write_error(int dos_error) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), kWriteErrorText.data(), dos_error);
  bell();
  row24_wait(text.data());
}

// write_doc with the library's lock held.
int write_doc_locked(std::string_view file, const DocList& strings, int number) {
  const std::string doc = document_bytes(strings);
  File f{pc::dos_fopen(file, "r+b")};
  if (!f) {
    const int err = pc::dos_error();
    if (err == kDosFileNotFound || !pc::dos_exists(file)) return create_library(file, doc);
    // The library is there but cannot be written: say so, change nothing.
    write_error(err);
    return failed(DocFailure::Shown, -2);
  }
  Header h;
  if (!read_header(f.get(), h)) return failed(DocFailure::Damaged, -1);
  if (h.marker != kDocMarker) {
    f.reset();
    bad_version();
    return failed(DocFailure::Shown, -1);
  }
  const bool replacing = number >= 1 && number <= h.count;
  const Scan s = scan_library(f.get(), replacing ? number : 0);
  if (replacing && s.found()) {
    const bool ok = rewrite_library(file, f.get(), h.count, s.start, false, doc, s.end);
    return ok ? number - 1 : failed(DocFailure::Write, -2);
  }
  // Appending. The new document's number follows the documents the file
  // really holds, which is the header's count unless the file was damaged.
  const bool close_last = !s.closed;
  const int held = s.documents + (close_last ? 1 : 0);
  if (h.count >= kMaxDocs || held >= kMaxDocs) return failed(DocFailure::Full, -1);
  const bool ok = rewrite_library(file, f.get(), held + 1, s.size, close_last, doc, -1);
  return ok ? held : failed(DocFailure::Write, -2);
}

}  // namespace

int count_docs(std::string_view file) {
  File f{pc::dos_fopen(file, "rb")};
  Header h;
  if (!f || !read_header(f.get(), h) || h.marker != kDocMarker) return 0;
  return h.count;
}

std::optional<DocList> read_doc(std::string_view file, int number) {
  File f{pc::dos_fopen(file, "rb")};
  Header h;
  if (!f || !read_header(f.get(), h)) return std::nullopt;
  if (h.marker != kDocMarker) {
    f.reset();
    bad_version();
    return std::nullopt;
  }
  if (number < 1 || number > h.count) return std::nullopt;
  for (int passed = 0; passed < number - 1;) {
    const int c = std::getc(f.get());
    if (c == EOF) return std::nullopt;
    if (c == kDocEnd) ++passed;
  }
  DocList list;
  std::string current;
  for (int c; (c = std::getc(f.get())) != EOF && c != kDocEnd;) {
    if (c != 0) {
      if (current.size() < kMaxDocString) current += static_cast<char>(c);
      continue;
    }
    list.push_back(std::move(current));
    current.clear();
    if (list.size() == static_cast<std::size_t>(kMaxDocStrings)) break;
  }
  return list;
}

int write_doc(std::string_view file, const DocList& strings, int number) {
  docs = {};
  LibraryLock lock{file};
  if (!lock.held()) return failed(DocFailure::Write, -2);
  return write_doc_locked(file, strings, number);
}

int write_library(std::string_view file, const std::vector<DocList>& documents) {
  docs = {};
  if (documents.size() > static_cast<std::size_t>(kMaxDocs)) return failed(DocFailure::Full, -1);
  std::string bytes;
  for (const DocList& d : documents) bytes += document_bytes(d);
  const bool ok = replace_file(file, kLibraryTempLast, [&](std::FILE* out) {
    return put_header(out, static_cast<int>(documents.size())) && put_bytes(out, bytes.data(), bytes.size());
  });
  return ok ? 0 : failed(DocFailure::Write, -2);
}

DocFailure last_doc_failure() { return docs.failure; }

void report_doc_failure() {
  switch (docs.failure) {
    case DocFailure::None:
    case DocFailure::Shown: break;
    case DocFailure::Full: bell(); row24_wait(kLibraryFullText); break;
    case DocFailure::Damaged: bell(); row24_wait(kBadVersionText); break;
    case DocFailure::Write: write_error(docs.dos_error); break;
  }
  docs.failure = DocFailure::Shown;
}

LibraryLock::LibraryLock(std::string_view file) : handle_(pc::dos_lock(library_lock_name(file), 0, true)) {}
LibraryLock::~LibraryLock() { pc::dos_unlock(handle_); }

std::string library_lock_name(std::string_view library_file) { return with_last_char(library_file, kLockLast); }

void free_doc(DocList& list) { list.clear(); }

int write_block_file(std::string_view file, std::string_view text) {
  LibraryLock lock{file};
  const std::string doc = document_bytes(DocList{std::string{text}});
  return rewrite_library(file, nullptr, 1, kDocHeaderBytes, false, doc, -1) ? 0 : 1;
}

// ---- names ---------------------------------------------------------------------------------

std::string library_extension() { return block_extension(); }

std::string document_library_name(std::string_view field_code) {
  return compose_path(sess::DOCPATH, std::string{field_code} + "." + library_extension());
}

std::string scrap_library_name() { return compose_path(sess::DOCPATH, std::string{kScrapName} + "." + library_extension()); }

std::string library_temp_name(std::string_view library_file) { return with_last_char(library_file, kLibraryTempLast); }

int group_size(std::string_view field_code) {
  for (const DocumentGroup* g = kDocumentGroups; g->first != nullptr; ++g)
    if (field_code == g->first) return g->fields;
  return 1;
}

int group_size(char section, int page, int index) { return group_size(field_code(section, page, index)); }

void reset_docfile() { docs = DocFileState{}; }
}  // namespace addendum
