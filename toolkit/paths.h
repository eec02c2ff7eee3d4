// Paths of the session's locations and per-report file names.
#pragma once
#include <string>
#include <string_view>

// Full path of a file in a location (session offset of its drive string).
// Not cut at 80 bytes, as a current directory can be deeper than DOS allows.
std::string compose_path(int location, std::string_view file_name);

// "%s.%Fs" of the base name and the form code, in a static buffer.
const char* file_name_with_form_ext(std::string_view base);
