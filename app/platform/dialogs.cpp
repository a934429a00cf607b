// Modal dialogs built from templates in dialog units, and the dialog manager's part: the
// default push button, Escape and the close box, EndDialog.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

HWND findControl(HWND dialog, int id) {
  if (!isLive(dialog)) return nullptr;
  for (HWND child : dialog->children) {
    if (child->control != nullptr && child->control->id == id) return child;
  }
  return nullptr;
}

void sendCommand(HWND dialog, int id, WORD code) {
  if (isLive(dialog)) SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(0, code));
}

int defaultButtonId(HWND dialog) {
  for (HWND child : dialog->children) {
    if (child->control == nullptr || child->control->kind != ControlKind::button) continue;
    auto* button = qobject_cast<QPushButton*>(child->frame.data());
    if (button != nullptr && button->isDefault()) return child->control->id;
  }
  return IDOK;
}

}  // namespace

LRESULT dialogManager(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DM_GETDEFID:
      return MAKELONG(static_cast<WORD>(defaultButtonId(dialog)), 0x534B);
    case DM_SETDEFID:
      for (HWND child : dialog->children) {
        auto* button = child->control != nullptr ? qobject_cast<QPushButton*>(child->frame.data()) : nullptr;
        if (button != nullptr) button->setDefault(child->control->id == static_cast<int>(wParam));
      }
      return 1;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_ERASEBKGND:
    case WM_PAINT:
      return DefWindowProc(dialog, message, wParam, lParam);
    default:
      return 0;
  }
}

DialogFrame::DialogFrame(HWND owner, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), window(owner) {
  markWidget(this, owner);
}

// Enter without a default button, Escape and the close box become commands for the procedure.
void DialogFrame::accept() {
  sendCommand(window, isLive(window) ? defaultButtonId(window) : IDOK, BN_CLICKED);
}

void DialogFrame::reject() { sendCommand(window, IDCANCEL, BN_CLICKED); }

void DialogFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

void DialogFrame::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!isLive(window) || (window->style & WS_CAPTION) == WS_CAPTION) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure) {
  return DialogBoxParam(instance, templateName, owner, procedure, 0);
}

HWND createDialogWindow(const DialogTemplate& source, HWND owner, DLGPROC procedure, bool modal,
                        LPARAM initParam) {
  WindowObject* dialog = layer().windowSlots.make();
  if (dialog == nullptr) return nullptr;
  dialog->kind = WindowKind::dialog;
  dialog->className = "#32770";
  dialog->style = source.style;
  dialog->text = source.caption != nullptr ? source.caption : "";
  dialog->parent = owner;
  dialog->dialog = std::make_unique<DialogState>();
  dialog->dialog->procedure = procedure;
  layer().windows.insert(dialog);

  Qt::WindowFlags flags = Qt::Dialog;
  if ((source.style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  QWidget* ownerWidget = owner != nullptr ? owner->frame.data() : nullptr;
  auto* frame = new DialogFrame(dialog, ownerWidget, flags);
  frame->setWindowTitle(decodeText(dialog->text.c_str()));
  frame->setFont(layer().font);
  frame->setModal(modal);
  dialog->frame = frame;
  dialog->client = frame;

  const DialogUnits units = dialogUnits();
  const QRect placed = units.toPixels(source.x, source.y, source.cx, source.cy);
  frame->setFixedSize(placed.size());
  QPoint origin = placed.topLeft();
  if (owner != nullptr && owner->client != nullptr) origin = owner->client->mapToGlobal(origin);
  frame->move(origin);
  for (const DialogItemTemplate& item : source.items) createControl(dialog, item, frame, units);
  groupRadioButtons(dialog);

  HWND firstFocus = nullptr;
  for (HWND child : dialog->children) {
    if (child->control != nullptr && (child->control->style & WS_TABSTOP) != 0 && child->frame->isEnabled()) {
      firstFocus = child;
      break;
    }
  }
  const LRESULT focusDefault =
      SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstFocus), initParam);
  if (isLive(dialog) && focusDefault != 0 && firstFocus != nullptr && isLive(firstFocus))
    SetFocus(firstFocus);
  return dialog;
}

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                   LPARAM initParam) {
  const DialogTemplate* found = findDialogTemplate(instance, templateName);
  if (found == nullptr || QApplication::instance() == nullptr || (owner != nullptr && !isLive(owner)))
    return -1;
  const DialogTemplate& source = *found;
  const bool ownerWasEnabled = owner != nullptr && owner->frame != nullptr && owner->frame->isEnabled();
  HWND dialog = createDialogWindow(source, owner, procedure, true, initParam);
  QWidget* frame = isLive(dialog) ? dialog->frame.data() : nullptr;

  int result = 0;
  if (isLive(dialog) && !dialog->dialog->ended) {
    int answer = 0;
    frame->show();
    frame->raise();
    frame->activateWindow();
    LayerHooks* hooks = layer().hooks;
    if (hooks == nullptr || !hooks->answerModal(dialog, false, templateName, dialog->text, std::string(),
                                                source.style, owner, &answer)) {
      QEventLoop loop;
      dialog->dialog->loop = &loop;
      if (!dialog->dialog->ended) loop.exec();
      if (isLive(dialog)) dialog->dialog->loop = nullptr;
    }
  }
  if (isLive(dialog)) {
    result = dialog->dialog->ended ? dialog->dialog->result : 0;
    DestroyWindow(dialog);
  }
  if (owner != nullptr && isLive(owner) && owner->frame != nullptr) {
    owner->frame->setEnabled(ownerWasEnabled || owner->frame->isEnabled());
    owner->frame->activateWindow();
  }
  return result;
}

BOOL EndDialog(HWND dialog, int result) {
  if (!isLive(dialog) || dialog->dialog == nullptr) return 0;
  dialog->dialog->ended = true;
  dialog->dialog->result = result;
  if (dialog->dialog->loop != nullptr)
    QMetaObject::invokeMethod(dialog->dialog->loop, "quit", Qt::QueuedConnection);
  return 1;
}

DialogUnits dialogUnits() {
  const QFontMetrics metrics(layer().font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{letters / 52.0 / 4.0, (metrics.ascent() + metrics.descent()) / 8.0};
}

QRect DialogUnits::toPixels(int left, int top, int width, int height) const {
  return QRect(static_cast<int>(std::lround(left * x)), static_cast<int>(std::lround(top * y)),
               static_cast<int>(std::lround(width * x)), static_cast<int>(std::lround(height * y)));
}

LONG GetDialogBaseUnits() {
  const DialogUnits units = dialogUnits();
  return static_cast<LONG>(
      MAKELONG(static_cast<WORD>(std::lround(units.x * 4)), static_cast<WORD>(std::lround(units.y * 8))));
}

HWND GetDlgItem(HWND dialog, int id) { return findControl(dialog, id); }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = findControl(dialog, id);
  return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  return SetWindowText(findControl(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND control = findControl(dialog, id);
  if (control == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
  if (buffer == nullptr || size <= 0) return 0;
  return static_cast<int>(
      SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetDlgItemTextUtf8(HWND dialog, int id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  HWND control = findControl(dialog, id);
  auto* edit = control != nullptr ? qobject_cast<QLineEdit*>(control->frame.data()) : nullptr;
  if (edit == nullptr) return 0;
  const QByteArray utf8 = edit->text().toUtf8();
  qsizetype length = std::min<qsizetype>(utf8.size(), size - 1);
  // A cut never leaves the first bytes of a character without the rest.
  while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
    --length;
  std::memcpy(buffer, utf8.constData(), static_cast<size_t>(length));
  buffer[length] = '\0';
  return static_cast<int>(length);
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (!isLive(dialog)) return 0;
  for (HWND child : dialog->children) {
    if (child->control == nullptr) continue;
    const int id = child->control->id;
    if (id >= firstId && id <= lastId) SendMessage(child, BM_SETCHECK, id == checkId ? 1 : 0, 0);
  }
  return 1;
}
