// The keyboard: Qt's keys as virtual keys and their modifier bits, and the event hub's filter that turns a key press in a window into WM_KEYDOWN or WM_SYSKEYDOWN in the
// queue, with the accelerators' keys ahead of the menu bar's mnemonics, and the Alt key's
// release into WM_SYSKEYUP when it was pressed alone.
#include <QApplication>
#include <QKeyEvent>

#include "app/platform/layer_internal.h"

uint32_t modifierBits(Qt::KeyboardModifiers modifiers) {
  uint32_t bits = 0;
  if ((modifiers & Qt::ControlModifier) != 0) bits |= keyBitControl;
  if ((modifiers & Qt::AltModifier) != 0) bits |= keyBitAlt;
  if ((modifiers & Qt::ShiftModifier) != 0) bits |= keyBitShift;
  return bits;
}

int keyFromQt(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<int>(VK_F1) + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return VK_OEM_MINUS;
    case Qt::Key_Alt:
      return VK_MENU;
    default:
      return 0;
  }
}

bool EventHub::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  Layer& state = layer();
  // A window that moves while Alt is down is being dragged by the desktop (Alt + drag): the
  // release of Alt that ends the drag does not take the menu bar.
  if (type == QEvent::Move) state.altAlone = false;
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || QApplication::activePopupWidget() != nullptr ||
      QApplication::activeModalWidget() != nullptr) {
    return false;
  }
  HWND target = windowOfWidget(widget);
  if (target == nullptr || target->kind != WindowKind::ordinary) return false;
  HWND top = topLevelOf(target);
  if (top == nullptr || top->kind != WindowKind::ordinary) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int virtualKey = keyFromQt(key->key());
  if (virtualKey == 0) return false;
  const uint32_t modifiers = modifierBits(key->modifiers());
  if (type == QEvent::ShortcutOverride) {
    // Keys of the accelerator table come before the menu bar's mnemonics.
    if (!matchesAnyAccelerator(static_cast<WPARAM>(virtualKey), modifiers)) return false;
    event->accept();
    return true;
  }
  const auto queueInput = [&](UINT message) {
    state.queue.push_back(
        QueuedMessage{MSG{target, message, static_cast<WPARAM>(virtualKey), 1}, true, modifiers});
  };
  if (type == QEvent::KeyRelease) {
    // Only the Alt key's release is an input message here: it may take the menu bar.
    if (virtualKey != static_cast<int>(VK_MENU) || key->isAutoRepeat()) return false;
    queueInput(state.altAlone ? WM_SYSKEYUP : WM_KEYUP);
    state.altAlone = false;
    return true;
  }
  if (!key->isAutoRepeat()) state.altAlone = virtualKey == static_cast<int>(VK_MENU);
  // F10 is a system key, as every key pressed with Alt is.
  const bool systemKey = (modifiers & keyBitAlt) != 0 || virtualKey == static_cast<int>(VK_F10);
  queueInput(systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN);
  return true;
}
