// pdf_bench [REPORTS]: prints a queue of filled-in reports (every field
// holds a value, an addendum of two pages) through the demo's PDF PAK twice
// in one run, once to a pdf: folder and once with the same device mapped to
// a plain text file, and gives reports per second for both and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "form/fields.h"
#include "tests/e2e/harness.h"
#include "tests/report/report_test_util.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> addendum() {
  std::vector<std::uint8_t> b{3};
  auto record = [&](const std::string& t, int prev, int next, std::uint8_t flags) {
    b.push_back(static_cast<std::uint8_t>(t.size() + 7));
    for (int v : {prev, next}) {
      b.push_back(static_cast<std::uint8_t>(v & 0xFF));
      b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    b.insert(b.end(), t.begin(), t.end());
    b.insert(b.end(), {0, flags, 0});
  };
  for (int s = 0; s < 13; ++s) {
    if (s != 9) {
      record("", -1, -1, 0);
      continue;
    }
    for (int i = 0; i < 100; ++i)
      record("The subject unit compares well with the sales in the project and nearby.", i - 1,
             i == 99 ? -1 : i + 1, i % 5 == 4 ? 1 : 0);
  }
  return b;
}

double run_queue(e2e::Sandbox& box, const std::string& device) {
  fs::path data = box.c() / "APPRAISE" / "DATA";
  // Unmark the queue (a run marks each line, then clears the marks again).
  e2e::Options o;
  o.args = {"JOBS.Q"};
  o.env["DUNSK_BLOCK"] = (box.root() / "block").string();
  o.env["DUNSK_DEV_LPT3"] = device;
  auto t0 = std::chrono::steady_clock::now();
  auto r = box.run("prform", o);
  auto t1 = std::chrono::steady_clock::now();
  if (r.exit_code != 0) std::fprintf(stderr, "prform ended with %d: %s\n", r.exit_code, r.err.c_str());
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int reports = argc > 1 ? std::atoi(argv[1]) : 20;
  e2e::Sandbox box;
  box.write_block();
  fs::path appraise = box.c() / "APPRAISE";
  fs::create_directories(appraise / "PAK");
  fs::create_directories(appraise / "DATA" / "PDF");
  for (const char* d : {"pak", "printers"})
    for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
      fs::copy_file(e.path(), appraise / "PAK" / e.path().filename(), fs::copy_options::overwrite_existing);
  // The queue prints slot C: the PDF PAK.
  fs::copy_file(appraise / "PAK" / "1073-E.PAK", appraise / "PAK" / "1073-C.PAK",
                fs::copy_options::overwrite_existing);
  allocate_values();
  rtest::fill_pattern();
  rtest::Build b;
  b.values = rtest::memory_values();
  auto bytes = rtest::build(b);
  std::string queue;
  for (int i = 0; i < reports; ++i) {
    std::string name = "R" + std::to_string(i);
    rtest::write_bytes(appraise / "DATA" / (name + ".C73"), bytes);
    rtest::write_bytes(appraise / "DATA" / (name + ".C7A"), addendum());
    queue += name + ".C73\n";
  }
  rtest::write_bytes(appraise / "DATA" / "JOBS.Q", std::vector<std::uint8_t>(queue.begin(), queue.end()));

  double text = run_queue(box, "file:" + (box.root() / "out.txt").string());
  double pdf = run_queue(box, "pdf:" + (appraise / "DATA" / "PDF").string() + "/");
  int made = 0;
  for (auto& e : fs::directory_iterator(appraise / "DATA" / "PDF")) made += e.path().extension() == ".pdf";
  std::printf("reports: %d (PDFs made: %d)\n", reports, made);
  std::printf("plain text: %.2f s, %.1f reports/s\n", text, reports / text);
  std::printf("PDF:        %.2f s, %.1f reports/s\n", pdf, reports / pdf);
  std::printf("PDF takes %.2fx the time of plain text\n", pdf / text);
  return made == reports ? 0 : 1;
}
