// The common start and end of every printout: the Printer setup dialog, the printer's device
// context and its measures, the document with its title line. The data printout and the
// structure window's printout draw their lines between startPrintJob and endPrintJob.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// Room for the title line: the printout's title and at most 60 characters of the file name.
constexpr int printTitleSize = 128;

struct PrintJob {
  int16_t printing = 0;            // 1 from startPrintJob until the printout ends
  HDC printerDC = nullptr;         // the printer of the current printout
  HGLOBAL printerSetup = nullptr;  // the PrinterChoice kept between printouts; none at first
  // Device units. A printer resolves far finer than a screen, so positions are kept whole.
  int32_t printLineHeight = 0;          // character height + external leading of the printer's font
  int32_t printLeft = 0;                // twice the width of "X"
  int32_t printTop = 0;                 // y of the title line: twice the height of "X"
  int32_t printFirstRow = 0;            // printTop + 2 line heights: y of the first heading line
  int32_t pageBottom = 0;               // the page height
  char titleLine[printTitleSize] = {};  // printed at the top of every page
};

extern PrintJob printJob;

// Runs the Printer setup dialog owned by `owner`, keeps the choice, makes the printer's
// device context, measures it, starts the document and prints the title line: `title`
// followed by the data file's name. Answers the device context, or none when the dialog was
// cancelled or the printer cannot print ("Cannot print." has then been shown).
HDC startPrintJob(HWND owner, const char* title);
// Ends the page and starts the next one with the title line again at printTop.
void startNextPage();
// Ends the last page and the document, deletes the device context; printing becomes 0.
void endPrintJob();
// One line of text at (printLeft, y) on the current page.
void printLine(int32_t y, const char* text);
// Frees the printer choice kept between printouts, once, at the end of the program.
void freePrinterSetup();
