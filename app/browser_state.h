// BrowserState: the one record of the browser's global state, read and written by the main
// window, the grid, the dialogs, the structure window and printing. It lives for the whole run;
// the initial values are those at program start. "bool" fields hold 0 or 1.
#pragma once

#include <climits>
#include <cstdint>

#include "app/platform/windowing.h"

// Room for a path of this platform, its terminator included.
constexpr int fileNameSize = PATH_MAX;
// Room for typed keys, filter values and message texts.
constexpr int textBufferSize = 1024;
constexpr int indexSlotCount = 10;
// Menu command of index slot s is firstIndexCommand + s.
constexpr int16_t firstIndexCommand = 100;

// Private messages of the structure window.
constexpr UINT structReset = WM_USER;
constexpr UINT structRefresh = WM_USER + 1;
constexpr UINT structRetitle = WM_USER + 2;

// The paint modes: what the next paint of the grid must draw, in BrowserState's
// columnPaintMode and rowPaintMode.
constexpr int16_t modeNone = 0;
constexpr int16_t modeAll = 16;
constexpr int16_t modeShiftLeft = 32;
constexpr int16_t modeShiftRight = 64;
constexpr int16_t rowsNewTop = 1;
constexpr int16_t rowsNewBottom = 2;
constexpr int16_t overlapTop = 4;
constexpr int16_t overlapBottom = 8;

// currentIndex right after a data file was opened: no index has been chosen yet.
constexpr int16_t noIndexChosen = -3;
// closeSlot when OK was pressed in the Close Index dialog with no line selected.
constexpr int16_t noSlotPicked = -4;
// hideMode: what the Hide/Unhide dialog does on entry, and what it leaves when any field is
// hidden afterwards.
constexpr int16_t unhidingFields = 0;
constexpr int16_t hidingFields = 1;
constexpr int16_t someFieldsHidden = -2;
// matchStyle of the filter: the field's text as a whole, or only its beginning.
constexpr int16_t partialMatch = 1;
constexpr int16_t exactMatch = 2;

struct BrowserState {
  int16_t fileOpen = 0;
  char dataFileName[fileNameSize] = {};  // as typed or picked in the Open dialog
  int16_t needLayout = 0;                // lay the columns out at the next paint
  int16_t fieldCount = 0;
  uint32_t recordCount = 0;
  uint16_t recordLength = 0;
  // Record numbers are kept whole, so that files of more than 32,767 records browse too.
  int32_t firstRecord = 0;  // first record of the current order (index and filter honoured)
  int32_t lastRecord = 0;
  int32_t topRecord = 0;     // record on the top grid row
  int32_t bottomRecord = 0;  // record on the bottom grid row
  int16_t linesShown = 0;    // grid rows that held a record at the last full paint

  int16_t indexCount = 0;    // slots 0..indexCount-1 are in use
  int16_t currentIndex = 0;  // noIndexChosen after a data file was opened
  int16_t otherIndex = 0;    // handed back by the index operations
  int16_t closeSlot = 0;     // picked in the Close Index dialog, or noSlotPicked
  int16_t noIndexYet = 1;    // no index opened since the data file: no separator in the menu
  char indexNames[indexSlotCount][fileNameSize] = {};
  int16_t indexMenuIds[indexSlotCount] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};

  int16_t filterOn = 0;
  char filterText[textBufferSize] = {};
  char filterFieldName[13] = {};  // the name in the first 12, the type letter in the 13th
  int16_t filterOperator = 0;     // 0 EQ, 1 NE, 2 GT, 3 LT, 4 LE, 5 GE
  int16_t matchStyle = partialMatch;
  int16_t caseSensitive = 0;
  char seekText[textBufferSize] = {};
  int32_t markedRecord = 0;  // the record and field of the cell a find marked; 0 for none
  int16_t markedField = 0;
  int16_t hideMode = unhidingFields;
  char messageText[textBufferSize] = {};  // scratch for message box texts

  int16_t firstColumn = 1;  // first and last grid column placed
  int16_t lastColumn = 0;
  int16_t needHScroll = 0;
  int32_t vScrollPos = 1;  // whole, so that the thumb follows tables of millions of records
  int16_t hScrollPos = 1;
  int16_t columnPaintMode = 0;  // what the next paint must draw
  int16_t rowPaintMode = 0;
  int16_t structOverlap = 0;  // rows to draw again next to the structure window
  int16_t structRows = 0;

  int16_t lineHeight = 0;    // character height plus external leading of the window's font
  int16_t columnUnit = 0;    // pixels per field character: average width × 1.5, truncated
  int16_t statusHeight = 0;  // character height plus two window borders
  int16_t clientWidth = 0;
  int16_t clientHeight = 0;
  int16_t linesPerPage = 0;
  int16_t leftMargin = 0;
  int16_t yHeader = 0;
  int16_t yFirstRow = 0;
  int16_t yLastRow = 0;

  HWND mainWindow = nullptr;
  HWND statusWindow = nullptr;
  HWND structWindow = nullptr;  // none while the structure window is closed
  HMENU mainMenu = nullptr;
  HMENU structMenu = nullptr;
};

extern BrowserState state;

// The next paint draws the grid's header and every row.
void paintEverythingNext();

// The instance the program runs as (its resources).
extern HINSTANCE appInstance;
