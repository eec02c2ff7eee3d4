// The PDF printer inside platform/: a device mapped to "pdf:PATH".
#pragma once
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/pdf_job.h"
#include "platform/printer.h"

namespace pc::pdf {

// A stream whose bytes become a PDF at `target` when it is closed (a target
// ending in '/' is a folder: the file is named after the document). Null
// with errno when the folder cannot take the file, or the typesetter (the
// program pdfset) or its font is missing.
std::FILE* open(std::string_view target, Device d);
// The file a target makes for the current document.
std::string destination(std::string_view target);

// A typesetter linked into this program: the print program, which makes
// most PDFs, typesets in process (platform/pdfset/typeset.h); every other
// program hands its jobs to the program pdfset, so that only those two
// carry cairo and fontconfig.
struct LinkedTypesetter {
  int (*typeset)(std::string_view bytes, std::span<const FormAt> forms, std::string_view title, int fd,
                 std::string& why) = nullptr;
  std::string (*font_problem)() = nullptr;
};
void use_linked_typesetter(LinkedTypesetter t);

}  // namespace pc::pdf
