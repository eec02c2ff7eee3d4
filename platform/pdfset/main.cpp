// pdfset, the PDF printer's typesetter as a program of its own, so that only
// it carries cairo and fontconfig: the device (printer_pdf.cpp) hands it a
// job file and the PDF's file as its standard output. On success the sheet
// count is the one line on standard error; on failure that line says why,
// and the exit code is the error number.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cmdline.h"
#include "platform/pdf_job.h"
#include "platform/pdfset/typeset.h"

namespace {

int fail(const std::string& why, int err) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return err > 0 && err < 126 ? err : EIO;
}

bool read_all(const char* path, std::string& data) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  int err = errno;
  close(fd);
  errno = err;
  return n == 0;
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr pc::cli::Option kOptions[] = {
      {"check-font", "only check that the font is installed (exit code 0), else say what to install"}};
  static constexpr pc::cli::Program kProgram{
      "pdfset", "JOB TITLE",
      "The PDF printer's typesetter: a printer job file into a PDF on standard output.", kOptions,
      "The pdf: printer device runs it at the end of every job; it is not meant to be run by hand."};
  const pc::cli::Parsed cmd = pc::cli::parse(kProgram, argc, argv);
  if (cmd.exit_code >= 0) return cmd.exit_code;
  if (cmd.has("check-font")) {
    std::string problem = pc::pdf::font_problem();
    return problem.empty() ? 0 : fail(problem, ENOENT);
  }
  if (cmd.args.size() != 2) return fail("pdfset: give the job file and the title (see pdfset --help)", EINVAL);
  std::string data;
  if (!read_all(cmd.args[0].c_str(), data)) return fail("pdfset: cannot read the job file", errno ? errno : EIO);
  pc::pdf::Job job;
  if (!pc::pdf::decode_job(data, job)) return fail("pdfset: the job file is damaged", EINVAL);
  std::string why;
  int sheets = pc::pdf::typeset(job.bytes, job.forms, cmd.args[1], STDOUT_FILENO, why);
  if (sheets < 0) return fail(why, errno);
  std::fprintf(stderr, "%d\n", sheets);
  return 0;
}
