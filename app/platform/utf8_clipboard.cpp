#include "app/platform/utf8_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

BOOL SetClipboardUtf8Text(const char* text) {
  if (QGuiApplication::instance() == nullptr || text == nullptr) return 0;
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
  return 1;
}
