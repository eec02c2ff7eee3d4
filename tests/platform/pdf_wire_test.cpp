// The PDF typesetter's requests and answers over a socket pair: a whole
// request arrives with its file, and a cut, foreign or oversized head is a
// clean error, never a wait or a crash.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/pdf_wire.h"

namespace {

namespace wire = pc::pdf::wire;

// Holds both ends of a connected socket pair in one process, so a test can play sender and
// receiver in turn. An end set to -1 is closed already, and the destructor skips it.
struct Pair {
  int ends[2] = {-1, -1};
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
  ~Pair() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  int ours() const { return ends[0]; }
  int theirs() const { return ends[1]; }
  // The sending end closes after `bytes`.
  void send_then_close(const std::string& bytes) {
    ASSERT_EQ(write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[0]);
    // Without this the destructor would close the same number again, which could by then belong to
    // another descriptor.
    ends[0] = -1;
  }
};

TEST(PdfWire, ARequestArrivesWholeWithItsFile) {
  Pair p;
  int file = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  const std::string job(200000, 'j');  // more than one read's worth
  // Nothing reads until both requests are sent, so together they must fit the socket's buffer.
  // Queuing two also shows that receiving the first stops exactly at its end.
  ASSERT_TRUE(wire::send_request(p.ours(), wire::Kind::kTypeset, job, "SMITH.pdf", file));
  ASSERT_TRUE(wire::send_request(p.ours(), wire::Kind::kCheckFont, {}, {}, -1));
  close(file);
  wire::Request r;
  int fd = -1;
  ASSERT_EQ(wire::receive_request(p.theirs(), r, fd), wire::Got::kWhole);
  EXPECT_EQ(r.kind, wire::Kind::kTypeset);
  EXPECT_EQ(r.job, job);
  EXPECT_EQ(r.title, "SMITH.pdf");
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(fd, &st), 0);
  // /dev/null is a character device, so this shows that the descriptor passed across refers to the
  // file that was sent, although the sender's copy is closed by now.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  close(fd);
  ASSERT_EQ(wire::receive_request(p.theirs(), r, fd), wire::Got::kWhole);
  EXPECT_EQ(r.kind, wire::Kind::kCheckFont);
  // fd still held the number from the first request, so the receiver must reset it when a request
  // brings no file.
  EXPECT_EQ(fd, -1);

  for (const wire::Answer& a : {wire::Answer{6, 0, ""}, wire::Answer{-1, 28, "No space left on device"}}) {
    ASSERT_TRUE(wire::send_answer(p.theirs(), a));
    wire::Answer got;
    ASSERT_EQ(wire::receive_answer(p.ours(), got), wire::Got::kWhole);
    EXPECT_EQ(got.sheets, a.sheets);
    EXPECT_EQ(got.err, a.err);
    EXPECT_EQ(got.why, a.why);
  }
}

// Builds a request head by hand so that broken ones can be made: a 4-byte tag, the kind in one
// byte, three zero bytes, a 4-byte title length and an 8-byte job length, 20 bytes in the host's
// byte order.
std::string request_head(std::string tag, std::uint8_t kind, std::uint32_t title, std::uint64_t job) {
  std::string h = tag;
  h += static_cast<char>(kind);
  h.append(3, '\0');
  h.append(reinterpret_cast<const char*>(&title), sizeof title);
  h.append(reinterpret_cast<const char*>(&job), sizeof job);
  return h;
}

// Bytes a peer sends, and what receiving them must come to.
struct Case {
  const char* name;
  std::string bytes;
  wire::Got want;
};

TEST(PdfWire, BadOrCutRequestsAreCleanErrors) {
  const std::string good = wire::encode_request_head(wire::Kind::kTypeset, 3, 2);
  // Ties the handmade layout to the real encoder. The argument orders differ: encode_request_head
  // takes the job length 3 before the title length 2, request_head the title first.
  ASSERT_EQ(good, request_head("PDQ1", 2, 2, 3));
  // An end before the first byte is kEnd, an end after it kCut. The good head promises five bytes
  // of body, so "job" with its three is cut. Lengths over the limit are kBad although no body
  // follows, so they must be judged from the head alone.
  const Case cases[] = {
      {"nothing", "", wire::Got::kEnd},
      {"half a head", good.substr(0, 7), wire::Got::kCut},
      {"a head and no body", good, wire::Got::kCut},
      {"the body cut", good + "job", wire::Got::kCut},
      {"another tag", request_head("PDQ9", 2, 0, 0) + "job", wire::Got::kBad},
      {"an unknown kind", request_head("PDQ1", 7, 0, 0), wire::Got::kBad},
      {"a title too long", request_head("PDQ1", 2, wire::kMaxTitle + 1, 0), wire::Got::kBad},
      {"a job too long", request_head("PDQ1", 2, 0, wire::kMaxJob + 1), wire::Got::kBad},
      {"a job of every size", request_head("PDQ1", 2, 0, ~std::uint64_t{0}), wire::Got::kBad},
      {"a font check with a body", request_head("PDQ1", 1, 0, 4) + "junk", wire::Got::kBad},
  };
  for (const Case& c : cases) {
    Pair p;
    p.send_then_close(c.bytes);
    wire::Request r;
    // Starts at a value the receiver would not choose, so the -1 checked below proves that it
    // resets fd on failures too.
    int fd = 123;
    EXPECT_EQ(wire::receive_request(p.theirs(), r, fd), c.want) << c.name;
    EXPECT_EQ(fd, -1) << c.name;
  }
  wire::Request r;
  int fd = -1;
  EXPECT_EQ(wire::receive_request(-1, r, fd), wire::Got::kFailed);
}

TEST(PdfWire, BadOrCutAnswersAreCleanErrors) {
  const std::string good = wire::encode_answer({-1, 5, "why"});
  // The first 12 bytes are the tag, the sheets and the error number, four bytes each; the length
  // of the why comes next and is replaced here by one over the limit.
  std::string long_why = good.substr(0, 12);
  const std::uint32_t too_long = wire::kMaxWhy + 1;
  long_why.append(reinterpret_cast<const char*>(&too_long), sizeof too_long);
  std::string below = good;
  // In little-endian order the lowest byte of sheets comes first, so -1 (FF FF FF FF) becomes FE
  // FF FF FF, which is -2. -1 itself is valid, as the whole answer shows.
  below[4] = static_cast<char>(0xFE);  // sheets -2
  const Case cases[] = {
      {"nothing", "", wire::Got::kEnd},
      {"half a head", good.substr(0, 9), wire::Got::kCut},
      {"the why cut", good.substr(0, good.size() - 1), wire::Got::kCut},
      {"another tag", "XXXX" + good.substr(4), wire::Got::kBad},
      {"a why too long", long_why, wire::Got::kBad},
      {"sheets below -1", below, wire::Got::kBad},
      {"whole", good, wire::Got::kWhole},
  };
  for (const Case& c : cases) {
    Pair p;
    p.send_then_close(c.bytes);
    wire::Answer a;
    EXPECT_EQ(wire::receive_answer(p.theirs(), a), c.want) << c.name;
  }
}

// Writing to a socket whose peer has closed raises SIGPIPE by default, which would end the test
// program. The send has to suppress the signal and report EPIPE through errno.
TEST(PdfWire, SendingToAClosedPeerIsAnErrorNotASignal) {
  Pair p;
  close(p.ends[1]);
  p.ends[1] = -1;
  errno = 0;
  EXPECT_FALSE(wire::send_request(p.ours(), wire::Kind::kCheckFont, {}, {}, -1));
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
