// Stand-ins for the index dialogs and printing, which come with their own work: until then
// their commands do nothing, and no printout starts.
#include "app/browser_parts.h"
#include "app/print_job.h"

void commandOpenIndex(HWND) {}
void commandCloseIndex(HWND) {}
void commandChooseIndex(HWND, int16_t) {}

void printRecords(const char*, int32_t, int32_t) {}
void freePrinterSetup() {}

PrintJob printJob;
HDC startPrintJob(HWND, const char*) { return nullptr; }
void startNextPage() {}
void endPrintJob() {}
void printLine(int32_t, const char*) {}
