// Windows, window classes, messages and the message loop over Qt widgets.
#include <strings.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

const QEvent::Type paintRequestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type postedWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PaintRequest : public QEvent {
 public:
  explicit PaintRequest(HWND target) : QEvent(paintRequestEvent), window(target) {}
  HWND window;
};

const char* windowProperty = "vantorixWindow";

WindowClass* findClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (auto& windowClass : layer().classes) {
    if (strcasecmp(windowClass->name.c_str(), name) == 0) return windowClass.get();
  }
  return nullptr;
}

HWND topLevelOf(HWND window) {
  while (window != nullptr && (window->style & WS_CHILD) != 0 && window->parent != nullptr) {
    window = window->parent;
  }
  return window;
}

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

QSize defaultTopLevelSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {640, 480};
  const QRect available = screen->availableGeometry();
  return {available.width() * 3 / 4, available.height() * 3 / 4};
}

}  // namespace

void markWidget(QWidget* widget, HWND window) {
  widget->setProperty(windowProperty, QVariant::fromValue(static_cast<void*>(window)));
}

Layer& layer() {
  static Layer instance;
  return instance;
}

bool isLive(HWND window) { return window != nullptr && layer().windows.count(window) != 0; }

HWND windowOfWidget(QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    const QVariant value = widget->property(windowProperty);
    if (value.isValid()) {
      auto* window = static_cast<HWND>(value.value<void*>());
      if (isLive(window)) return window;
    }
  }
  return nullptr;
}

// ---- widgets

ClientWidget::ClientWidget(HWND owner, QWidget* parent) : QWidget(parent), window(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  markWidget(this, owner);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  if (!isLive(window)) return;
  QPainter painter(this);
  if (window->image.isNull()) {
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  painter.drawImage(event->rect().topLeft(), window->image, event->rect());
}

FrameWidget::FrameWidget(HWND owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window(owner) {
  markWidget(this, owner);
}

void FrameWidget::resizeEvent(QResizeEvent*) {
  if (isLive(window)) layoutFrame(window);
}

void FrameWidget::moveEvent(QMoveEvent*) {
  if (!isLive(window) || !window->shownOnce || window->client == nullptr) return;
  const QPoint origin = window->client->mapToGlobal(QPoint(0, 0));
  SendMessage(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x()), static_cast<WORD>(origin.y())));
}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The procedure decides what closing means.
  event->ignore();
  if (isLive(window)) SendMessage(window, WM_CLOSE, 0, 0);
}

void FrameWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isLive(window) || !window->shownOnce) return;
  const QSize size = window->client != nullptr ? window->client->size() : QSize();
  const LPARAM packed = MAKELONG(static_cast<WORD>(size.width()), static_cast<WORD>(size.height()));
  if (isMinimized()) {
    window->minimized = true;
    SendMessage(window, WM_SIZE, SIZE_MINIMIZED, packed);
  } else if (window->minimized) {
    window->minimized = false;
    window->lastClientSize = size;
    SendMessage(window, WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED, packed);
  }
}

void FrameWidget::paintEvent(QPaintEvent*) {
  if (!isLive(window) || (window->style & WS_BORDER) == 0 || (window->style & WS_CHILD) == 0) return;
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- layout and size

void layoutFrame(HWND window) {
  QWidget* frame = window->frame;
  QWidget* client = window->client;
  if (frame == nullptr || client == nullptr || client == frame) return;
  QRect area = frame->rect();
  if ((window->style & WS_BORDER) != 0 && (window->style & WS_CHILD) != 0) area.adjust(1, 1, -1, -1);
  if (window->menuBar != nullptr) {
    const int height = window->menuBar->sizeHint().height();
    window->menuBar->setGeometry(area.x(), area.y(), area.width(), height);
    area.setTop(area.top() + height);
  }
  const int extent = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QScrollBar* horizontal = window->bars[SB_HORZ].widget;
  QScrollBar* vertical = window->bars[SB_VERT].widget;
  const bool showHorizontal = horizontal != nullptr && !horizontal->isHidden();
  const bool showVertical = vertical != nullptr && !vertical->isHidden();
  QRect clientArea = area;
  if (showVertical) clientArea.setRight(area.right() - extent);
  if (showHorizontal) clientArea.setBottom(area.bottom() - extent);
  if (showVertical) vertical->setGeometry(clientArea.right() + 1, area.top(), extent, clientArea.height());
  if (showHorizontal)
    horizontal->setGeometry(area.left(), clientArea.bottom() + 1, clientArea.width(), extent);
  client->setGeometry(clientArea.width() > 0 && clientArea.height() > 0
                          ? clientArea
                          : QRect(clientArea.topLeft(), QSize(0, 0)));
  clientResized(window);
}

void clientResized(HWND window) {
  QWidget* client = window->client;
  if (client == nullptr || window->kind == WindowKind::control) return;
  const QSize size = client->size();
  if (size != window->image.size()) {
    const QSize old = window->image.size();
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull()) {
      const COLORREF background = window->windowClass != nullptr && window->windowClass->background != nullptr
                                      ? window->windowClass->background->color
                                      : GetSysColor(COLOR_WINDOW);
      image.fill(toQColor(background));
      if (!window->image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, window->image);
      }
    }
    window->image = image;
    const QRegion outside = QRegion(QRect(QPoint(0, 0), old.expandedTo(size) + QSize(4096, 4096))) -
                            QRegion(QRect(QPoint(0, 0), size));
    removeCellsIn(window, outside);
    window->invalid &= QRegion(QRect(QPoint(0, 0), size));
    const UINT classStyle = window->windowClass != nullptr ? window->windowClass->style : 0;
    const bool widthChanged = old.width() != size.width();
    const bool heightChanged = old.height() != size.height();
    if (((classStyle & CS_HREDRAW) != 0 && widthChanged) ||
        ((classStyle & CS_VREDRAW) != 0 && heightChanged)) {
      InvalidateRect(window, nullptr, 1);
    } else {
      const QRegion uncovered = QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), old));
      if (!uncovered.isEmpty()) {
        window->invalid += uncovered;
        window->eraseDue = true;
        schedulePaint(window);
      }
    }
  }
  if (window->shownOnce && (!window->sizeKnown || size != window->lastClientSize) && !window->minimized) {
    window->sizeKnown = true;
    window->lastClientSize = size;
    const bool maximized = window->frame != nullptr && window->frame->isMaximized();
    SendMessage(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELONG(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
  }
}

// ---- classes and windows

BOOL RegisterClass(const WNDCLASS* definition) {
  if (definition == nullptr || definition->lpszClassName == nullptr || definition->lpfnWndProc == nullptr)
    return 0;
  if (findClass(definition->lpszClassName) != nullptr) return 0;
  auto windowClass = std::make_unique<WindowClass>();
  windowClass->name = definition->lpszClassName;
  windowClass->style = definition->style;
  windowClass->procedure = definition->lpfnWndProc;
  windowClass->background = definition->hbrBackground;
  windowClass->icon = definition->hIcon;
  windowClass->cursor = definition->hCursor;
  layer().classes.push_back(std::move(windowClass));
  return 1;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (QApplication::instance() == nullptr) return nullptr;
  WindowClass* windowClass = findClass(className);
  if (windowClass == nullptr) return nullptr;
  if (parent != nullptr && !isLive(parent)) return nullptr;
  const bool child = (style & WS_CHILD) != 0;
  if (child && parent == nullptr) return nullptr;

  auto* window = new WindowObject;
  window->className = windowClass->name;
  window->procedure = windowClass->procedure;
  window->windowClass = windowClass;
  window->style = style;
  window->text = windowName != nullptr ? windowName : "";
  window->parent = parent;
  layer().windows.insert(window);
  if (parent != nullptr) parent->children.push_back(window);

  FrameWidget* frame = nullptr;
  if (child) {
    frame = new FrameWidget(window, parent->client, Qt::Widget);
    frame->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(0, width),
                       std::max(0, height));
  } else {
    QWidget* ownerWidget = parent != nullptr ? parent->frame.data() : nullptr;
    Qt::WindowFlags flags = ownerWidget != nullptr ? Qt::Tool : Qt::Window;
    frame = new FrameWidget(window, ownerWidget, flags);
    const QSize fallback = defaultTopLevelSize();
    frame->resize(width == CW_USEDEFAULT || width <= 0 ? fallback.width() : width,
                  width == CW_USEDEFAULT || height <= 0 ? fallback.height() : height);
    if (x != CW_USEDEFAULT) frame->move(x, y);
    frame->setWindowTitle(decodeText(window->text.c_str()));
    if (windowClass->icon != nullptr && !windowClass->icon->image.isNull()) {
      frame->setWindowIcon(QIcon(QPixmap::fromImage(windowClass->icon->image)));
    }
  }
  frame->hide();
  window->frame = frame;
  window->client = new ClientWidget(window, frame);
  // A click does not move the focus into a child window; the program gives it with SetFocus.
  if (child) window->client->setFocusPolicy(Qt::NoFocus);
  if (menu != nullptr && !child) SetMenu(window, menu);
  layoutFrame(window);

  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = frame->width();
  create.cy = frame->height();
  create.x = frame->x();
  create.y = frame->y();
  create.style = style;
  create.lpszName = window->text.c_str();
  create.lpszClass = className;
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  if (!isLive(window)) return nullptr;
  if ((style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
  return window;
}

void destroyWindowObject(HWND window) {
  Layer& state = layer();
  state.windows.erase(window);
  if (window->parent != nullptr && isLive(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  std::erase_if(state.queue, [window](const QueuedMessage& queued) { return queued.message.hwnd == window; });
  if (window->menu != nullptr && state.menus.count(window->menu) != 0) window->menu->window = nullptr;
  if (window->systemMenu != nullptr) DestroyMenu(window->systemMenu);
  if (window->frame != nullptr) {
    window->frame->hide();
    window->frame->deleteLater();
  }
  delete window;
}

BOOL DestroyWindow(HWND window) {
  if (!isLive(window) || window->destroying) return 0;
  window->destroying = true;
  if (window->frame != nullptr) window->frame->hide();
  SendMessage(window, WM_DESTROY, 0, 0);
  const std::vector<HWND> children = window->children;
  for (HWND child : children) DestroyWindow(child);
  // Top-level windows that this one owns go with it.
  std::vector<HWND> owned;
  for (HWND other : layer().windows) {
    if (other != window && other->parent == window && (other->style & WS_CHILD) == 0) owned.push_back(other);
  }
  for (HWND other : owned) DestroyWindow(other);
  if (isLive(window)) destroyWindowObject(window);
  return 1;
}

BOOL IsWindow(HWND window) { return isLive(window) ? 1 : 0; }

BOOL ShowWindow(HWND window, int showCommand) {
  if (!isLive(window) || window->frame == nullptr) return 0;
  const BOOL wasVisible = window->frame->isVisible() ? 1 : 0;
  QWidget* frame = window->frame;
  switch (showCommand) {
    case SW_HIDE:
      frame->hide();
      return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      frame->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      frame->showMaximized();
      break;
    case SW_RESTORE:
      frame->showNormal();
      break;
    default:
      frame->show();
      break;
  }
  if (!window->shownOnce) {
    window->shownOnce = true;
    layoutFrame(window);
    if (!window->sizeKnown) {
      window->sizeKnown = true;
      const QSize size = window->client != nullptr ? window->client->size() : QSize();
      window->lastClientSize = size;
      SendMessage(window, WM_SIZE, frame->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                  MAKELONG(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
    }
  }
  if ((window->style & WS_CHILD) == 0 && window->kind == WindowKind::ordinary && window->client != nullptr) {
    frame->activateWindow();
    window->client->setFocus();
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
  return isLive(window) && window->frame != nullptr && window->frame->isVisible();
}

BOOL IsIconic(HWND window) {
  return isLive(window) && window->frame != nullptr && window->frame->isMinimized();
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!isLive(window) || window->frame == nullptr) return 0;
  (void)repaint;
  window->frame->setGeometry(x, y, std::max(0, width), std::max(0, height));
  layoutFrame(window);
  return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!isLive(window) || rect == nullptr) return 0;
  const QSize size = window->client != nullptr ? window->client->size() : QSize();
  *rect = RECT{0, 0, size.width(), size.height()};
  return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!isLive(window) || rect == nullptr || window->frame == nullptr) return 0;
  QWidget* frame = window->frame;
  const QPoint origin =
      frame->isWindow() ? frame->frameGeometry().topLeft() : frame->mapToGlobal(QPoint(0, 0));
  const QSize size = frame->isWindow() ? frame->frameGeometry().size() : frame->size();
  *rect = RECT{origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
  return 1;
}

HWND GetParent(HWND window) { return isLive(window) ? window->parent : nullptr; }

BOOL SetWindowText(HWND window, const char* text) {
  if (!isLive(window)) return 0;
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? 1
                                                                                                        : 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
  if (!isLive(window) || buffer == nullptr || size <= 0) return 0;
  return static_cast<int>(
      SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
  if (!isLive(window)) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND window, BOOL enable) {
  if (!isLive(window) || window->frame == nullptr) return 0;
  const BOOL wasDisabled = window->frame->isEnabled() ? 0 : 1;
  window->frame->setEnabled(enable != 0);
  if (enable != 0) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
  }
  if (wasDisabled == (enable == 0 ? 1 : 0)) return wasDisabled;
  SendMessage(window, WM_ENABLE, enable != 0 ? 1 : 0, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  return isLive(window) && window->frame != nullptr && window->frame->isEnabled();
}

HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (isLive(window)) {
    QWidget* target = window->kind == WindowKind::control ? window->frame.data() : window->client.data();
    if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

HWND GetFocus() { return windowOfWidget(QApplication::focusWidget()); }

BOOL SetProp(HWND window, const char* name, HANDLE value) {
  if (!isLive(window) || name == nullptr) return 0;
  window->properties[name] = value;
  return 1;
}

HANDLE GetProp(HWND window, const char* name) {
  if (!isLive(window) || name == nullptr) return nullptr;
  const auto found = window->properties.find(name);
  return found == window->properties.end() ? nullptr : found->second;
}

HANDLE RemoveProp(HWND window, const char* name) {
  if (!isLive(window) || name == nullptr) return nullptr;
  const auto found = window->properties.find(name);
  if (found == window->properties.end()) return nullptr;
  HANDLE value = found->second;
  window->properties.erase(found);
  return value;
}

// ---- messages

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

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
      FillRect(dc, &all, window->windowClass->background);
      return 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      window->text = text != nullptr ? text : "";
      if (window->frame != nullptr && window->frame->isWindow())
        window->frame->setWindowTitle(decodeText(window->text.c_str()));
      return 1;
    }
    case WM_GETTEXT:
      return copyCut(window->text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    default:
      return 0;
  }
}

int16_t GetKeyState(int virtualKey) {
  const uint32_t bits = layer().keyState;
  bool down = false;
  if (virtualKey == static_cast<int>(VK_CONTROL)) down = (bits & keyBitControl) != 0;
  if (virtualKey == static_cast<int>(VK_MENU)) down = (bits & keyBitAlt) != 0;
  if (virtualKey == static_cast<int>(VK_SHIFT)) down = (bits & keyBitShift) != 0;
  return down ? static_cast<int16_t>(-32768) : 0;
}

// ---- keyboard and the layer's events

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

bool EventHub::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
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
  const UINT message = (modifiers & keyBitAlt) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
  layer().queue.push_back(
      QueuedMessage{MSG{target, message, static_cast<WPARAM>(virtualKey), 1}, true, modifiers});
  return true;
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
