// The PDF printer inside platform/: a device mapped to "pdf:PATH".
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/printer.h"

namespace pc::pdf {

// A stream whose bytes become a PDF at `target` when it is closed (a target
// ending in '/' is a folder: the file is named after the document). Null
// with errno when the folder cannot take the file, or the typesetter (the
// program pdfset, started at the first open and kept for the program's
// life) or its font is missing.
std::FILE* open(std::string_view target, Device d);
// The file a target makes for the current document.
std::string destination(std::string_view target);

}  // namespace pc::pdf
