// Reads the text of a PDF printout back, page by page, with pdftotext (Debian's poppler-utils).
#pragma once

#include <string>
#include <vector>

namespace vx::test {

// One page: its lines that hold text, top to bottom, without trailing blanks and without the
// page's margin (the indent every line has).
using Page = std::vector<std::string>;

// The pages of the PDF at path, read with the character width of the printer's font (10 points
// of a fixed-pitch font), so that each character keeps its column; none when it cannot be read.
std::vector<Page> pdfPages(const std::string& path);

// Whether pdftotext is there: the tests that read a printout back need it.
bool havePdfToText();

}  // namespace vx::test
