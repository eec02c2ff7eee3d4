// pdfset, the PDF printer's typesetter as a program of its own, so that only
// it carries cairo and fontconfig. The device (printer_pdf.cpp) starts it
// once per program run with --serve: its standard input is then a local
// socket, each request a job (or a font check) with the PDF's file passed
// along, each answer the sheets made or why not (platform/pdf_wire.h); it
// ends when the socket closes. Run as `pdfset JOB TITLE` it typesets one job
// file to its standard output: the sheet count is the one line on standard
// error; on failure that line says why, and the exit code is the error number.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cmdline.h"
#include "platform/pdf_job.h"
#include "platform/pdf_wire.h"
#include "platform/pdfset/typeset.h"

namespace {

namespace wire = pc::pdf::wire;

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

wire::Answer failed(int err, std::string why) { return wire::Answer{-1, err > 0 ? err : EIO, std::move(why)}; }

wire::Answer answer(const wire::Request& r, int fd) {
  if (r.kind == wire::Kind::kCheckFont) {
    std::string problem = pc::pdf::font_problem();
    return problem.empty() ? wire::Answer{0, 0, {}} : failed(ENOENT, problem);
  }
  if (fd < 0) return failed(EBADF, "pdfset: the job came without its PDF file");
  pc::pdf::Job job;
  if (!pc::pdf::decode_job(r.job, job)) return failed(EINVAL, "pdfset: the job is damaged");
  std::string why;
  int sheets = pc::pdf::typeset(job.bytes, job.forms, r.title, fd, why);
  if (sheets < 0) return failed(errno, why);
  return wire::Answer{sheets, 0, {}};
}

// One request after another off standard input, until it closes.
int serve() {
  constexpr int kSocket = STDIN_FILENO;
  while (true) {
    wire::Request r;
    int fd = -1;
    wire::Got got = wire::receive_request(kSocket, r, fd);
    if (got == wire::Got::kEnd) return 0;
    if (got != wire::Got::kWhole) return fail("pdfset: a request that is not one", got == wire::Got::kFailed ? errno : EPROTO);
    wire::Answer a = answer(r, fd);
    if (fd >= 0) close(fd);
    if (!wire::send_answer(kSocket, a)) return 0;  // nobody is asking any more
  }
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr pc::cli::Option kOptions[] = {
      {"check-font", "only check that the font is installed (exit code 0), else say what to install"},
      {"serve", "typeset the jobs that come over the socket on standard input, until it closes"}};
  static constexpr pc::cli::Program kProgram{
      "pdfset", "JOB TITLE",
      "The PDF printer's typesetter: a printer job file into a PDF on standard output.", kOptions,
      "The pdf: printer device runs it (with --serve, once per program run); it is not meant to be run by hand."};
  const pc::cli::Parsed cmd = pc::cli::parse(kProgram, argc, argv);
  if (cmd.exit_code >= 0) return cmd.exit_code;
  if (cmd.has("check-font")) {
    std::string problem = pc::pdf::font_problem();
    return problem.empty() ? 0 : fail(problem, ENOENT);
  }
  if (cmd.has("serve")) return serve();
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
