// The PDF printer and its served typesetter (pdfset --serve) talk over a
// local stream socket: a request is a small head, the encoded job
// (pdf_job.h) and the title, the PDF's file riding along as a passed
// descriptor; an answer is a small head and the one line of why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::pdf::wire {

enum class Kind : std::uint8_t { kCheckFont = 1, kTypeset = 2 };

constexpr std::size_t kRequestHeadSize = 20;  // tag, kind, title size, job size
constexpr std::size_t kAnswerHeadSize = 16;   // tag, sheets, error number, why size
constexpr std::uint32_t kMaxTitle = 4096;
constexpr std::uint32_t kMaxWhy = 4096;
constexpr std::uint64_t kMaxJob = std::uint64_t{1} << 30;

struct Request {
  Kind kind = Kind::kCheckFont;
  std::string job;    // encode_job's bytes (empty for a font check)
  std::string title;  // the PDF's title
};

// Sheets made (a font check: 0 when the font is there), or -1 with the
// error number and why.
struct Answer {
  int sheets = -1;
  int err = 0;
  std::string why;
};

struct RequestHead {
  Kind kind = Kind::kCheckFont;
  std::uint32_t title_size = 0;
  std::uint64_t job_size = 0;
};
struct AnswerHead {
  std::int32_t sheets = -1, err = 0;
  std::uint32_t why_size = 0;
};

std::string encode_request_head(Kind kind, std::size_t job_size, std::size_t title_size);
std::string encode_answer(const Answer& a);
// False unless `in` is a whole head of a known kind within the limits.
bool decode_request_head(std::string_view in, RequestHead& head);
bool decode_answer_head(std::string_view in, AnswerHead& head);

// How reading a request or answer off the socket went.
enum class Got {
  kWhole,   // one whole request or answer
  kEnd,     // the other end closed before its first byte
  kCut,     // the other end closed inside it
  kBad,     // a head that is not one (the stream cannot be followed further)
  kFailed,  // the socket failed: errno
};

// Sends a request whole (MSG_NOSIGNAL: a closed peer is EPIPE, not a
// signal), `fd` passed with its first byte when not negative.
// False with errno.
bool send_request(int sock, Kind kind, std::string_view job, std::string_view title, int fd);
bool send_answer(int sock, const Answer& a);
// `fd`: the descriptor passed with the request (close-on-exec), else -1.
Got receive_request(int sock, Request& r, int& fd);
Got receive_answer(int sock, Answer& a);

}  // namespace pc::pdf::wire
