// A complete report as a PDF: the demo's "Complete report (PDF)" PAK through
// the real programs, checked with poppler-utils (pdfinfo, pdffonts,
// pdftotext -bbox): pages, sizes, the embedded font, values beside their
// labels, the addendum in order, "Page n of N"; bad folders, a missing font,
// an empty report, a queue of reports to a folder served by one typesetter,
// and a typesetter that dies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "form_e2e.h"
#include "harness.h"
#include "tests/pdf_tools.h"

using namespace fe;

namespace {

const fs::path kDemo = fs::path(APPRAISE_SOURCE_DIR) / "data" / "demo";

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A word of pdftotext -bbox: its page (from 1) and box in points.
struct Word {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};

std::string unescape(std::string s) {
  for (auto [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  }
  return s;
}

std::vector<Word> words_of(const fs::path& pdf) {
  std::string xml = pdf_tools::output("pdftotext -bbox " + quoted(pdf) + " -");
  std::vector<Word> words;
  int page = 0;
  std::regex word_re(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::istringstream in(xml);
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word_re))
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), unescape(m[5])});
  }
  return words;
}

const Word* find_word(const std::vector<Word>& ws, const std::string& text, int page = 0) {
  for (const Word& w : ws)
    if (w.text == text && (page == 0 || w.page == page)) return &w;
  return nullptr;
}

int page_count(const fs::path& pdf) { return pdf_tools::page_count(pdf.string()); }

std::string page_text(const fs::path& pdf, int page) {
  return pdf_tools::output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                  quoted(pdf) + " -");
}

// The addendum file: version 3, then each section's lines (the last one's
// next link -1), or an end record for an empty section.
Bytes addendum_bytes(int section, const std::vector<std::string>& lines) {
  Bytes b{3};
  auto record = [&](const std::string& text, int prev, int next, std::uint8_t flags) {
    b.push_back(static_cast<std::uint8_t>(text.size() + 7));
    for (int v : {prev, next}) {
      b.push_back(static_cast<std::uint8_t>(v & 0xFF));
      b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    b.push_back(flags);
    b.push_back(0);
  };
  for (int s = 0; s < 13; ++s) {
    if (s != section || lines.empty()) {
      record("", -1, -1, 0);
      continue;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
      record(lines[i], static_cast<int>(i) - 1, i + 1 == lines.size() ? -1 : static_cast<int>(i) + 1,
             (i + 1) % 6 == 0 || i + 1 == lines.size() ? 0x01 : 0);
  }
  return b;
}

// Addendum lines of numbered words, enough for two pages.
std::vector<std::string> long_addendum(std::vector<std::string>& words) {
  std::vector<std::string> lines;
  for (int l = 0; l < 110; ++l) {
    std::string line;
    for (int w = 0; w < 8; ++w) {
      std::string word = "word" + std::to_string(l * 8 + w);
      words.push_back(word);
      line += (w ? " " : "") + word;
    }
    lines.push_back(line);
  }
  return lines;
}

// A filled-in report: every section has values, comparable 5 has data.
std::vector<std::string> full_report() {
  std::vector<std::string> v(kRecordCount);
  const std::pair<const char*, const char*> values[] = {
      {"A-1-1", "X"},          {"A-1-3", "2024-117"},   {"A-1-4", "ROBERT J. SMITH"},
      {"A-1-5", "0042.01"},    {"A-1-7", "204"},        {"A-1-8", "1200 LAKESHORE DRIVE"},
      {"A-1-9", "HARBOR POINTE"}, {"A-1-10", "SPRINGFIELD"}, {"A-1-11", "SANGAMON"},
      {"A-1-12", "IL"},        {"A-1-13", "62704"},     {"A-1-20", "FIRST FEDERAL BANK"},
      {"B-1-2", "X"},          {"B-1-20", "40"},        {"B-1-28", "PARK"},
      {"B-3-1", "NONE APPARENT"}, {"C-1-1", "IRREGULAR"}, {"C-1-5", "R-3 MULTI-FAMILY"},
      {"C-2-2", "LEVEL"},      {"D-1-3", "APARTMENTS"}, {"D-2-13", "BRICK"},
      {"D-2-14", "ASPHALT"},   {"E-1-4", "3"},          {"E-1-5", "1150"},
      {"E-2-20", "DOUBLE HUNG"}, {"F-1-45", "10"},      {"G-1-1", "185.00"},
      {"G-1-12", "POOL AND CLUBHOUSE"}, {"H-1-1", "98500"}, {"I-1-20", "12 OAK STREET"},
      {"I-1-23", "125000"},    {"R-1-51", "77 ELM COURT"}, {"R-1-54", "131000"},
      {"M-1-2", "950"},        {"O-1-10", "MAY 1"},      {"O-1-12", "128000"},
      {"N-1-1", "20.00"},      {"N-1-2", "30.00"},       {"N-1-3", "F"},
      {"N-1-4", "10.00"},      {"N-1-5", "12.00"},       {"N-1-6", "G/T"},
      {"N-1-103", "600"},      {"N-1-111", "60"},        {"N-1-123", "600"},
  };
  for (auto [code, text] : values) v[ordinal(code)] = text;
  return v;
}

class PdfReport : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kDemo, box().root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* d : {"pak", "printers"})
      for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
        fs::copy_file(e.path(), appraise() / "PAK" / e.path().filename(), fs::copy_options::overwrite_existing);
    form.set_slots("", "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  }
  e2e::Sandbox& box() { return form.box(); }
  fs::path appraise() { return box().c() / "APPRAISE"; }
  fs::path pdf_folder() { return appraise() / "DATA" / "PDF"; }
  void report(const std::vector<std::string>& values, const std::string& name = kReport) {
    write_file(form.data(name), report_bytes(5, values));
  }
  // The print program on its own, LPT3 mapped as the demo maps it.
  e2e::Result prform(const std::string& keys, std::vector<std::string> args = {kReport},
                     std::map<std::string, std::string> env = {}) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = keys;
    o.env = std::move(env);
    o.env.emplace("DUNSK_DEV_LPT3", "pdf:" + pdf_folder().string() + "/");
    o.env["DUNSK_BLOCK"] = (box().root() / "block").string();
    return box().run("prform", o);
  }
  // A full report with a long addendum, printed the user's way: dunsk ->
  // edform -> Alt-P -> prform, slot E, RETURN prints; the message; F3 Y back.
  e2e::Result print_full_report(std::vector<std::string>& words) {
    report(full_report());
    write_file(appraise() / "DATA" / "SMITH.C7A", addendum_bytes(9, long_addendum(words)));
    e2e::Options o;
    o.args = {"SMITH.C73"};
    o.keys = "<F1><A-p>E<Enter><dump><F3><dump>Y<dump>";
    o.env["DUNSK_CONFIG"] = (box().root() / "dunsk.ini").string();
    o.env["DUNSK_DRIVE_C"] = "";
    return box().run("dunsk", o);
  }
  Form form;
};

TEST_F(PdfReport, CompleteReportThroughTheDemoPrograms) {
  std::vector<std::string> words;
  auto r = print_full_report(words);
  ASSERT_EQ(r.exit_code, 99) << r.err;
  const fs::path pdf = pdf_folder() / "SMITH.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  // The README's page images are rendered from this file.
  if (const char* keep = std::getenv("APPRAISE_KEEP_PDF")) fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
  for (auto& e : fs::directory_iterator(pdf_folder())) {
    if (e.path().filename() != ".keep") {
      EXPECT_EQ(e.path().filename(), "SMITH.pdf");
    }
  }
  EXPECT_FALSE(fs::exists(appraise() / "DATA" / "SMITH.PGS"));  // the page program's file is gone

  const e2e::Snapshot* told = nullptr;
  for (auto& s : r.screens)
    if (s.rows[24].find("Printed") != std::string::npos) told = &s;
  ASSERT_NE(told, nullptr);
  EXPECT_NE(told->rows[24].find("pages to " + pdf.string()), std::string::npos) << told->rows[24];

  // Pages: form 1, 2 and 3 (comparable 5 has data), two addendum pages, the dimension list.
  const int pages = page_count(pdf);
  EXPECT_EQ(pages, 6);
  std::string info = pdf_tools::output("pdfinfo " + quoted(pdf));
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  std::string fonts = pdf_tools::output("pdffonts " + quoted(pdf));
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;  // every font embedded
  for (int p = 1; p <= pages; ++p)
    EXPECT_NE(page_text(pdf, p).find("Page " + std::to_string(p) + " of " + std::to_string(pages)),
              std::string::npos) << p;

  // Values beside their labels: on the label's line, right of it.
  auto ws = words_of(pdf);
  struct Beside {
    const char* label;
    const char* value;
    int page;
  };
  for (Beside b : {Beside{"Borrower:", "ROBERT", 1}, {"City:", "SPRINGFIELD", 1}, {"County:", "SANGAMON", 1},
                   {"File", "2024-117", 1}, {"Zoning", "R-3", 1}, {"Roof", "ASPHALT", 1}}) {
    const Word* l = find_word(ws, b.label, b.page);
    const Word* v = find_word(ws, b.value, b.page);
    ASSERT_TRUE(l && v) << b.label << " / " << b.value;
    EXPECT_LT(l->x1, v->x0 + 0.5) << b.label;
    EXPECT_NEAR(l->y1, v->y1, 3.0) << b.label;
    EXPECT_LT(v->x1, 612) << b.value;
  }
  // The market grid: the comparable's address under its column heading, in the Address row.
  const Word* comp5 = find_word(ws, "ELM", 3);
  const Word* heading = find_word(ws, "5", 3);
  ASSERT_TRUE(comp5 && heading);
  EXPECT_GT(comp5->y1, heading->y1 + 3);
  EXPECT_NE(find_word(ws, "OAK", 2), nullptr);

  // The addendum: complete and in order, the file number and the address atop each page.
  std::vector<std::string> seen;
  for (const Word& w : ws)
    if (w.text.rfind("word", 0) == 0) seen.push_back(w.text);
  EXPECT_EQ(seen, words);
  for (int p = 4; p <= 5; ++p) {
    std::string t = page_text(pdf, p);
    EXPECT_NE(t.find("File No. 2024-117"), std::string::npos) << p;
    EXPECT_NE(t.find("1200 LAKESHORE DRIVE"), std::string::npos) << p;
    EXPECT_NE(t.find("MARKET DATA ANALYSIS"), std::string::npos) << p;
  }
  std::string dims = page_text(pdf, 6);
  EXPECT_NE(dims.find("DIMENSION LIST"), std::string::npos);
  EXPECT_NE(dims.find("600"), std::string::npos);
}

// Without spawning, the page program runs by a hand-over through the
// launcher; the restarted print program goes on with the same document.
TEST_F(PdfReport, AHandOverInsideTheJobKeepsOneDocument) {
  std::string pcd = e2e::read_text(appraise() / "PAK" / "torb.pcd");
  auto at = pcd.find("\nT S\n");
  ASSERT_NE(at, std::string::npos);
  pcd.replace(at, 5, "\nT N\n");
  write_file(appraise() / "PAK" / "torb.pcd", Bytes(pcd.begin(), pcd.end()));
  std::vector<std::string> words;
  auto r = print_full_report(words);
  ASSERT_EQ(r.exit_code, 99) << r.err;
  const fs::path pdf = pdf_folder() / "SMITH.pdf";
  ASSERT_EQ(page_count(pdf), 6);
  EXPECT_NE(page_text(pdf, 1).find("ROBERT J. SMITH"), std::string::npos);
  EXPECT_NE(page_text(pdf, 6).find("DIMENSION LIST"), std::string::npos);
  EXPECT_NE(page_text(pdf, 1).find("Page 1 of 6"), std::string::npos);
}

TEST_F(PdfReport, AnEmptyReportGivesTheDrawnForm) {
  report(std::vector<std::string>(kRecordCount));
  auto r = prform("E<Enter><dump><F3><dump>Y");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = pdf_folder() / "SMITH.pdf";
  ASSERT_EQ(page_count(pdf), 2);
  std::string t = page_text(pdf, 1);
  for (const char* label : {"SUBJECT", "NEIGHBORHOOD", "Borrower:", "Page 1 of 2"})
    EXPECT_NE(t.find(label), std::string::npos) << label;
  EXPECT_NE(page_text(pdf, 2).find("COMPARABLE NO. 1"), std::string::npos);
}

TEST_F(PdfReport, BadFoldersGiveTheCriticalErrorScreenAndNoFile) {
  report(full_report());
  fs::create_directories(box().root() / "isfile");
  write_file(box().root() / "plain", {'x'});
  struct Case {
    std::string target;
    const char* name;
  };
  for (const Case& c : {Case{(box().root() / "missing" / "").string(), "DEVICE NOT READY"},
                        Case{(box().root() / "plain" / "x.pdf").string(), "DEVICE NOT READY"}}) {
    auto r = prform("E<Enter><dump>F<dump><Enter><dump>", {kReport}, {{"DUNSK_DEV_LPT3", "pdf:" + c.target}});
    ASSERT_GE(r.screens.size(), 2u) << c.target;
    EXPECT_TRUE(r.screens[0].contains(c.name)) << r.screens[0].text();
    EXPECT_TRUE(r.screens[0].contains("(R)etry (F)ail (Q)uit?"));
    EXPECT_TRUE(r.screens[1].contains("prtopen() open error")) << r.screens[1].text();
  }
  EXPECT_FALSE(fs::exists(box().root() / "missing"));
  if (geteuid() != 0) {  // root writes into read-only folders
    fs::path ro = box().root() / "readonly";
    fs::create_directories(ro);
    chmod(ro.c_str(), 0555);
    auto r = prform("E<Enter><dump>F<dump><Enter>", {kReport}, {{"DUNSK_DEV_LPT3", "pdf:" + ro.string() + "/"}});
    ASSERT_FALSE(r.screens.empty());
    EXPECT_TRUE(r.screens[0].contains("WRITE-PROTECTED")) << r.screens[0].text();
    EXPECT_TRUE(fs::is_empty(ro));
    chmod(ro.c_str(), 0755);
  }
}

TEST_F(PdfReport, AMissingFontNamesItsPackage) {
  report(full_report());
  fs::path conf = box().root() / "fonts.conf";
  write_file(conf, Bytes{});
  std::string text = "<?xml version=\"1.0\"?><fontconfig><dir>" + (box().root() / "nofonts").string() +
                     "</dir><cachedir>" + (box().root() / "cache").string() + "</cachedir></fontconfig>";
  write_file(conf, Bytes(text.begin(), text.end()));
  auto r = prform("E<Enter><dump><Enter>", {kReport}, {{"FONTCONFIG_FILE", conf.string()}});
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens[0].contains("fonts-dejavu-core")) << r.screens[0].text();
  EXPECT_TRUE(fs::is_empty(pdf_folder()) || !fs::exists(pdf_folder() / "SMITH.pdf"));
}

// The form program's print screen to a PDF printer goes through the
// program pdfset as the print program's jobs do.
TEST_F(PdfReport, ThePrintScreenOfTheFormProgramBecomesAPdfToo) {
  report(full_report());
  const fs::path pdf = box().root() / "screen.pdf";
  auto r = form.run_env("<PrtSc><dump>", {kReport}, {{"DUNSK_DEV_PRN", "pdf:" + pdf.string()}});
  EXPECT_EQ(r.exit_code, 99) << r.err;
  ASSERT_TRUE(fs::exists(pdf)) << r.err;
  EXPECT_NE(page_text(pdf, 1).find("Please Make a Selection"), std::string::npos) << page_text(pdf, 1);
}

TEST_F(PdfReport, AQueueToAFolderGivesOnePdfPerReport) {
  for (const char* name : {"SMITH.C73", "JONES.C73"}) {
    auto v = full_report();
    v[ordinal("A-1-4")] = name;
    report(v, name);
  }
  // The queue prints slot C: here the PDF PAK.
  fs::copy_file(appraise() / "PAK" / "1073-E.PAK", appraise() / "PAK" / "1073-C.PAK");
  std::string q = "SMITH.C73\nJONES.C73\n";
  write_file(appraise() / "DATA" / "JOBS.Q", Bytes(q.begin(), q.end()));
  auto r = prform("", {"JOBS.Q"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"SMITH", "JONES"}) {
    fs::path pdf = pdf_folder() / (std::string(name) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << name;
    EXPECT_NE(page_text(pdf, 1).find(std::string(name) + ".C73"), std::string::npos) << name;
  }
}

// A typesetter that logs each start in the sandbox and runs the real one;
// with `limited` its first start may write no PDF (its file size limit
// ends it by a signal as it writes one).
fs::path logging_typesetter(e2e::Sandbox& box, bool limited) {
  const fs::path script = box.root() / "pdfset-logged";
  const fs::path log = box.root() / "pdfset.log";
  std::string text = "#!/bin/sh\n"
                     "first=$(cat '" + log.string() + "' 2>/dev/null | wc -l)\n"
                     "echo \"$*\" >> '" + log.string() + "'\n";
  // The signal as it is by default, even where the tests were started with it ignored.
  if (limited) text += "[ \"$first\" -eq 0 ] && ulimit -f 4 && exec env --default-signal=XFSZ '" APPRAISE_BIN_DIR "/pdfset' \"$@\"\n";
  text += "exec '" APPRAISE_BIN_DIR "/pdfset' \"$@\"\n";
  write_file(script, Bytes(text.begin(), text.end()));
  chmod(script.c_str(), 0755);
  return script;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(e2e::read_text(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PdfQueue : public PdfReport {
 protected:
  // Reports queued to print slot C, here the PDF PAK.
  void queue(const std::vector<std::string>& names) {
    std::string q;
    for (const std::string& name : names) {
      auto v = full_report();
      v[ordinal("A-1-4")] = name;
      report(v, name);
      q += name + "\n";
    }
    fs::copy_file(appraise() / "PAK" / "1073-E.PAK", appraise() / "PAK" / "1073-C.PAK");
    write_file(appraise() / "DATA" / "JOBS.Q", Bytes(q.begin(), q.end()));
  }
};

TEST_F(PdfQueue, OneTypesetterServesTheWholeQueue) {
  const std::vector<std::string> names{"SMITH.C73", "JONES.C73", "BROWN.C73", "GREEN.C73"};
  queue(names);
  auto r = prform("", {"JOBS.Q"}, {{"DUNSK_PDFSET", logging_typesetter(box(), false).string()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines_of(box().root() / "pdfset.log"), std::vector<std::string>{"--serve"});
  for (const std::string& name : names) {
    fs::path pdf = pdf_folder() / (fs::path(name).stem().string() + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << name;
    EXPECT_NE(page_text(pdf, 1).find(name), std::string::npos) << name;
  }
}

// The typesetter ends by a signal on the first report's PDF: the report
// fails with the critical error screen and the reason, and leaves no file.
TEST_F(PdfQueue, ATypesetterThatDiesFailsItsReport) {
  queue({"SMITH.C73", "JONES.C73"});
  auto r = prform("<dump>F<dump><Enter><dump>", {"JOBS.Q"},
                  {{"DUNSK_PDFSET", logging_typesetter(box(), true).string()}});
  EXPECT_EQ(lines_of(box().root() / "pdfset.log"), std::vector<std::string>{"--serve"}) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("(R)etry (F)ail (Q)uit?")) << r.screens[0].text();
  EXPECT_TRUE(r.screens[1].contains("prtclose() fclose error: the PDF typesetter pdfset ended")) << r.screens[1].text();
  EXPECT_TRUE(r.screens[1].contains("abnormally (signal " + std::to_string(SIGXFSZ) + ")")) << r.screens[1].text();
  for (auto& e : fs::directory_iterator(pdf_folder())) {
    if (e.path().filename() != ".keep") ADD_FAILURE() << e.path();  // no half a PDF
  }
}

}  // namespace
