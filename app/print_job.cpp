// The common start and end of every printout.
#include "app/print_job.h"

#include <cstdio>
#include <cstring>

#include "app/browser_state.h"
#include "app/print_file_guard.h"
#include "app/printer_setup.h"

PrintJob printJob;

namespace {

constexpr const char* documentName = "Vantorix";
// The part of the data file's name the title line takes.
constexpr int titleNameLength = 60;
// Mode of the setup dialog for a printout: the null port is no printer to print on.
constexpr int16_t printoutMode = 1;

void measurePrinter(HDC dc) {
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  const SIZE x = GetTextExtent(dc, "X", 1);
  printJob.printLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  printJob.printLeft = 2 * x.cx;
  printJob.printTop = 2 * x.cy;
  printJob.printFirstRow = printJob.printTop + 2 * printJob.printLineHeight;
  printJob.pageBottom = GetDeviceCaps(dc, VERTRES);
}

}  // namespace

HDC startPrintJob(HWND owner, const char* title) {
  HGLOBAL chosen = printerSetupDialog(owner, printoutMode, printJob.printerSetup);
  if (chosen == nullptr) return nullptr;
  if (printJob.printerSetup != nullptr) GlobalFree(printJob.printerSetup);
  printJob.printerSetup = chosen;

  HDC dc = createPrinterDC(printJob.printerSetup);
  if (dc == nullptr) {
    MessageBox(owner, "Cannot print.", "Print Routine", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  measurePrinter(dc);
  SetPrintFileCheck(printFileAllowed);
  const int started =
      Escape(dc, STARTDOC, static_cast<int>(std::strlen(documentName)), documentName, nullptr);
  if (started < 0) {
    // A cancelled file name is the user's choice; anything else is a printer that cannot print.
    DeleteDC(dc);
    if (started != SP_USERABORT)
      MessageBox(owner, "Cannot print.", "Print Routine", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  printJob.printerDC = dc;
  printJob.printing = 1;
  const char* fileName = state.fileOpen != 0 ? state.dataFileName : "";
  std::snprintf(printJob.titleLine, sizeof printJob.titleLine, "%s%.*s", title != nullptr ? title : "",
                titleNameLength, fileName);
  printLine(printJob.printTop, printJob.titleLine);
  return dc;
}

void startNextPage() {
  Escape(printJob.printerDC, NEWFRAME, 0, nullptr, nullptr);
  printLine(printJob.printTop, printJob.titleLine);
}

void endPrintJob() {
  Escape(printJob.printerDC, NEWFRAME, 0, nullptr, nullptr);
  Escape(printJob.printerDC, ENDDOC, 0, nullptr, nullptr);
  DeleteDC(printJob.printerDC);
  printJob.printerDC = nullptr;
  printJob.printing = 0;
}

void printLine(int32_t y, const char* text) {
  TextOut(printJob.printerDC, printJob.printLeft, y, text, static_cast<int>(std::strlen(text)));
}

void freePrinterSetup() {
  if (printJob.printerSetup != nullptr) GlobalFree(printJob.printerSetup);
  printJob.printerSetup = nullptr;
}
