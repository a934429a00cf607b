// Find and Go to record: a text looked for in the fields of the records, and a record number
// gone to, in the current order and under the filter, from the grid's current record on.
//
// The Find dialog (template "FIND") takes the text, one field or every field not hidden, case
// and whole-field choices; a find goes from the marked record (else the top row) forward or
// back and, on a match, makes that record the top row and marks the matching cell. The Go to
// dialog ("GOTORECORD") takes a record number; in an index order the grid stands on that
// record's entry.
#pragma once

#include <cstdint>

#include "app/platform/windowing.h"

// Control ids of the FIND template.
constexpr int idFindText = 541;
constexpr int idFindField = 542;
constexpr int idFindMatchCase = 543;
constexpr int idFindWholeField = 544;
constexpr int idFindOk = 545;
constexpr int idFindCancel = 546;
// Control ids of the GOTORECORD template.
constexpr int idGotoNumber = 547;
constexpr int idGotoOk = 548;
constexpr int idGotoCancel = 549;

BOOL FINDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GOTODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What a find asks, as the dialog left it (tests set it directly).
struct FindRequest {
  char text[1024] = {};     // in the table's code page
  int16_t field = 0;        // the field's number, 0 for every field not hidden
  bool matchCase = false;
  bool wholeField = false;
};
FindRequest& findRequest();

// Starts looking for the request's text from the marked record, else the top row (1 forward,
// -1 back), in the current order under the filter, on a thread of its own (the status line
// tells how far it got; Esc stops it); `includeCurrent` tests that record itself first. When it
// ends, the record found becomes the top row with its cell marked in markedRecord and
// markedField, which the grid draws highlighted; else a message says the text was not found.
// Nothing starts while a find runs.
void startFind(HWND window, int32_t direction, bool includeCurrent);
bool findRunning();
// Stops a find that is running: the grid stays where it was.
void cancelFind();
// Whether the main window turns the command down while a find runs: every one but those that
// only look at the table or the grid.
bool findRefuses(WORD command);
// The main window's commands: Find (the dialog, then a find from the top row on), Find Next,
// Find Previous and Go to record, each with its message when nothing was found.
void commandFind(HWND window);
void commandFindAgain(HWND window, int32_t direction);
void commandGotoRecord(HWND window);
// Makes record n current in the current order: 1, or 0 when the table has no such record or
// the filter hides it. In an index order the index stands on the record's entry.
int16_t gotoRecord(int32_t n);

// Forgets the cell a find marked (markedRecord and markedField of the state), as after a new
// table or a new order.
void clearFindMark();
