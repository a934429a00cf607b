// The windowing layer the browser is written against: windows with window procedures and
// messages, painting into retained window images, scroll bars, menus, accelerators, modal
// dialogs built from templates, message boxes, properties, profile strings, directory lists,
// printer device contexts and movable memory blocks. It is our own small API in the manner of
// a 16-bit windowing system; it is implemented over Qt 6 in the other files of this directory,
// and nothing above this directory sees Qt.
//
// Semantics the browser relies on:
// - SendMessage calls the window procedure at once and returns its result; it may re-enter a
//   procedure that is running. A menu command is posted: it waits in the queue, which is
//   emptied by GetMessage and, while a modal dialog or message box runs its own loop, by that
//   loop.
// - Every window keeps the image of what it shows. InvalidateRect grows the invalid region;
//   UpdateWindow sends WM_PAINT at once when it is not empty, also from inside another paint;
//   otherwise WM_PAINT comes later, from whichever loop runs. BeginPaint erases the invalid
//   region with the class brush (when the invalidation asked for erasing), clips to it and
//   validates it; a WM_PAINT sent while nothing is invalid paints the whole client area.
//   ScrollWindow moves the pixels already shown and invalidates the uncovered
//   strip only.
// - A window is told its client size by WM_SIZE when it is first shown and whenever the size
//   changes afterwards, also when a scroll bar appears or disappears (which sends WM_SIZE at
//   once, from inside SetScrollRange).
// - Text is 8-bit; it is shown through the layer's code page (Windows-1252 unless set
//   otherwise). Texts handed in or out (window texts, list items, edit contents) are 8-bit too.
// - Handles are pointers to objects owned by the layer; 0 (nullptr) is "none". A handle of a
//   destroyed window is ignored by every operation, and no later window gets it.
// - WPARAM and LPARAM are as wide as a pointer. Where a message packs two 16-bit values into
//   lParam (WM_SIZE, WM_COMMAND, WM_MENUSELECT, EM_SETSEL), they are the low and high word of
//   its low 32 bits; a handle that would not fit a word is not packed (see each message).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using UINT = unsigned int;
using LONG = int32_t;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using HANDLE = void*;

struct WindowObject;
struct MenuObject;
struct DeviceContext;
struct AcceleratorObject;
struct InstanceObject;
struct BrushObject;
struct CursorObject;
struct IconObject;
struct GdiObject;
struct MemoryBlock;
using HWND = WindowObject*;
using HMENU = MenuObject*;
using HDC = DeviceContext*;
using HACCEL = AcceleratorObject*;
using HINSTANCE = InstanceObject*;
using HBRUSH = BrushObject*;
using HCURSOR = CursorObject*;
using HICON = IconObject*;
using HGDIOBJ = GdiObject*;
using HGLOBAL = MemoryBlock*;

constexpr WORD LOWORD(LPARAM value) { return static_cast<WORD>(static_cast<uintptr_t>(value) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM value) {
  return static_cast<WORD>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(
      static_cast<int32_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16)));
}
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
         (static_cast<COLORREF>(blue) << 16);
}

struct POINT {
  int x = 0;
  int y = 0;
};
struct SIZE {
  int cx = 0;
  int cy = 0;
};
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure answers 1 for a message it handled, 0 for one the dialog manager should
// handle (for WM_INITDIALOG: 1 lets the dialog manager set the focus).
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// ---------------------------------------------------------------------------------------------
// Messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;  // lParam: the CREATESTRUCT*
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;  // lParam: MAKELONG(x, y) of the client area's origin
constexpr UINT WM_SIZE = 0x0005;  // wParam: SIZE_*; lParam: MAKELONG(client width, height)
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;  // wParam: 0 stops redrawing (list boxes), 1 resumes it
constexpr UINT WM_SETTEXT = 0x000C;    // lParam: const char*
constexpr UINT WM_GETTEXT = 0x000D;    // wParam: buffer size; lParam: char*; returns length
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;  // wParam: the HDC
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WININICHANGE = 0x001A;  // lParam: the section name, or 0 for all
constexpr UINT WM_KEYDOWN = 0x0100;       // wParam: VK_*
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;  // a key pressed with Alt
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;  // wParam: the control that gets the focus; lParam: the init value
constexpr UINT WM_COMMAND =
    0x0111;  // wParam: id; HIWORD(lParam): notification (0 for menus, 1 for accelerators)
constexpr UINT WM_SYSCOMMAND = 0x0112;  // wParam: SC_*
constexpr UINT WM_HSCROLL = 0x0114;     // wParam: SB_* code; lParam: the whole position (thumb codes)
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
// WM_MENUSELECT: wParam is the command id of the highlighted item, or the HMENU of the
// highlighted popup (flags then hold MF_POPUP); LOWORD(lParam) the item's flags, 0xFFFF when the
// menu closed; HIWORD(lParam) is 0 (a menu handle does not fit a word).
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MOUSEMOVE = 0x0200;  // wParam MK_ keys, lParam the client x (low), y (high)
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;  // wParam MK_ keys, lParam the client x (low), y (high)
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_CONTROL = 0x0008;
// The wheel turned with Ctrl held (without Ctrl it scrolls the window's bars): wParam
// MAKELONG(MK_ keys, the turn as a signed count, 120 a notch away from the user), lParam the
// client x (low), y (high).
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// Files dropped on a window that accepts them (DragAcceptFiles): wParam the HDROP, which the
// procedure reads with DragQueryFile and gives back with DragFinish; it lives until the
// message returns.
constexpr UINT WM_DROPFILES = 0x0233;
struct DropObject;
using HDROP = DropObject*;
void DragAcceptFiles(HWND window, BOOL accept);
// The index-th file name of the drop (as the system spells file names) cut to size - 1 bytes
// and NUL-ended; its length. Index 0xFFFFFFFF answers how many files were dropped; a null
// buffer, the name's length.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);

// Profile strings, as Windows programs kept their settings: "[section]" and "key=value" lines
// of a text file named by its path (names match without regard to case). A missing file gives
// the defaults; a damaged or unreadable one is ignored with a note on standard error. A write
// replaces the file by a rename of a new one, so that it is never left half written; a null
// value removes the key. False when the file cannot be written (noted on standard error).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText, char* buffer,
                              DWORD size, const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// A whole section at once, for a list kept in one read and one write: its entries as
// "key=value" strings, each NUL-ended, the last followed by a second NUL (an empty section:
// two NULs). When they do not fit, the answer is size - 2 and the buffer holds the entries
// that fit whole. Answers the length without the final NUL.
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName);
// Replaces every key of the section by the entries (laid out as GetPrivateProfileSection
// answers them); no entries removes the section. False, with nothing written, for an entry
// without a key and "=", or one holding a line break.
BOOL WritePrivateProfileSection(const char* section, const char* entries, const char* fileName);

constexpr UINT WM_USER = 0x0400;

// WM_SYSCOMMAND commands
constexpr WPARAM SC_KEYMENU = 0xF100;  // the menu bar taken from the keyboard

// WM_SIZE types
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Scroll codes (WM_HSCROLL, WM_VSCROLL) and bars
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINELEFT = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_LINERIGHT = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGELEFT = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_PAGERIGHT = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;  // sent when the thumb is released
constexpr WPARAM SB_THUMBTRACK = 5;     // sent while the thumb is dragged
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_LEFT = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_RIGHT = 7;
constexpr WPARAM SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// Virtual keys
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;  // Alt
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;  // Page Up
constexpr WPARAM VK_NEXT = 0x22;   // Page Down
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their own virtual keys.
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F2 = 0x71;
constexpr WPARAM VK_F3 = 0x72;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F5 = 0x74;
constexpr WPARAM VK_F6 = 0x75;
constexpr WPARAM VK_F7 = 0x76;
constexpr WPARAM VK_F8 = 0x77;
constexpr WPARAM VK_F9 = 0x78;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_F11 = 0x7A;
constexpr WPARAM VK_F12 = 0x7B;
constexpr WPARAM VK_OEM_PLUS = 0xBB;   // the "=" and "+" key, and "+" of the keypad
constexpr WPARAM VK_OEM_MINUS = 0xBD;  // the "-" key, and "-" of the keypad

// ---------------------------------------------------------------------------------------------
// Window classes and windows
constexpr UINT CS_VREDRAW = 0x0001;  // the whole client area is invalid after a height change
constexpr UINT CS_HREDRAW = 0x0002;  // likewise after a width change
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int CW_USEDEFAULT = INT32_MIN;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // none: the window erases nothing
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  DWORD style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
};

BOOL RegisterClass(const WNDCLASS* windowClass);
// Sends WM_CREATE before it returns; a procedure answering -1 to it destroys the window and
// CreateWindow returns none. A WS_POPUP or overlapped window is top-level (owned by parent when
// one is given; x, y are screen coordinates); a WS_CHILD window lies in its parent's client area.
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);  // sends WM_DESTROY, destroys the children first

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND window, int showCommand);
// A top-level window's rectangle is its outer one, the desktop's frame and title bar included,
// in screen coordinates, for MoveWindow and GetWindowRect alike, so that a rectangle read and
// set again stays where it was. Where the desktop tells the frame only once the window is
// shown, the rectangle set before is kept and the window's size corrected when the frame is
// known. A child window's rectangle is its own, in its parent's client coordinates for
// MoveWindow and in screen coordinates for GetWindowRect.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// Where a top-level window lies when it is neither maximized nor minimized (its outer
// rectangle, as GetWindowRect has it then), and how it is shown: SW_SHOWNORMAL,
// SW_SHOWMAXIMIZED or SW_SHOWMINIMIZED.
struct WINDOWPLACEMENT {
  UINT showCmd = 0;
  RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);

// The screens: the one a rectangle overlaps most, or (MONITOR_DEFAULTTONEAREST) the nearest
// one when it overlaps none; MONITOR_DEFAULTTONULL answers none then. GetMonitorInfo gives
// its rectangle and its work area (without the desktop's panels), in screen coordinates.
struct MonitorObject;
using HMONITOR = MonitorObject*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO {
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;  // MONITORINFOF_PRIMARY
};
constexpr DWORD MONITORINFOF_PRIMARY = 1;
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
HWND GetParent(HWND window);
BOOL SetWindowText(HWND window, const char* text);
int GetWindowTextLength(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);

// File names are the file system's: bytes in the locale's file-name encoding (UTF-8 here),
// never text of the code page. A window or control whose text holds file names (a title that
// names the open file, a file name field, a list of files) is marked so; its text, its items
// and what the user types into it are then decoded and encoded in that encoding. DlgDirList
// marks the list and the static text it fills. Text without such names is the same either way
// as long as it is ASCII.
BOOL SetFileNameText(HWND window, BOOL fileNames);

// Window properties: named values kept with a window until removed or the window is destroyed.
BOOL SetProp(HWND window, const char* name, HANDLE value);
HANDLE GetProp(HWND window, const char* name);
HANDLE RemoveProp(HWND window, const char* name);

// ---------------------------------------------------------------------------------------------
// Messages and the message loop
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT: GetMessage answers 0 once no other posted message is left.
void PostQuitMessage(int exitCode);
// Waits for the next posted or input message (keys for the program's windows arrive here as
// WM_KEYDOWN, or WM_SYSKEYDOWN with Alt and for F10; the Alt key's release as WM_SYSKEYUP when
// no other key went down meanwhile, else WM_KEYUP); answers 0 with WM_QUIT in message once the
// quit message is due.
BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
// The default processing: WM_CLOSE destroys the window, WM_PAINT validates, WM_ERASEBKGND
// erases with the class brush, WM_SETTEXT / WM_GETTEXT keep the window text; F10 (a system key,
// WM_SYSKEYDOWN) and Alt pressed and released alone (WM_SYSKEYUP VK_MENU) send WM_SYSCOMMAND
// SC_KEYMENU, which opens the first popup of the top-level window's menu bar; others answer 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Resources of the program (see resource_types.h for their data)
constexpr const char* IDC_ARROW = "#32512";
HCURSOR LoadCursor(HINSTANCE instance, const char* name);  // none for names the system lacks
HICON LoadIcon(HINSTANCE instance, const char* name);
HMENU LoadMenu(HINSTANCE instance, const char* name);  // names compare ignoring case
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);

// ---------------------------------------------------------------------------------------------
// Accelerators. Translated before anything else sees the key: a match sends WM_COMMAND with
// the command and notification 1 to the window and answers 1. A match whose command is a
// grayed or disabled menu item of the window's menu is swallowed without a command.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
int TranslateAccelerator(HWND window, HACCEL table, MSG* message);

// ---------------------------------------------------------------------------------------------
// Menus
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;  // also searches the popups
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_MOUSESELECT = 0x8000;
// The item's text names a file: it is shown in the file system's name encoding (as
// SetFileNameText has it for windows), not through the code page.
constexpr UINT MF_FILENAMES = 0x00010000;

BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND window);
// The window's system menu: kept as a menu object; the desktop's window manager shows its own.
HMENU GetSystemMenu(HWND window, BOOL revert);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command of the item at the position: 0xFFFFFFFF for a popup or a position with no item;
// a separator answers the id it was appended with.
UINT GetMenuItemID(HMENU menu, int position);
// Answers the previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED), or -1 when no item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Texts are those of the resource: "&" marks the mnemonic, the text after "\t" is shown as the
// shortcut. For MF_POPUP, newItem is the popup's HMENU cast to UINT_PTR.
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t newItem, const char* text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t newItem, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL DrawMenuBar(HWND window);

// ---------------------------------------------------------------------------------------------
// Painting and text
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  RECT rcPaint;  // the bounding rectangle of the region being painted
};

struct TEXTMETRIC {
  int tmHeight = 0;  // ascent + descent
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);  // draws on the whole client area, unclipped by the invalid region
int ReleaseDC(HWND window, HDC dc);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // none: the whole client area
void UpdateWindow(HWND window);
// Moves the client area's pixels by dx, dy: those inside scroll (none: the client area) are
// moved, only those landing inside clip (none: the client area) are kept; the part of the
// scrolled rectangle that no moved pixel covers becomes invalid, to be erased and painted.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Text is drawn with the cell's top left corner at x, y, in the DC's font (the window's font).
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                const int* advances);
SIZE GetTextExtent(HDC dc, const char* text, int length);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
COLORREF SetTextColor(HDC dc, COLORREF color);
// The colour an opaque text output fills its rectangle with; answers the one before.
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// The window's font. With ANSI_VAR_FONT selected, the same font reads its 8-bit text in the
// Windows character set (Windows-1252), whatever code page other text is shown through.
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int object);  // cast to HBRUSH for the brushes
HBRUSH CreateSolidBrush(COLORREF color);
// Fonts: SYSTEM_FONT and ANSI_VAR_FONT; answers the font selected before, none for others.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The size in points of the font in which the window's device contexts draw and measure (the
// layer's font at another size), kept within the bounds below; 0 or less gives the window the
// layer's font again. Both answer the size now in force.
constexpr int minWindowFontPoints = 6;
constexpr int maxWindowFontPoints = 40;
int SetWindowFontPoints(HWND window, int points);
int GetWindowFontPoints(HWND window);

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;
HBRUSH GetSysColorBrush(int index);  // a brush of the system colour, owned by the layer

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYMENU = 15;
int GetSystemMetrics(int index);

// ---------------------------------------------------------------------------------------------
// Scroll bars of a window (SB_HORZ, SB_VERT). A bar is shown while its range is not empty
// (min < max) and hidden when min == max; only the program sets the position.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // answers the old position
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);

// ---------------------------------------------------------------------------------------------
// Dialogs from templates (resource_types.h) in dialog units: x × the average width of the 52
// letters / 4, y × the character height / 8 of the dialog font.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Runs the dialog modally (the owner is disabled meanwhile) and answers the EndDialog value,
// or -1 when the template is missing. The dialog manager: Enter is a click of the default push
// button (IDOK when there is none), Escape and the close box send WM_COMMAND IDCANCEL.
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure);
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC procedure,
                   LPARAM initParam);
BOOL EndDialog(HWND dialog, int result);  // the dialog ends once its procedure returns
// MAKELONG(horizontal, vertical) base units of the dialog font, rounded to whole pixels: the
// average width of the 52 letters and the font's height. A dialog unit is a quarter of the
// horizontal one and an eighth of the vertical one (templates are placed with the exact
// average).
LONG GetDialogBaseUnits();
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
// The text of an edit control as the user typed it, in UTF-8 whatever the layer's code page,
// for text that the program converts itself; cut to size - 1 bytes at the start of a character.
int GetDlgItemTextUtf8(HWND dialog, int id, char* buffer, int size);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// Dialog manager messages
constexpr UINT DM_GETDEFID = WM_USER + 0;  // answers MAKELONG(id, 0x534B) of the default button
constexpr UINT DM_SETDEFID = WM_USER + 1;  // wParam: id of the new default push button

// Control styles (low word of the control's style)
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;  // with ES_MULTILINE: text to read, select and copy, word-wrapped
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_MODALFRAME = 0x0080;

// Notifications (HIWORD of WM_COMMAND's lParam)
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;

// Edit field messages
constexpr UINT EM_GETSEL = WM_USER + 0;      // answers MAKELONG(start, end)
constexpr UINT EM_SETSEL = WM_USER + 1;      // lParam: MAKELONG(start, end); end 0x7FFF or -1: to the end
constexpr UINT EM_LIMITTEXT = WM_USER + 21;  // wParam: most characters, 0 for no limit
// Button messages
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;  // wParam: 0 or 1
constexpr UINT BM_SETSTYLE = WM_USER + 4;  // wParam: BS_PUSHBUTTON or BS_DEFPUSHBUTTON
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
// List box messages; lParam carries a const char* for texts, indexes are from 0
constexpr UINT LB_ADDSTRING = WM_USER + 1;     // answers the index, or LB_ERR
constexpr UINT LB_INSERTSTRING = WM_USER + 2;  // wParam: index, -1 for the end
constexpr UINT LB_DELETESTRING = WM_USER + 3;  // answers the count left
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETSEL = WM_USER + 6;  // multiple selection: wParam select, LOWORD(lParam) index (-1 all)
constexpr UINT LB_SETCURSEL = WM_USER + 7;  // single selection: wParam index, -1 for none
constexpr UINT LB_GETSEL = WM_USER + 8;     // wParam: index
constexpr UINT LB_GETCURSEL = WM_USER + 9;  // LB_ERR when none
constexpr UINT LB_GETTEXT = WM_USER + 10;   // wParam: index, lParam: char* (large enough)
constexpr UINT LB_GETTEXTLEN = WM_USER + 11;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_SELECTSTRING = WM_USER + 13;  // wParam: start after (-1 all), lParam: prefix
constexpr UINT LB_DIR = WM_USER + 14;           // wParam: DDL_*, lParam: pattern
constexpr UINT LB_GETTOPINDEX = WM_USER + 15;
constexpr UINT LB_FINDSTRING = WM_USER + 16;  // by prefix, ignoring case
constexpr UINT LB_GETSELCOUNT = WM_USER + 17;
constexpr UINT LB_GETSELITEMS = WM_USER + 18;  // wParam: room, lParam: int* indexes; answers count
constexpr UINT LB_SETTABSTOPS = WM_USER + 19;  // wParam: count, lParam: const int* (dialog units)
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
// Combo box messages
constexpr UINT CB_LIMITTEXT = WM_USER + 1;
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_DELETESTRING = WM_USER + 4;
constexpr UINT CB_DIR = WM_USER + 5;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8;
constexpr UINT CB_GETLBTEXTLEN = WM_USER + 9;
constexpr UINT CB_INSERTSTRING = WM_USER + 10;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_FINDSTRING = WM_USER + 12;
constexpr UINT CB_SELECTSTRING = WM_USER + 13;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr UINT CB_SHOWDROPDOWN = WM_USER + 15;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;

// Directory lists. DlgDirList makes the directory named in pathSpec's path part current (if
// any), leaves only the file pattern in pathSpec (which must hold PATH_MAX characters), fills list
// box listId with the matching entries and shows the current directory in static staticId
// (none when 0). Directories are listed as "[name]", the parent as "[..]"; patterns match
// ignoring case. Answers 0 when the path does not exist or its directory cannot be entered or
// read (nothing changes then); errno then holds the system's reason (ENOENT for a path that is
// not there, EACCES for a directory without the permission).
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_DRIVES = 0x4000;     // this system has no drive letters: adds nothing
constexpr UINT DDL_EXCLUSIVE = 0x8000;  // only the kinds asked for, no ordinary files
int DlgDirList(HWND dialog, char* pathSpec, int listId, int staticId, UINT attributes);
// Copies the selected entry of list listId into out (PATH_MAX characters): a directory as "name/",
// a file as its name. Answers 1 for a directory, 0 for a file or no selection (out empty).
// An entry that does not fit is never cut: out is then empty.
BOOL DlgDirSelect(HWND dialog, char* out, int listId);

// ---------------------------------------------------------------------------------------------
// Message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;  // the second button is the default, not the first
constexpr UINT MB_SYSTEMMODAL = 0x1000;  // modal to the whole program here
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_FILENAMES = 0x01000000;  // the text names files (see SetFileNameText)
// Answers the button pressed (IDOK, ...), or 0 when the box could not be shown. A caption of
// none shows "Error".
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);
// Shows text in a stop box and ends the program at once with exit status 3.
[[noreturn]] void FatalAppExit(UINT action, const char* text);

// ---------------------------------------------------------------------------------------------
// Profile strings: the printers the system knows, in the layout of the old initialization
// file: [devices] has one key per printer, "driver,port[,port...]"; [windows] has device
// ("name,driver,port" of the default printer) and NullPort (a port no printer uses). A key of
// none reads every key name of the section, each NUL-terminated, the list ended by a second
// NUL; when they do not fit, the answer is size - 2. Answers the length.
// The printers are those of the system's print service (driver "CUPS", port "CUPS:") and
// always one more, "PDF File" (driver "PDF", port "FILE:"), which writes a PDF file whose name
// is asked for when the document starts. The default printer is the service's default, else
// the PDF printer. While a dialog is open, a change in the system's printers is told to every
// top-level window as WM_WININICHANGE for the section "devices".
int GetProfileString(const char* section, const char* key, const char* fallback, char* buffer, int size);

// Printer drivers: LoadLibrary finds our print back-end by the driver's file name ("CUPS.DRV",
// "PDF.DRV", letter case ignored), none for any other name. A driver exports ExtDeviceMode only.
struct DriverObject;
using HMODULE = DriverObject*;
HMODULE LoadLibrary(const char* fileName);
void FreeLibrary(HMODULE module);
using FARPROC = void (*)();
constexpr int ordinalExtDeviceMode = 90;
constexpr int ordinalDeviceMode = 13;
FARPROC GetProcAddress(HMODULE module, int ordinal);  // none for a function the driver lacks

// A printer's settings as its driver keeps them. The device name leads, as every settings
// record of a printer does; it holds a whole queue name of the print service.
constexpr int CCHDEVICENAME = 128;
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = 0;
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;  // DM_* bits of the fields below that hold a value
  int16_t dmOrientation = 0;
  int16_t dmPaperSize = 0;    // a paper of the print system's own list
  int16_t dmPaperLength = 0;  // tenths of a millimetre
  int16_t dmPaperWidth = 0;
  int16_t dmCopies = 0;
};
constexpr DWORD DM_ORIENTATION = 0x0001;
constexpr DWORD DM_PAPERSIZE = 0x0002;
constexpr DWORD DM_COPIES = 0x0100;
constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;
// ExtDeviceMode's modes: 0 answers the size of the settings record; DM_MODIFY starts from
// `input` (fields named in its dmFields), DM_PROMPT shows the printer's settings dialog
// (answering IDCANCEL when the user cancels it), DM_COPY writes the result to `output`.
constexpr WORD DM_COPY = 2;
constexpr WORD DM_PROMPT = 4;
constexpr WORD DM_MODIFY = 8;
using EXTDEVICEMODE = int (*)(HWND window, HMODULE driver, DEVMODE* output, const char* device,
                              const char* port, const DEVMODE* input, const char* profile, WORD mode);

// Printer device contexts: CreateDC(driver module name "CUPS" or "PDF", device name, port,
// settings or none) draws on pages of that printer; TextOut, ExtTextOut, GetTextExtent and
// GetTextMetrics work on it in device units, in the printer's font: the system's fixed-pitch
// font at 10 points. None when the device is not a printer of the driver.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* settings);
BOOL DeleteDC(HDC dc);
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);
constexpr int NEWFRAME = 1;
constexpr int ABORTDOC = 2;
constexpr int STARTDOC = 10;
constexpr int ENDDOC = 11;
constexpr int SP_ERROR = -1;
constexpr int SP_USERABORT = -3;  // the user cancelled (the PDF file's name was not given)
// STARTDOC: count and input are the document name; NEWFRAME ends the page; ENDDOC the document.
int Escape(HDC dc, int escape, int count, const void* input, void* output);
// The program's say over the file a printout to a file writes: once its name is known and
// before anything is written, STARTDOC asks the check, which may ask the user; FALSE ends the
// document as cancelled (SP_USERABORT). Without a check every name is written.
using PrintFileCheck = BOOL (*)(const char* fileName);
void SetPrintFileCheck(PrintFileCheck check);

// ---------------------------------------------------------------------------------------------
// Movable memory blocks
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // none when the memory is not there
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // answers none on success

// ---- The clipboard. CF_TEXT is 8-bit text ended by a zero byte in a block of GlobalAlloc,
// which other programs get through the code page. SetClipboardData takes the block over (it is
// freed by the layer) and answers it, or none when the clipboard is not open or the format is
// not CF_TEXT.
constexpr UINT CF_TEXT = 1;
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();
