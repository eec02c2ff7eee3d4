// The PDF tools the tests read a PDF with (poppler-utils): a command's
// standard output, and the page count pdfinfo gives.
#pragma once
#include <array>
#include <cstdio>
#include <string>

namespace pdf_tools {
inline std::string output(const std::string& command) {
  std::string out;
  std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// -1 when pdfinfo names no page count (not a PDF, or no pdfinfo).
inline int page_count(const std::string& pdf) {
  const std::string info = output("pdfinfo '" + pdf + "'");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}
}  // namespace pdf_tools
