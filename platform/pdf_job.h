// A PDF printer job as bytes: what the device hands the typesetter (pdfset)
// and what a job carried over to the next run holds.
#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace pc::pdf {

// A form beneath the page that starts at a byte offset of the job.
struct FormAt {
  std::size_t offset = 0;
  FormSheet sheet;
  int top = 0, left = 0;
};

// A job read back: its forms point into the marks and texts held here.
struct Job {
  std::string bytes;
  std::vector<FormAt> forms;
  std::vector<std::unique_ptr<std::vector<FormMark>>> marks;
  std::vector<std::unique_ptr<std::string>> texts;
};

std::string encode_job(std::string_view bytes, std::span<const FormAt> forms);
// False when `in` is not a whole job.
bool decode_job(std::string_view in, Job& job);

}  // namespace pc::pdf
