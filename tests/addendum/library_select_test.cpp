// Document and scrap selection inside a text field, and the page editor's
// F6 that recalls or stores the documents of a field's group.
#include <gtest/gtest.h>

#include <cstring>

#include "addendum/docfile.h"
#include "addendum/library_select.h"
#include "addendum/store.h"
#include "text/engine.h"
#include "form/fields.h"
#include "report/report_file.h"
#include "rules/context.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;

// Runs a selection in the two halves the page editor uses. edit() plays the keys inside the text
// field and leaves a pending request behind; documents_for_field() then carries that request out
// on the field's record. The text engine's hooks must be installed before the first half, or F6
// would not reach the library code.
class LibrarySelect : public store_test::StoreFiles {
 protected:
  void SetUp() override {
    StoreFiles::SetUp();
    allocate_values();
    text::TextHooks hooks;
    library_text_hooks(hooks);
    text::set_text_hooks(hooks);
    text::set_insert_mode(true);
  }
  // The hooks and the field context are global, and the context points at a field record, so both
  // are cleared before the base fixture takes its state down.
  void TearDown() override {
    text::set_text_hooks({});
    clear_field_context();
    StoreFiles::TearDown();
  }
  // Edits `value` in a one-line field named `code` with the keys given;
  // returns the key the entry handed back (0 when it ran out of keys at Esc).
  Key edit(const std::string& code, FieldRecord* f, std::vector<Key> keys) {
    set_field_context({code, f, text::one_line(5, 10, f->length)});
    text::SCREEN_CONVERT(text::one_line(5, 10, f->length));
    text::INIT_TEXT(f->value);
    // The closing Esc ends an edit that nothing else has ended. If F6 is handed back earlier, the
    // Esc is still queued behind it.
    keys.push_back(key::Esc);
    // push_key puts a key in front of those already waiting, so the script is pushed from its last
    // key to its first.
    std::vector<Key> reversed(keys.rbegin(), keys.rend());
    for (Key k : reversed) push_key(k);
    // The cursor starts behind the last character, so the scripts move and insert from the end of
    // the value.
    text::edit(static_cast<int>(std::strlen(f->value)), false);
    // The engine works in its own buffer; the text must be copied back because documents_for_field
    // works on the record.
    std::strcpy(f->value, text::edit_buffer());
    const Key k = get_key();
    // Drops the unused Esc after the handed-back key is read, so that later checks of the queue
    // see just what documents_for_field pushed.
    clear_pushed();
    return k;
  }
  // The C-2 page's table, with the editor on it.
  FieldRecord* c2() {
    const int page = find_page('C', 2);
    auto& ed = rules::editor();
    ed.section = 'C';
    ed.page = page_in_section(page);
    ed.fields = page_entry(page).fields;
    return ed.fields;
  }
  // Field names count from 1 and table indexes from 0, so C-2-8 is the field at index 7.
  const std::string c28 = "D:\\DOCS\\C-2-8.C7D";
};

TEST_F(LibrarySelect, NumbersTypedAfterF6AreHandedBackAndLeaveNoTrace) {
  FieldRecord* fields = c2();
  FieldRecord& f = field(fields, 7);
  std::strcpy(f.value, "Level");
  ASSERT_EQ(write_doc(c28, {"first doc"}, 0), 0);
  ASSERT_EQ(write_doc(c28, {"second doc"}, 0), 1);
  // The numbers never become part of the value: the entry ends with F6 and the choice waits as a
  // pending request.
  const Key k = edit("C-2-8", &f, {key::F6, '2', ',', '1', key::Enter});
  EXPECT_EQ(k, key::F6);
  EXPECT_STREQ(f.value, "Level");
  EXPECT_EQ(pending_request(), DocumentRequest::Recall);
  EXPECT_FALSE(selection_busy());
  documents_for_field(fields, 7);
  // Document 2 comes first, as typed. One blank separates the documents, but none is put between
  // the old value and the first of them.
  EXPECT_STREQ(f.value, "Levelsecond doc first doc");
}

TEST_F(LibrarySelect, AtTheStartTheDocumentReplacesTheValue) {
  FieldRecord* fields = c2();
  FieldRecord& f = field(fields, 7);
  std::strcpy(f.value, "");
  ASSERT_EQ(write_doc(c28, {"stored text"}, 0), 0);
  ASSERT_EQ(edit("C-2-8", &f, {key::F6, '1', key::Enter}), key::F6);
  documents_for_field(fields, 7);
  EXPECT_STREQ(f.value, "stored text");
  EXPECT_EQ(get_key(), key::Enter);  // past the stop filled
}

TEST_F(LibrarySelect, F6F6SavesTheFieldAsANewDocument) {
  FieldRecord* fields = c2();
  FieldRecord& f = field(fields, 7);
  std::strcpy(f.value, "Corner lot");
  ASSERT_EQ(write_doc(c28, {"older"}, 0), 0);
  // A second F6 in place of a number asks for a save; Enter confirms it.
  ASSERT_EQ(edit("C-2-8", &f, {key::F6, key::F6, key::Enter}), key::F6);
  EXPECT_STREQ(f.value, "Corner lot");
  documents_for_field(fields, 7);
  // The save appends and leaves "older" as document 1, so the new one gets number 2, which the
  // message on row 24 repeats.
  EXPECT_EQ(count_docs(c28), 2);
  EXPECT_EQ(read_doc(c28, 2)->front(), "Corner lot");
  EXPECT_EQ(store_test::row_text(24, 50, 16), "<Doc saved as 2>");
}

TEST_F(LibrarySelect, AnyOtherKeyCancelsAndRemovesTheMarkers) {
  FieldRecord* fields = c2();
  FieldRecord& f = field(fields, 7);
  std::strcpy(f.value, "abc");
  edit("C-2-8", &f, {key::F6, '5', 'x'});  // the key that cancels goes with it
  EXPECT_STREQ(f.value, "abc");
  EXPECT_EQ(pending_request(), DocumentRequest::None);
}

TEST_F(LibrarySelect, MarkedTextBecomesAScrap) {
  FieldRecord* fields = c2();
  FieldRecord& f = field(fields, 7);
  // The value has 13 characters, so nine Lefts lead from index 13 to 4, the "t" of "two". Two
  // Rights reach index 6, its "o", and the second mark takes in the character under the cursor: 4
  // to 6 is "two".
  std::strcpy(f.value, "one two three");
  const Key alt_f6 = key::alt_fkey(6);
  // From the end: back to "two", mark, over it, mark, save.
  edit("C-2-8", &f, {key::Left, key::Left, key::Left, key::Left, key::Left, key::Left, key::Left, key::Left, key::Left,
                     alt_f6, key::Right, key::Right, alt_f6, key::Enter});
  EXPECT_STREQ(f.value, "one two three");
  ASSERT_EQ(count_docs("D:\\DOCS\\SCRAP.C7D"), 1);
  EXPECT_EQ(read_doc("D:\\DOCS\\SCRAP.C7D", 1)->front(), "two");
}

TEST_F(LibrarySelect, AGroupIsFilledAndTheLenderChoiceIsKept) {
  const int page = find_page('A', 1);
  auto& ed = rules::editor();
  ed.section = 'A';
  ed.page = 0;
  ed.fields = page_entry(page).fields;
  FieldRecord& lender = field(ed.fields, 19);
  std::strcpy(lender.value, "");
  const std::string lib = "D:\\DOCS\\A-1-20.C7D";
  ASSERT_EQ(write_doc(lib, {"First Bank", "1 Main St"}, 0), 0);
  ASSERT_EQ(edit("A-1-20", &lender, {key::F6, '1', key::Enter}), key::F6);
  // The strings of one document go to consecutive fields of the group, starting here with index
  // 19: the name there, the address in 20.
  documents_for_field(ed.fields, 19);
  EXPECT_STREQ(lender.value, "First Bank");
  EXPECT_STREQ(field(ed.fields, 20).value, "1 Main St");
  EXPECT_EQ(document_number(1), 1);
  // Two fields were filled and two keys are queued; they are cleared so that nothing later reads
  // them.
  EXPECT_EQ(pushed_count(), 2);
  clear_pushed();
}

TEST(LibraryGroups, LaterDocumentsAreAppendedWithinTheFieldLengths) {
  // "Springfield" and "East" with a blank make 16 characters, one more than the first field holds,
  // so the last letter is cut. "Sangamon County" has 15 and fits into 30.
  const auto v = fill_group({{"Springfield", "Sangamon"}, {"East", "County"}}, {15, 30});
  EXPECT_EQ(v, (std::vector<std::string>{"Springfield Eas", "Sangamon County"}));
}

}  // namespace
