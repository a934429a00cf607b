// Windows and window classes over Qt widgets: the widgets behind a window, their layout, and
// creating, showing and destroying windows.
#include <strings.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

// markWidget writes under this name and windowOfWidget reads it back, so both must keep using the
// same key.
const char* windowProperty = "vantorixWindow";

// Class names match without regard to case, so "Edit" finds a class registered as "EDIT". The
// result points at the object the layer owns, and each window keeps that pointer in windowClass.
WindowClass* findClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (auto& windowClass : layer().classes) {
    if (strcasecmp(windowClass->name.c_str(), name) == 0) return windowClass.get();
  }
  return nullptr;
}

// The desktop's frame around a top-level window, as far as it is known: where the desktop
// tells it only once the window is shown, none before.
QMargins frameMargins(const QWidget* frame) {
  // Both right edges come from QRect::right(), which is left + width - 1, so the missing one
  // cancels out. With an outer rectangle at x 100, 808 wide, and an inner one at x 104, 800 wide,
  // the edges are 907 and 903, giving 4 on each side.
  const QRect outer = frame->frameGeometry();
  const QRect inner = frame->geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

// Puts a top-level window's frame at an outer rectangle, for the frame known now. Before the
// window is first shown its position is that of its frame; once shown, the window is placed
// by its client area in one step, since a resize alone would also move it, to where the
// desktop's frame put it inside the frame.
void placeFrame(HWND window, const QRect& outer) {
  QWidget* frame = window->frame;
  const QMargins margins = frameMargins(frame);
  // Recorded before the widget is resized, because the resize can run followFrame, which compares
  // the current margins with these. With the old value still there, it would place the frame a
  // second time.
  window->assumedMargins = margins;
  // For an outer size of 800x600 and margins of 4 left, 30 top, 4 right and 4 bottom, the client
  // area becomes 792x566. A frame larger than the rectangle gives 0, not a negative size.
  const QSize inner(std::max(0, outer.width() - margins.left() - margins.right()),
                    std::max(0, outer.height() - margins.top() - margins.bottom()));
  // Qt has no native window for the widget until it is first needed, so a null handle marks the
  // time when move() still sets the position of the frame.
  if (frame->windowHandle() == nullptr) {
    frame->resize(inner);
    frame->move(outer.topLeft());
  } else {
    frame->setGeometry(QRect(outer.topLeft() + QPoint(margins.left(), margins.top()), inner));
  }
}

// Three quarters of the primary screen's usable area, in whole pixels: 1920x1040 gives 1440x780.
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

// The single state shared by all functions here, built on the first call, so it does not depend on
// the order in which static objects of other files are initialised.
Layer& layer() {
  static Layer instance;
  return instance;
}

// Looks the pointer up without reading through it, so a handle whose window is already destroyed
// can be tested too. Code that sends a message must ask again before using the window, since the
// procedure may have destroyed it.
bool isLive(HWND window) { return window != nullptr && layer().windows.count(window) != 0; }

// An owned top-level window has a parent as well, but no WS_CHILD, so the climb stops there and
// does not go on to its owner.
HWND topLevelOf(HWND window) {
  while (window != nullptr && (window->style & WS_CHILD) != 0 && window->parent != nullptr) {
    window = window->parent;
  }
  return window;
}

// Climbs from any inner widget, such as a scroll bar, to the nearest marked ancestor with a live
// window. A mark can outlast its window, because destroyWindowObject leaves the widgets to
// deleteLater; such a mark is passed over.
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
  // Qt does not clear the background before paintEvent with this attribute, so paintEvent has to
  // cover the whole exposed rectangle itself, from the image or with a plain fill.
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
  // The image has the size of the client area, so the exposed rectangle serves unchanged as source
  // and target. Drawing by the program goes into the image, and this only copies it to the screen.
  painter.drawImage(event->rect().topLeft(), window->image, event->rect());
}

// A double click of the left button reaches a window whose class asks for double clicks, at its
// client position.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!isLive(window) || event->button() != Qt::LeftButton || window->windowClass == nullptr ||
      (window->windowClass->style & CS_DBLCLKS) == 0)
    return;
  const QPoint at = event->position().toPoint();
  SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(at.x(), at.y()));
}

// The left button pressed, moved while held (the widget keeps the mouse until it is let go) and
// let go reach the window at its client position.
void ClientWidget::mousePressEvent(QMouseEvent* event) {
  if (!isLive(window) || event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(at.x(), at.y()));
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no button that caused it, so the held buttons are tested here, where press
  // and release test button().
  if (!isLive(window) || (event->buttons() & Qt::LeftButton) == 0) return;
  const QPoint at = event->position().toPoint();
  // x goes into the low 16 bits and y into the high 16. A drag can leave the widget, so either may
  // be negative: x = -5 is packed as 65531 and must be read back as a signed 16-bit number.
  SendMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(at.x(), at.y()));
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!isLive(window) || event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  SendMessage(window, WM_LBUTTONUP, 0, MAKELONG(at.x(), at.y()));
}

// With Ctrl held the wheel is the program's to read (a zoom, as today's programs have it): the
// window gets WM_MOUSEWHEEL; otherwise the wheel scrolls.
void ClientWidget::wheelEvent(QWheelEvent* event) {
  if (!isLive(window)) return;
  if ((event->modifiers() & Qt::ControlModifier) != 0) {
    // Accepted before the delta is looked at, so a purely sideways turn with Ctrl held is also
    // used up here, without a message and without scrolling.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    const QPoint at = event->position().toPoint();
    // The turn travels in the high word next to MK_CONTROL in the low one. A delta of -120 is
    // stored as 65416 and becomes -120 again when read as a signed 16-bit number.
    SendMessage(window, WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, static_cast<WORD>(static_cast<int16_t>(delta))),
                MAKELONG(at.x(), at.y()));
    return;
  }
  scrollByWheel(window, event);
}

FrameWidget::FrameWidget(HWND owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window(owner) {
  markWidget(this, owner);
}

void FrameWidget::resizeEvent(QResizeEvent*) {
  if (!isLive(window)) return;
  // Goes first because it may resize the frame to allow for the desktop's margins, and layoutFrame
  // shares out whatever size the frame then has.
  followFrame(window);
  layoutFrame(window);
}

void FrameWidget::moveEvent(QMoveEvent*) {
  if (isLive(window)) followFrame(window);
  // Tested a second time because followFrame can resize the frame, which can send WM_SIZE, and the
  // procedure may destroy the window in answer.
  if (!isLive(window) || !window->shownOnce || window->client == nullptr) return;
  const QPoint origin = window->client->mapToGlobal(QPoint(0, 0));
  SendMessage(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x()), static_cast<WORD>(origin.y())));
}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The procedure decides what closing means.
  event->ignore();
  // Ignoring the event keeps the widget open, so the window goes away only if the procedure calls
  // DestroyWindow while handling this message.
  if (isLive(window)) SendMessage(window, WM_CLOSE, 0, 0);
}

// Reports only minimising and the return from it. A change between normal and maximised reaches
// the program through the resize and clientResized instead.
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
    // Noted before the message, so that a layout following with the same size finds nothing new in
    // clientResized and sends no second WM_SIZE.
    window->lastClientSize = size;
    SendMessage(window, WM_SIZE, isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED, packed);
  }
}

void FrameWidget::paintEvent(QPaintEvent*) {
  if (!isLive(window) || (window->style & WS_BORDER) == 0 || (window->style & WS_CHILD) == 0) return;
  QPainter painter(this);
  painter.setPen(Qt::black);
  // A one-pixel pen draws one pixel beyond the given width and height, so the rectangle is shrunk
  // by one to keep the right and bottom lines inside. layoutFrame leaves this same pixel free
  // around the client.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- layout and size

void layoutFrame(HWND window) {
  // Cuts the frame's area up from the outside in: border, menu bar, scroll bars, and the client
  // gets the rest. It must run again whenever one of these appears, disappears or changes size.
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
  // isHidden() tells whether the bar itself was hidden. isVisible() would be false for every bar
  // while the frame is not yet shown, and the first layout would leave no room for them.
  const bool showHorizontal = horizontal != nullptr && !horizontal->isHidden();
  const bool showVertical = vertical != nullptr && !vertical->isHidden();
  QRect clientArea = area;
  // With an area 300 wide starting at 0 and an extent of 16, the client's right edge is 283 and
  // its width 284, so the bar starts at 284 and fills the last 16 pixels.
  if (showVertical) clientArea.setRight(area.right() - extent);
  if (showHorizontal) clientArea.setBottom(area.bottom() - extent);
  if (showVertical) vertical->setGeometry(clientArea.right() + 1, area.top(), extent, clientArea.height());
  if (showHorizontal)
    horizontal->setGeometry(area.left(), clientArea.bottom() + 1, clientArea.width(), extent);
  // In a very small frame the bars and menu can leave a negative width or height; the client then
  // becomes empty at the same corner.
  client->setGeometry(clientArea.width() > 0 && clientArea.height() > 0
                          ? clientArea
                          : QRect(clientArea.topLeft(), QSize(0, 0)));
  clientResized(window);
}

void clientResized(HWND window) {
  QWidget* client = window->client;
  // Controls keep no image here and get no WM_SIZE from this function.
  if (client == nullptr || window->kind == WindowKind::control) return;
  const QSize size = client->size();
  if (size != window->image.size()) {
    const QSize old = window->image.size();
    QImage image(size, QImage::Format_RGB32);
    // An empty client gives a null image. It still replaces the old one, so the earlier contents
    // are lost and growing again starts from the background colour.
    if (!image.isNull()) {
      const COLORREF background = window->windowClass != nullptr && window->windowClass->background != nullptr
                                      ? window->windowClass->background->color
                                      : systemColor(COLOR_WINDOW);
      image.fill(toQColor(background));
      if (!window->image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, window->image);
      }
    }
    window->image = image;
    // Everything beyond the new client area, to 4096 pixels past the larger of both sizes. Going
    // from 300x200 to 200x250 covers 4396x4346 less the inner 200x250.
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
      // Only the newly exposed part needs painting. From 300x200 to 200x250 that is the strip 200
      // wide and 50 high at y = 200; a pure shrink leaves it empty and schedules nothing.
      const QRegion uncovered = QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), old));
      if (!uncovered.isEmpty()) {
        window->invalid += uncovered;
        window->eraseDue = true;
        schedulePaint(window);
      }
    }
  }
  // WM_SIZE waits for the first showing and is then sent once for each new size. The fields are
  // set before sending, because the procedure may resize the window and come back in here.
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
  // Stock brushes are shared, so the class counts only another brush as its own.
  windowClass->ownsBackground = definition->hbrBackground != nullptr && !definition->hbrBackground->stock;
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

  WindowObject* window = layer().windowSlots.make();
  if (window == nullptr) return nullptr;
  window->className = windowClass->name;
  window->procedure = windowClass->procedure;
  window->windowClass = windowClass;
  window->style = style;
  window->text = windowName != nullptr ? windowName : "";
  window->parent = parent;
  // The window must count as live before its widgets exist and WM_CREATE is sent, since their
  // event handlers and the functions the procedure calls all test isLive first.
  layer().windows.insert(window);
  if (parent != nullptr) parent->children.push_back(window);

  FrameWidget* frame = nullptr;
  if (child) {
    // The parent widget is the parent's client, so a child's x and y count from the client area's
    // corner, below any menu bar.
    frame = new FrameWidget(window, parent->client, Qt::Widget);
    frame->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(0, width),
                       std::max(0, height));
  } else {
    QWidget* ownerWidget = parent != nullptr ? parent->frame.data() : nullptr;
    Qt::WindowFlags flags = ownerWidget != nullptr ? Qt::Tool : Qt::Window;
    frame = new FrameWidget(window, ownerWidget, flags);
    const QSize fallback = defaultTopLevelSize();
    // A default width makes the height default too, whatever height was passed. A zero or negative
    // value falls back only for its own dimension.
    frame->resize(width == CW_USEDEFAULT || width <= 0 ? fallback.width() : width,
                  width == CW_USEDEFAULT || height <= 0 ? fallback.height() : height);
    if (x != CW_USEDEFAULT) frame->move(x, y);
    frame->setWindowTitle(decodeWindowText(window, window->text.c_str()));
    if (windowClass->icon != nullptr && !windowClass->icon->image.isNull()) {
      frame->setWindowIcon(QIcon(QPixmap::fromImage(windowClass->icon->image)));
    }
  }
  // Qt shows child widgets along with their parent unless they were hidden explicitly, so without
  // this a child created without WS_VISIBLE would appear when its parent is shown.
  frame->hide();
  window->frame = frame;
  window->client = new ClientWidget(window, frame);
  // A click does not move the focus into a child window; the program gives it with SetFocus.
  if (child) window->client->setFocusPolicy(Qt::NoFocus);
  if (menu != nullptr && !child) attachMenu(window, menu);
  // Gives the client its size and image before WM_CREATE, so the procedure can already measure and
  // draw. No WM_SIZE goes out yet, as the window has not been shown.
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
  // An answer of -1 refuses the window. The procedure may also have destroyed it while handling
  // the message, which is why its life is tested again before it is shown.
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
  // Taken out of the live set first, so events raised while the rest is torn down, such as by
  // hiding the frame, find no live window and do nothing.
  state.windows.erase(window);
  if (window->parent != nullptr && isLive(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  std::erase_if(state.queue, [window](const QueuedMessage& queued) { return queued.message.hwnd == window; });
  // The attached menu outlives the window and only loses its link to it, if it still exists; the
  // system menu is destroyed along with the window.
  if (window->menu != nullptr && state.menus.count(window->menu) != 0) window->menu->window = nullptr;
  if (window->systemMenu != nullptr) DestroyMenu(window->systemMenu);
  if (window->frame != nullptr) {
    window->frame->hide();
    // Deletion waits for the event loop, because this can run inside one of the widget's own
    // handlers, for instance closeEvent by way of WM_CLOSE.
    window->frame->deleteLater();
  }
  // The handle is never handed out again, so that a stale one names no later window.
  state.windowSlots.retire(window);
}

BOOL DestroyWindow(HWND window) {
  if (!isLive(window) || window->destroying) return 0;
  // Stops a second call from the procedure, say while it handles WM_DESTROY, from starting over.
  window->destroying = true;
  if (window->frame != nullptr) window->frame->hide();
  SendMessage(window, WM_DESTROY, 0, 0);
  // A copy, because each child removes itself from the parent's list as it goes. WM_DESTROY has
  // already been sent, so the parent's procedure still finds its children alive.
  const std::vector<HWND> children = window->children;
  for (HWND child : children) DestroyWindow(child);
  // Top-level windows that this one owns go with it.
  std::vector<HWND> owned;
  // Collected before any is destroyed, since DestroyWindow erases from the set this loop walks
  // through.
  for (HWND other : layer().windows) {
    if (other != window && other->parent == window && (other->style & WS_CHILD) == 0) owned.push_back(other);
  }
  for (HWND other : owned) DestroyWindow(other);
  if (isLive(window)) destroyWindowObject(window);
  return 1;
}

// Returns whether the window was visible before, not whether the call worked: 0 also comes back
// for a successful first showing.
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
    // Set before the layout, because clientResized sends WM_SIZE only to a window that has been
    // shown. The block below sends it where the layout did not, as for a control.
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

// For a child the rectangle is that of its widget, relative to the parent's client. For a
// top-level window it is the outer one, including the desktop's frame.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!isLive(window) || window->frame == nullptr) return 0;
  (void)repaint;
  if (!window->frame->isWindow()) {
    window->frame->setGeometry(x, y, std::max(0, width), std::max(0, height));
    layoutFrame(window);
    return 1;
  }
  const QRect outer(x, y, std::max(0, width), std::max(0, height));
  placeFrame(window, outer);
  // Stored after placing, since the events that placing raises can run followFrame, which may take
  // the wish as settled and clear it.
  window->wantedFrame = outer;
  if (!window->frame->isMaximized() && !window->frame->isMinimized()) window->normalFrame = outer;
  layoutFrame(window);
  return 1;
}

void followFrame(HWND window) {
  QWidget* frame = window->frame;
  if (frame == nullptr || !frame->isWindow() || frame->isMaximized() || frame->isMinimized() ||
      frame->isFullScreen())
    return;
  const QMargins margins = frameMargins(frame);
  // Say 800x600 was placed with no margins known, and the desktop then reports 4, 30, 4 and 4.
  // They differ from those assumed, so the client area shrinks to 792x566 and the outer size stays
  // 800x600. The next event finds them equal and clears the wish.
  if (!window->wantedFrame.isEmpty() && margins != window->assumedMargins) {
    // The desktop told its frame only now: the outer size wanted needs a smaller window.
    placeFrame(window, window->wantedFrame);
  } else if (!window->wantedFrame.isEmpty() && frame->isVisible() && !margins.isNull()) {
    window->wantedFrame = QRect();  // settled: from now on the window is where the user puts it
  }
  window->normalFrame = window->wantedFrame.isEmpty() ? frame->frameGeometry() : window->wantedFrame;
}

namespace {

// The handle is the screen's address and is only compared, so GetMonitorInfo finds nothing for a
// screen that has since left the list.
HMONITOR monitorOf(QScreen* screen) { return reinterpret_cast<HMONITOR>(screen); }

RECT rectOf(const QRect& rect) {
  // A RECT ends one past its last pixel, while QRect::right() is the last pixel itself. A QRect at
  // 10,20 of size 100x50 becomes 10, 20, 110, 70.
  return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  if (!isLive(window) || placement == nullptr || window->frame == nullptr) return 0;
  QWidget* frame = window->frame;
  placement->showCmd = frame->isMinimized()   ? SW_SHOWMINIMIZED
                       : frame->isMaximized() ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
  if (!frame->isWindow()) return GetWindowRect(window, &placement->rcNormalPosition);
  QRect normal;
  if (placement->showCmd == SW_SHOWNORMAL && !frame->isFullScreen()) {
    normal = window->wantedFrame.isEmpty() ? frame->frameGeometry() : window->wantedFrame;
  } else {
    // While maximised, minimised or full screen, the answer is the last normal outer rectangle
    // that followFrame or MoveWindow noted. Qt's own normal geometry leaves out the frame, so the
    // margins are added to it.
    normal = window->normalFrame.isEmpty() ? frame->normalGeometry().marginsAdded(frameMargins(frame))
                                           : window->normalFrame;
  }
  placement->rcNormalPosition = rectOf(normal);
  return 1;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (rect == nullptr || QGuiApplication::instance() == nullptr) return nullptr;
  const QRect wanted(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  QScreen* best = nullptr;
  long long bestArea = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect common = screen->geometry().intersected(wanted);
    const long long area = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
    // The comparison is strict, so of two screens covered equally the first in the list wins, and
    // an empty rectangle picks none.
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  if (best != nullptr || flags == MONITOR_DEFAULTTONULL) return monitorOf(best);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return monitorOf(QGuiApplication::primaryScreen());
  // The nearest: the least distance from the rectangle's centre to a screen.
  const QPoint centre = wanted.normalized().center();
  long long bestDistance = -1;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    // Zero when the centre lies within the screen's span, otherwise the gap to its nearer edge: x
    // = 2000 against a screen from 0 to 1919 gives 81. Squared distances order the same way, so no
    // root is needed.
    const long long dx = std::max({area.left() - centre.x(), 0, centre.x() - area.right()});
    const long long dy = std::max({area.top() - centre.y(), 0, centre.y() - area.bottom()});
    const long long distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      best = screen;
      bestDistance = distance;
    }
  }
  return monitorOf(best);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (monitor == nullptr || info == nullptr || QGuiApplication::instance() == nullptr) return 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (monitorOf(screen) != monitor) continue;
    info->rcMonitor = rectOf(screen->geometry());
    info->rcWork = rectOf(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return 1;
  }
  return 0;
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

// For an owned top-level window this is its owner.
HWND GetParent(HWND window) { return isLive(window) ? window->parent : nullptr; }

BOOL SetWindowText(HWND window, const char* text) {
  if (!isLive(window)) return 0;
  // Sent as a message so that the window's procedure handles the text, as it does the length
  // below. Null counts as empty text.
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? 1
                                                                                                        : 0;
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
  // WM_ENABLE goes out only on a change: disabling a disabled window returns 1 without a message,
  // while disabling an enabled one sends it and returns 0.
  if (wasDisabled == (enable == 0 ? 1 : 0)) return wasDisabled;
  SendMessage(window, WM_ENABLE, enable != 0 ? 1 : 0, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  return isLive(window) && window->frame != nullptr && window->frame->isEnabled();
}

HWND SetFocus(HWND window) {
  // Read before the focus moves. A handle that is not live leaves the focus where it is, and the
  // current holder is still returned.
  HWND previous = windowOfWidget(QApplication::focusWidget());
  if (isLive(window)) {
    QWidget* target = window->kind == WindowKind::control ? window->frame.data() : window->client.data();
    if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

BOOL SetProp(HWND window, const char* name, HANDLE value) {
  if (!isLive(window) || name == nullptr) return 0;
  window->properties[name] = value;
  return 1;
}

HANDLE GetProp(HWND window, const char* name) {
  if (!isLive(window) || name == nullptr) return nullptr;
  // Looked up with find, since indexing the map would add an empty entry for each unknown name.
  const auto found = window->properties.find(name);
  return found == window->properties.end() ? nullptr : found->second;
}

HANDLE RemoveProp(HWND window, const char* name) {
  if (!isLive(window) || name == nullptr) return nullptr;
  const auto found = window->properties.find(name);
  if (found == window->properties.end()) return nullptr;
  // The value is handed back to the caller, as only the entry is removed here.
  HANDLE value = found->second;
  window->properties.erase(found);
  return value;
}
