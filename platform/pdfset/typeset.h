// The PDF printer's typesetter: printer bytes to US Letter sheets.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/pdf_job.h"

namespace pc::pdf {
// Writes the PDF to fd. The sheets made, or -1 with `why` and errno set.
int typeset(std::string_view bytes, std::span<const FormAt> forms, std::string_view title, int fd,
            std::string& why);
// Empty when DejaVu Sans Mono is found, else what to install.
std::string font_problem();
}  // namespace pc::pdf
