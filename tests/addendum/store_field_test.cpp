// A form field and the addendum section of its name: the text moving in,
// the editor in between, and the text coming back or the phrase.
#include <gtest/gtest.h>

#include "addendum/store.h"
#include "text/engine.h"
#include "form/fields.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;
using namespace store_test;

struct EditorCalls {
  int runs = 0;
  int section = -1, line = -1, column = -1;
  std::vector<std::string> seen;  // the section's lines when the editor started
  std::string field_value;        // the field while the editor ran
  std::vector<Text> replace;      // what the "user" leaves in the section
  bool do_replace = false;
};
EditorCalls calls;
// The editor hook is a plain function without access to the fixture, so SetUp leaves the address
// of the field's value here.
char* running_value = nullptr;

// Takes the place of the section editor. It records the section and the field before it changes
// anything, which shows what had been moved by the time the editor started. The text written on
// row 20 lets the tests check that the screen is restored afterwards, and the optional replacement
// plays the user's changes.
void fake_editor(int section, int line_index, int column) {
  ++calls.runs;
  calls.section = section;
  calls.line = line_index;
  calls.column = column;
  calls.seen = texts(section);
  calls.field_value = running_value ? running_value : "";
  write_text(20, 0, "EDITOR WAS HERE", 7);
  if (calls.do_replace) fill(section, calls.replace);
}

class FieldSection : public StoreFiles {
 protected:
  void SetUp() override {
    StoreFiles::SetUp();
    calls = {};
    set_section_editor({nullptr, fake_editor, nullptr});
    load_addendum(Source::Report, kAllSections, {}, false);  // one empty line each
    value.fill('\0');
    // The record points into the fixture's own array, so the tests read the field through value
    // while the code under test writes through the record.
    record = FieldRecord{3, 0, "Comments", kText, 3, 10, 100, 0, 0, value.data()};
    running_value = value.data();
    set_field_context({"B-3-1", &record, text::one_line(3, 10, 60)});
    // A known pattern on row 20, to be found again once the editor's window has closed.
    for (int c = 0; c < 80; ++c) set_cell(20, c, '.', 0x17);
  }
  // The upper case switch lives in the session, which outlasts a test, so it is turned off here
  // for the tests that follow.
  void TearDown() override {
    reset_field_state();
    sess::session()[sess::kUpperCase] = 0;
    StoreFiles::TearDown();
  }
  // The field being edited holds `s` in the edit buffer.
  void typing(const std::string& s, int capacity = 100) {
    record.length = static_cast<std::int16_t>(capacity);
    text::SCREEN_CONVERT(text::one_line(3, 10, 60));
    text::INIT_TEXT(s.c_str());
  }
  std::string field() const { return value.data(); }

  std::array<char, 1000> value{};
  FieldRecord record{};
};

TEST_F(FieldSection, CutsAtTheLastBlankOrHyphenAmongTheLast21) {
  std::size_t skip = 0;
  EXPECT_EQ(cut_length("short", skip), 5u);
  // Without a blank or hyphen the line is cut hard at 77, and nothing is skipped.
  EXPECT_EQ(cut_length(std::string(200, 'x'), skip), 77u);
  EXPECT_EQ(skip, 0u);
  std::string t = std::string(60, 'a') + " " + std::string(30, 'b');  // blank at 60
  EXPECT_EQ(cut_length(t, skip), 60u);
  // The blank at the cut belongs to neither line: 60 characters are taken, one is skipped, and the
  // next line starts at index 61.
  EXPECT_EQ(skip, 1u);
  t = std::string(70, 'a') + "-" + std::string(30, 'b');  // hyphen at 70 stays
  // A hyphen remains at the end of its line, so the cut falls behind index 70 and the length is
  // 71.
  EXPECT_EQ(cut_length(t, skip), 71u);
  EXPECT_EQ(skip, 0u);
  t = std::string(50, 'a') + " " + std::string(40, 'b');  // blank at 50: too far back
  EXPECT_EQ(cut_length(t, skip), 77u);
}

TEST_F(FieldSection, TextMovesInTheEditorRunsAndImportBringsItBack) {
  typing("A short comment");
  push({'x', 'Y'});  // a key other than Y or N only beeps
  open_section_for_field(1);
  EXPECT_EQ(calls.runs, 1);
  EXPECT_EQ(calls.section, 1);
  EXPECT_EQ(calls.seen, std::vector<std::string>{"A short comment"});
  // The editor starts behind the moved text, on the last line at column 15, the length of the
  // comment.
  EXPECT_EQ(calls.line, last_line(1));
  EXPECT_EQ(calls.column, 15);
  EXPECT_EQ(calls.field_value, "");  // moved, not copied
  EXPECT_EQ(field(), "A short comment");
  // A section emptied by the import still has one empty line.
  EXPECT_EQ(texts(1), std::vector<std::string>{""});
  EXPECT_STREQ(text::edit_buffer(), "A short comment");  // the field rebuilt
  EXPECT_EQ(row_text(20, 0, 5), ".....");              // the window closed
  EXPECT_EQ(row_text(24, 74, 6), "ADDEND");
  EXPECT_EQ(cell_attr(24, 74), 0x11);  // no content: colour index 1
  // Both keys were used up: the x was refused and the Y answered the question.
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(FieldSection, NoToTheImportLeavesThePhraseAndTheTextInTheSection) {
  typing("Stays in the addendum");
  push({'n'});
  open_section_for_field(1);
  EXPECT_EQ(field(), see_addendum_phrase());
  EXPECT_EQ(texts(1), std::vector<std::string>{"Stays in the addendum"});
  EXPECT_EQ(cell_attr(24, 74), 0x12);  // content: colour index 2
  // Opened again: the field is free (the phrase) and the text is asked back.
  typing(std::string(see_addendum_phrase()));
  // The phrase counts as a free field and must not itself be moved into the section, which the
  // lines seen by the editor confirm.
  push({'Y'});
  open_section_for_field(1);
  EXPECT_EQ(calls.seen, std::vector<std::string>{"Stays in the addendum"});
  EXPECT_EQ(field(), "Stays in the addendum");
}

TEST_F(FieldSection, AutomaticImportAsksNothing) {
  // With this set no key is queued, because the import goes ahead without the question.
  sess::session()[sess::kImportAddendumYes] = 1;
  typing("quick");
  open_section_for_field(1);
  EXPECT_EQ(field(), "quick");
}

TEST_F(FieldSection, TwoHundredCharactersWithoutBlanksMoveAs77And77And46) {
  typing(std::string(200, 'z'), 200);
  // The lines hold 77, 77 and 46 characters, 200 together, with no blank to cut at.
  open_section_for_field(1);
  ASSERT_EQ(calls.seen.size(), 3u);
  EXPECT_EQ(calls.seen[0].size(), 77u);
  EXPECT_EQ(calls.seen[1].size(), 77u);
  EXPECT_EQ(calls.seen[2].size(), 46u);
  for (int f : flags(1)) EXPECT_EQ(f, 0);
  // 200 characters and one per line reach the capacity: not offered.
  EXPECT_EQ(field(), see_addendum_phrase());
  EXPECT_EQ(buffer_lines(1), 3);
}

TEST_F(FieldSection, TextBelowTheCapacityIsOffered) {
  typing(std::string(200, 'z'), 204);  // 203 < 204
  push({'y'});
  open_section_for_field(1);
  // Joining puts a blank at both cuts, so the 200 characters come back as 202.
  EXPECT_EQ(field(), std::string(77, 'z') + " " + std::string(77, 'z') + " " + std::string(46, 'z'));
}

TEST_F(FieldSection, ImportJoinsLinesWithOneBlankAndSkipsRulers) {
  typing("");
  calls.do_replace = true;
  // The blank at the end of the first line is not doubled when the lines are joined, and the ruler
  // between them adds nothing to the field.
  calls.replace = {{"first line "}, {"\xF9L\xF9", kRuler}, {"second"}, {"third"}};
  push({'Y'});
  open_section_for_field(2);
  EXPECT_EQ(field(), "first line second third");
  EXPECT_EQ(texts(2), std::vector<std::string>{""});
}

TEST_F(FieldSection, ImportKeepsTheDefaultParagraphAndAddsAnEmptyLine) {
  typing("");
  calls.do_replace = true;
  // The default paragraph is not the user's text, so it stays in the section while "mine" moves to
  // the field.
  calls.replace = {{"default", kDefaultText | kMarkM | kParagraphEnd}, {"mine"}};
  push({'Y'});
  open_section_for_field(3);
  EXPECT_EQ(field(), "mine");
  EXPECT_EQ(texts(3), (std::vector<std::string>{"default", ""}));
}

TEST_F(FieldSection, ThePhraseIsClearedWhenTheSectionLostItsText) {
  fill(1, {{"words"}, {""}});
  typing(std::string(see_addendum_phrase()));
  calls.do_replace = true;
  // With no text left to refer to, the phrase has to go. There is nothing to import either, so no
  // answer is queued.
  calls.replace = {{""}};  // the user deletes everything
  open_section_for_field(1);
  EXPECT_EQ(field(), "");
}

TEST_F(FieldSection, ASectionWithTextTakesNothingFromTheField) {
  fill(1, {{"existing words"}, {""}});
  typing("field words");
  // No key is queued here: the field has words of its own, so the import is not offered and
  // neither text is moved.
  open_section_for_field(1);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"existing words", ""}));
  EXPECT_EQ(field(), "field words");  // not free: stays
}

TEST_F(FieldSection, AFullPoolMovesWhatFitsAndTheRestStaysInTheField) {
  while (free_lines() > 1) allocate_line();
  // One free line and the section's own empty line hold 2 × 77 = 154 characters. The other 46 are
  // put back into the field before the editor starts.
  typing(std::string(200, 'q'), 300);
  open_section_for_field(1);
  EXPECT_EQ(calls.seen.size(), 2u);
  EXPECT_EQ(calls.field_value, std::string(46, 'q'));
}

TEST_F(FieldSection, FromTheMenuOnlyTheEditorRuns) {
  fill(12, {{"ending text"}});
  open_section_from_menu(12);
  EXPECT_EQ(calls.runs, 1);
  // From the menu the editor starts on the section's first line, behind its 11 characters, and no
  // field takes part.
  EXPECT_EQ(calls.line, section_head(12));
  EXPECT_EQ(calls.column, 11);
  EXPECT_EQ(texts(12), std::vector<std::string>{"ending text"});
  EXPECT_EQ(row_text(20, 0, 5), ".....");
}

TEST_F(FieldSection, HooksFindTheFieldsSection) {
  text::TextHooks hooks;
  fill_text_hooks(hooks);
  ASSERT_NE(hooks.overflow_section_free, nullptr);
  EXPECT_TRUE(hooks.overflow_section_free());
  fill(1, {{"text"}});
  // False has two causes: the section already holds text, as here, or the field has no section, as
  // with A-1-1 below.
  EXPECT_FALSE(hooks.overflow_section_free());
  set_field_context({"A-1-1", &record, text::one_line(3, 10, 60)});
  EXPECT_FALSE(hooks.overflow_section_free());
  typing("nothing");
  hooks.open_field_addendum();
  EXPECT_EQ(calls.runs, 0);  // no section bears that name
  EXPECT_TRUE(field_section_has_content("B-3-1"));
  EXPECT_FALSE(field_section_has_content("B-3-2"));
  EXPECT_FALSE(field_section_has_content("A-1-1"));
}

TEST_F(FieldSection, OverflowOfAFullFieldCarriesItsTextIntoTheSection) {
  sess::session()[sess::kCarryIntoAddendum] = 1;
  text::TextHooks hooks;
  fill_text_hooks(hooks);
  text::set_text_hooks(hooks);
  record.length = 5;
  const text::TextWindow w = text::one_line(3, 10, 5);
  set_field_context({"B-3-1", &record, w});
  text::SCREEN_CONVERT(w);
  text::INIT_TEXT("abcde");
  // The five characters fill the field, so the f has no room and opens the section, arriving there
  // behind the others. The six characters are too many to be offered back, so Enter is not needed
  // as an answer.
  push({'f', key::Enter});
  text::edit(5, false);
  EXPECT_EQ(calls.seen, std::vector<std::string>{"abcdef"});
  // The phrase is cut to the field's capacity as well.
  EXPECT_EQ(field(), see_addendum_phrase().substr(0, 5));
  // Hooks and session switch are global and would change how later edits overflow, so both are
  // undone.
  text::set_text_hooks({});
  sess::session()[sess::kCarryIntoAddendum] = 0;
  clear_pushed();
}

// Last: the phrase stays in upper case for the rest of the run.
TEST_F(FieldSection, UpperCaseModeTurnsThePhraseAndStillRecognisesIt) {
  sess::session()[sess::kUpperCase] = 1;
  typing("upper");
  // The N keeps "upper" in the section and the phrase in the field, which sets up the second
  // round.
  push({'N'});
  open_section_for_field(1);
  EXPECT_EQ(field(), "SEE ATTACHED ADDENDUM.");
  calls.do_replace = true;
  calls.replace = {{""}};
  // The phrase is recognised whatever its case, so the field counts as free and is cleared once
  // the section has been emptied.
  typing("See Attached Addendum.");  // any case
  open_section_for_field(1);
  EXPECT_EQ(field(), "");
}

}  // namespace
