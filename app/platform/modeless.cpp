#include "app/platform/modeless.h"

#include <QApplication>
#include <QMetaObject>

#include "app/platform/layer_internal.h"

HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure) {
  const DialogTemplate* found = findDialogTemplate(instance, templateName);
  if (found == nullptr || QApplication::instance() == nullptr || (owner != nullptr && !isLive(owner)))
    return nullptr;
  HWND dialog = createDialogWindow(*found, owner, procedure, false, 0);
  if (!isLive(dialog)) return nullptr;
  QWidget* frame = dialog->frame;
  frame->show();
  frame->raise();
  frame->activateWindow();
  return dialog;
}

void PostMessageFromThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Qt's queued call is the one thing here that any thread may do; the lambda runs on the
  // application's thread, where the layer's queue lives.
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  QMetaObject::invokeMethod(
      application, [=] { postMessage(window, message, wParam, lParam); }, Qt::QueuedConnection);
}
