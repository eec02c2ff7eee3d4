// The PDF printer inside platform/: a device mapped to "pdf:PATH".
#pragma once
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/printer.h"

namespace pc::pdf {

// A stream whose bytes become a PDF at `target` when it is closed (a target
// ending in '/' is a folder: the file is named after the document). Null
// with errno when the folder cannot take the file or the font is missing.
std::FILE* open(std::string_view target, Device d);
// The file a target makes for the current document.
std::string destination(std::string_view target);

// A form beneath the page that starts at a byte offset of the job.
struct FormAt {
  std::size_t offset = 0;
  FormSheet sheet;
  int top = 0, left = 0;
};
// The typesetter itself: printer bytes to a PDF written to fd. The sheets
// made, or -1 with `why` set.
int typeset(std::string_view bytes, std::span<const FormAt> forms, std::string_view title, int fd,
            std::string& why);
// Empty when DejaVu Sans Mono is found, else what to install.
std::string font_problem();

}  // namespace pc::pdf
