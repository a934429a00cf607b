// The memo window's template, in dialog units: the text in a read-only, word-wrapping edit with
// a vertical scroll bar, and a Close button.
#include "app/resources/memo_dialog.h"

#include "app/memo_view.h"

namespace {

constexpr DialogItemTemplate memoViewItems[] = {
    {ControlKind::edit, "", idMemoText,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_LEFT | ES_MULTILINE | ES_READONLY, 6, 6, 228, 120},
    {ControlKind::button, "Close", idMemoClose, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 98, 132, 44, 14},
};

}  // namespace

const DialogTemplate memoViewDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    30,
                                    20,
                                    240,
                                    152,
                                    nullptr,
                                    memoViewItems};
