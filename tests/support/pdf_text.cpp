/*
 * Runs pdftotext through a pipe, gathers its whole output, cuts it into pages at the form feeds
 * and then trims each page on its own.
 */
#include "tests/support/pdf_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace vx::test {

std::vector<Page> pdfPages(const std::string& path) {
  const std::string command = "pdftotext -fixed 6.02 '" + path + "' - 2>/dev/null";
  // When the pipe cannot be opened the read loop is skipped, the text stays empty and no pages
  // come back.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char chunk[4096];
  size_t got = 0;
  while (pipe != nullptr && (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
    text.append(chunk, got);
  std::vector<Page> pages;
  std::stringstream all(text);
  std::string pageText;
  while (std::getline(all, pageText, '\f')) {
    Page page;
    std::stringstream lines(pageText);
    for (std::string line; std::getline(lines, line);) {
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      line.erase(line.find_last_not_of(' ') + 1);
      page.push_back(line);
    }
    // Blank lines are already gone, so each line has a real indent: indents of 6 and 10 give a
    // margin of 6 and leave 0 and 4.
    size_t margin = std::string::npos;
    for (const std::string& line : page) margin = std::min(margin, line.find_first_not_of(' '));
    for (std::string& line : page) line.erase(0, margin);
    if (!page.empty()) pages.push_back(page);
  }
  return pages;
}

bool havePdfToText() { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

}  // namespace vx::test
