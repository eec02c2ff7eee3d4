// The addendum file: its bytes, loading with the default texts and the old
// versions, saving, zap, and damaged files.
#include <gtest/gtest.h>

#include "addendum/store.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;
using namespace store_test;

// Both bits are expected on a loaded default line, so comparing with D fails if either one is
// missing. D | P is such a line that also ends its paragraph.
constexpr std::uint8_t D = kDefaultText | kMarkM, P = kParagraphEnd;

// The tests put raw bytes on the scratch drive, load them, and compare lines and flags in memory,
// or save and compare the bytes on disk. The store is global, so a test that checks a saved file
// calls reset_store() before loading again; otherwise the lines still in memory could hide a bad
// save.
class AddendumFile : public StoreFiles {
 protected:
  // DEFAULTS: section s holds "default s" (a one-line first paragraph), then "more s".
  void write_defaults() {
    auto secs = empty_sections();
    // Two paragraphs per section let a test tell the two ways of loading apart: "more s" must show
    // up only where the complete default text is taken.
    for (int s = 0; s < kSectionCount; ++s)
      secs[static_cast<std::size_t>(s)] = {{"default " + std::to_string(s), P}, {"more " + std::to_string(s), P}};
    write_bytes(defaults_file(), file_of(secs));
  }
  // Relies on SetUp having made SMITH.C73 the current report; the empty path leaves the choice of
  // file to the store.
  void load_report() { load_addendum(Source::Report, kAllSections, {}, false); }
};

TEST_F(AddendumFile, NamesAndPlaces) {
  // An extension is replaced and a missing one is added, while the case of the name is kept.
  // DEFAULTS is recognised in either case and goes to the DEFPATH folder instead of ADDPATH.
  EXPECT_EQ(addendum_path("SMITH.C73"), "D:\\ADD\\SMITH.C7A");
  EXPECT_EQ(addendum_path("smith"), "D:\\ADD\\smith.C7A");
  EXPECT_EQ(addendum_path("DEFAULTS.C73"), "D:\\DEFS\\DEFAULTS.C7A");
  EXPECT_EQ(addendum_path("defaults"), "D:\\DEFS\\defaults.C7A");
  EXPECT_EQ(defaults_path(), "D:\\DEFS\\DEFAULTS.C7A");  // neither exists: DEFPATH's name
  // The ADDPATH copy is written first, because once the DEFPATH file exists it wins and the
  // fallback could no longer be seen.
  write_bytes(host("ADD", "DEFAULTS.C7A"), file_of(empty_sections()));
  EXPECT_EQ(defaults_path(), "D:\\ADD\\DEFAULTS.C7A");
  write_bytes(defaults_file(), file_of(empty_sections()));
  EXPECT_EQ(defaults_path(), "D:\\DEFS\\DEFAULTS.C7A");
}

TEST_F(AddendumFile, EmptySectionIsTheEightByteEndRecordAndThreeLettersAreTenPlusOne) {
  open_addendum("SMITH.C73", false);  // nothing on disk: one empty line each
  for (int s = 0; s < kSectionCount; ++s) EXPECT_EQ(texts(s), std::vector<std::string>{""}) << s;
  fill(4, {{"abc", P}});
  // Must come after fill(), which releases the old lines and links newly allocated ones.
  line(section_head(4)).reserved = 0x5A;  // carried through unchanged
  ASSERT_EQ(save_addendum(), 0);
  const Bytes b = read_bytes(addendum_file());
  // The file starts with the version byte, and the sections follow without names or a count.
  Bytes expected{3};
  for (int s = 0; s < kSectionCount; ++s) {
    if (s == 4) {
      // The length byte does not count itself: 4 link bytes + 3 letters + the closing zero + flags
      // + reserved = 10, so the record takes 11 bytes. Both links are -1 because the line is alone
      // in its section.
      expected.insert(expected.end(), {10, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 0, P, 0x5A});
    } else {
      // The same layout with no letters: 7 bytes counted, 8 written. An empty section still needs
      // its record, since a section is known only by its position in the file.
      expected.insert(expected.end(), {7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0});
    }
  }
  EXPECT_EQ(b, expected);
  EXPECT_FALSE(fs::exists(host("ADD", "SMITH.C7#")));  // no temporary file left
}

TEST_F(AddendumFile, LinksWrittenArePoolIndicesAndTheLastRecordEndsTheSection) {
  open_addendum("SMITH.C73", false);
  fill(0, {{"one"}, {"two"}, {"three"}});
  ASSERT_EQ(save_addendum(), 0);
  const Bytes b = read_bytes(addendum_file());
  const int a = section_head(0), m = line(a).next, z = line(m).next;
  // Links are stored low byte first. The cast to 16 signed bits turns FF FF into -1 instead of
  // 65535.
  auto word = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
  // Offset 0 is the version byte. Within a record, p is the length byte, p + 1 the previous link
  // and p + 3 the next link.
  std::size_t p = 1;
  EXPECT_EQ(word(p + 1), -1);
  EXPECT_EQ(word(p + 3), m);
  // Steps over the length byte and what it counts: "one" has length 10, so p goes from 1 to 12.
  p += 1 + b[p];
  EXPECT_EQ(word(p + 1), a);
  EXPECT_EQ(word(p + 3), z);
  p += 1 + b[p];
  EXPECT_EQ(word(p + 1), m);
  EXPECT_EQ(word(p + 3), -1);
}

TEST_F(AddendumFile, RoundTripKeepsTextFlagsAndReservedBytes) {
  write_defaults();
  open_addendum("SMITH.C73", false);
  // The set covers a flagged line, a ruler, a line with two flags and an empty last line. The
  // empty line must survive too, because the section holds user text.
  fill(1, {{"first", kMarkC}, {"\xF9\xF9L\xF9\xF9", kRuler}, {"second", P | kMarkM}, {""}});
  line(section_head(1)).reserved = 7;
  fill(12, {{".dot line"}, {"end text", P}});
  ASSERT_EQ(save_addendum(), 0);
  const auto before1 = texts(1), before12 = texts(12);
  const auto flags1 = flags(1);
  // From here on the lines can only come from the file.
  reset_store();
  load_report();
  EXPECT_EQ(texts(1), before1);
  EXPECT_EQ(flags(1), flags1);
  EXPECT_EQ(line(section_head(1)).reserved, 7);
  EXPECT_EQ(texts(12), before12);
}

TEST_F(AddendumFile, OnlyDefaultTextSavesNoFileAndComesBackMarkedWithTwoEmptyLines) {
  write_defaults();
  load_report();  // no addendum file: the defaults
  for (int s = 0; s < kSectionCount; ++s) {
    // Only the first default paragraph is taken, so "more s" is absent. Two empty lines follow it,
    // the first ending a paragraph and the second with no flags.
    EXPECT_EQ(texts(s), (std::vector<std::string>{"default " + std::to_string(s), "", ""})) << s;
    EXPECT_EQ(flags(s), (std::vector<int>{D | P, P, 0})) << s;
    EXPECT_FALSE(has_content(s));
  }
  write_bytes(addendum_file(), file_of(empty_sections()));  // an older file goes
  // Having nothing to store still counts as success, and the older file is deleted rather than
  // left to be loaded next time.
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_FALSE(fs::exists(addendum_file()));
  reset_store();
  load_report();
  EXPECT_EQ(texts(3), (std::vector<std::string>{"default 3", "", ""}));
  EXPECT_EQ(flags(3), (std::vector<int>{D | P, P, 0}));
}

TEST_F(AddendumFile, UserTextBelowDefaultTextStoresTheDefaultParagraphToo) {
  write_defaults();
  load_report();
  // This is the first of the two empty lines after the default paragraph, so the user's text
  // stands below the default text.
  set_line_text(line(section_head(2)).next, "my words");
  ASSERT_EQ(save_addendum(), 0);
  reset_store();
  load_report();
  // A section with text of its own gets no default text at load, so "default 2" can only be back
  // because the save wrote it along with "my words".
  EXPECT_EQ(texts(2), (std::vector<std::string>{"default 2", "my words", ""}));
  EXPECT_EQ(flags(2)[0], D | P);
}

TEST_F(AddendumFile, DefaultParagraphFurtherDownIsLeftOutOfTheFile) {
  write_defaults();
  open_addendum("SMITH.C73", false);
  // The section is built as a load would leave it: a dot line, the marked default paragraph and
  // its two empty lines.
  fill(6, {{".note"}, {"default 6", D | P}, {""}, {""}});
  ASSERT_EQ(save_addendum(), 0);
  reset_store();
  load_report();
  // Only the dot line was stored; the default text comes back after it.
  EXPECT_EQ(texts(6), (std::vector<std::string>{".note", "default 6", "", ""}));
  EXPECT_EQ(flags(6)[1], D | P);
}

TEST_F(AddendumFile, EmptyOrDotOnlySectionsGetTheirDefaultText) {
  write_defaults();
  auto secs = empty_sections();
  secs[0] = {{"my beginning", P}};
  // A dot line does not count as text here: the default paragraph is added below it, whereas "my
  // beginning" in section 0 keeps the default text out.
  secs[7] = {{".dot", P}};
  write_bytes(addendum_file(), file_of(secs));
  load_report();
  EXPECT_EQ(texts(0), (std::vector<std::string>{"my beginning"}));
  EXPECT_EQ(texts(7), (std::vector<std::string>{".dot", "default 7", "", ""}));
  EXPECT_EQ(texts(8), (std::vector<std::string>{"default 8", "", ""}));
}

TEST_F(AddendumFile, CreateTakesTheCompleteDefaultTexts) {
  auto secs = empty_sections();
  // Only the first paragraph gets the default mark, and the dot line inside it stays unmarked. The
  // empty last line is stored with flags 0 but comes back with P, as the end of the text always
  // ends a paragraph.
  secs[3] = {{"para one", 0}, {".dot", 0}, {"ends", P}, {"second para", P}, {""}};
  secs[5] = {{"only", P}, {""}};
  // The last line has no paragraph end in the file and is expected to gain one.
  secs[6] = {{"only", P}, {"last without end", 0}};
  write_bytes(defaults_file(), file_of(secs));
  open_addendum("NEW.C73", true);
  EXPECT_EQ(texts(3), (std::vector<std::string>{"para one", ".dot", "ends", "second para", ""}));
  EXPECT_EQ(flags(3), (std::vector<int>{D, 0, D | P, P, P}));
  // An empty last line after default text: one more line to type in.
  EXPECT_EQ(texts(5), (std::vector<std::string>{"only", "", ""}));
  EXPECT_EQ(flags(5), (std::vector<int>{D | P, P, 0}));
  EXPECT_EQ(texts(6), (std::vector<std::string>{"only", "last without end"}));
  EXPECT_EQ(flags(6), (std::vector<int>{D | P, P}));
}

TEST_F(AddendumFile, WithoutKeepAllOnlyTheFirstParagraphLessItsDotLines) {
  // Compare the complete load: here ".dot" and "second para" are dropped, and the two remaining
  // lines of the first paragraph are followed by the usual two empty lines.
  auto secs = empty_sections();
  secs[3] = {{"para one", 0}, {".dot", 0}, {"ends", P}, {"second para", P}};
  secs[4] = {{"no end at all", 0}};
  write_bytes(defaults_file(), file_of(secs));
  open_addendum("SMITH.C73", false);
  EXPECT_EQ(texts(3), (std::vector<std::string>{"para one", "ends", "", ""}));
  EXPECT_EQ(flags(3), (std::vector<int>{D, D | P, P, 0}));
  EXPECT_EQ(flags(4), (std::vector<int>{D | P, P, 0}));  // the last default line always ends a paragraph
  EXPECT_EQ(texts(9), std::vector<std::string>{""});     // no default text: one empty line
}

TEST_F(AddendumFile, VersionOneLacksSectionsZeroOneAndTwelve) {
  write_defaults();
  Bytes b{1};
  // Ten sections are written, and the first one in the file must land in section 2. Reading them
  // from 0 would shift every text by two.
  for (int s = 2; s <= 11; ++s) section(b, {{"old " + std::to_string(s), P}});
  write_bytes(addendum_file(), b);
  load_report();
  // Sections the old version does not have are treated like empty ones and get their default text.
  for (int s : {0, 1, 12}) EXPECT_EQ(texts(s), (std::vector<std::string>{"default " + std::to_string(s), "", ""})) << s;
  for (int s = 2; s <= 11; ++s) EXPECT_EQ(texts(s), std::vector<std::string>{"old " + std::to_string(s)}) << s;
}

TEST_F(AddendumFile, VersionTwoLacksSectionOne) {
  write_defaults();
  Bytes b{2};
  for (int s = 0; s < kSectionCount; ++s)
    if (s != 1) section(b, {{"old " + std::to_string(s), P}});
  write_bytes(addendum_file(), b);
  load_report();
  EXPECT_EQ(texts(1), (std::vector<std::string>{"default 1", "", ""}));
  // Sections 0 and 12 lie on either side of the gap, so a reader that did not skip section 1 would
  // put the later texts one place too low.
  EXPECT_EQ(texts(0), std::vector<std::string>{"old 0"});
  EXPECT_EQ(texts(12), std::vector<std::string>{"old 12"});
}

TEST_F(AddendumFile, MissingDefaultsLeaveOneEmptyLineEach) {
  load_report();
  for (int s = 0; s < kSectionCount; ++s) EXPECT_EQ(texts(s), std::vector<std::string>{""});
  // One line per section is in use and nothing else, so a load without any file leaks no lines.
  EXPECT_EQ(free_lines(), kPoolLines - kSectionCount);
}

TEST_F(AddendumFile, OneSectionFromAnotherFile) {
  load_report();
  // The other file has text for section 9 as well, so "keep me" surviving shows that only the
  // requested section was replaced.
  fill(9, {{"keep me"}});
  auto secs = empty_sections();
  secs[2] = {{"other two", P}};
  secs[9] = {{"other nine", P}};
  write_bytes(host("DATA", "OTHER.C7A"), file_of(secs));
  load_addendum(Source::Report, 2, "D:\\DATA\\OTHER.C7A", false);
  EXPECT_EQ(texts(2), std::vector<std::string>{"other two"});
  EXPECT_EQ(texts(9), std::vector<std::string>{"keep me"});
}

TEST_F(AddendumFile, ZapBringsTheDefaultTextBackAndDefaultsGetsAnEmptyLine) {
  write_defaults();
  load_report();
  fill(10, {{"typed"}, {"more"}});
  zap_section(10);
  EXPECT_EQ(texts(10), (std::vector<std::string>{"default 10", "", ""}));
  // Only the report name changes; the defaults file still holds "default 10". The second zap must
  // not fetch it, since for this report that text is the report's own.
  set_addendum_report("DEFAULTS.C73");
  zap_section(10);
  EXPECT_EQ(texts(10), std::vector<std::string>{""});
}

TEST_F(AddendumFile, TheDefaultsReportReadsItsOwnTextUnmarkedAndSavesItWhole) {
  write_defaults();
  open_addendum("DEFAULTS.C73", false);
  EXPECT_EQ(texts(2), (std::vector<std::string>{"default 2", "more 2"}));
  EXPECT_EQ(flags(2), (std::vector<int>{P, P}));
  // The lines carry no default mark, so the save treats them as ordinary text and writes every
  // one. For "default 2" that is 9 letters + 8 bytes = 17, and the whole file has 410 bytes.
  ASSERT_EQ(save_addendum(), 0);
  // 10 sections of "default n" and "more n" (17 + 14 bytes), three with two digits (18 + 15).
  EXPECT_EQ(read_bytes(defaults_file()).size(), 1u + 10u * 31u + 3u * 33u);
  reset_store();
  open_addendum("DEFAULTS.C73", false);
  EXPECT_EQ(texts(12), (std::vector<std::string>{"default 12", "more 12"}));
}

TEST_F(AddendumFile, TheDefaultsReportFindsItsFileInAddpath) {
  auto secs = empty_sections();
  secs[0] = {{"shared", P}};
  // DEFPATH has no defaults file in this test, so opening must fall back to the ADDPATH copy, and
  // its text is again unmarked.
  write_bytes(host("ADD", "DEFAULTS.C7A"), file_of(secs));
  open_addendum("DEFAULTS.C73", false);
  EXPECT_EQ(texts(0), std::vector<std::string>{"shared"});
  EXPECT_EQ(flags(0), std::vector<int>{P});
}

// ---- damaged files ------------------------------------------------------------------------

TEST_F(AddendumFile, TruncatedFileEndsTheSectionAndLaterSectionsGetOneEmptyLine) {
  // Defaults are on disk so that the test can show they are not used for the sections behind the
  // cut.
  write_defaults();
  auto secs = empty_sections();
  secs[0] = {{"zero", P}};
  secs[1] = {{"one a"}, {"one b"}, {"one c", P}};
  secs[2] = {{"two", P}};
  Bytes b = file_of(secs);
  // Each record is its letters + 8, so "one c" starts at offset 1 + 12 + 13 + 13 = 39. The cut at
  // 42 leaves its length byte and previous link only.
  const std::size_t cut = 1 + (4 + 8) + (5 + 8) + (5 + 8) + 3;  // inside "one c"
  b.resize(cut);
  write_bytes(addendum_file(), b);
  load_report();
  EXPECT_EQ(texts(0), std::vector<std::string>{"zero"});
  EXPECT_EQ(texts(1), (std::vector<std::string>{"one a", "one b"}));
  for (int s = 2; s < kSectionCount; ++s) EXPECT_EQ(texts(s), std::vector<std::string>{""}) << s;
  // The first save keeps what could not be read.
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_EQ(read_bytes(host("ADD", "SMITH.BDA")), b);
  // With the first copy gone, a copy found after the second save could only have been written by
  // that save.
  fs::remove(host("ADD", "SMITH.BDA"));
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_FALSE(fs::exists(host("ADD", "SMITH.BDA")));  // only once
}

TEST_F(AddendumFile, BinaryOrUnknownVersionLoadsTheDefaultsAndIsKeptBeforeTheSave) {
  write_defaults();
  Bytes junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<std::uint8_t>((i * 37 + 11) & 0xFF));
  // The first byte is read as the version, and 0xC9 is none of the versions 1 to 3.
  junk[0] = 0xC9;
  write_bytes(addendum_file(), junk);
  load_report();
  EXPECT_EQ(texts(0), (std::vector<std::string>{"default 0", "", ""}));
  // Without user text the section would hold default text only, and the save would write no new
  // file to load back.
  fill(0, {{"new text"}});
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_EQ(read_bytes(host("ADD", "SMITH.BDA")), junk);
  reset_store();
  load_report();
  EXPECT_EQ(texts(0), std::vector<std::string>{"new text"});
}

TEST_F(AddendumFile, GarbageRecordsNeverOverrunALine) {
  // A version-3 file of random bytes: whatever it reads, it does not crash
  // and every section has a line afterwards.
  for (int seed = 1; seed < 40; ++seed) {
    Bytes b{3};
    unsigned x = static_cast<unsigned>(seed) * 2654435761u;
    for (int i = 0; i < 3000; ++i) {
      x = x * 1103515245u + 12345u;
      // Takes bits 16 to 23, because the low bits of such a generator repeat after a few steps.
      // The seed is fixed, so a failing file can be made again from the number printed.
      b.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    write_bytes(addendum_file(), b);
    reset_store();
    load_report();
    for (int s = 0; s < kSectionCount; ++s) {
      // ASSERT rather than EXPECT: with a head of -1 the checks on this section would mean
      // nothing.
      ASSERT_NE(section_head(s), -1) << seed;
      for (int i = section_head(s); i != -1; i = line(i).next)
        ASSERT_LT(std::strlen(line(i).text), static_cast<std::size_t>(kLineTextBytes)) << seed;
    }
    // The running count must agree with a fresh count of the pool, which shows lines lost or
    // counted twice while bad records were dropped.
    EXPECT_EQ(recount_free_lines(), free_lines());
  }
}

TEST_F(AddendumFile, OverlongRecordIsRefusedAndTheFileKept) {
  Bytes b{3};
  // 200 letters give a length byte of 207, so the record is well formed and only too long for a
  // line. It is dropped whole, not cut, and reading goes on with the next record.
  record(b, std::string(200, 'w'), P, -1, 1);
  record(b, "kept", P, 0, -1);
  for (int s = 1; s < kSectionCount; ++s) end_record(b);
  write_bytes(addendum_file(), b);
  load_report();
  EXPECT_EQ(texts(0), std::vector<std::string>{"kept"});
  EXPECT_EQ(texts(1), std::vector<std::string>{""});
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_TRUE(fs::exists(host("ADD", "SMITH.BDA")));
}

TEST_F(AddendumFile, MoreLinesThanThePoolLeaveALineForEverySection) {
  Bytes b{3};
  std::vector<Text> many;
  // 450 is more than the pool holds, so section 0 alone would use up every line.
  for (int i = 0; i < 450; ++i) many.push_back({"line " + std::to_string(i)});
  section(b, many);
  section(b, {{"one", P}});
  for (int s = 2; s < kSectionCount; ++s) end_record(b);
  write_bytes(addendum_file(), b);
  load_report();
  // While section 0 is read, one line is held back for each of the 12 sections after it. The
  // surplus records are still read past, or section 1 would not start at its own record.
  EXPECT_EQ(buffer_lines(0), kPoolLines - (kSectionCount - 1));
  EXPECT_EQ(texts(1), std::vector<std::string>{"one"});
  for (int s = 2; s < kSectionCount; ++s) EXPECT_EQ(texts(s), std::vector<std::string>{""});
  EXPECT_EQ(free_lines(), 0);
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_TRUE(fs::exists(host("ADD", "SMITH.BDA")));  // the dropped lines are kept
}

TEST_F(AddendumFile, TrailingBytesAreKeptBeforeTheSave) {
  Bytes b = file_of(empty_sections());
  // These bytes lie behind the last section, so all 13 sections load normally; the file still
  // counts as damaged and is copied before it is replaced.
  append(b, "extra");
  write_bytes(addendum_file(), b);
  load_report();
  fill(0, {{"x"}});
  ASSERT_EQ(save_addendum(), 0);
  EXPECT_EQ(read_bytes(host("ADD", "SMITH.BDA")), b);
}

TEST_F(AddendumFile, AFailedSaveLeavesTheOldFile) {
  auto secs = empty_sections();
  secs[0] = {{"old", P}};
  const Bytes old = file_of(secs);
  write_bytes(addendum_file(), old);
  load_report();
  fill(0, {{"new"}});
  fs::create_directory(host("ADD", "SMITH.C7#"));  // the temporary name cannot be a file
  // A save answers 0 for success and 1 here. The new bytes go to the temporary name first, so a
  // failure there has not yet touched the old file.
  EXPECT_EQ(save_addendum(), 1);
  EXPECT_EQ(read_bytes(addendum_file()), old);
}

}  // namespace
