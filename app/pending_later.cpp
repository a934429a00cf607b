// Stand-ins for the index dialogs, the structure window and printing, which come with their
// own work: until then their commands do nothing.
#include "app/browser_parts.h"
#include "app/print_job.h"

void commandOpenIndex(HWND) {}
void commandCloseIndex(HWND) {}
void commandChooseIndex(HWND, int16_t) {}

LRESULT FILESTRUCTCHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
void openStructWindow() {}
void printRecords(const char*, int32_t, int32_t) {}
void freePrinterSetup() {}

PrintJob printJob;
HDC startPrintJob(HWND, const char*) { return nullptr; }
void startNextPage() {}
void endPrintJob() {}
void printLine(int32_t, const char*) {}
