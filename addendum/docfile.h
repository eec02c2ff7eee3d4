// Document files: the document libraries of the form's field groups, the
// scraps library and the addendum editor's block files share one format: a
// 4-byte header (marker 511, count 0..512) and the documents one after the
// other, each zero to ten NUL-terminated strings and a byte 0x1A. Documents
// are numbered from 1 in file order. Files are opened and closed within each
// operation; a changed library is written whole beside the old one and
// renamed over it, so the old library survives any failure.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace addendum {

constexpr int kDocMarker = 511;  // bytes FF 01
constexpr int kMaxDocs = 512;
constexpr int kMaxDocStrings = 10;
constexpr int kDocHeaderBytes = 4;
constexpr char kDocEnd = 0x1A;
// A string read back is cut here (the rest up to its NUL is passed over): no
// more than the edit buffer every library text goes through can hold.
constexpr std::size_t kMaxDocString = 998;
// A document blanked in the library view: four empty strings.
constexpr int kBlankDocStrings = 4;

inline constexpr std::string_view kBadVersionText = "Error...Bad Document Version Number.";
inline constexpr std::string_view kWriteErrorText = "write_doc - ERROR #%d";

using DocList = std::vector<std::string>;

// The number of documents in the header; 0 when the file cannot be opened,
// its header cannot be read or its marker is not 511.
int count_docs(std::string_view file);
// Document `number` (from 1). None when the file cannot be opened or read,
// or the number is above the count; a wrong marker also shows
// "Error...Bad Document Version Number." on row 24 and waits for a key.
std::optional<DocList> read_doc(std::string_view file, int number);
// Replaces document `number` (1..n) or appends (0, -1, above n). Returns the
// 0-based index of the document written; -1 when refused (full library,
// unreadable header, wrong marker); -2 when the file could not be created
// or written (then nothing changed).
int write_doc(std::string_view file, const DocList& strings, int number);
void free_doc(DocList& list);

// Writes the library anew with exactly these documents (renumbering and
// sorting): 0 done; -1 too many; -2 not written. The old library stays
// whole on every failure. The caller holds the library's lock.
int write_library(std::string_view file, const std::vector<DocList>& documents);

// Why the last write_doc or write_library failed, and telling the user
// (row 24, until a key) unless the failure has already been shown.
enum class DocFailure { None, Shown, Full, Damaged, Write };
DocFailure last_doc_failure();
void report_doc_failure();
inline constexpr std::string_view kLibraryFullText = "Error...Library Full, Not Saved.";

// The companion file whose lock every rewrite of a library holds: the last
// character replaced by '&'. Readers need no lock: a rewrite renames a
// whole new file into place.
std::string library_lock_name(std::string_view library_file);
// Holds a library's lock for its lifetime (waiting for another holder).
class LibraryLock {
 public:
  explicit LibraryLock(std::string_view file);
  ~LibraryLock();
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
  bool held() const { return handle_ >= 0; }

 private:
  int handle_;
};

// A block file: a new document file holding one document of one string.
// 0 written, 1 not (the old file, if any, stays).
int write_block_file(std::string_view file, std::string_view text);

// ---- names ----------------------------------------------------------------------------
// The form code with its last character replaced by 'D' ("C7D").
std::string library_extension();
// In DOCPATH: the field code, '.', the library extension.
std::string document_library_name(std::string_view field_code);
// In DOCPATH: "SCRAP", '.', the library extension.
std::string scrap_library_name();
inline constexpr std::string_view kScrapName = "SCRAP";
// The renumbering and sorting temporary file: last character '$'.
std::string library_temp_name(std::string_view library_file);

// ---- field groups ------------------------------------------------------------------------
// A document saved on the first field of a group fills that field and the
// ones after it in the page's field table.
struct DocumentGroup {
  const char* first;  // field code; nullptr ends the table
  int fields;
  const char* names[6];
};
extern const DocumentGroup kDocumentGroups[];
// Fields a document of this field fills (1 for a field that heads no group).
int group_size(std::string_view field_code);
int group_size(char section, int page, int index);  // page and index from 0

// No failure noted.
void reset_docfile();
}  // namespace addendum
