// The printers the system knows, seen as the sections of the old initialization file, and
// printer device contexts that draw text on the pages of a Qt printer.
#include <strings.h>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

// Every printer is driven by Qt's print system; its port is the printer's own queue.
constexpr const char* printDriver = "QTPRINT";
constexpr const char* queuePort = "QUEUE:";
constexpr const char* nullPort = "None";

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

}  // namespace

int GetProfileString(const char* section, const char* key, const char* fallback, char* buffer, int size) {
  const std::string missing = fallback != nullptr ? fallback : "";
  if (section == nullptr) return copyProfile(missing, buffer, size);
  std::vector<std::string> printers;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) printers.push_back(encodeText(name));
  if (strcasecmp(section, "devices") == 0) {
    if (key == nullptr) return copyNames(printers, buffer, size);
    for (const std::string& name : printers) {
      if (strcasecmp(name.c_str(), key) == 0)
        return copyProfile(std::string(printDriver) + "," + queuePort, buffer, size);
    }
    return copyProfile(missing, buffer, size);
  }
  if (strcasecmp(section, "windows") == 0 && key != nullptr) {
    if (strcasecmp(key, "NullPort") == 0) return copyProfile(nullPort, buffer, size);
    if (strcasecmp(key, "device") == 0) {
      const QString name = QPrinterInfo::defaultPrinterName();
      if (name.isEmpty()) return copyProfile(missing, buffer, size);
      return copyProfile(encodeText(name) + "," + printDriver + "," + queuePort, buffer, size);
    }
  }
  if (key == nullptr) return copyNames({}, buffer, size);
  return copyProfile(missing, buffer, size);
}

HDC CreateDC(const char*, const char* device, const char*, const void*) {
  if (device == nullptr) return nullptr;
  const QPrinterInfo info = QPrinterInfo::printerInfo(decodeText(device));
  if (info.isNull()) return nullptr;
  auto* dc = new DeviceContext;
  dc->printer = new QPrinter(info, QPrinter::HighResolution);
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
      dc->printerPainter = new QPainter;
      if (!dc->printerPainter->begin(dc->printer)) {
        delete dc->printerPainter;
        dc->printerPainter = nullptr;
        return SP_ERROR;
      }
      dc->printerPainter->setFont(layer().font);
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
