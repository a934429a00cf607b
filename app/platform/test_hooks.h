// What tests use to drive the layer without a person or a display (Qt's offscreen platform):
// input as a user would give it, scripted answers for modal dialogs and message boxes, and
// read-back of what a window shows now, as text and as pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/windowing.h"

namespace platform_test {

// Creates the application object on the offscreen platform once; later calls do nothing.
void startHeadless();
// Destroys every window, forgets the window classes, posted messages, the quit message and
// queued modal answers, so that the next test starts from nothing.
void resetLayer();
// Delivers everything pending: posted messages (to their windows directly, as a modal loop
// does), deferred paints and Qt's own events. Input messages stay queued for GetMessage.
void pumpEvents();
// Runs the message loop of a program: GetMessage / TranslateAccelerator / TranslateMessage /
// DispatchMessage until the queue is empty (or WM_QUIT); answers 0, or 1 when WM_QUIT came.
int runQueuedMessages(HWND acceleratorWindow, HACCEL accelerators);
// Queues a message as a menu command is queued; 0 for a destroyed window.
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the handle names a window that has not been destroyed.
bool windowExists(HWND window);
// The window objects that hold memory now (every window and control not yet destroyed), and
// the bytes of memory their home holds: what a destroyed window must give back.
size_t windowObjectCount();
size_t windowObjectBytes();
// Whether part of the window waits to be painted; the bounding rectangle of that part in
// *bounds (empty when none).
bool invalidRect(HWND window, RECT* bounds);

// Watches every message a procedure is called with, before the procedure sees it; none to stop.
using MessageSpy = std::function<void(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;
void setMessageSpy(MessageSpy spy);

// ---- Input, through the same path as the real keyboard: Qt's shortcut handling (menu
// mnemonics) first, then the layer; the key ends up as WM_KEYDOWN / WM_SYSKEYDOWN in the queue
// that GetMessage reads.
struct Keys {
  bool control = false;
  bool alt = false;
  bool shift = false;
};
// With Alt the Alt key itself goes down first and comes up last, as on a keyboard; VK_MENU is
// Alt pressed and released alone.
void pressKey(HWND window, WPARAM virtualKey, Keys modifiers = {});
// The close box, a resize of the client area, minimizing and restoring, as the desktop does.
void closeByUser(HWND window);
void resizeClient(HWND window, int width, int height);
void minimize(HWND window);
void restore(HWND window);

// ---- Menus as the user moves through them. The position is that of the menu bar or popup.
void openMenuBarItem(HWND window, int position);  // the popup opens, highlighted
// The mouse moves over an item of the menu bar without a click, then off the bar.
void hoverMenuBarItem(HWND window, int position);
void leaveMenuBar(HWND window);
void highlightMenuItem(HMENU popup, int position);  // in an open popup
void chooseMenuItem(HMENU popup, int position);     // as a click: the menu closes, WM_COMMAND follows
void closeMenus(HWND window);
// What the user sees of an item: its text with "&", enabled, checked, shortcut text after "\t".
struct ShownMenuItem {
  std::string text;
  bool separator = false;
  bool enabled = false;
  bool checked = false;
  bool popup = false;
  UINT command = 0;  // what choosing it sends; 0 for a separator or a popup
};
std::vector<ShownMenuItem> shownMenu(HMENU menu);
// The item of a command as the user sees it, looking through the popups; command 0 when the
// menu has no such item.
ShownMenuItem shownMenuCommand(HMENU menu, UINT command);

// ---- Scroll bars as the user works them.
void clickScrollBar(HWND window, int bar, WPARAM code);    // SB_LINEUP .. SB_BOTTOM
void dragScrollThumb(HWND window, int bar, int position);  // drags, then releases
// Turns the mouse wheel over the window's client area by whole notches, positive towards the
// user (down the records), negative away.
void turnWheel(HWND window, int notches, Keys modifiers = {});
// Drags the files (paths as the system spells them) over the window and drops them, as a file
// manager does; false when the window refused them while they were dragged.
bool dropFiles(HWND window, const std::vector<std::string>& paths);
bool scrollBarShown(HWND window, int bar);
int shownScrollPos(HWND window, int bar);  // where the user sees the thumb
std::pair<int, int> shownScrollRange(HWND window, int bar);  // its least and greatest position

// ---- Modal dialogs and message boxes. Each one that starts takes the next queued answer and
// is recorded. A message box answer returns the button to press. A dialog answer works the
// dialog's controls (below) with the dialog running; the dialog ends with the value its
// procedure gave EndDialog, or with 0 when the answer returns without that. Without a queued
// answer a message box is answered IDOK and a dialog ends with 0 at once.
struct ModalInfo {
  bool messageBox = false;
  std::string templateName;  // dialogs
  std::string caption;
  std::string text;       // message boxes
  UINT style = 0;         // message boxes: MB_*; dialogs: the template's style
  HWND window = nullptr;  // the dialog, or the message box's owner
  HWND owner = nullptr;
};
using ModalAnswer = std::function<int(const ModalInfo&)>;
void answerNextModal(ModalAnswer answer);
std::vector<ModalInfo> shownModals();  // every modal since the last reset, in order
void clearShownModals();
int pendingModalAnswers();

// Control actions inside a running dialog, as the user does them; each sends the control's
// notification to the dialog procedure.
void typeText(HWND dialog, int id, const std::string& text);  // replaces the edit's text
void clickButton(HWND dialog, int id);
void selectListItem(HWND dialog, int id, int index);  // list or combo box; -1 for none
void toggleListItem(HWND dialog, int id, int index);  // multiple-selection list box
void doubleClickListItem(HWND dialog, int id, int index);
void pressDialogKey(HWND dialog, WPARAM virtualKey);  // VK_RETURN, VK_ESCAPE
// Texts as the program reads them back (8-bit, in the control's encoding); typeText takes
// text the same way.
std::vector<std::string> listItems(HWND dialog, int id);
// What the user reads: a list's items and a window's title bar, in UTF-8.
std::vector<std::string> shownListTexts(HWND dialog, int id);
// Whether the user can read a list's item whole: it is drawn uncut and, when it is wider than
// the list, the list scrolls sideways far enough to show its end.
bool listItemReadableWhole(HWND dialog, int id, int index);
std::string shownTitle(HWND window);
bool controlEnabled(HWND dialog, int id);
// Dialog geometry in pixels relative to the dialog's client area.
RECT controlRect(HWND dialog, int id);
// Every control of a dialog in template order as the user sees it: its class ("Static",
// "Edit", "ListBox", "ComboBox", "Button"), the text it shows, its rectangle (as controlRect),
// the pixels the ink of that text covers on one line in the control's font, and for a list
// box the number of whole rows it shows.
struct ShownControl {
  std::string className;
  std::string text;
  RECT rect;
  SIZE textInk;
  int wholeRows = 0;
};
std::vector<ShownControl> shownControls(HWND dialog);

// ---- Printers. setPrinters puts a fixed set in place of the system's printers: each [devices]
// key with its "driver,port[,port...]" value, and the [windows] device "name,driver,port"; the
// windows are told of the change as when the system's printers change. useSystemPrinters goes
// back to the system's. printToFile names the PDF file that the next printout on the PDF
// printer writes, instead of asking; without one, that printout is cancelled.
void setPrinters(const std::vector<std::pair<std::string, std::string>>& devices,
                 const std::string& defaultDevice);
void useSystemPrinters();
void printToFile(const std::string& path);

// ---- What a window shows now. A text run is a stretch of characters drawn in one call that
// is still visible: erasing, opaque fills and newer text remove the characters they cover,
// ScrollWindow moves them. Runs are in 8-bit text as drawn.
struct TextRun {
  int x = 0;
  int y = 0;
  std::string text;
};
std::vector<TextRun> shownTextRuns(HWND window);  // top to bottom, then left to right
// One string per distinct y, top to bottom: its runs left to right, joined by one blank.
std::vector<std::string> shownTextLines(HWND window);

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row by row
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};
Bitmap grabClient(HWND window);
// A double click of the left button at a point of the window's client area.
void doubleClick(HWND window, int x, int y);
// The text on the desktop's clipboard, in UTF-8.
std::string clipboardText();  // the retained image of the client area
// Saves a picture of the screen (all windows and open menus) as PNG; answers success.
bool saveScreenPicture(const std::string& path);

}  // namespace platform_test
