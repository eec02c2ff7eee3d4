// The comparables exchange program under the launcher, headless: Alt-C on a
// grid page hands the report to it, sales picked from the MLS export land in
// the grid as typed, F2 writes and the form program comes back on the report;
// Esc changes nothing; Alt-E (-A) appends the report's sales to COMPS.CSV once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "form_e2e.h"
#include "harness.h"
#include "tests/report/report_test_util.h"

namespace {

namespace fs = std::filesystem;

// Listed newest first: 20 ELM, 30 ELM, 10 ELM, 40 ELM, 50 ELM, 60 ELM (price not a number).
constexpr const char* kSales =
    "\xEF\xBB\xBF" "Street Address,Sold Price,Sold Date,Living Area,Beds,Baths,Year Built,HOA Fee,Remarks\r\n"
    "10 ELM ST #1,\"$100,000\",01/05/2026,\"1,000\",2,2,1990,$150,\"quiet, sunny\"\r\n"
    "50 ELM ST #5,\"$110,250\",11/15/2025,\"1,050\",2,1.5,1984,$160,\"said \"\"as is\"\"\"\r\n"
    "20 ELM ST #2,\"$120,500\",02/10/2026,\"1,250\",3,2,1995,$200,\"two\nlines\"\n"
    "60 ELM ST #6,CALL,10/01/2025,900,1,1,1970,$120,\r\n"
    "30 ELM ST #3,\"$95,000\",01/20/2026,950,2,1,1986,$185,\r\n"
    "40 ELM ST #4,\"$99,900\",12/01/2025,990,2,1,1986,$185,\r\n";

struct Office {
  e2e::Sandbox box;
  fs::path appraise = box.c() / "APPRAISE";
  fs::path report = appraise / "DATA" / "SMITH.C73";
  fs::path comps = appraise / "COMPS";

  explicit Office(bool child = false) {
    std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n[form]\ncode = C73\n[options]\ncomps_as_child = "
                                            << (child ? 1 : 0) << "\n";
    fs::create_directories(comps);
    std::vector<std::string> v(kRecordCount);
    v[fe::ordinal("A-1-3")] = "DEMO-7";
    v[fe::ordinal("A-1-8")] = "1200 LAKESHORE DRIVE";
    v[fe::ordinal("I-1-1")] = "1200 LAKESHOR";  // the field's 13 characters
    v[fe::ordinal("I-1-3")] = "       89500";
    v[fe::ordinal("I-1-16")] = "   1000";
    v[fe::ordinal("O-2-5")] = "03/01/2026";
    fe::write_file(report, fe::report_bytes(5, v));
  }
  void sales(const std::string& text) { std::ofstream(comps / "MLS.CSV", std::ios::binary) << text; }
  e2e::Result run(const std::string& keys) {
    e2e::Options o;
    o.args = {"SMITH.C73"};
    o.keys = keys;
    o.env["DUNSK_CONFIG"] = (box.root() / "dunsk.ini").string();
    o.env["DUNSK_DRIVE_C"] = "";
    return box.run("dunsk", o);
  }
  std::string value(const std::string& code) {
    auto parsed = rtest::parse(rtest::read_bytes(report));
    if (!parsed) return "<unreadable>";
    return parsed->values[static_cast<std::size_t>(fe::ordinal(code))];
  }
};

// F1 J opens comparable 1's first grid page; Alt-C and Y hand over.
constexpr const char* kToImport = "<F1>J<A-c>Y";

TEST(Gridxf, PicksSalesIntoComparablesAndComesBackToTheReport) {
  Office o;
  o.sales(kSales);
  auto r = o.run(std::string(kToImport) + "<dump><Down>1<Down><Down><Down>3<dump><F2><dump>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  EXPECT_EQ(r.err.find("not installed"), std::string::npos) << r.err;

  const e2e::Snapshot* list = fe::find_screen(r, "Comparables Import - SMITH.C73");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->contains("6 sales in 1 file"));
  // Newest first, the file named, the bad row marked.
  EXPECT_LT(list->text().find("20 ELM ST #2"), list->text().find("30 ELM ST #3"));
  EXPECT_LT(list->text().find("10 ELM ST #1"), list->text().find("40 ELM ST #4"));
  EXPECT_TRUE(list->contains("MLS.CSV"));
  EXPECT_TRUE(list->contains(" !  60 ELM ST #6"));
  // Which column holds which sale.
  const e2e::Snapshot& picked = *fe::find_screen(r, "Comparables Import");
  EXPECT_TRUE(picked.contains("1   30 ELM ST #3")) << picked.text();
  EXPECT_TRUE(picked.contains("3   50 ELM ST #5")) << picked.text();
  EXPECT_TRUE(picked.contains("I  1 30 ELM ST #3")) << picked.text();

  // Stored as typed: the price and GLA formatted for their fields, the price
  // per living area computed, year built turned into an age, the rest as text.
  EXPECT_EQ(o.value("I-1-20"), "30 ELM ST #3");
  EXPECT_EQ(o.value("I-1-23"), "       95000");
  EXPECT_EQ(o.value("I-1-26"), "01/20/2026");
  EXPECT_EQ(o.value("I-1-44"), "    950");
  EXPECT_EQ(o.value("I-1-24"), "    100.00");
  EXPECT_EQ(o.value("I-1-36"), "40");
  EXPECT_EQ(o.value("I-2-31"), "$185");
  EXPECT_EQ(o.value("I-1-117"), "  95000");  // indicated value, no adjustments
  EXPECT_EQ(o.value("I-1-82"), "50 ELM ST #5");
  EXPECT_EQ(o.value("I-1-85"), "      110250");
  EXPECT_EQ(o.value("I-1-106"), "   1050");
  EXPECT_EQ(o.value("I-1-86"), "    105.00");
  EXPECT_EQ(o.value("I-1-104"), "  1.5");
  EXPECT_EQ(o.value("I-1-51"), "");  // comparable 2 untouched

  // Back in the form program on the report, showing the sales.
  const e2e::Snapshot& back = r.last();
  EXPECT_TRUE(back.contains("30 ELM ST #3")) << back.text();
  EXPECT_TRUE(back.contains("100.00")) << back.text();
  EXPECT_FALSE(back.contains("Comparables Import"));
}

TEST(Gridxf, EscLeavesTheReportAsItWas) {
  Office o;
  o.sales(kSales);
  // The form program saves before it hands over; that file is the reference.
  auto first = o.run(std::string(kToImport) + "<dump>");
  ASSERT_EQ(first.exit_code, 99) << first.err;
  ASSERT_NE(fe::find_screen(first, "Comparables Import"), nullptr);
  const fe::Bytes before = fe::read_file(o.report);

  // Picked, then Esc and N at the question; the bad row says why.
  auto r = o.run(std::string(kToImport) + "<End><dump>2<dump><Home>2<Esc><dump>N<dump>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  const e2e::Snapshot* bad = fe::find_screen(r, "Cannot be chosen: sale price \"CALL\" is not a number");
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(fe::find_screen(r, "Save changes <Y/N>? Y") != nullptr);
  EXPECT_EQ(fe::read_file(o.report), before);
  EXPECT_FALSE(r.last().contains("Comparables Import"));
}

TEST(Gridxf, ReplacingAColumnAsksFirst) {
  Office o;
  o.sales(kSales);
  // Comparable 1 filled, then N keeps it, then Y replaces it.
  auto r = o.run(std::string(kToImport) + "1<Down>1<dump>N<Down>1Y<F2>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  EXPECT_TRUE(fe::find_screen(r, "Replace comparable 1 <Y/N>? N") != nullptr);
  EXPECT_EQ(o.value("I-1-20"), "10 ELM ST #1");
}

TEST(Gridxf, AReportHeldByAnotherStationIsNotWritten) {
  Office o;
  o.sales(kSales);
  const fe::Bytes before = fe::read_file(o.report);
  // Another station holds it (this test process, as the other station would).
  fe::OtherStationHold other(o.appraise / "DATA" / "SMITH.C7@", "FRONT-DESK");
  ASSERT_TRUE(other.ok());
  // Look only in the form program, then Alt-C: the exchange refuses too.
  auto r = o.run(std::string("L") + kToImport + "<dump>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  EXPECT_NE(fe::find_screen(r, "SMITH.C73 is in use at FRONT-DESK: nothing changed"), nullptr);
  EXPECT_EQ(fe::read_file(o.report), before);
}

TEST(Gridxf, RunAsAChildTheFormProgramReloadsTheReport) {
  Office o(true);
  o.sales(kSales);
  auto r = o.run(std::string(kToImport) + "<Down>1<F2><dump>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  EXPECT_EQ(o.value("I-1-20"), "30 ELM ST #3");
  EXPECT_TRUE(r.last().contains("30 ELM ST #3")) << r.last().text();
  EXPECT_TRUE(r.last().contains("J-1-")) << r.last().text();
}

TEST(Gridxf, ExportAppendsTheReportsSalesOnce) {
  Office o;
  o.sales(kSales);
  // Two comparables picked and written, then Alt-E exports, twice.
  auto r = o.run(std::string(kToImport) + "<Down>1<Down><Down><Down>3<F2><A-e>Y<dump> <A-e>Y<dump> ");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  const e2e::Snapshot* once = fe::find_screen(r, "3 sales added to");
  ASSERT_NE(once, nullptr);
  EXPECT_TRUE(fe::find_screen(r, "0 sales added to") != nullptr);
  EXPECT_TRUE(fe::find_screen(r, "(3 already there)") != nullptr);

  std::string csv = e2e::read_text(o.comps / "COMPS.CSV");
  auto table = [&] {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = csv.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(csv.substr(from, at - from));
    return lines;
  }();
  ASSERT_EQ(table.size(), 4u) << csv;
  EXPECT_EQ(table[0].rfind("Address,Project Name,Proximity,Sale Price,Data Source,Close Date,", 0), 0u) << table[0];
  EXPECT_NE(table[0].find(",File No,Report Date"), std::string::npos);
  EXPECT_EQ(table[1].rfind("1200 LAKESHOR,,,89500,", 0), 0u) << table[1];
  EXPECT_EQ(table[2].rfind("30 ELM ST #3,,,95000,,01/20/2026,", 0), 0u) << table[2];
  EXPECT_NE(table[2].find(",DEMO-7,03/01/2026"), std::string::npos) << table[2];
  EXPECT_EQ(table[3].rfind("50 ELM ST #5,", 0), 0u) << table[3];
  // Back in the form program after each export.
  EXPECT_TRUE(r.last().contains("J-1-")) << r.last().text();
}

}  // namespace

namespace {

TEST(Gridxf, TheMapFileChoosesColumnsAndProblemsAreNamedAtTheTop) {
  Office o;
  std::ofstream(o.comps / "COMPS.MAP") << "[columns]\r\naddress = Where\r\nprice = Paid\r\nliving_area = Size\r\n"
                                          "project = Tower\r\n";
  std::ofstream(o.comps / "A.CSV") << "Where,Paid,Size,When\n7 PINE CT,\"$70,000\",700,01/01/2026\n";
  std::ofstream(o.comps / "B.CSV") << "Where,Paid,Size\n8 PINE CT,80000,800\n";
  // A name no DOS path can spell cannot be opened.
  std::ofstream(o.comps / "GONE?.CSV") << "Where\n";
  auto r = o.run(std::string(kToImport) + "<dump>1<F2>");
  EXPECT_EQ(r.exit_code, 99) << r.err;
  const e2e::Snapshot* list = fe::find_screen(r, "Comparables Import");
  ASSERT_NE(list, nullptr);
  // The first problem on row 1, with the count of the others.
  EXPECT_EQ(fe::trimmed(list->rows[1]), "Column \"Tower\" (project) is not in A.CSV  (+1 more)") << list->text();
  EXPECT_TRUE(list->contains("7 PINE CT"));
  EXPECT_TRUE(list->contains("8 PINE CT"));
  EXPECT_TRUE(list->contains("2 sales in 2 files"));
  EXPECT_EQ(o.value("I-1-20"), "7 PINE CT");  // no date: the dated sale first
  EXPECT_EQ(o.value("I-1-23"), "       70000");
  EXPECT_EQ(o.value("I-1-24"), "    100.00");
}

}  // namespace
