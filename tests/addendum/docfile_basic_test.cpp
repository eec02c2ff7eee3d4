// Document files: header, append, replace, read, names and groups.
#include <gtest/gtest.h>

#include "addendum/docfile.h"
#include "platform/dos.h"
#include "tests/addendum/store_fixture.h"
#include "tests/case_name.h"

namespace {

using namespace addendum;
using namespace store_test;

// Writes and reads document libraries through the store's calls and compares the host file byte
// for byte with an image built here. The helpers doc_bytes() and library() build that image
// independently of the code under test, so a change of the file layout has to be made in them too.
// The same file has two names: lib is the DOS path given to the calls, lib_host() the path on the
// host that the byte checks use.
class DocFile : public StoreFiles {
 protected:
  const std::string lib = "D:\\DOCS\\A-1-20.C7D";
  fs::path lib_host() const { return host("DOCS", "A-1-20.C7D"); }
  Bytes bytes() const { return read_bytes(lib_host()); }
  // Each string is followed by a NUL and the document by 0x1A. A document without strings is
  // therefore the single byte 0x1A.
  static Bytes doc_bytes(const DocList& d) {
    Bytes b;
    for (const std::string& s : d) {
      append(b, s);
      b.push_back(0);
    }
    b.push_back(0x1A);
    return b;
  }
  // The header is the marker bytes FF 01, then the count with its low byte first. A negative count
  // takes the number of documents given; any other value goes into the header as it is.
  static Bytes library(const std::vector<DocList>& docs, int count = -1) {
    const int n = count < 0 ? static_cast<int>(docs.size()) : count;
    Bytes b{0xFF, 0x01, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    for (const DocList& d : docs) {
      const Bytes one = doc_bytes(d);
      b.insert(b.end(), one.begin(), one.end());
    }
    return b;
  }
  const std::vector<DocList> three = {{"First Lender", "1 Main St"}, {"Second", "22 Oak"}, {"Third", "333 Elm Rd"}};
};

TEST_F(DocFile, AppendingToAMissingLibraryCreatesIt) {
  EXPECT_EQ(write_doc(lib, {"Lender", "Address"}, 0), 0);
  EXPECT_EQ(bytes(), library({{"Lender", "Address"}}));
  EXPECT_EQ(bytes()[2], 1);
  EXPECT_EQ(count_docs(lib), 1);
  EXPECT_EQ(read_doc(lib, 1), (DocList{"Lender", "Address"}));
  EXPECT_FALSE(fs::exists(host("DOCS", "A-1-20.C7~")));
}

// write_doc answers a position counted from 0, while the number it takes and the one read_doc
// takes count from 1. The numbers 0, -1 and 99 all append here, so the answers run 0, 1, 2, 3.
TEST_F(DocFile, AppendNumbersFollowTheFile) {
  for (int k = 0; k < 3; ++k) EXPECT_EQ(write_doc(lib, three[static_cast<std::size_t>(k)], k == 1 ? -1 : 0), k);
  EXPECT_EQ(write_doc(lib, {"Fourth"}, 99), 3);  // above n appends too
  EXPECT_EQ(count_docs(lib), 4);
  auto all = three;
  all.push_back({"Fourth"});
  EXPECT_EQ(bytes(), library(all));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(read_doc(lib, k), all[static_cast<std::size_t>(k - 1)]) << k;
  EXPECT_EQ(read_doc(lib, 5), std::nullopt);  // beyond the count: none, silently
  EXPECT_EQ(read_doc(lib, 0), std::nullopt);
}

struct ReplaceCase {
  const char* what;
  int number;
  DocList doc;
};
// Each case replaces one document of the three, so the bytes after it must shift by the difference
// in length.
class Replace : public DocFile, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replace, MovesTheLaterDocumentsAndKeepsTheCount) {
  const ReplaceCase& c = GetParam();
  write_bytes(lib_host(), library(three));
  EXPECT_EQ(write_doc(lib, c.doc, c.number), c.number - 1) << c.what;
  auto expected = three;
  expected[static_cast<std::size_t>(c.number - 1)] = c.doc;
  EXPECT_EQ(bytes(), library(expected)) << c.what;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(read_doc(lib, k), expected[static_cast<std::size_t>(k - 1)]) << c.what;
}

// The cases cover growth, shrinkage and equal length, at the start, middle and end of the file.
// The last one replaces the third document by one without strings, which leaves only its end byte.
INSTANTIATE_TEST_SUITE_P(
    Documents, Replace,
    ::testing::Values(ReplaceCase{"longer first", 1, {"A much longer first lender name", "Suite 100, 1 Main St"}},
                      ReplaceCase{"shorter first", 1, {"X"}},
                      ReplaceCase{"middle same length", 2, {"Secoxd", "22 Oax"}},
                      ReplaceCase{"longer last", 3, {"Third and final", "333 Elm Road North", "extra"}},
                      ReplaceCase{"shorter last", 3, {}}),
    test_names::CaseName{});

TEST_F(DocFile, ZeroStringsIsOneByteAndReadsBackEmpty) {
  EXPECT_EQ(write_doc(lib, {}, 0), 0);
  EXPECT_EQ(bytes(), (Bytes{0xFF, 0x01, 1, 0, 0x1A}));
  const auto d = read_doc(lib, 1);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->empty());
}

TEST_F(DocFile, ABlankedDocumentIsFourEmptyStrings) {
  write_bytes(lib_host(), library(three));
  EXPECT_EQ(write_doc(lib, DocList(kBlankDocStrings), 2), 1);
  EXPECT_EQ(read_doc(lib, 2), DocList(4));
  EXPECT_EQ(read_doc(lib, 3), three[2]);
  // "Second" and "22 Oak" take 7 bytes each with their NULs. Four lone NULs replace those 14 bytes
  // and the end byte stays, so the file shrinks by 10.
  EXPECT_EQ(bytes().size(), library(three).size() - (7 + 7) + 4);
}

TEST_F(DocFile, AtMostTenStringsAreWrittenAndRead) {
  DocList twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("s" + std::to_string(i));
  EXPECT_EQ(write_doc(lib, twelve, 0), 0);
  EXPECT_EQ(read_doc(lib, 1)->size(), 10u);
  // A file that holds more is read as its first ten.
  write_bytes(lib_host(), library({twelve}));
  EXPECT_EQ(read_doc(lib, 1), DocList(twelve.begin(), twelve.begin() + 10));
}

// The limit of 512 applies to appending only. A refused append must leave the file untouched,
// while number 512 can still be replaced and answers its position, 511.
TEST_F(DocFile, The513thAppendIsRefused) {
  std::vector<DocList> docs(512, DocList{"d"});
  write_bytes(lib_host(), library(docs));
  const Bytes before = bytes();
  EXPECT_EQ(write_doc(lib, {"one too many"}, 0), -1);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(write_doc(lib, {"replacing is fine"}, 512), 511);
  EXPECT_EQ(read_doc(lib, 512), DocList{"replacing is fine"});
}

// A block file has the layout of a library with a count of 1, so read_doc and count_docs work on
// it. Line breaks inside the text are stored as they are and do not divide it into strings.
TEST_F(DocFile, ABlockFileIsOneDocumentOfOneString) {
  const std::string block = "D:\\DOCS\\SMITH.C7D";
  EXPECT_EQ(write_block_file(block, "Line one\r\nLine two joined"), 0);
  const Bytes b = read_bytes(host("DOCS", "SMITH.C7D"));
  Bytes expected{0xFF, 0x01, 1, 0};
  append(expected, "Line one\r\nLine two joined");
  expected.push_back(0);
  expected.push_back(0x1A);
  EXPECT_EQ(b, expected);
  EXPECT_EQ(read_doc(block, 1), DocList{"Line one\r\nLine two joined"});
  EXPECT_EQ(write_block_file(block, "again"), 0);  // a block file is written anew
  EXPECT_EQ(read_doc(block, 1), DocList{"again"});
  EXPECT_EQ(count_docs(block), 1);
}

TEST_F(DocFile, NamesInDocpath) {
  EXPECT_EQ(library_extension(), "C7D");
  EXPECT_EQ(document_library_name("A-1-20"), "D:\\DOCS\\A-1-20.C7D");
  EXPECT_EQ(scrap_library_name(), "D:\\DOCS\\SCRAP.C7D");
  EXPECT_EQ(library_temp_name("D:\\DOCS\\SCRAP.C7D"), "D:\\DOCS\\SCRAP.C7$");
}

// Only the first field of a group gives the group's size; another field gives 1. The form with a
// letter and two numbers counts from 0, so ('Q', 0, 1) is "Q-1-2" and ('A', 0, 9) is "A-1-10".
TEST_F(DocFile, FieldGroups) {
  EXPECT_EQ(group_size("A-1-10"), 4);
  EXPECT_EQ(group_size("A-1-20"), 2);
  EXPECT_EQ(group_size("O-2-1"), 2);
  EXPECT_EQ(group_size("O-2-3"), 2);
  EXPECT_EQ(group_size("Q-1-2"), 6);
  EXPECT_EQ(group_size("Q-1-3"), 4);
  EXPECT_EQ(group_size("A-1-11"), 1);  // inside a group but not its first field
  EXPECT_EQ(group_size('Q', 0, 1), 6);
  EXPECT_EQ(group_size('A', 0, 9), 4);
  int n = 0;
  // The table ends at an entry whose first is null, and the inner loop checks that each group has
  // a name for every field it claims.
  for (const DocumentGroup* g = kDocumentGroups; g->first; ++g, ++n)
    for (int k = 0; k < g->fields; ++k) EXPECT_NE(g->names[k], nullptr) << g->first;
  EXPECT_EQ(n, 6);
}

// The hidden attribute is the mark of a claim. Both ways of writing, append and replace, must
// leave it set on the file.
TEST_F(DocFile, AClaimedLibraryStaysClaimedAfterAWrite) {
  write_bytes(lib_host(), library(three));
  ASSERT_EQ(pc::dos_set_attributes(lib, pc::kAttrHidden), 0);
  EXPECT_EQ(write_doc(lib, {"new"}, 0), 3);
  EXPECT_NE(pc::dos_get_attributes(lib) & pc::kAttrHidden, 0);
  EXPECT_EQ(write_doc(lib, {"changed"}, 1), 0);
  EXPECT_NE(pc::dos_get_attributes(lib) & pc::kAttrHidden, 0);
}

}  // namespace
