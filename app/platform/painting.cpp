// Painting into the retained window images: invalid regions, paint and window device
// contexts, scrolling the pixels already shown, text and fills. Each drawing call opens its own
// short-lived painter on the image, so that a paint can run inside another one.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "app/platform/layer_internal.h"

namespace {

QRect toQRect(const RECT& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QRect clientRect(HWND window) {
  return window->image.isNull() ? QRect() : QRect(QPoint(0, 0), window->image.size());
}

BrushObject* stockBrush(int index) {
  static BrushObject brushes[] = {{0xFFFFFF, false, true}, {0xC0C0C0, false, true}, {0x808080, false, true},
                                  {0x404040, false, true}, {0x000000, false, true}, {0, true, true}};
  if (index < 0 || index >= static_cast<int>(std::size(brushes))) return nullptr;
  return &brushes[index];
}

bool drawsOnWindow(HDC dc) {
  return dc != nullptr && dc->window != nullptr && isLive(dc->window) && !dc->window->image.isNull();
}

// The area a drawing call on this DC may touch, in the window's client coordinates.
QRegion drawableRegion(HDC dc, const QRect& rect) {
  QRegion region(rect & clientRect(dc->window));
  if (dc->clipped) region &= dc->clip;
  return region;
}

// The painter of a printer's page; a page that NEWFRAME ended gives way to a new one first.
QPainter* printerPage(HDC dc) {
  if (dc->printerPainter != nullptr && dc->pageDue) {
    dc->pageDue = false;
    dc->printer->newPage();
  }
  return dc->printerPainter;
}

// A printer draws in its own font, a window in the layer's.
// A window with a font size of its own draws and measures in it.
const QFont& fontOf(HDC dc) {
  if (dc != nullptr && dc->printer != nullptr) return dc->font;
  if (dc != nullptr && isLive(dc->window) && dc->window->fontPoints > 0) return dc->window->ownFont;
  return layer().font;
}

QFontMetrics metricsFor(HDC dc) {
  if (dc != nullptr && dc->printer != nullptr) return QFontMetrics(dc->font, dc->printer);
  return QFontMetrics(fontOf(dc));
}

// The text of a drawing call, read in the character set of the DC's font.
QString decodeFor(HDC dc, const char* text, int length) {
  return dc->windowsCharset ? decodeWindowsText(text, length) : decodeText(text, length);
}

QPainter* openPainter(HDC dc, QPainter& local) {
  if (dc->printer != nullptr) return printerPage(dc);
  local.begin(&dc->window->image);
  if (dc->clipped) local.setClipRegion(dc->clip);
  return &local;
}

void finishDrawing(HDC dc, const QRegion& touched) {
  if (dc->window != nullptr && !touched.isEmpty()) repaintScreen(dc->window, touched.boundingRect());
}

// Draws text at x, y (cell top left) and records its visible characters.
void drawText(HDC dc, int x, int y, const QString& text, const std::string& bytes, const int* advances,
              const RECT* opaqueRect, bool clipToRect) {
  const QFontMetrics metrics = metricsFor(dc);
  std::vector<int> lefts(static_cast<size_t>(text.size()) + 1, 0);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int advance = advances != nullptr ? advances[i] : metrics.horizontalAdvance(text.at(i));
    lefts[static_cast<size_t>(i) + 1] = lefts[static_cast<size_t>(i)] + advance;
  }
  const int width = lefts.back();
  const int height = metrics.ascent() + metrics.descent();
  const QRect textRect(x, y, width, height);
  // The glyphs themselves, the same on a printer page and in a window.
  const auto drawGlyphs = [&](QPainter* painter) {
    painter->setPen(toQColor(dc->textColor));
    painter->setFont(fontOf(dc));
    if (advances == nullptr) {
      painter->drawText(x, y + metrics.ascent(), text);
    } else {
      for (qsizetype i = 0; i < text.size(); ++i)
        painter->drawText(x + lefts[static_cast<size_t>(i)], y + metrics.ascent(), text.mid(i, 1));
    }
  };
  if (dc->printer != nullptr) {
    QPainter* painter = printerPage(dc);
    if (painter == nullptr) return;
    painter->save();
    if (clipToRect && opaqueRect != nullptr) painter->setClipRect(toQRect(*opaqueRect));
    if (opaqueRect != nullptr) painter->fillRect(toQRect(*opaqueRect), toQColor(dc->backColor));
    drawGlyphs(painter);
    painter->restore();
    return;
  }
  if (!drawsOnWindow(dc)) return;
  HWND window = dc->window;
  QRect limit = clientRect(window);
  if (clipToRect && opaqueRect != nullptr) limit &= toQRect(*opaqueRect);
  QRegion touched;
  QPainter local;
  QPainter* painter = openPainter(dc, local);
  painter->setClipRegion(drawableRegion(dc, limit), Qt::ReplaceClip);
  if (opaqueRect != nullptr) {
    const QRect fill = toQRect(*opaqueRect);
    painter->fillRect(fill, toQColor(dc->backColor));
    const QRegion filled = drawableRegion(dc, fill & limit);
    removeCellsIn(window, filled);
    touched += filled;
  }
  const QRegion textArea = drawableRegion(dc, textRect & limit);
  if (dc->backMode == OPAQUE) painter->fillRect(textRect, toQColor(dc->backColor));
  removeCellsIn(window, textArea);
  touched += textArea;
  drawGlyphs(painter);
  painter->end();
  // One cell per character. In a single-byte code page that is one per byte; in one of several
  // bytes (UTF-8) each character's sequence is found by encoding it again, and a byte the code
  // page could not read (shown as U+FFFD) is one character.
  const bool bytePerCharacter = bytes.size() == static_cast<size_t>(text.size());
  size_t at = 0;
  for (qsizetype i = 0; i < text.size() && at < bytes.size();) {
    const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    size_t length = 1;
    if (!bytePerCharacter && text.at(i) != QChar::ReplacementCharacter)
      length = std::max<size_t>(1, encodeText(text.mid(i, units)).size());
    const auto left = static_cast<size_t>(i);
    TextCell cell{x + lefts[left], x + lefts[left + static_cast<size_t>(units)], y, height,
                  bytes.substr(at, length)};
    if (textArea.contains(QPoint(cell.centerX(), cell.centerY()))) window->cells.add(cell);
    at += length;
    i += units;
  }
  finishDrawing(dc, touched);
}

}  // namespace

QColor toQColor(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

void removeCellsIn(HWND window, const QRegion& region) { window->cells.removeIn(region); }

void TextCells::add(const TextCell& cell) {
  rows_[cell.top].push_back(cell);
  tallest_ = std::max(tallest_, cell.height);
}

void TextCells::removeIn(const QRegion& region) {
  if (region.isEmpty() || rows_.empty()) return;
  const QRect bounds = region.boundingRect();
  const bool plain = region.rectCount() == 1;
  auto row = rows_.lower_bound(bounds.top() - tallest_);
  while (row != rows_.end() && row->first <= bounds.bottom()) {
    std::erase_if(row->second, [&](const TextCell& cell) {
      const QPoint center(cell.centerX(), cell.centerY());
      return bounds.contains(center) && (plain || region.contains(center));
    });
    row = row->second.empty() ? rows_.erase(row) : std::next(row);
  }
}

void TextCells::scroll(const QRect& source, const QRect& target, int dx, int dy) {
  std::map<int, std::vector<TextCell>> moved;
  for (const auto& [top, cells] : rows_) {
    for (const TextCell& cell : cells) {
      const QPoint center(cell.centerX(), cell.centerY());
      if (source.contains(center)) {
        TextCell shifted = cell;
        shifted.left += dx;
        shifted.right += dx;
        shifted.top += dy;
        if (target.contains(shifted.centerX(), shifted.centerY())) moved[shifted.top].push_back(shifted);
      }
      // What the target does not cover still shows (the uncovered strip until it is erased).
      if (!target.contains(center)) moved[cell.top].push_back(cell);
    }
  }
  rows_ = std::move(moved);
}

std::vector<TextCell> TextCells::all() const {
  std::vector<TextCell> cells;
  for (const auto& entry : rows_) cells.insert(cells.end(), entry.second.begin(), entry.second.end());
  return cells;
}

// ---- invalid region and paints

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!isLive(window)) return 0;
  const QRect all = clientRect(window);
  const QRect area = rect == nullptr ? all : (toQRect(*rect) & all);
  if (area.isEmpty()) return 1;
  window->invalid += area;
  if (erase != 0) window->eraseDue = true;
  schedulePaint(window);
  return 1;
}

void UpdateWindow(HWND window) {
  if (!isLive(window) || window->invalid.isEmpty()) return;
  SendMessage(window, WM_PAINT, 0, 0);
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!isLive(window)) return nullptr;
  auto* dc = new DeviceContext;
  dc->window = window;
  dc->clipped = true;
  // A WM_PAINT sent while nothing is invalid draws the whole client area again.
  dc->clip = window->invalid.isEmpty() ? QRegion(clientRect(window)) : window->invalid;
  const bool erase = window->eraseDue;
  window->invalid = QRegion();
  window->eraseDue = false;
  BOOL erased = 0;
  if (erase) erased = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0 ? 1 : 0;
  if (paint != nullptr) {
    const QRect bounds = dc->clip.boundingRect();
    paint->hdc = dc;
    paint->fErase = erase && erased == 0 ? 1 : 0;
    paint->rcPaint = dc->clip.isEmpty()
                         ? RECT{}
                         : RECT{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
  }
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr || paint->hdc == nullptr) return 0;
  delete paint->hdc;
  return 1;
}

int SetWindowFontPoints(HWND window, int points) {
  if (!isLive(window)) return 0;
  if (points <= 0) {
    window->fontPoints = 0;
  } else {
    window->fontPoints = std::clamp(points, minWindowFontPoints, maxWindowFontPoints);
    window->ownFont = layer().font;
    window->ownFont.setPointSize(window->fontPoints);
  }
  return GetWindowFontPoints(window);
}

int GetWindowFontPoints(HWND window) {
  if (!isLive(window)) return 0;
  if (window->fontPoints > 0) return window->fontPoints;
  const int layerPoints = layer().font.pointSize();
  return layerPoints > 0 ? layerPoints : 10;
}

HDC GetDC(HWND window) {
  if (!isLive(window)) return nullptr;
  auto* dc = new DeviceContext;
  dc->window = window;
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  if (dc == nullptr || dc->printer != nullptr) return 0;
  delete dc;
  return 1;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
  if (!isLive(window) || window->image.isNull()) return 0;
  const QRect all = clientRect(window);
  const QRect source = scroll != nullptr ? (toQRect(*scroll) & all) : all;
  const QRect keep = clip != nullptr ? (toQRect(*clip) & all) : all;
  const QRect target = source.translated(dx, dy) & keep;
  if (!target.isEmpty()) {
    const QImage moved = window->image.copy(source);
    QPainter painter(&window->image);
    painter.setClipRect(target);
    painter.drawImage(source.topLeft() + QPoint(dx, dy), moved);
  }
  window->cells.scroll(source, target, dx, dy);
  // The invalid part inside the source moves with it.
  const QRegion invalidInside = window->invalid & QRegion(source);
  window->invalid -= QRegion(source);
  window->invalid += invalidInside.translated(dx, dy) & QRegion(keep);
  const QRegion uncovered = (QRegion(source & keep)) - QRegion(target);
  if (!uncovered.isEmpty()) {
    window->invalid += uncovered;
    window->eraseDue = true;
  }
  if (!window->invalid.isEmpty()) schedulePaint(window);
  repaintScreen(window, all);
  return 1;
}

// ---- text

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
  if (dc == nullptr || text == nullptr || length < 0) return 0;
  const std::string bytes(text, static_cast<size_t>(length));
  drawText(dc, x, y, decodeFor(dc, bytes.data(), length), bytes, nullptr, nullptr, false);
  return 1;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                const int* advances) {
  if (dc == nullptr) return 0;
  const std::string bytes = text != nullptr ? std::string(text, length) : std::string();
  const RECT* opaque = (options & ETO_OPAQUE) != 0 ? rect : nullptr;
  const int savedMode = dc->backMode;
  if (opaque != nullptr) dc->backMode = OPAQUE;
  drawText(dc, x, y, decodeFor(dc, bytes.data(), static_cast<int>(bytes.size())), bytes, advances, opaque,
           (options & ETO_CLIPPED) != 0 && rect != nullptr);
  dc->backMode = savedMode;
  return 1;
}

SIZE GetTextExtent(HDC dc, const char* text, int length) {
  const QFontMetrics metrics = metricsFor(dc);
  const int height = metrics.ascent() + metrics.descent();
  if (text == nullptr || length <= 0) return SIZE{0, height};
  const QString decoded = dc != nullptr ? decodeFor(dc, text, length) : decodeText(text, length);
  int width = 0;
  for (const QChar character : decoded) width += metrics.horizontalAdvance(character);
  return SIZE{width, height};
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  if (metrics == nullptr) return 0;
  const QFontMetrics font = metricsFor(dc);
  metrics->tmAscent = font.ascent();
  metrics->tmDescent = font.descent();
  metrics->tmHeight = font.ascent() + font.descent();
  metrics->tmInternalLeading = 0;
  metrics->tmExternalLeading = std::max(0, font.leading());
  metrics->tmAveCharWidth = font.averageCharWidth();
  metrics->tmMaxCharWidth = font.maxWidth();
  return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return 0;
  return std::exchange(dc->textColor, color);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return 0;
  return std::exchange(dc->backColor, color);
}
int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->backMode, mode);
}
void fillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (dc == nullptr || rect == nullptr || brush == nullptr || brush->null) return;
  const QRect area = toQRect(*rect);
  if (dc->printer != nullptr) {
    if (QPainter* painter = printerPage(dc)) painter->fillRect(area, toQColor(brush->color));
    return;
  }
  if (!drawsOnWindow(dc)) return;
  const QRegion region = drawableRegion(dc, area);
  QPainter local;
  QPainter* painter = openPainter(dc, local);
  painter->fillRect(area, toQColor(brush->color));
  painter->end();
  removeCellsIn(dc->window, region);
  finishDrawing(dc, region);
}

// ---- objects and system values

HGDIOBJ GetStockObject(int object) {
  static int fontTags[2] = {};
  if (object == SYSTEM_FONT) return reinterpret_cast<HGDIOBJ>(&fontTags[0]);
  if (object == ANSI_VAR_FONT) return reinterpret_cast<HGDIOBJ>(&fontTags[1]);
  return reinterpret_cast<HGDIOBJ>(stockBrush(object));
}

namespace {

bool isFont(HGDIOBJ object) {
  return object == GetStockObject(SYSTEM_FONT) || object == GetStockObject(ANSI_VAR_FONT);
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) { return new BrushObject{color, false, false}; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (dc == nullptr || !isFont(object)) return nullptr;
  HGDIOBJ previous = GetStockObject(dc->windowsCharset ? ANSI_VAR_FONT : SYSTEM_FONT);
  dc->windowsCharset = object == GetStockObject(ANSI_VAR_FONT);
  return previous;
}

COLORREF systemColor(int index) {
  const QPalette palette = QApplication::instance() != nullptr ? QApplication::palette() : QPalette();
  QColor color;
  switch (index) {
    case COLOR_WINDOW:
      color = palette.color(QPalette::Base);
      break;
    case COLOR_WINDOWTEXT:
      color = palette.color(QPalette::Text);
      break;
    case COLOR_BTNFACE:
      color = palette.color(QPalette::Button);
      break;
    case COLOR_BTNTEXT:
      color = palette.color(QPalette::ButtonText);
      break;
    case COLOR_SCROLLBAR:
      color = palette.color(QPalette::Window);
      break;
    default:
      color = palette.color(QPalette::Window);
      break;
  }
  return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
             static_cast<BYTE>(color.blue()));
}

HBRUSH GetSysColorBrush(int index) {
  auto& brush = layer().systemColorBrushes[index];
  if (brush == nullptr) brush = std::make_unique<BrushObject>(BrushObject{systemColor(index), false, true});
  brush->color = systemColor(index);
  return brush.get();
}

int GetSystemMetrics(int index) {
  QStyle* style = QApplication::instance() != nullptr ? QApplication::style() : nullptr;
  switch (index) {
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return style != nullptr ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CYCAPTION:
      return style != nullptr ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    case SM_CYMENU:
      return QFontMetrics(layer().font).height() + 8;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      QScreen* screen = QGuiApplication::primaryScreen();
      if (screen == nullptr) return 0;
      return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    default:
      return 0;
  }
}
