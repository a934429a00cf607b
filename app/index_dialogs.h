// The Open Index dialog (template "INDEXOPEN") and the Close Index dialog ("INDEXCLOSE").
#pragma once

#include "app/platform/windowing.h"

// Control ids of the INDEXOPEN template.
constexpr int idIndexOpenHeading = 500;
constexpr int idIndexName = 502;
constexpr int idIndexDirectory = 504;
constexpr int idIndexFiles = 507;
constexpr int idIndexDirectories = 508;
constexpr int idIndexOpenOk = 509;
constexpr int idIndexOpenCancel = 510;
// Control ids of the INDEXCLOSE template.
constexpr int idIndexCloseHeading = 512;
constexpr int idIndexCloseList = 517;
constexpr int idIndexCloseOk = 519;
constexpr int idIndexCloseCancel = 520;

// Ends with what openIndexSlot answered for the confirmed name (indexOpened, indexSlotsFull or
// indexAlreadyOpen), or 0 on Cancel.
// A name that fails to open leaves it open, on "*.NTX".
BOOL OPENINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Lists the names of the slots in use, line n for slot n. Ends with 1 after storing the chosen
// slot in closeSlot (noSlotPicked when no line is selected), or 0 on Cancel.
BOOL CLOSEINDEXDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The pattern the Open Index dialog lists with; "*.NTX" each time it opens.
const char* currentIndexPathSpec();
