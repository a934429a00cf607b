#include "app/struct_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/print_job.h"
#include "app/shell.h"

StructView structView;

namespace {

StructView& view = structView;

constexpr COLORREF structTextColor = RGB(255, 255, 255);
constexpr const char* structPrintTitle = "Db Structure for ";
// The caption holds at most 79 characters.
constexpr size_t captionLimit = 79;

constexpr int headingCount = 5;
constexpr const char* headingWords[headingCount] = {"No.", "FIELD NAME", "TYPE", "WIDTH", "DEC"};
enum HeadingColumn { numberColumn, nameColumn, typeColumn, widthColumn, decimalsColumn };
// The marker of a field hidden in the grid: » in the Windows character set.
constexpr char hiddenMarker = '\xBB';

int textWidth(HDC dc, const char* text, int length) { return GetTextExtent(dc, text, length).cx; }

void drawText(HDC dc, int x, int y, const char* text) {
  TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// The structure prints on the printer's page while a printout runs; every other drawing is for
// the window.
bool onPaper(HDC dc) { return printJob.printing != 0 && dc == printJob.printerDC; }

// Fields that the column table describes; the window shows no more than that.
int16_t shownFieldCount() { return std::min(state.fieldCount, columns().fieldCount()); }

void setCaption(HWND window) {
  std::string caption = std::string("File Structure for ") + state.dataFileName;
  if (caption.size() > captionLimit) caption.resize(captionLimit);
  SetWindowText(window, caption.c_str());
}

void computeGeometry(LPARAM size) {
  if (size != 0) {
    view.structClientHeight = static_cast<int16_t>(HIWORD(size));
    // A window shrunk to a line or two still shows, and pages by, one row.
    view.visibleRows = static_cast<int16_t>(std::max(1, view.structClientHeight / view.structLineHeight - 2));
  }
  view.yBottomRow = static_cast<int16_t>(view.structClientHeight - view.structLineHeight - 1);
  view.yTopRow = static_cast<int16_t>(view.yBottomRow - (view.visibleRows - 1) * view.structLineHeight);
  view.yHeaderRow = static_cast<int16_t>(view.yTopRow - 2 * view.structLineHeight);
}

// The bar shows only while some fields lie outside the window.
void setScrollBar(HWND window) {
  if (view.visibleRows - 1 < state.fieldCount) {
    SetScrollRange(window, SB_VERT, 1, state.fieldCount - view.visibleRows + 1, 1);
    SetScrollPos(window, SB_VERT, view.scrollPos, 1);
  } else {
    SetScrollRange(window, SB_VERT, 0, 0, 1);
  }
}

void drawStructHeadings(HDC dc, int x, int y) {
  if (onPaper(dc)) {
    printLine(y, "No.  FIELD NAME  TYPE  WIDTH  DEC");
    printLine(y + printJob.printLineHeight, "---  ----------  ----  -----  ---");
    return;
  }
  const int gap = textWidth(dc, "XX", 2);
  for (int column = 0; column < headingCount; ++column) {
    const char* word = headingWords[column];
    const int wordWidth = textWidth(dc, word, static_cast<int>(std::strlen(word)));
    view.columnX[column] = static_cast<int16_t>(x);
    drawText(dc, x, y, word);
    // The fewest dashes that reach as far as the word, each drawn one measured dash width
    // after the last, so that the run ends where it was measured to end.
    constexpr int mostDashes = 32;
    const int dashWidth = std::max(1, textWidth(dc, "-", 1));
    const int count = std::clamp((wordWidth + dashWidth - 1) / dashWidth, 1, mostDashes);
    const std::string dashes(static_cast<size_t>(count), '-');
    const std::vector<int> advances(static_cast<size_t>(count), dashWidth);
    ExtTextOut(dc, x, y + view.structLineHeight, 0, nullptr, dashes.c_str(), static_cast<UINT>(count),
               advances.data());
    x += wordWidth + gap + 2;
  }
}

bool showsDecimals(const Column& column) { return column.decimals > 0 || column.type == 'N'; }

// The field's width as stored (a binary value's column on the grid is as wide as its text).
int fieldWidth(int16_t n) { return dataFile().field(n)->len(); }

void drawScreenRow(HDC dc, int16_t n, int y) {
  const Column& column = columns()[n];
  const char marker = column.hidden != 0 ? hiddenMarker : ' ';
  // The marker is the window's own character, whatever the table's code page.
  HGDIOBJ tableFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TextOut(dc, view.columnX[numberColumn] - state.columnUnit - 4, y, &marker, 1);
  SelectObject(dc, tableFont);

  char text[32];
  std::snprintf(text, sizeof text, "%3.3d", n);
  drawText(dc, view.columnX[numberColumn], y, text);
  std::snprintf(text, sizeof text, "%-10.10s", column.name);
  drawText(dc, view.columnX[nameColumn], y, text);
  std::snprintf(text, sizeof text, "   %c", column.type);
  drawText(dc, view.columnX[typeColumn], y, text);
  std::snprintf(text, sizeof text, "    %4.4d", fieldWidth(n));
  drawText(dc, view.columnX[widthColumn], y, text);
  if (showsDecimals(column)) {
    std::snprintf(text, sizeof text, "  %2.2d", column.decimals);
    drawText(dc, view.columnX[decimalsColumn], y, text);
  }
}

void drawPaperRow(int16_t n, int32_t y) {
  const Column& column = columns()[n];
  char line[64];
  if (showsDecimals(column)) {
    std::snprintf(line, sizeof line, "%3.3d  %-10.10s     %c  %4.4d   %2.2d", n, column.name, column.type,
                  fieldWidth(n), column.decimals);
  } else {
    std::snprintf(line, sizeof line, "%3.3d  %-10.10s     %c  %4.4d", n, column.name, column.type,
                  fieldWidth(n));
  }
  printLine(y, line);
}

// Every field on paper, a new page with the title and the headings again whenever the next
// row would pass the page's bottom; then the file's totals after three empty lines.
void drawPaperRows(HDC dc) {
  const int32_t lineHeight = printJob.printLineHeight;
  const int32_t firstRowY = printJob.printFirstRow + 2 * lineHeight;
  int32_t y = firstRowY;
  const int16_t count = shownFieldCount();
  for (int16_t n = 1; n <= count; ++n) {
    if (y + lineHeight > printJob.pageBottom && y > firstRowY) {
      startNextPage();
      drawStructHeadings(dc, printJob.printLeft, printJob.printTop + 2 * lineHeight);
      y = printJob.printTop + 4 * lineHeight;
    }
    drawPaperRow(n, y);
    y += lineHeight;
  }
  y += 3 * lineHeight;
  char line[80];
  std::snprintf(line, sizeof line, "# Records in File: %lu", static_cast<unsigned long>(state.recordCount));
  printLine(y, line);
  std::snprintf(line, sizeof line, "# Fields  in File: %d", state.fieldCount);
  printLine(y + lineHeight, line);
  std::snprintf(line, sizeof line, "    Record Length: %u bytes", static_cast<unsigned>(state.recordLength));
  printLine(y + 2 * lineHeight, line);
  std::snprintf(line, sizeof line, "          Version: %s (0x%02X)", std::string(dataFile().version_in_words()).c_str(),
                dataFile().version());
  printLine(y + 3 * lineHeight, line);
}

void drawStructRows(HDC dc) {
  const int16_t count = shownFieldCount();
  switch (view.paintMode) {
    case structPaintPaper:
      drawPaperRows(dc);
      break;
    case structPaintAll: {
      int y = view.yTopRow;
      int16_t n = view.firstShown;
      for (int16_t row = 0; row < view.visibleRows && n <= count; ++row, ++n, y += view.structLineHeight) {
        drawScreenRow(dc, n, y);
        view.lastShown = n;
      }
      break;
    }
    case structPaintNewBottom:
      if (view.lastShown < count) {
        ++view.firstShown;
        ++view.lastShown;
      }
      if (view.lastShown >= 1 && view.lastShown <= count) drawScreenRow(dc, view.lastShown, view.yBottomRow);
      break;
    case structPaintNewTop:
      if (view.firstShown > 1) {
        --view.firstShown;
        // The bottom row scrolls away only from a full window: after End the window holds
        // the last field alone, and one line up shows two fields.
        view.lastShown = static_cast<int16_t>(std::min<int>(view.firstShown + view.visibleRows - 1, count));
      }
      if (view.firstShown >= 1 && view.firstShown <= count) drawScreenRow(dc, view.firstShown, view.yTopRow);
      break;
    default:
      break;
  }
  view.paintMode = structPaintNone;
}

void paint(HWND window) {
  PAINTSTRUCT paintInfo;
  HDC dc = BeginPaint(window, &paintInfo);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, structTextColor);
  const int leftX = 2 * textWidth(dc, "X", 1);
  // An exposure repaints everything.
  if (view.headerDue == structPaintNone && view.paintMode == structPaintNone) {
    view.headerDue = structPaintAll;
    view.paintMode = structPaintAll;
  }
  if (view.headerDue != structPaintNone) drawStructHeadings(dc, leftX, view.yHeaderRow);
  if (view.paintMode != structPaintNone) drawStructRows(dc);
  view.headerDue = structPaintNone;
  view.paintMode = structPaintNone;
  EndPaint(window, &paintInfo);
}

// Turns a scroll request into the rows that move and the field that comes to the top; moves
// the rows already shown (the headings stay) and paints the new ones.
void scroll(HWND window, WPARAM code, LPARAM position) {
  const int16_t rows = view.visibleRows;
  const int16_t count = state.fieldCount;
  view.scrollDelta = 0;
  switch (code) {
    case SB_LINEUP:
      if (view.firstShown > 1) {
        view.scrollDelta = -1;
        view.paintMode = structPaintNewTop;
      }
      break;
    case SB_LINEDOWN:
      if (view.lastShown < count) {
        view.scrollDelta = 1;
        view.paintMode = structPaintNewBottom;
      }
      break;
    case SB_PAGEUP:
      if (view.firstShown > 1) {
        view.firstShown = static_cast<int16_t>(view.firstShown - (rows - 1));
        view.scrollDelta = static_cast<int16_t>(1 - rows);
        view.paintMode = structPaintAll;
        if (view.firstShown <= 1) {
          view.firstShown = 1;
          view.scrollDelta = static_cast<int16_t>(-rows);
          view.scrollPos = static_cast<int16_t>(rows + 1);
        }
      } else {
        view.firstShown = 1;
        view.scrollPos = 1;
        SetScrollPos(window, SB_VERT, 1, 1);
        UpdateWindow(window);
      }
      break;
    case SB_PAGEDOWN:
      if (view.lastShown < count) {
        view.firstShown = view.lastShown;
        view.scrollDelta = static_cast<int16_t>(rows - 1);
        view.paintMode = structPaintAll;
      }
      break;
    case SB_THUMBPOSITION: {
      const auto field = static_cast<int16_t>(std::clamp<LPARAM>(position, 1, std::max<int16_t>(count, 1)));
      view.firstShown = field;
      view.scrollPos = static_cast<int16_t>(field - rows);
      view.scrollDelta = rows;
      view.paintMode = structPaintAll;
      break;
    }
    case SB_TOP:
      view.firstShown = 1;
      view.scrollPos = static_cast<int16_t>(rows + 1);
      view.scrollDelta = static_cast<int16_t>(-rows);
      view.paintMode = structPaintAll;
      break;
    case SB_BOTTOM:
      // The last field alone on the top row, as the grid's Goto Bottom shows the last record.
      view.firstShown = std::max<int16_t>(count, 1);
      view.scrollPos = static_cast<int16_t>(count - 2 * rows + 1);
      view.scrollDelta = rows;
      view.paintMode = structPaintAll;
      break;
    default:  // thumb tracking among them: nothing until the box is released
      break;
  }
  if (view.scrollDelta == 0) return;
  view.scrollPos = static_cast<int16_t>(view.scrollPos + view.scrollDelta);
  RECT client;
  GetClientRect(window, &client);
  const RECT rowsArea{0, view.yTopRow, client.right, client.bottom};
  ScrollWindow(window, 0, -view.scrollDelta * view.structLineHeight, &rowsArea, &rowsArea);
  SetScrollPos(window, SB_VERT, view.scrollPos, 1);
  UpdateWindow(window);
}

LRESULT onKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  struct KeyScroll {
    WPARAM key;
    WPARAM code;
  };
  static constexpr KeyScroll keys[] = {
      {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_END, SB_BOTTOM},
      {VK_HOME, SB_TOP},     {VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN},
  };
  for (const KeyScroll& entry : keys) {
    if (entry.key == key) {
      SendMessage(window, WM_VSCROLL, entry.code, 0);
      return 0;
    }
  }
  return DefWindowProc(window, WM_KEYDOWN, key, lParam);
}

void printStructure(HWND window) {
  HDC dc = startPrintJob(window, structPrintTitle);
  if (dc == nullptr) return;
  drawStructHeadings(dc, printJob.printLeft, printJob.printFirstRow);
  view.paintMode = structPaintPaper;
  drawStructRows(dc);
  endPrintJob();
}

}  // namespace

void openStructWindow() {
  if (state.structWindow != nullptr) return;
  state.structWindow =
      CreateWindow("FileStructChild", "", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                   state.clientWidth / 4, state.yFirstRow + 64, 349, 111, state.mainWindow, state.structMenu,
                   appInstance, nullptr);
}

LRESULT FILESTRUCTCHILDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      view = StructView{};
      HDC dc = GetDC(window);
      TEXTMETRIC metrics;
      GetTextMetrics(dc, &metrics);
      ReleaseDC(window, dc);
      view.structLineHeight = static_cast<int16_t>(std::max(1, metrics.tmHeight + metrics.tmExternalLeading));
      setCaption(window);
      return 0;
    }
    case WM_SIZE:
      computeGeometry(lParam);
      setScrollBar(window);
      view.paintMode = structPaintAll;
      view.headerDue = structPaintAll;
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_KEYDOWN:
      return onKeyDown(window, wParam, lParam);
    case WM_VSCROLL:
      scroll(window, wParam, lParam);
      return 0;
    case WM_MOVE:
      if (state.statusWindow != nullptr)
        SendMessage(state.statusWindow, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == structPrintCommand) {
        printStructure(window);
        return 0;
      }
      return DefWindowProc(window, message, wParam, lParam);
    case structReset:
      setCaption(window);
      view.firstShown = 1;
      view.lastShown = 1;
      view.scrollPos = 1;
      view.paintMode = structPaintAll;
      view.headerDue = structPaintAll;
      setScrollBar(window);
      UpdateWindow(window);
      return 0;
    case structRefresh:
      InvalidateRect(window, nullptr, 1);
      SendMessage(window, structReset, 0, 0);
      return 0;
    case structRetitle:
      // Headings and rows again where they are.
      InvalidateRect(window, nullptr, 1);
      setCaption(window);
      view.paintMode = structPaintAll;
      view.headerDue = structPaintAll;
      UpdateWindow(window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      DestroyMenu(state.structMenu);
      state.structMenu = nullptr;
      return 0;
    case WM_DESTROY:
      if (state.structWindow == window) state.structWindow = nullptr;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
