// The Printer setup dialog, the drivers' part in it, and the printer's device context.
#include "app/printer_setup.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/browser_state.h"

namespace {

constexpr const char* choiceProperty = "PSSTRUCT";
constexpr const char* modeProperty = "PSMode";
// Mode bit: leave out the null port.
constexpr int16_t skipNullPort = 1;

// Room for the key names of [devices]; a result of two less means they did not all fit.
constexpr int deviceNamesSize = 545;
constexpr int portNameSize = 25;
// A [devices] value ("driver,port,..."), and a [windows] device entry, whose printer name may
// be as long as a queue name of the print service.
constexpr int deviceValueSize = 109;
constexpr int defaultEntrySize = CCHDEVICENAME + deviceValueSize;
constexpr int listLineSize = 2 * (CCHDEVICENAME + deviceValueSize);

// The dialog's start parameter and the block its Ok hands over.
struct SetupRequest {
  int16_t mode = 0;
  HGLOBAL current = nullptr;
  HGLOBAL chosen = nullptr;
};
SetupRequest* activeRequest = nullptr;

void warn(HWND owner, const char* text) { MessageBox(owner, text, nullptr, MB_OK | MB_ICONEXCLAMATION); }

// The settings record of a locked choice; none when the block is too small to hold one.
DEVMODE* settingsOf(void* choice, HGLOBAL block) {
  if (choice == nullptr || GlobalSize(block) < freshChoiceSize) return nullptr;
  return reinterpret_cast<DEVMODE*>(static_cast<char*>(choice) + sizeof(PrinterChoice));
}

void copyName(char* out, size_t room, std::string_view text) {
  const size_t length = text.size() < room ? text.size() : room - 1;
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The part of a list line after the tab: the printer entry.
std::string entryOfLine(HWND dialog, int line) {
  const LRESULT length =
      SendDlgItemMessage(dialog, idPrinterList, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, idPrinterList, LB_GETTEXT, static_cast<WPARAM>(line),
                     reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  const size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void fillList(HWND dialog) {
  const auto mode = static_cast<int16_t>(reinterpret_cast<uintptr_t>(GetProp(dialog, modeProperty)));
  char names[deviceNamesSize] = {};
  int length = GetProfileString("devices", nullptr, "", names, deviceNamesSize);
  if (length == deviceNamesSize - 2) {
    warn(dialog, "Too many printers installed.\tList truncated.");
    // The last name was cut: end the list before it.
    int last = 0;
    for (int i = 0; i < length; i += static_cast<int>(std::strlen(names + i)) + 1) last = i;
    names[last] = '\0';
    length = last;
  }
  char nullPort[portNameSize] = {};
  GetProfileString("windows", "NullPort", "", nullPort, portNameSize);

  HWND list = GetDlgItem(dialog, idPrinterList);
  SendMessage(list, WM_SETREDRAW, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < length && names[i] != '\0'; i += static_cast<int>(std::strlen(names + i)) + 1) {
    const char* device = names + i;
    char value[deviceValueSize] = {};
    GetProfileString("devices", device, "", value, deviceValueSize);
    const std::string_view text(value);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) continue;  // no port: no line
    const std::string_view driver = text.substr(0, comma);
    size_t start = comma + 1;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string port(text.substr(start, end - start));
      start = end + 1;
      if ((mode & skipNullPort) != 0 && strcasecmp(port.c_str(), nullPort) == 0) continue;
      char line[listLineSize];
      std::snprintf(line, sizeof line, "%s on %s\t%s=%.*s,%s", device, port.c_str(), device,
                    static_cast<int>(driver.size()), driver.data(), port.c_str());
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
  }
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
    SendMessage(dialog, selectCurrentPrinter, 0, 0);
    SendMessage(list, WM_SETREDRAW, 1, 0);
    InvalidateRect(list, nullptr, 1);
  } else {
    SendMessage(list, WM_SETREDRAW, 1, 0);
    warn(dialog, "No printers installed.");
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(0, BN_CLICKED));
  }
}

// Selects the line of the current choice, else the default printer's, else the first.
void selectLine(HWND dialog) {
  char defaultEntry[defaultEntrySize] = {};
  GetProfileString("windows", "device", "", defaultEntry, defaultEntrySize);
  const PrinterEntry system = splitPrinterEntry(defaultEntry, false);

  auto* block = static_cast<HGLOBAL>(GetProp(dialog, choiceProperty));
  std::string chosenDevice;
  std::string chosenPort;
  if (void* locked = GlobalLock(block)) {
    const auto* choice = static_cast<const PrinterChoice*>(locked);
    chosenPort.assign(choice->port, strnlen(choice->port, sizeof choice->port));
    if (const DEVMODE* settings = settingsOf(locked, block))
      chosenDevice.assign(settings->dmDeviceName,
                          strnlen(settings->dmDeviceName, sizeof settings->dmDeviceName));
    GlobalUnlock(block);
  }

  const auto count = static_cast<int>(SendDlgItemMessage(dialog, idPrinterList, LB_GETCOUNT, 0, 0));
  int defaultLine = -1;
  int selected = -1;
  for (int line = 0; line < count && selected < 0; ++line) {
    const PrinterEntry entry = splitPrinterEntry(entryOfLine(dialog, line).c_str(), false);
    if (defaultLine < 0 && entry.name == system.name && entry.port == system.port) defaultLine = line;
    if (!chosenDevice.empty() && strcasecmp(entry.name.c_str(), chosenDevice.c_str()) == 0 &&
        strcasecmp(entry.port.c_str(), chosenPort.c_str()) == 0) {
      selected = line;
    }
  }
  if (selected < 0) selected = defaultLine >= 0 ? defaultLine : 0;
  SendDlgItemMessage(dialog, idPrinterList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Ok and Setup: the driver makes the settings for the selected line.
void configureSelected(HWND dialog, bool setup) {
  const LRESULT line = SendDlgItemMessage(dialog, idPrinterList, LB_GETCURSEL, 0, 0);
  const std::string entry = line < 0 ? std::string() : entryOfLine(dialog, static_cast<int>(line));
  auto* block = static_cast<HGLOBAL>(GetProp(dialog, choiceProperty));
  switch (configurePrinter(block, setup ? dialog : nullptr, entry.c_str())) {
    case 0:
      SetProp(dialog, choiceProperty, block);
      break;
    case 1:
      warn(dialog, "Cannot find printer driver.");
      break;
    case 2:
      warn(dialog, "Invalid printer driver.");
      break;
    default:
      warn(dialog, "Insufficient memory.");
      break;
  }
  if (!setup) {
    if (activeRequest != nullptr)
      activeRequest->chosen = static_cast<HGLOBAL>(GetProp(dialog, choiceProperty));
    EndDialog(dialog, 1);
    return;
  }
  SendMessage(dialog, DM_SETDEFID, IDOK, 0);
  SetFocus(GetDlgItem(dialog, idPrinterList));
}

BOOL startDialog(HWND dialog, const SetupRequest& request) {
  const DWORD size = request.current != nullptr ? GlobalSize(request.current) : freshChoiceSize;
  HGLOBAL block = GlobalAlloc(GHND, size < freshChoiceSize ? freshChoiceSize : size);
  if (block == nullptr) {
    MessageBox(dialog, "Insufficient memory.", "", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(dialog, 0);
    return 1;
  }
  if (request.current != nullptr) {
    void* to = GlobalLock(block);
    const void* from = GlobalLock(request.current);
    if (to != nullptr && from != nullptr) std::memcpy(to, from, GlobalSize(request.current));
    GlobalUnlock(request.current);
    GlobalUnlock(block);
  }
  // One tab stop beyond the list's width, so that the entry after the tab is not seen.
  RECT client;
  GetClientRect(GetDlgItem(dialog, idPrinterList), &client);
  const int tabStop = LOWORD(GetDialogBaseUnits()) * client.right / 4;
  SendDlgItemMessage(dialog, idPrinterList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  SetProp(dialog, choiceProperty, block);
  SetProp(dialog, modeProperty,
          reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint16_t>(request.mode))));
  SendMessage(dialog, fillPrinterList, 0, 0);
  return 1;
}

}  // namespace

HGLOBAL printerSetupDialog(HWND owner, int16_t mode, HGLOBAL current) {
  SetupRequest request{mode, current, nullptr};
  SetupRequest* outer = activeRequest;
  activeRequest = &request;
  const int result = DialogBoxParam(appInstance, "PRINTERSETUP", owner, PRINTERSETUPPROC,
                                    reinterpret_cast<LPARAM>(&request));
  activeRequest = outer;
  return result == 1 ? request.chosen : nullptr;
}

BOOL PRINTERSETUPPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return startDialog(dialog, *reinterpret_cast<const SetupRequest*>(lParam));
    case fillPrinterList:
      fillList(dialog);
      return 1;
    case selectCurrentPrinter:
      selectLine(dialog);
      return 1;
    case WM_WININICHANGE: {
      const auto* section = reinterpret_cast<const char*>(lParam);
      if (section == nullptr || strcasecmp(section, "devices") == 0)
        SendMessage(dialog, fillPrinterList, 0, 0);
      return 1;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          configureSelected(dialog, false);
          return 1;
        case idPrinterSetup:
          configureSelected(dialog, true);
          return 1;
        case IDCANCEL:
          GlobalFree(static_cast<HGLOBAL>(GetProp(dialog, choiceProperty)));
          SetProp(dialog, choiceProperty, nullptr);
          EndDialog(dialog, 0);
          return 1;
        case idPrinterList:
          if (HIWORD(lParam) == LBN_DBLCLK) {
            const WPARAM button = LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0));
            SendMessage(dialog, WM_COMMAND, button, MAKELONG(0, BN_CLICKED));
          }
          return 1;
        default:
          return 0;
      }
    case WM_DESTROY:
      RemoveProp(dialog, choiceProperty);
      RemoveProp(dialog, modeProperty);
      return 1;
    default:
      return 0;
  }
}

PrinterEntry splitPrinterEntry(const char* text, bool addExtension) {
  PrinterEntry entry;
  const std::string_view all(text != nullptr ? text : "");
  const size_t nameEnd = all.find_first_of("=,");
  entry.name = all.substr(0, nameEnd);
  if (nameEnd != std::string_view::npos) {
    const std::string_view rest = all.substr(nameEnd + 1);
    const size_t driverEnd = rest.find(',');
    entry.driver = rest.substr(0, driverEnd);
    if (driverEnd != std::string_view::npos) entry.port = rest.substr(driverEnd + 1);
  }
  if (addExtension && entry.driver.find('.') == std::string::npos) entry.driver += ".DRV";
  return entry;
}

int16_t configurePrinter(HGLOBAL& block, HWND window, const char* text) {
  const PrinterEntry entry = splitPrinterEntry(text, true);
  HMODULE driver = LoadLibrary(entry.driver.c_str());
  if (driver == nullptr) return 1;
  const auto extDeviceMode = reinterpret_cast<EXTDEVICEMODE>(GetProcAddress(driver, ordinalExtDeviceMode));
  if (extDeviceMode == nullptr) {
    FreeLibrary(driver);
    return 2;
  }
  const int size =
      extDeviceMode(nullptr, driver, nullptr, entry.name.c_str(), entry.port.c_str(), nullptr, nullptr, 0);
  HGLOBAL fresh =
      size > 0 ? GlobalAlloc(GHND, static_cast<DWORD>(sizeof(PrinterChoice)) + static_cast<DWORD>(size))
               : nullptr;
  if (fresh == nullptr) {
    FreeLibrary(driver);
    return 3;
  }
  void* made = GlobalLock(fresh);
  auto* choice = static_cast<PrinterChoice*>(made);
  copyName(choice->port, sizeof choice->port, entry.port);
  copyName(choice->driverFile, sizeof choice->driverFile, entry.driver);
  choice->setupKind = 1;
  choice->settingsSize = 0;

  const WORD prompt = window != nullptr ? DM_PROMPT : 0;
  void* previous = GlobalLock(block);
  auto* old = static_cast<PrinterChoice*>(previous);
  DEVMODE* oldSettings = old != nullptr && old->setupKind == 1 ? settingsOf(previous, block) : nullptr;
  int result = 0;
  if (oldSettings != nullptr) {
    // Settings of another driver: only the fields all drivers share carry over.
    if (strcasecmp(old->driverFile, choice->driverFile) != 0) {
      copyName(oldSettings->dmDeviceName, sizeof oldSettings->dmDeviceName, entry.name);
      oldSettings->dmDriverVersion = 0;
      oldSettings->dmDriverExtra = 0;
    }
    result = extDeviceMode(window, driver, settingsOf(made, fresh), entry.name.c_str(), entry.port.c_str(),
                           oldSettings, nullptr, DM_COPY | DM_MODIFY | prompt);
  } else {
    result = extDeviceMode(window, driver, settingsOf(made, fresh), entry.name.c_str(), entry.port.c_str(),
                           nullptr, nullptr, DM_COPY | prompt);
  }
  GlobalUnlock(block);
  GlobalUnlock(fresh);
  FreeLibrary(driver);
  if (result == IDOK) {
    GlobalFree(block);
    block = fresh;
  } else {
    GlobalFree(fresh);
  }
  return 0;
}

HDC createPrinterDC(HGLOBAL block) {
  void* locked = GlobalLock(block);
  if (locked == nullptr) return nullptr;
  const auto* choice = static_cast<const PrinterChoice*>(locked);
  const DEVMODE* settings = settingsOf(locked, block);
  HDC dc = nullptr;
  if (settings != nullptr) {
    const std::string driverFile(choice->driverFile, strnlen(choice->driverFile, sizeof choice->driverFile));
    const std::string module = driverFile.substr(0, driverFile.find('.'));
    const std::string device(settings->dmDeviceName,
                             strnlen(settings->dmDeviceName, sizeof settings->dmDeviceName));
    const std::string port(choice->port, strnlen(choice->port, sizeof choice->port));
    const void* data = choice->setupKind != 1 && choice->settingsSize <= 0 ? nullptr : settings;
    dc = CreateDC(module.c_str(), device.c_str(), port.c_str(), data);
  }
  GlobalUnlock(block);
  return dc;
}
