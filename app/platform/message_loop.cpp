// Messages and the message loop: calling procedures, the queue that posted messages fill and
// GetMessage empties, the default window procedure, and the layer's own events (paint requests
// and the wake-up of posted messages) on the event hub.
#include <QApplication>
#include <QEventLoop>

#include "app/platform/layer_internal.h"

namespace {

const QEvent::Type paintRequestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type postedWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PaintRequest : public QEvent {
 public:
  explicit PaintRequest(HWND target) : QEvent(paintRequestEvent), window(target) {}
  HWND window;
};

// Dispatches every queued message at once, as a modal loop does.
void dispatchQueuedDirectly() {
  Layer& state = layer();
  while (!state.queue.empty()) {
    QueuedMessage queued = state.queue.front();
    state.queue.pop_front();
    if (queued.input) state.keyState = queued.keyState;
    DispatchMessage(&queued.message);
  }
}

}  // namespace

LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Layer& state = layer();
  if (state.hooks != nullptr) state.hooks->watchMessage(window, message, wParam, lParam);
  ++state.procedureDepth;
  LRESULT result = 0;
  if (window->kind == WindowKind::dialog && window->dialog != nullptr) {
    DialogState& dialog = *window->dialog;
    result = dialog.procedure != nullptr ? dialog.procedure(window, message, wParam, lParam) : 0;
    if (result == 0 && message != WM_INITDIALOG && isLive(window))
      result = dialogManager(window, message, wParam, lParam);
    if (isLive(window) && window->dialog != nullptr && window->dialog->ended &&
        window->dialog->loop != nullptr) {
      QMetaObject::invokeMethod(window->dialog->loop, "quit", Qt::QueuedConnection);
    }
  } else if (window->kind == WindowKind::control) {
    result = controlProcedure(window, message, wParam, lParam);
  } else if (window->procedure != nullptr) {
    result = window->procedure(window, message, wParam, lParam);
  }
  --state.procedureDepth;
  return result;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!isLive(window)) return 0;
  return callProcedure(window, message, wParam, lParam);
}

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !isLive(window)) return 0;
  Layer& state = layer();
  state.queue.push_back(QueuedMessage{MSG{window, message, wParam, lParam}, false, 0});
  if (state.hub != nullptr) QCoreApplication::postEvent(state.hub, new QEvent(postedWakeEvent));
  return 1;
}

void PostQuitMessage(int exitCode) {
  Layer& state = layer();
  state.quitPending = true;
  state.quitCode = exitCode;
  if (state.hub != nullptr) QCoreApplication::postEvent(state.hub, new QEvent(postedWakeEvent));
}

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
  Layer& state = layer();
  for (;;) {
    if (!state.queue.empty()) {
      const QueuedMessage queued = state.queue.front();
      state.queue.pop_front();
      if (queued.input) state.keyState = queued.keyState;
      if (message != nullptr) *message = queued.message;
      return 1;
    }
    if (state.quitPending) {
      state.quitPending = false;
      if (message != nullptr) *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0};
      return 0;
    }
    if (QCoreApplication::instance() == nullptr) {
      if (message != nullptr) *message = MSG{nullptr, WM_QUIT, 0, 0};
      return 0;
    }
    state.inGetMessage = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    state.inGetMessage = false;
  }
}

BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessage(const MSG* message) {
  if (message == nullptr || !isLive(message->hwnd)) return 0;
  return callProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!isLive(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<HDC>(wParam);
      if (dc == nullptr || window->windowClass == nullptr || window->windowClass->background == nullptr)
        return 0;
      RECT all;
      GetClientRect(window, &all);
      fillRect(dc, &all, window->windowClass->background);
      return 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      window->text = text != nullptr ? text : "";
      if (window->frame != nullptr && window->frame->isWindow())
        window->frame->setWindowTitle(decodeWindowText(window, window->text.c_str()));
      return 1;
    }
    case WM_GETTEXT:
      return copyCut(window->text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10) SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) {
        // A child window's keys take its top-level window's menu bar.
        openMenuBarFromKeyboard(topLevelOf(window));
      }
      return 0;
    default:
      return 0;
  }
}

bool EventHub::event(QEvent* event) {
  if (event->type() == paintRequestEvent) {
    HWND window = static_cast<PaintRequest*>(event)->window;
    if (!isLive(window)) return true;
    window->paintPosted = false;
    if (!window->invalid.isEmpty()) {
      SendMessage(window, WM_PAINT, 0, 0);
      // A procedure that leaves its window invalid would be asked to paint for ever.
      if (isLive(window)) {
        window->invalid = QRegion();
        window->eraseDue = false;
      }
    }
    return true;
  }
  if (event->type() == postedWakeEvent) {
    Layer& state = layer();
    // The outermost loop reads its queue through GetMessage; any other loop (a modal dialog
    // or message box inside a procedure) delivers the posted messages itself.
    if (!(state.inGetMessage && state.procedureDepth == 0)) dispatchQueuedDirectly();
    return true;
  }
  return QObject::event(event);
}

void schedulePaint(HWND window) {
  Layer& state = layer();
  if (!isLive(window) || window->paintPosted || state.hub == nullptr) return;
  window->paintPosted = true;
  QCoreApplication::postEvent(state.hub, new PaintRequest(window), Qt::LowEventPriority);
}

void repaintScreen(HWND window, const QRect& rect) {
  if (isLive(window) && window->client != nullptr) window->client->update(rect);
}
