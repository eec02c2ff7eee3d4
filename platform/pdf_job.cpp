// The job's bytes, then each form with its offset, place and marks; numbers
// in the machine's own order (the file never leaves the machine).
#include "platform/pdf_job.h"

#include <cstdint>
#include <cstring>

namespace pc::pdf {
namespace {

// Flattens a print job into one string and rebuilds it from there. The encoder writes fixed-width
// fields, and the decoder must take the same types in the same order, since nothing in the stream
// names a field. Counts and lengths come ahead of what they measure. Decoded marks and texts live
// in storage the Job owns, so its forms are usable only while that Job exists.
template <typename T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// When too few bytes are left, returns false and leaves both the input and v untouched.
template <typename T>
bool take(std::string_view& in, T& v) {
  if (in.size() < sizeof v) return false;
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return true;
}
constexpr std::string_view kJobTag = "PDFJOB1\n";
// A length that stands for a null text, so that null and empty (length 0) stay different after
// decoding.
constexpr std::uint32_t kNoText = 0xFFFFFFFF;

}  // namespace

std::string encode_job(std::string_view bytes, std::span<const FormAt> forms) {
  std::string out(kJobTag);
  put(out, static_cast<std::uint64_t>(bytes.size()));
  out += bytes;
  put(out, static_cast<std::uint32_t>(forms.size()));
  for (const FormAt& f : forms) {
    put(out, static_cast<std::uint64_t>(f.offset));
    for (int v : {f.top, f.left, f.sheet.rows, f.sheet.cols}) put(out, static_cast<std::int32_t>(v));
    put(out, static_cast<std::uint32_t>(f.sheet.marks.size()));
    for (const FormMark& m : f.sheet.marks) {
      put(out, static_cast<std::uint8_t>(m.kind));
      for (float v : {m.row, m.col, m.row2, m.col2}) put(out, v);
      std::uint32_t n = m.text ? static_cast<std::uint32_t>(std::strlen(m.text)) : kNoText;
      put(out, n);
      if (m.text) out += m.text;
    }
  }
  return out;
}

bool decode_job(std::string_view in, Job& job) {
  if (in.substr(0, kJobTag.size()) != kJobTag) return false;
  in.remove_prefix(kJobTag.size());
  std::uint64_t size = 0;
  if (!take(in, size) || in.size() < size) return false;
  job.bytes = std::string(in.substr(0, size));
  in.remove_prefix(size);
  std::uint32_t count = 0;
  if (!take(in, count)) return false;
  job.forms.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t offset = 0;
    std::int32_t v[4];
    std::uint32_t marks = 0;
    // Each mark takes at least 21 bytes (1 for the kind, 16 for four floats, 4 for the text
    // length), so a count above the bytes left cannot be true and is refused before the loop.
    if (!take(in, offset) || !take(in, v[0]) || !take(in, v[1]) || !take(in, v[2]) || !take(in, v[3]) ||
        !take(in, marks) || marks > in.size())
      return false;
    auto list = std::make_unique<std::vector<FormMark>>();
    for (std::uint32_t k = 0; k < marks; ++k) {
      std::uint8_t kind = 0;
      FormMark m{};
      std::uint32_t len = 0;
      if (!take(in, kind) || kind > static_cast<std::uint8_t>(FormMark::Kind::Square) || !take(in, m.row) ||
          !take(in, m.col) || !take(in, m.row2) || !take(in, m.col2) || !take(in, len))
        return false;
      m.kind = static_cast<FormMark::Kind>(kind);
      if (len != kNoText) {
        if (len > in.size()) return false;
        // Each string has its own heap allocation, so the c_str() kept in the mark stays valid
        // when the texts vector grows.
        job.texts.push_back(std::make_unique<std::string>(in.substr(0, len)));
        in.remove_prefix(len);
        m.text = job.texts.back()->c_str();
      }
      list->push_back(m);
    }
    FormAt f;
    f.offset = offset;
    f.top = v[0];
    f.left = v[1];
    // Made only once the list is full, because push_back may move the marks. Moving the unique_ptr
    // into job.marks afterwards leaves them where they are.
    f.sheet = FormSheet{*list, v[2], v[3]};
    job.marks.push_back(std::move(list));
    job.forms.push_back(f);
  }
  return true;
}

}  // namespace pc::pdf
