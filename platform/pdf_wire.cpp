// Numbers in the machine's own order: both ends are this machine's programs.
#include "platform/pdf_wire.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace pc::pdf::wire {
namespace {

// Frames requests and answers on a stream socket, which keeps no message boundaries of its own. A
// fixed-size head carries a tag and the lengths of what follows; the receiver reads exactly that
// head, checks it, and only then reads as many bytes as it announces. Sending goes through
// send_parts and receiving through receive_exactly, which deal with short transfers, interrupted
// calls and the passed descriptor. After any result but kWhole, the position in the stream is no
// longer known to be the start of a message.
constexpr std::string_view kRequestTag = "PDQ1";
constexpr std::string_view kAnswerTag = "PDA1";
constexpr std::size_t kChunk = 65536;

template <typename T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Checks no length: callers must first make sure that the input holds the whole head.
template <typename T>
void take(std::string_view& in, T& v) {
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
}

// Every descriptor passed with a message: the first kept in `fd` (when it
// is still -1), any other closed.
void take_descriptors(msghdr& msg, int& fd) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len counts the control header too, so CMSG_LEN(0) is taken off before dividing; what is
    // left for one descriptor is sizeof(int), giving a count of 1.
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int got;
      std::memcpy(&got, CMSG_DATA(c) + i * sizeof(int), sizeof got);
      if (fd < 0)
        fd = got;
      else
        close(got);
    }
  }
}

// Appends exactly n bytes. kEnd when the peer closed before the first.
Got receive_exactly(int sock, std::size_t n, std::string& out, int& fd) {
  // Counts only this call's bytes, as out may already hold some. With n at 0 the loop is skipped
  // and the result is kWhole without touching the socket, which is how an empty job or title
  // passes.
  std::size_t had = 0;
  std::array<char, kChunk> buf;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * 4)> control;
  while (had < n) {
    // Never asks for more than is still missing, so the bytes of a following message stay in the
    // socket.
    iovec iov{buf.data(), std::min(buf.size(), n - had)};
    // Set up afresh each round because recvmsg overwrites the control length with what it
    // received.
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control.data();
    msg.msg_controllen = control.size();
    ssize_t got = recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Got::kFailed;
    // Done on every round, before the end-of-stream test, so that descriptors arriving with any
    // piece are kept or closed rather than leaked.
    take_descriptors(msg, fd);
    if (got == 0) return had == 0 ? Got::kEnd : Got::kCut;
    out.append(buf.data(), static_cast<std::size_t>(got));
    had += static_cast<std::size_t>(got);
  }
  return Got::kWhole;
}

// The body after a head: a peer that closes inside it cut it.
Got receive_body(int sock, std::size_t n, std::string& out, int& fd) {
  Got g = receive_exactly(sock, n, out, fd);
  return g == Got::kEnd ? Got::kCut : g;
}

// The parts go out as one gathered write, repeated until all is sent. The views must stay valid
// until it returns.
bool send_parts(int sock, std::array<std::string_view, 3> parts, int fd) {
  std::array<iovec, 3> iov;
  std::size_t first = 0;
  for (std::size_t i = 0; i < parts.size(); ++i)
    iov[i] = iovec{const_cast<char*>(parts[i].data()), parts[i].size()};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  bool pass = fd >= 0;
  while (first < iov.size()) {
    // Passing over empty parts means each sendmsg starts with at least one real byte, which a
    // descriptor needs to travel with on a stream socket.
    if (iov[first].iov_len == 0) {
      ++first;
      continue;
    }
    msghdr msg{};
    msg.msg_iov = &iov[first];
    msg.msg_iovlen = iov.size() - first;
    if (pass) {
      msg.msg_control = control.data();
      msg.msg_controllen = control.size();
      cmsghdr* c = CMSG_FIRSTHDR(&msg);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t sent = sendmsg(sock, &msg, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return false;
    pass = false;  // it went with the first byte
    // A short write may end inside any part. With parts of 20, 100 and 5 bytes and 50 sent, the
    // first is used up, 30 remain to be taken off the second, and the next round starts there with
    // 70 bytes left.
    auto rest = static_cast<std::size_t>(sent);
    while (first < iov.size() && rest >= iov[first].iov_len) rest -= iov[first++].iov_len;
    if (first < iov.size()) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + rest;
      iov[first].iov_len -= rest;
    }
  }
  return true;
}

}  // namespace

std::string encode_request_head(Kind kind, std::size_t job_size, std::size_t title_size) {
  std::string out(kRequestTag);
  put(out, static_cast<std::uint8_t>(kind));
  // Filler that brings the head to 4 + 1 + 3 + 4 + 8 = 20 bytes, kRequestHeadSize; the decoder
  // skips it unread.
  out.append(3, '\0');
  put(out, static_cast<std::uint32_t>(title_size));
  put(out, static_cast<std::uint64_t>(job_size));
  return out;
}

bool decode_request_head(std::string_view in, RequestHead& head) {
  if (in.size() != kRequestHeadSize || in.substr(0, kRequestTag.size()) != kRequestTag) return false;
  in.remove_prefix(kRequestTag.size());
  std::uint8_t kind = 0;
  take(in, kind);
  in.remove_prefix(3);
  take(in, head.title_size);
  take(in, head.job_size);
  // Checked as a plain number before the cast, so head.kind only ever receives a known kind.
  if (kind != static_cast<std::uint8_t>(Kind::kCheckFont) && kind != static_cast<std::uint8_t>(Kind::kTypeset))
    return false;
  head.kind = static_cast<Kind>(kind);
  if (head.title_size > kMaxTitle || head.job_size > kMaxJob) return false;
  // A font check carries nothing.
  return head.kind == Kind::kTypeset || (head.title_size == 0 && head.job_size == 0);
}

std::string encode_answer(const Answer& a) {
  std::string out(kAnswerTag);
  // Cut to the limit decode_answer_head enforces; a longer text would make the receiver reject the
  // whole answer.
  std::string_view why = std::string_view(a.why).substr(0, kMaxWhy);
  put(out, static_cast<std::int32_t>(a.sheets));
  put(out, static_cast<std::int32_t>(a.err));
  put(out, static_cast<std::uint32_t>(why.size()));
  out += why;
  return out;
}

bool decode_answer_head(std::string_view in, AnswerHead& head) {
  if (in.size() != kAnswerHeadSize || in.substr(0, kAnswerTag.size()) != kAnswerTag) return false;
  in.remove_prefix(kAnswerTag.size());
  take(in, head.sheets);
  take(in, head.err);
  take(in, head.why_size);
  return head.why_size <= kMaxWhy && head.sheets >= -1 && head.err >= 0;
}

bool send_request(int sock, Kind kind, std::string_view job, std::string_view title, int fd) {
  if (title.size() > kMaxTitle) title = title.substr(0, kMaxTitle);
  // Refused before a byte is sent, so the stream stays usable for the next request. A long title
  // is merely shortened.
  if (job.size() > kMaxJob) {
    errno = EFBIG;
    return false;
  }
  std::string head = encode_request_head(kind, job.size(), title.size());
  return send_parts(sock, {head, job, title}, fd);
}

// The encoded string is a temporary that lives until the full expression ends, so the view of it
// outlasts the call.
bool send_answer(int sock, const Answer& a) { return send_parts(sock, {encode_answer(a), {}, {}}, -1); }

Got receive_request(int sock, Request& r, int& fd) {
  fd = -1;
  std::string head_bytes;
  Got g = receive_exactly(sock, kRequestHeadSize, head_bytes, fd);
  RequestHead head;
  if (g == Got::kWhole && !decode_request_head(head_bytes, head)) g = Got::kBad;
  r.kind = head.kind;
  r.job.clear();
  r.title.clear();
  if (g == Got::kWhole) g = receive_body(sock, static_cast<std::size_t>(head.job_size), r.job, fd);
  if (g == Got::kWhole) g = receive_body(sock, head.title_size, r.title, fd);
  // The caller owns a descriptor only when the result is kWhole; one that came with a bad or cut
  // request is closed here.
  if (g != Got::kWhole && fd >= 0) {
    close(fd);
    fd = -1;
  }
  return g;
}

Got receive_answer(int sock, Answer& a) {
  int stray = -1;  // nothing is passed this way
  std::string head_bytes;
  Got g = receive_exactly(sock, kAnswerHeadSize, head_bytes, stray);
  AnswerHead head;
  if (g == Got::kWhole && !decode_answer_head(head_bytes, head)) g = Got::kBad;
  a.why.clear();
  if (g == Got::kWhole) g = receive_body(sock, head.why_size, a.why, stray);
  if (stray >= 0) close(stray);
  // Filled in whatever the result, but meaningful only with kWhole; when no whole head arrived
  // they are the defaults, -1 and 0.
  a.sheets = head.sheets;
  a.err = head.err;
  return g;
}

}  // namespace pc::pdf::wire
