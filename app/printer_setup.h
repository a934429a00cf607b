// The Printer setup dialog (template "PRINTERSETUP") and the printer choice it makes: which
// printer, on which port, through which driver, with the driver's settings for it.
//
// A PrinterChoice lives in a movable memory block of the program's own (it is never written
// to a file): the head below, then the settings record that the driver's ExtDeviceMode made
// (a DEVMODE, which begins with the printer's device name). A fresh block is zero-filled and
// has room for one DEVMODE, so that its device name reads as empty.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/windowing.h"

struct PrinterChoice {
  char port[25];        // output port, NUL-terminated
  char driverFile[50];  // driver file with its extension, NUL-terminated
  // 1: the settings are the driver's ExtDeviceMode record; 0 in a fresh block. (Kind 2, an
  // environment saved after an older driver's DeviceMode, never arises: no driver lacks
  // ExtDeviceMode.)
  int16_t setupKind;
  int16_t settingsSize;  // bytes of a saved environment; 0 for kind 1
};
constexpr DWORD freshChoiceSize = sizeof(PrinterChoice) + sizeof(DEVMODE);

// Control ids of the PRINTERSETUP template (Ok and Cancel are IDOK and IDCANCEL).
constexpr int idPrinterList = 120;
constexpr int idPrinterSetup = 121;
// The dialog's private messages.
constexpr UINT fillPrinterList = WM_USER + 500;
constexpr UINT selectCurrentPrinter = WM_USER + 501;

// Runs the dialog owned by `owner`, starting from the choice `current` (none: the default
// printer). Mode bit 1 leaves out the ports named by [windows] NullPort. Answers the new
// choice, which the caller owns, or none when the dialog was cancelled.
HGLOBAL printerSetupDialog(HWND owner, int16_t mode, HGLOBAL current);
BOOL PRINTERSETUPPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One printer entry "name=driver,port" (or "name,driver,port"): the name runs to the first "="
// or ",", the driver from there to the next ",", the port is the rest. Missing separators
// leave the parts after them empty. With addExtension, a driver without "." gets ".DRV".
struct PrinterEntry {
  std::string name;
  std::string driver;
  std::string port;
};
PrinterEntry splitPrinterEntry(const char* text, bool addExtension);

// Loads the entry's driver and lets it make the settings for the printer, from the settings
// in `block` when it holds some; with a window, the driver shows its settings dialog first.
// When the driver accepts, `block` is freed and replaced by the new choice. Answers 0 (also
// when the user cancelled the driver's dialog), 1 driver not found, 2 not a usable driver,
// 3 out of memory.
int16_t configurePrinter(HGLOBAL& block, HWND window, const char* entry);

// The printer's device context for a choice, or none.
HDC createPrinterDC(HGLOBAL block);
