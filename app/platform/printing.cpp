// The printers the system knows, seen as the sections of the old initialization file; the
// printer drivers, which are our two print back-ends (the system's print service through
// Qt's printer list, and PDF files); printer device contexts that draw text on the pages of a
// Qt printer.
#include <strings.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

struct DriverObject {
  const char* moduleName;  // what CreateDC is given as the driver
};

namespace {

constexpr const char* serviceDriver = "CUPS";
constexpr const char* servicePort = "CUPS:";
// A name with a blank, which no queue of the print service can have.
constexpr const char* pdfPrinter = "PDF File";
constexpr const char* pdfDriver = "PDF";
constexpr const char* filePort = "FILE:";
constexpr const char* nullPort = "None";

DriverObject serviceModule{serviceDriver};
DriverObject pdfModule{pdfDriver};

PrintFileCheck printFileCheck = nullptr;

// How often the system's printers are looked at while a dialog is open.
constexpr int watchMilliseconds = 2000;

const PrinterProfile* fixedPrinters() {
  return layer().hooks != nullptr ? layer().hooks->fixedPrinters() : nullptr;
}

struct PrinterState {
  QTimer* watch = nullptr;
  PrinterProfile watched;  // the system's printers as last looked at
  bool looked = false;
};

PrinterState& printerState() {
  static PrinterState instance;
  return instance;
}

PrinterProfile systemProfile() {
  PrinterProfile profile;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    const std::string device = encodeText(name);
    // A name with a separator of the entries could not be split again.
    if (device.find_first_of(",=") != std::string::npos || device.size() >= CCHDEVICENAME) continue;
    profile.devices.push_back({device, std::string(serviceDriver) + "," + servicePort});
  }
  profile.devices.push_back({pdfPrinter, std::string(pdfDriver) + "," + filePort});
  const std::string defaultName = encodeText(QPrinterInfo::defaultPrinterName());
  const bool listed = std::any_of(profile.devices.begin(), profile.devices.end() - 1,
                                  [&](const auto& entry) { return entry.first == defaultName; });
  profile.defaultDevice = listed ? defaultName + "," + serviceDriver + "," + servicePort
                                 : std::string(pdfPrinter) + "," + pdfDriver + "," + filePort;
  return profile;
}

bool anyDialogOpen() {
  return std::any_of(layer().windows.begin(), layer().windows.end(),
                     [](HWND window) { return window->kind == WindowKind::dialog; });
}

void lookAtSystemPrinters() {
  PrinterState& state = printerState();
  state.watched = systemProfile();
  state.looked = true;
}

// Looks at the system's printers every few seconds while a dialog is open (only a dialog
// shows them), and tells the windows when they changed.
void watchSystemPrinters() {
  PrinterState& state = printerState();
  if (state.watch == nullptr) {
    state.watch = new QTimer(layer().hub);
    state.watch->setInterval(watchMilliseconds);
    QObject::connect(state.watch, &QTimer::timeout, [] {
      PrinterState& watching = printerState();
      if (fixedPrinters() != nullptr || !anyDialogOpen()) {
        watching.watch->stop();
        return;
      }
      const PrinterProfile before = watching.watched;
      lookAtSystemPrinters();
      if (!(watching.watched == before)) announcePrinterChange();
    });
  }
  if (!state.watch->isActive()) state.watch->start();
}

// The printers now. Reading the key names of [devices] looks at the system's printers afresh;
// what a reader asks next (each printer's entry, the default printer) comes from that look, so
// that one printer list costs the print service one question.
PrinterProfile currentProfile(bool lookAgain) {
  if (const PrinterProfile* fixed = fixedPrinters()) return *fixed;
  PrinterState& state = printerState();
  if (lookAgain || !state.looked) lookAtSystemPrinters();
  if (layer().hub != nullptr) watchSystemPrinters();
  return state.watched;
}

int copyProfile(const std::string& text, char* buffer, int size) {
  return size <= 0 ? 0 : copyCut(text, buffer, static_cast<size_t>(size));
}

// A list of names, each NUL-terminated, ended by a second NUL; cut to fit.
int copyNames(const std::vector<std::string>& names, char* buffer, int size) {
  if (buffer == nullptr || size < 2) return 0;
  size_t used = 0;
  const auto room = static_cast<size_t>(size);
  for (const std::string& name : names) {
    if (used + name.size() + 2 > room) {
      const size_t part = room - used - 2;
      std::memcpy(buffer + used, name.data(), part);
      used += part;
      buffer[used++] = '\0';
      buffer[used] = '\0';
      return static_cast<int>(room - 2);
    }
    std::memcpy(buffer + used, name.data(), name.size());
    used += name.size();
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  return static_cast<int>(used);
}

// ---- the drivers

bool isPdfPrinter(const char* device) { return device != nullptr && std::strcmp(device, pdfPrinter) == 0; }

// A printer of the driver, with its own defaults; none when the device is not one of it.
QPrinter* openPrinter(const DriverObject* driver, const char* device) {
  if (device == nullptr) return nullptr;
  if (driver == &pdfModule) {
    if (!isPdfPrinter(device)) return nullptr;
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(decodeText(device));
  if (info.isNull()) return nullptr;
  return new QPrinter(info, QPrinter::HighResolution);
}

void applySettings(QPrinter& printer, const DEVMODE& settings) {
  if ((settings.dmFields & DM_PAPERSIZE) != 0) {
    const auto id = static_cast<QPageSize::PageSizeId>(settings.dmPaperSize);
    if (id == QPageSize::Custom) {
      const QSizeF size(settings.dmPaperWidth / 10.0, settings.dmPaperLength / 10.0);
      if (size.width() > 0 && size.height() > 0) printer.setPageSize(QPageSize(size, QPageSize::Millimeter));
    } else if (id >= 0 && id <= QPageSize::LastPageSize) {
      printer.setPageSize(QPageSize(id));
    }
  }
  if ((settings.dmFields & DM_ORIENTATION) != 0) {
    printer.setPageOrientation(settings.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
  }
  if ((settings.dmFields & DM_COPIES) != 0 && settings.dmCopies > 0) printer.setCopyCount(settings.dmCopies);
}

void readSettings(const QPrinter& printer, DEVMODE& settings) {
  const QPageLayout layout = printer.pageLayout();
  const QSizeF millimetres = layout.pageSize().size(QPageSize::Millimeter);
  settings.dmSpecVersion = 0x300;
  settings.dmSize = sizeof(DEVMODE);
  settings.dmDriverExtra = 0;
  settings.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  settings.dmOrientation =
      layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  settings.dmPaperSize = static_cast<int16_t>(layout.pageSize().id());
  settings.dmPaperWidth = static_cast<int16_t>(std::clamp(millimetres.width() * 10.0, 0.0, 32767.0));
  settings.dmPaperLength = static_cast<int16_t>(std::clamp(millimetres.height() * 10.0, 0.0, 32767.0));
  settings.dmCopies = static_cast<int16_t>(std::clamp(printer.copyCount(), 1, 32767));
}

// Qt's page setup for the printer; tests answer it as the modal "PAGESETUP" (IDOK accepts).
bool promptSettings(HWND window, QPrinter& printer) {
  int answer = 0;
  LayerHooks* hooks = layer().hooks;
  if (hooks != nullptr && hooks->answerModal(nullptr, false, "PAGESETUP", "Page setup", std::string(), 0,
                                             isLive(window) ? window : nullptr, &answer)) {
    return answer == IDOK;
  }
  QWidget* parent = isLive(window) && window->frame != nullptr ? window->frame.data() : nullptr;
  QPageSetupDialog dialog(&printer, parent);
  ++layer().procedureDepth;
  const int result = dialog.exec();
  --layer().procedureDepth;
  return result == QDialog::Accepted;
}

int extDeviceMode(HWND window, HMODULE driver, DEVMODE* output, const char* device, const char*,
                  const DEVMODE* input, const char*, WORD mode) {
  if (mode == 0) return sizeof(DEVMODE);
  QPrinter* printer = openPrinter(driver, device);
  if (printer == nullptr) return -1;
  if ((mode & DM_MODIFY) != 0 && input != nullptr) applySettings(*printer, *input);
  int result = IDOK;
  if ((mode & DM_PROMPT) != 0 && !promptSettings(window, *printer)) result = IDCANCEL;
  if ((mode & DM_COPY) != 0 && output != nullptr) {
    DEVMODE settings;
    copyCut(device, settings.dmDeviceName, sizeof settings.dmDeviceName);
    readSettings(*printer, settings);
    *output = settings;
  }
  delete printer;
  return result;
}

// The name of the PDF file to write, asked for with the system's dialog; empty when cancelled.
std::string askFileName(const QString& documentName) {
  std::string given;
  if (layer().hooks != nullptr && layer().hooks->answerPrintFileName(&given)) return given;
  QWidget* parent = QApplication::activeWindow();
  ++layer().procedureDepth;
  const QString name =
      QFileDialog::getSaveFileName(parent, "Print to PDF file", documentName + ".pdf", "PDF files (*.pdf)");
  --layer().procedureDepth;
  return name.toStdString();
}

}  // namespace

bool operator==(const PrinterProfile& a, const PrinterProfile& b) {
  return a.devices == b.devices && a.defaultDevice == b.defaultDevice;
}

void announcePrinterChange() {
  static const char section[] = "devices";
  for (HWND window : std::vector<HWND>(layer().windows.begin(), layer().windows.end())) {
    if (isLive(window) && window->kind != WindowKind::control && (window->style & WS_CHILD) == 0)
      SendMessage(window, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section));
  }
}

int GetProfileString(const char* section, const char* key, const char* fallback, char* buffer, int size) {
  const std::string missing = fallback != nullptr ? fallback : "";
  if (section == nullptr) return copyProfile(missing, buffer, size);
  if (strcasecmp(section, "devices") == 0) {
    const PrinterProfile profile = currentProfile(key == nullptr);
    if (key == nullptr) {
      std::vector<std::string> names;
      for (const auto& entry : profile.devices) names.push_back(entry.first);
      return copyNames(names, buffer, size);
    }
    for (const auto& [name, value] : profile.devices) {
      if (strcasecmp(name.c_str(), key) == 0) return copyProfile(value, buffer, size);
    }
    return copyProfile(missing, buffer, size);
  }
  if (strcasecmp(section, "windows") == 0 && key != nullptr) {
    if (strcasecmp(key, "NullPort") == 0) return copyProfile(nullPort, buffer, size);
    if (strcasecmp(key, "device") == 0) {
      const PrinterProfile profile = currentProfile(false);
      return copyProfile(profile.defaultDevice.empty() ? missing : profile.defaultDevice, buffer, size);
    }
  }
  if (key == nullptr) return copyNames({}, buffer, size);
  return copyProfile(missing, buffer, size);
}

HMODULE LoadLibrary(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  if (strcasecmp(fileName, "CUPS.DRV") == 0) return &serviceModule;
  if (strcasecmp(fileName, "PDF.DRV") == 0) return &pdfModule;
  return nullptr;
}

void FreeLibrary(HMODULE) {}

void SetPrintFileCheck(PrintFileCheck check) { printFileCheck = check; }

FARPROC GetProcAddress(HMODULE module, int ordinal) {
  if (module == nullptr || ordinal != ordinalExtDeviceMode) return nullptr;
  return reinterpret_cast<FARPROC>(&extDeviceMode);
}

HDC CreateDC(const char* driver, const char* device, const char* output, const void* settings) {
  if (driver == nullptr) return nullptr;
  const DriverObject* module = strcasecmp(driver, serviceDriver) == 0 ? &serviceModule
                               : strcasecmp(driver, pdfDriver) == 0   ? &pdfModule
                                                                      : nullptr;
  if (module == nullptr) return nullptr;
  QPrinter* printer = openPrinter(module, device);
  if (printer == nullptr) return nullptr;
  if (settings != nullptr) {
    DEVMODE given;
    std::memcpy(&given, settings, sizeof given);
    applySettings(*printer, given);
  }
  auto* dc = new DeviceContext;
  dc->printer = printer;
  dc->writesFile = module == &pdfModule || (output != nullptr && strcasecmp(output, filePort) == 0);
  dc->font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  dc->font.setPointSize(10);
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (dc == nullptr || dc->printer == nullptr) return 0;
  if (dc->printerPainter != nullptr) {
    dc->printerPainter->end();
    delete dc->printerPainter;
  }
  delete dc->printer;
  delete dc;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  if (dc->printer == nullptr) {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY:
        return 96;
      case HORZRES:
        return dc->window != nullptr ? dc->window->image.width() : 0;
      case VERTRES:
        return dc->window != nullptr ? dc->window->image.height() : 0;
      default:
        return 0;
    }
  }
  const QRect page = dc->printer->pageLayout().paintRectPixels(dc->printer->resolution());
  switch (index) {
    case HORZRES:
      return page.width();
    case VERTRES:
      return page.height();
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dc->printer->resolution();
    default:
      return 0;
  }
}

int Escape(HDC dc, int escape, int count, const void* input, void*) {
  if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
  switch (escape) {
    case STARTDOC: {
      if (dc->documentStarted) return SP_ERROR;
      if (input != nullptr && count > 0)
        dc->printer->setDocName(decodeText(static_cast<const char*>(input), count));
      if (dc->writesFile) {
        const std::string fileName = askFileName(dc->printer->docName());
        if (fileName.empty()) return SP_USERABORT;
        if (printFileCheck != nullptr && printFileCheck(fileName.c_str()) == 0) return SP_USERABORT;
        dc->printer->setOutputFormat(QPrinter::PdfFormat);
        dc->printer->setOutputFileName(QString::fromStdString(fileName));
      }
      dc->printerPainter = new QPainter;
      if (!dc->printerPainter->begin(dc->printer)) {
        delete dc->printerPainter;
        dc->printerPainter = nullptr;
        return SP_ERROR;
      }
      dc->documentStarted = true;
      return 1;
    }
    case NEWFRAME:
      if (!dc->documentStarted) return SP_ERROR;
      dc->pageDue = true;
      return 1;
    case ENDDOC:
    case ABORTDOC:
      if (!dc->documentStarted) return SP_ERROR;
      if (escape == ABORTDOC) dc->printer->abort();
      dc->printerPainter->end();
      delete dc->printerPainter;
      dc->printerPainter = nullptr;
      dc->documentStarted = false;
      return 1;
    default:
      return 0;
  }
}
