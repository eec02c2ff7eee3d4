// Document and scrap selection inside a form text field: F6 and Shift-F6
// insert by number (or from the library view), F6 F6 saves the field's group
// as a document, Alt-F6 ... Alt-F6 saves the marked text as a scrap. The
// text engine asks through its selection seams; the page editor's F6 then
// recalls or stores the documents of the field's group.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "text/engine.h"
#include "toolkit/keys.h"

struct FieldRecord;

namespace addendum {

enum class SelectState { Idle, Chosen, Save, Numbers, Marking, Marked };

inline constexpr std::string_view kDocumentsAvailable = "Documents available   ";
inline constexpr std::string_view kScrapsAvailable = "Scraps available      ";
inline constexpr std::string_view kNoDocumentsAvailable = "No documents available";
inline constexpr std::string_view kNoScrapsAvailable = "No scraps available   ";
inline constexpr std::string_view kDocumentsInUse = "Documents in use      ";
inline constexpr std::string_view kScrapsInUse = "Scraps in use         ";
inline constexpr const char* kDocSaved = "<Doc saved as %d>";
inline constexpr const char* kScrapSaved = "<Scrap saved as %d>";

// The seams of the text engine.
bool selection_busy();
int selection_key(Key& key);
Key selection_done(int answer);
SelectState selection_state();

// Fills the selection members of the engine's hooks (the lead merges these
// with the other members before set_text_hooks).
void library_text_hooks(text::TextHooks& hooks);

// Claims the library for this station and shows its status; the holder flag.
bool library_status(bool scraps);
void clear_status();
// Gives back every library this station claimed (at program end).
void release_libraries();

// What the page editor's F6 carries out after the entry handed F6 back.
enum class DocumentRequest { None, Recall, Store };
DocumentRequest pending_request();
// The page editor's F6 (form::editor_hooks().documents).
void documents_for_field(FieldRecord* fields, int index);

// The values a recalled document gives a group of fields: string k to field
// k; the first document replaces, later ones are appended after a blank, each
// cut to its field's length.
std::vector<std::string> fill_group(const std::vector<std::vector<std::string>>& documents,
                                    const std::vector<int>& lengths);

// Sets the page editor's F6 to the documents of the field's group.
void install_library();

// Gives up the claimed libraries and forgets the selection.
void reset_selection();
}  // namespace addendum
