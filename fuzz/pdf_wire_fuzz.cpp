// What the PDF typesetter reads off its socket (a request with its job) and
// what the printer reads back (an answer), and a job carried over to the
// next run: any bytes end as a clean error, never a crash or a wait.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pdf_job.h"
#include "platform/pdf_wire.h"

namespace {

namespace wire = pc::pdf::wire;

// Well inside a socket's buffer: written whole before it is read.
constexpr std::size_t kMaxInput = 60000;

template <typename Read>
void through_socket(const std::uint8_t* data, std::size_t size, Read read) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  if (write(ends[0], data, size) == static_cast<ssize_t>(size)) {
    close(ends[0]);
    read(ends[1]);
  } else {
    close(ends[0]);
  }
  close(ends[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min(size, kMaxInput);
  through_socket(data, size, [](int sock) {
    wire::Request r;
    int fd = -1;
    while (wire::receive_request(sock, r, fd) == wire::Got::kWhole) {
      pc::pdf::Job job;
      pc::pdf::decode_job(r.job, job);
      if (fd >= 0) close(fd);
    }
  });
  through_socket(data, size, [](int sock) {
    wire::Answer a;
    while (wire::receive_answer(sock, a) == wire::Got::kWhole) {
    }
  });
  pc::pdf::Job job;
  pc::pdf::decode_job(std::string_view(reinterpret_cast<const char*>(data), size), job);
  return 0;
}
