// The grid's geometry, scrolling and painting.
#include "app/grid.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/status_line.h"
#include "app/table_code_page.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/field_value.h"

namespace {

// A scroll that moves the contents by this much redraws everything.
constexpr int32_t redrawAll = 32765;

ColumnTable& columnTable = columns();

// The blank between two columns, two characters wide; measured when the columns are laid out
// (the grid has one font), so that painting does not measure it for every cell.
int32_t columnGap = 0;

}  // namespace

// A row number that holds no record (an empty order leaves the top row on the end-of-file
// position) goes to the top instead, which never reports a read past the end.
void returnTo(int32_t record) {
  if (record < 1 || static_cast<uint32_t>(record) > state.recordCount) {
    BrowseCursor::top();
  } else {
    BrowseCursor::goTo(record);
  }
}

namespace {

int32_t textWidth(HDC dc, const char* text, int length) { return GetTextExtent(dc, text, length).cx; }

bool isHidden(int16_t i) { return columnTable[i].hidden != 0; }

// The pixels a column's text may cover: its width as laid out, 2 pixels more for a number's
// last digit, never the gap to the next column. Keeping the gap clear lets a sideways scroll
// leave nothing of a departed column in the left margin.
RECT cellRect(int16_t i, int32_t y) {
  const Column& column = columnTable[i];
  return RECT{column.screenX, y, column.screenX + columnTable.span(i) - columnGap, y + state.lineHeight};
}

// Draws on the window's white background, clipped to the cell.
void drawCell(HDC dc, const RECT& cell, int32_t x, const char* text, int length,
              const int* advances = nullptr) {
  ExtTextOut(dc, x, cell.top, ETO_OPAQUE | ETO_CLIPPED, &cell, text, static_cast<UINT>(length), advances);
}

// Calls `draw` for each column that the grid shows, from firstColumn on: hidden columns are
// passed over, and the walk ends at the first column off the screen after one was drawn.
template <class Draw>
void forEachShownColumn(Draw draw) {
  bool drawnOne = false;
  for (int16_t i = state.firstColumn; i <= state.fieldCount; ++i) {
    if (isHidden(i)) continue;
    if (columnTable[i].screenX <= 0) {
      if (drawnOne) break;
      continue;
    }
    draw(i, columnTable[i]);
    drawnOne = true;
  }
}

// Whether a column to the right of the screen, or a part of one, is still to be seen: a column
// after lastColumn, or the last field cut at the right edge while it is not yet first.
bool moreToTheRight() {
  if (state.lastColumn < state.fieldCount) return true;
  return state.firstColumn < state.lastColumn && cellRect(state.lastColumn, 0).right > state.clientWidth;
}

// Whether a column that is not hidden lies left of firstColumn, out of view.
bool shownColumnLeftOfFirst() {
  for (int16_t i = 1; i < state.firstColumn && i <= state.fieldCount; ++i) {
    if (!isHidden(i)) return true;
  }
  return false;
}

// Where each column stands on the screen now, to tell after a sideways scroll which pixels
// may be kept.
std::vector<int32_t> screenPlacement() {
  std::vector<int32_t> placement(static_cast<size_t>(state.fieldCount) + 1, 0);
  for (int16_t i = 1; i <= state.fieldCount; ++i) placement[static_cast<size_t>(i)] = columnTable[i].screenX;
  return placement;
}

// Whether moving the pixels on the screen by dx puts every column that stays on the screen
// where the new placement has it. When no column stays, every column changed and nothing on
// the screen may be kept.
bool shiftKeepsColumns(const std::vector<int32_t>& before, int32_t dx) {
  bool oneStays = false;
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    const int32_t was = before[static_cast<size_t>(i)];
    const int32_t now = columnTable[i].screenX;
    if (was <= 0 || now <= 0) continue;
    if (now != was + dx) return false;
    oneStays = true;
  }
  return oneStays;
}

// A deleted record has a "*" in the margin left of the first column; any other row clears it,
// so that a row scrolled into the place of a deleted one leaves no mark behind.
void drawDeletedMark(HDC dc, int32_t y) {
  const bool deleted = dataFile().record.ptr()[0] == '*';
  const RECT margin{0, y, state.leftMargin, y + state.lineHeight};
  const int32_t x = (state.leftMargin - textWidth(dc, "*", 1)) / 2;
  drawCell(dc, margin, x, "*", deleted ? 1 : 0);
}

// The cell a find marked stands out in white on blue.
constexpr COLORREF markedText = RGB(255, 255, 255);
constexpr COLORREF markedBack = RGB(0, 84, 166);

void drawRow(HDC dc, int32_t y) {
  const int16_t unit = state.columnUnit;
  drawDeletedMark(dc, y);
  const bool markedRow = state.markedRecord > 0 && state.markedRecord == dataFile().record_number();
  forEachShownColumn([&](int16_t i, Column& column) {
    const bool marked = markedRow && i == state.markedField;
    COLORREF textBefore = 0;
    COLORREF backBefore = 0;
    if (marked) {
      textBefore = SetTextColor(dc, markedText);
      backBefore = SetBkColor(dc, markedBack);
    }
    char* text = column.valueText;
    const size_t room = size_t{column.width} + column.decimals;  // characters before the end
    const RECT cell = cellRect(i, y);
    // The binary numbers (I + B O Y) stand right-aligned as the decimal ones do.
    const bool binaryNumber = column.type != 'N' && column.type != 'F' &&
                              vx::kind_of(column.codec) == vx::ValueKind::number;
    switch (binaryNumber ? 'N' : column.type) {
      case 'N': {
        // Right-aligned within the field's width in character units.
        const int length = column.width;
        const int32_t right = column.screenX + int32_t{unit} * column.width + 2;
        drawCell(dc, cell, right - textWidth(dc, text, length), text, length);
        break;
      }
      case 'D':
        drawCell(dc, cell, column.screenX, text, room < 8 ? static_cast<int>(room) : 8);
        break;
      case 'L':
        drawCell(dc, cell, column.screenX, text, room < 1 ? 0 : 1);
        break;
      case 'M': {
        // "MEMO" when the field names a memo block, "memo" when the record has none.
        const bool hasMemo = memoFile().block_of(std::string_view(text, column.width)) > 0;
        const size_t length = room < 4 ? room : 4;
        std::memcpy(text, hasMemo ? "MEMO" : "memo", length);
        text[length] = '\0';
        drawCell(dc, cell, column.screenX, text, static_cast<int>(length));
        break;
      }
      default: {
        // A byte the code page has no character for shows as \xNN, not as a sign that hides it.
        const std::string shown =
            tableConverter().with_undefined_bytes_written_out(std::string_view(text, column.width));
        if (shown.empty())
          drawCell(dc, cell, column.screenX, text, column.width);
        else
          drawCell(dc, cell, column.screenX, shown.c_str(), static_cast<int>(shown.size()));
        break;
      }
    }
    if (marked) {
      SetTextColor(dc, textBefore);
      SetBkColor(dc, backBefore);
    }
  });
}

}  // namespace

void layoutColumns(HDC dc, int32_t leftX, int16_t unit) {
  state.needLayout = 0;
  state.firstColumn = 1;
  columnGap = textWidth(dc, "XX", 2);
  int32_t x = leftX;
  for (int16_t i = 1; i <= state.fieldCount; ++i) {
    Column& column = columnTable[i];
    column.xStart = x;
    column.screenX = 0;
    if (x < state.clientWidth) {
      column.screenX = x;
      state.lastColumn = i;
    }
    const int32_t characters = int32_t{column.width} + column.decimals;
    const int nameLength = static_cast<int>(std::strlen(column.name));
    const int32_t w =
        characters >= nameLength ? int32_t{unit} * characters : textWidth(dc, column.name, nameLength);
    x += w + columnGap + 2;
    column.minimumSpan = column.type == 'C' || column.type == 'M' ? 2 * int32_t{unit} + columnGap + 2
                                                                 : w + columnGap + 2;
  }
  columnTable[static_cast<int16_t>(state.fieldCount + 1)].xStart = x;
}

int16_t columnEdgeAt(int32_t x, int32_t y) {
  if (state.fileOpen == 0 || y < 0 || y >= state.yFirstRow) return 0;
  int16_t found = 0;
  forEachShownColumn([&](int16_t i, Column& column) {
    const int32_t ruleEnd = column.screenX + columnTable.span(i) - columnGap - 2;
    if (x >= ruleEnd - 3 && x < column.screenX + columnTable.span(i)) found = i;
  });
  return found;
}

void setColumnSpan(HWND window, int16_t i, int32_t span) {
  if (i < 1 || i > state.fieldCount) return;
  const int32_t before = columnTable.span(i);
  columnTable.setSpan(i, span);
  if (columnTable.span(i) == before) return;
  // As after a resize: the columns placed again, the bar's need and the whole grid.
  SendMessage(window, WM_SIZE, 0, 0);
}

int16_t paintHeader(HDC dc, int32_t y) {
  forEachShownColumn([&](int16_t i, Column& column) {
    drawCell(dc, cellRect(i, y), column.screenX, column.name, static_cast<int>(std::strlen(column.name)));
    // The rule: a "-" at every pixel of the column's width as laid out, drawn as one run of
    // dashes one pixel apart. Dashes that would start right of the window are left out.
    int32_t w = columnTable.span(i) - columnGap - 2;
    if (w > state.clientWidth - column.screenX) w = state.clientWidth - column.screenX;
    if (w <= 0) return;
    const std::string dashes(static_cast<size_t>(w), '-');
    const std::vector<int> onePixel(static_cast<size_t>(w), 1);
    drawCell(dc, cellRect(i, y + state.lineHeight), column.screenX, dashes.data(), w, onePixel.data());
  });
  return 1;
}

// The text the grid shows for a value the engine reads from binary bytes, or a null one: blank
// for null, numbers in decimals, datetimes through MM/DD/YY and the time, varbinary values and
// blobs by their size.
std::string shownValue(const vx::Field& field, std::string_view value) {
  std::string shown;
  if (value.data() == nullptr) return shown;
  switch (field.codec) {
    case vx::FieldCodec::datetime:
    case vx::FieldCodec::timestamp:
      vx::append_shown_datetime(field.codec, value, shown);
      break;
    case vx::FieldCodec::varbinary:
      vx::append_byte_count(value.size(), shown);
      break;
    case vx::FieldCodec::blob: {
      const int64_t block = memoFile().block_of(value);
      vx::MemoExtent extent;
      if (block > 0 && memoFile().is_open() && memoFile().locate(static_cast<uint32_t>(block), extent) == 0)
        vx::append_byte_count(extent.length, shown);
      vx::swap_error_code(&dbContext(), 0);  // a damaged blob shows blank; --check names it
      break;
    }
    default:
      if (!vx::append_number_text(field.codec, value, shown)) shown.assign(value);
  }
  return shown;
}

bool readsAsStored(vx::FieldCodec codec) {
  return codec == vx::FieldCodec::text || codec == vx::FieldCodec::decimal || codec == vx::FieldCodec::date ||
         codec == vx::FieldCodec::logical || codec == vx::FieldCodec::memo;
}

void loadRowValues() {
  vx::IndexedDataFile& data = dataFile();
  forEachShownColumn([&](int16_t i, Column& column) {
    vx::Field* field = data.field(i);
    const size_t room = size_t{column.width} + column.decimals;
    const std::string_view value = vx::field_value(*field, vx::NullStyle::shown);
    if (value.data() == nullptr || !readsAsStored(field->codec)) {
      // Padded to the column's width: the grid draws that many characters.
      std::string shown = shownValue(*field, value);
      // A number stands at the right end of its room, as a decimal field's digits do.
      if (vx::kind_of(field->codec) == vx::ValueKind::number && shown.size() < room)
        shown.insert(0, room - shown.size(), ' ');
      shown.resize(room, ' ');
      std::memcpy(column.valueText, shown.data(), room);
      column.valueText[room] = '\0';
      return;
    }
    if (column.type == 'D') {
      const vx::Date date(vx::stored_date(*field));
      vx::Str255 shown;
      date.format(vx::StrPtr("MM/DD/YY"), shown);
      const size_t length = room < 8 ? room : 8;
      std::memcpy(column.valueText, shown.ptr(), length);
      column.valueText[length] = '\0';
      return;
    }
    const size_t length = field->len() < column.width ? field->len() : column.width;
    std::memcpy(column.valueText, field->ptr(), length);
    column.valueText[length] = '\0';
  });
}

std::vector<int16_t> shownColumns() {
  std::vector<int16_t> shown;
  forEachShownColumn([&](int16_t i, Column&) { shown.push_back(i); });
  return shown;
}

int16_t paintRows(HDC dc) {
  int32_t y = state.yFirstRow;
  int32_t rows = 0;
  const bool fullPaint = state.rowPaintMode == modeAll;
  switch (state.rowPaintMode) {
    case rowsNewBottom:
      if (state.bottomRecord != state.lastRecord) {
        returnTo(state.topRecord);
        BrowseCursor::skip(1);
        const int32_t newTop = BrowseCursor::recNo();
        returnTo(state.bottomRecord);
        BrowseCursor::skip(1);
        if (BrowseCursor::eof() || BrowseCursor::recNo() == state.lastRecord) {
          BrowseCursor::bottom();
        }
        state.topRecord = newTop;
        state.bottomRecord = BrowseCursor::recNo();
        y = state.yLastRow;
        rows = 1;
      }
      break;
    case rowsNewTop:
      if (state.topRecord != state.firstRecord) {
        returnTo(state.bottomRecord);
        if (state.linesShown >= state.linesPerPage) BrowseCursor::skip(-1);
        const int32_t newBottom = BrowseCursor::recNo();
        if (state.linesShown < state.linesPerPage) ++state.linesShown;
        returnTo(state.topRecord);
        BrowseCursor::skip(-1);
        if (BrowseCursor::bof() || BrowseCursor::recNo() == state.firstRecord) {
          BrowseCursor::top();
        }
        state.bottomRecord = newBottom;
        state.topRecord = BrowseCursor::recNo();
        rows = 1;
      }
      break;
    case modeNone:
      if (state.structOverlap == overlapTop) {
        returnTo(state.topRecord);
        rows = state.structRows + 1;
      } else if (state.structOverlap == overlapBottom) {
        y = state.yLastRow - int32_t{state.structRows} * state.lineHeight;
        returnTo(state.bottomRecord);
        const int16_t missing = static_cast<int16_t>(state.linesPerPage - state.linesShown);
        if (state.linesShown >= state.linesPerPage) {
          BrowseCursor::skip(-state.structRows);
          rows = state.structRows + 1;
        } else if (missing <= state.structRows) {
          if (missing - state.structRows != 0) BrowseCursor::skip(missing - state.structRows);
          rows = state.structRows + 1;
        }
      }
      break;
    case modeAll:
      state.topRecord = BrowseCursor::recNo();
      state.bottomRecord = state.topRecord;  // until a row is drawn
      state.linesShown = 0;
      rows = state.linesPerPage;
      break;
    default:
      break;
  }
  for (int32_t drawn = 0; drawn < rows && !BrowseCursor::eof(); ++drawn) {
    loadRowValues();
    drawRow(dc, y);
    if (fullPaint) {
      state.bottomRecord = BrowseCursor::recNo();
      ++state.linesShown;
    }
    y += state.lineHeight;
    if (BrowseCursor::skip(1) < 0) break;
  }
  state.columnPaintMode = modeNone;
  state.rowPaintMode = modeNone;
  returnTo(state.topRecord);
  return 1;
}

void gridSize(HWND window, WPARAM, LPARAM size) {
  if (size != 0) {
    state.clientWidth = LOWORD(size);
    state.clientHeight = HIWORD(size);
    state.linesPerPage = static_cast<int16_t>(state.clientHeight / state.lineHeight - 4);
  }
  MoveWindow(state.statusWindow, 0, state.clientHeight - state.statusHeight + 1, state.clientWidth,
             state.statusHeight, 1);
  SendMessage(state.statusWindow, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));

  HDC dc = GetDC(window);
  state.leftMargin = static_cast<int16_t>(2 * textWidth(dc, "X", 1));
  ReleaseDC(window, dc);

  state.yLastRow = static_cast<int16_t>(state.clientHeight - state.lineHeight - state.statusHeight - 1);
  state.yFirstRow = static_cast<int16_t>(state.yLastRow - (state.linesPerPage - 1) * state.lineHeight);
  state.yHeader = static_cast<int16_t>(state.yFirstRow - 2 * state.lineHeight);

  // The vertical range covers the whole table, however many records it has.
  int32_t range = static_cast<int32_t>(state.recordCount) - state.linesPerPage;
  if (range < 0) range = 0;
  SetScrollRange(window, SB_VERT, range == 0 ? 0 : 1, range, 0);
  SetScrollPos(window, SB_VERT, state.vScrollPos, 0);

  if (state.fileOpen) {
    // The bar is needed while any column does not fit whole: the last one ends right of the
    // window.
    const int32_t gridEnd = columnTable[static_cast<int16_t>(state.fieldCount + 1)].xStart - columnGap;
    state.needHScroll = state.fieldCount > 0 && gridEnd > state.clientWidth ? 1 : 0;
    if (state.linesPerPage >= 0 && static_cast<uint32_t>(state.linesPerPage) >= state.recordCount) {
      BrowseCursor::top();
      state.topRecord = BrowseCursor::recNo();
    }
  }
  if (state.fileOpen && state.needLayout == 0 && state.fieldCount > 0) {
    // After any resize the columns from the first one shown fill the window, and the bar
    // shows while a column is out of view on either side: a window grown while scrolled to
    // the right keeps the columns left of the first one reachable.
    placeColumns(PlaceMode::refill);
    if (shownColumnLeftOfFirst() || moreToTheRight()) state.needHScroll = 1;
  }
  if (state.needHScroll) {
    // Two fields would make the range 1 to 1, which shows no bar.
    SetScrollRange(window, SB_HORZ, 1, std::max(state.fieldCount - 1, 2), 0);
    SetScrollPos(window, SB_HORZ, state.hScrollPos, 0);
  } else {
    SetScrollRange(window, SB_HORZ, 0, 0, 1);
  }
  paintEverythingNext();
  state.structOverlap = 0;
  // The full paint starts where the cursor stands; a scroll that did nothing may have left it
  // on the bottom row.
  if (state.fileOpen) returnTo(state.topRecord);

  if (size == 0) {
    SetScrollPos(window, SB_VERT, state.vScrollPos, 0);
    SetScrollPos(window, SB_HORZ, state.hScrollPos, 1);
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
  } else if (state.structWindow != nullptr) {
    SendMessage(state.structWindow, structRetitle, 0, 0);
  }
}

void gridPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const int32_t leftX = 2 * textWidth(dc, "X", 1);

  // A repaint that the window system asked for: draw everything again, clipped to what
  // it invalidated.
  if (state.columnPaintMode == modeNone && state.rowPaintMode == modeNone) {
    paintEverythingNext();
    returnTo(state.topRecord);
  }
  if (state.needLayout) {
    layoutColumns(dc, leftX, state.columnUnit);
    // The refresh paints the whole window before this paint goes on.
    SendMessage(window, WM_SIZE, 0, 0);
    SendMessage(state.statusWindow, WM_USER, 0, 0);
    SendMessage(state.statusWindow, WM_PAINT, 0, 0);
  }
  if (state.columnPaintMode != modeNone) {
    paintHeader(dc, state.yHeader);
    state.columnPaintMode = modeNone;
  }
  if (state.rowPaintMode != modeNone) {
    paintRows(dc);
    state.rowPaintMode = modeNone;
  }
  if (state.structOverlap != 0) {
    paintRows(dc);
    state.structOverlap = 0;
  }
  EndPaint(window, &paint);
  showWhereAmI();
}

void gridHScroll(HWND window, WPARAM code, LPARAM position) {
  const int16_t count = state.fieldCount;
  int16_t hDelta = 0;
  int32_t hPixels = 0;
  const std::vector<int32_t> before = screenPlacement();
  // A jump places the columns anew and redraws the whole grid.
  auto jump = [&](PlaceMode mode) {
    hPixels = redrawAll;
    paintEverythingNext();
    placeColumns(mode);
  };
  switch (code) {
    case SB_LINEUP: {
      int16_t c = static_cast<int16_t>(state.firstColumn - 1);
      while (c >= 1 && isHidden(c)) --c;
      if (c < 1) break;
      hDelta = -1;
      hPixels = columnTable.span(c);
      state.columnPaintMode = modeShiftRight;
      state.rowPaintMode = modeAll;
      placeColumns(PlaceMode::retreat);
      break;
    }
    case SB_LINEDOWN: {
      if (!moreToTheRight()) break;
      hDelta = 1;
      const int32_t x = columnTable[static_cast<int16_t>(state.firstColumn + 1)].screenX;
      hPixels = x == 0 ? redrawAll : -(x - state.leftMargin);
      state.columnPaintMode = modeShiftLeft;
      state.rowPaintMode = modeAll;
      placeColumns(PlaceMode::advance);
      break;
    }
    case SB_PAGEUP: {
      if (state.firstColumn <= 1) break;
      const int16_t target = pageLeftTarget();
      if (target == noColumnToTheLeft) break;
      hDelta = static_cast<int16_t>(target - state.firstColumn);
      state.firstColumn = target;
      jump(PlaceMode::refill);
      break;
    }
    case SB_PAGEDOWN: {
      if (!moreToTheRight()) break;
      if (state.lastColumn >= count) {
        // Only the last field is cut: the page brings it first, as End does.
        gridHScroll(window, SB_BOTTOM, 0);
        return;
      }
      // The old last column comes first: its pixels move to the left margin.
      const int32_t x = columnTable[state.lastColumn].screenX;
      hPixels = x == 0 ? redrawAll : -(x - state.leftMargin);
      state.columnPaintMode = modeShiftLeft;
      state.rowPaintMode = modeAll;
      if (state.firstColumn != state.lastColumn) {
        hDelta = static_cast<int16_t>(state.lastColumn - state.firstColumn);
        state.firstColumn = state.lastColumn;
      } else {
        state.firstColumn = static_cast<int16_t>(state.firstColumn + 1);
        hDelta = 1;
      }
      placeColumns(PlaceMode::refill);
      break;
    }
    case SB_THUMBPOSITION: {
      const int16_t p = static_cast<int16_t>(std::clamp<int32_t>(LOWORD(position), 1, count));
      state.firstColumn = p;
      state.hScrollPos = static_cast<int16_t>(p - 1);
      hDelta = 1;
      jump(PlaceMode::refill);
      break;
    }
    case SB_TOP:
      if (state.firstColumn <= 1) break;
      state.firstColumn = 2;
      state.hScrollPos = 0;
      hDelta = 1;
      jump(PlaceMode::retreat);
      break;
    case SB_BOTTOM:
      if (!moreToTheRight()) break;
      state.firstColumn = static_cast<int16_t>(count - 1);
      state.lastColumn = count;
      state.hScrollPos = static_cast<int16_t>(count - 1);
      hDelta = 1;
      jump(PlaceMode::advance);
      break;
    default:
      break;
  }
  if (hDelta == 0) return;
  state.hScrollPos = static_cast<int16_t>(state.hScrollPos + hDelta);
  returnTo(state.topRecord);
  if (state.firstColumn == state.lastColumn || hPixels > state.clientWidth ||
      !shiftKeepsColumns(before, hPixels)) {
    paintEverythingNext();
    InvalidateRect(window, nullptr, 1);
  } else {
    // The margin keeps its deleted marks: the records stay where they are.
    const RECT columnsArea{state.leftMargin, 0, state.clientWidth, state.clientHeight};
    ScrollWindow(window, hPixels, 0, &columnsArea, &columnsArea);
  }
  if (state.needHScroll) SetScrollPos(window, SB_HORZ, state.hScrollPos, 1);
  UpdateWindow(window);
}

namespace {

// Whether a whole page of the order starts at the cursor's record; the cursor stays there.
bool fullPageFromHere() {
  if (BrowseCursor::eof()) return false;
  const int32_t here = BrowseCursor::recNo();
  BrowseCursor::skip(state.linesPerPage - 1);
  const bool full = !BrowseCursor::eof();
  returnTo(here);
  return full;
}

// Puts the cursor on the top row of the order's last page: the last record on the bottom row.
void showLastPage() {
  BrowseCursor::bottom();
  if (state.linesPerPage > 1) BrowseCursor::skip(1 - state.linesPerPage);
  if (BrowseCursor::bof() || BrowseCursor::eof()) BrowseCursor::top();
}

}  // namespace

void gridVScroll(HWND window, WPARAM code, LPARAM position) {
  int32_t vDelta = 0;
  const bool structOpen = state.structWindow != nullptr;
  // A jump shows a new page from the cursor's record, with the box at scrollPos.
  auto jump = [&](int32_t scrollPos) {
    state.topRecord = BrowseCursor::recNo();
    paintEverythingNext();
    vDelta = -state.linesPerPage;
    state.vScrollPos = scrollPos - vDelta;
  };
  switch (code) {
    case SB_LINEUP:
      returnTo(state.topRecord);
      if (BrowseCursor::recNo() == state.firstRecord) break;
      vDelta = -1;
      state.rowPaintMode = rowsNewTop;
      if (structOpen) state.structOverlap = overlapBottom;
      break;
    case SB_LINEDOWN:
      returnTo(state.bottomRecord);
      if (BrowseCursor::recNo() == state.lastRecord) break;
      vDelta = 1;
      state.rowPaintMode = rowsNewBottom;
      if (structOpen) state.structOverlap = overlapTop;
      break;
    case SB_PAGEUP:
      returnTo(state.topRecord);
      if (BrowseCursor::recNo() == state.firstRecord) break;
      vDelta = 1 - state.linesPerPage;
      BrowseCursor::skip(vDelta);
      if (BrowseCursor::bof()) {
        vDelta = -state.linesPerPage;
        state.vScrollPos = state.linesPerPage + 1;
      }
      state.topRecord = BrowseCursor::recNo();
      paintEverythingNext();
      state.structOverlap = 0;
      break;
    case SB_PAGEDOWN:
      returnTo(state.bottomRecord);
      if (BrowseCursor::recNo() == state.lastRecord) break;
      vDelta = state.linesPerPage - 1;
      // With a filter on, a page that would run short of the order's end shows its last full
      // page: the records that meet the filter fill the grid whatever the bar is asked.
      if (state.filterOn && !fullPageFromHere()) showLastPage();
      state.topRecord = BrowseCursor::recNo();
      paintEverythingNext();
      state.structOverlap = 0;
      break;
    case SB_THUMBPOSITION: {
      const int32_t p = static_cast<int32_t>(position);
      // In an index or filter order the box stands for a position in that order; in
      // record-number order it is the record number itself.
      if (state.filterOn || dataFile().selected_index() != nullptr) {
        BrowseCursor::top();
        BrowseCursor::skip(p);
      } else {
        BrowseCursor::goTo(p);
      }
      // The box at the bottom of its range, or a position past the end of the order (a
      // filter holds fewer records than the table the range covers), shows the last page.
      const int32_t rangeEnd = static_cast<int32_t>(state.recordCount) - state.linesPerPage;
      if (p >= rangeEnd || !fullPageFromHere()) showLastPage();
      jump(p - 1);
      break;
    }
    case SB_TOP:
      BrowseCursor::top();
      jump(1);
      break;
    case SB_BOTTOM:
      BrowseCursor::bottom();
      jump(static_cast<int32_t>(state.recordCount) - 1);
      break;
    default:
      break;
  }
  if (vDelta == 0) return;
  if (structOpen) {
    RECT frame;
    GetWindowRect(state.structWindow, &frame);
    int16_t rows = 0;
    if (state.structOverlap == overlapTop) {
      rows = static_cast<int16_t>(frame.top / state.lineHeight - 5);
    } else if (state.structOverlap == overlapBottom) {
      rows = static_cast<int16_t>((state.yLastRow - frame.bottom) / state.lineHeight + 4);
    }
    state.structRows = rows < 1 ? 1 : rows;
  }
  state.vScrollPos += vDelta;
  // The rows area ends under the bottom row, above the status line.
  RECT rowsArea{0, state.yFirstRow, state.clientWidth, state.yLastRow + state.lineHeight};
  ScrollWindow(window, 0, -state.lineHeight * vDelta, &rowsArea, &rowsArea);
  SetScrollPos(window, SB_VERT, state.vScrollPos, 1);
  UpdateWindow(window);
}
