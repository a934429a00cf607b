// The layer's own objects behind the handles, over Qt. Only the layer's .cpp files include this.
//
// Invariants:
// - Every live WindowObject is in Layer::windows; a handle not in it is ignored. A destroyed
//   window's object is destroyed at once, and its address never names another window
//   (WindowSlots).
// - A window has an outer widget (frame: a top-level widget, a child widget of the parent's
//   client widget, or the control widget itself) and a client widget where its image is shown.
// - image has the client size; every drawing call paints into it and then asks Qt to copy the
//   changed part to the screen. cells mirrors the characters visible in image.
// - invalid is the region WM_PAINT must still paint; paintPosted says a paint request for this
//   window is waiting in Qt's queue.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/platform/resource_types.h"
#include "app/platform/windowing.h"

class QMenu;
class QMenuBar;
class QScrollBar;
class QEventLoop;
class QPrinter;
class QPainter;
class QWheelEvent;
class QMouseEvent;
class QDragEnterEvent;
class QDropEvent;

struct BrushObject {
  COLORREF color = 0;
  bool null = false;
  bool stock = false;  // never deleted
};

struct InstanceObject {
  const ResourceSet* resources = nullptr;
};

struct CursorObject {};
struct IconObject {
  QImage image;
};
struct AcceleratorObject {
  std::vector<AcceleratorEntry> entries;
};

struct MemoryBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

// A class owns its background brush, unless that is a stock or system-colour one. Which it
// is, is settled when the class is registered: a system-colour brush belongs to the layer and
// may be gone before the class is.
struct WindowClass {
  WindowClass() = default;
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  ~WindowClass() {
    if (ownsBackground) delete background;
  }
  std::string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HBRUSH background = nullptr;
  bool ownsBackground = false;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
};

// One visible character of a window's image: its cell and its byte.
struct TextCell {
  int left = 0;
  int right = 0;
  int top = 0;
  int height = 0;
  std::string bytes = " ";  // the character in the code page: one byte, or its sequence
  int centerX() const { return (left + right) / 2; }
  int centerY() const { return top + height / 2; }
};

// The characters a window shows, kept by row (the top of their cells) so that covering a part
// of the window looks only at the rows it crosses. A character is covered when the centre of
// its cell is.
class TextCells {
 public:
  void add(const TextCell& cell);
  void removeIn(const QRegion& region);
  // Moves the characters inside source by dx, dy; those that do not land inside target are
  // gone, as are the ones that target covers.
  void scroll(const QRect& source, const QRect& target, int dx, int dy);
  std::vector<TextCell> all() const;

 private:
  std::map<int, std::vector<TextCell>> rows_;
  int tallest_ = 0;
};

enum class WindowKind { ordinary, dialog, control };

struct ScrollBarState {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  QScrollBar* widget = nullptr;
};

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU popup = nullptr;
};

struct MenuObject {
  bool bar = false;
  std::vector<MenuItem> items;
  HWND window = nullptr;         // the window whose bar this is (bars only)
  QMenu* popupWidget = nullptr;  // popups: the Qt menu showing them
};

struct DialogState {
  DLGPROC procedure = nullptr;
  bool ended = false;
  int result = 0;
  QEventLoop* loop = nullptr;
};

struct ControlState {
  ControlKind kind = ControlKind::staticText;
  DWORD style = 0;
  int id = -1;
};

struct WindowObject {
  std::string className;
  WNDPROC procedure = nullptr;
  const WindowClass* windowClass = nullptr;
  DWORD style = 0;
  std::string text;
  HWND parent = nullptr;
  std::vector<HWND> children;
  WindowKind kind = WindowKind::ordinary;
  QPointer<QWidget> frame;
  QPointer<QWidget> client;
  HMENU menu = nullptr;
  HMENU systemMenu = nullptr;
  QMenuBar* menuBar = nullptr;
  ScrollBarState bars[2];
  QPoint wheelRest;    // the part of a wheel turn too small for a line yet
  int fontPoints = 0;  // the size of the window's own font; 0: the layer's font
  QFont ownFont;       // the layer's font at fontPoints, while fontPoints is set
  std::map<std::string, HANDLE> properties;

  QImage image;
  TextCells cells;
  QRegion invalid;
  bool eraseDue = false;
  bool paintPosted = false;
  bool shownOnce = false;
  bool sizeKnown = false;
  QSize lastClientSize;
  bool minimized = false;
  // A top-level window's outer rectangle as MoveWindow set it while the desktop's frame was
  // not known yet (empty once settled), the frame it was sized for, and its outer rectangle
  // when last neither maximized nor minimized.
  QRect wantedFrame;
  QMargins assumedMargins;
  QRect normalFrame;
  bool destroying = false;
  bool fileNames = false;  // its text holds file names (SetFileNameText)

  std::unique_ptr<DialogState> dialog;
  std::unique_ptr<ControlState> control;
};

// The window objects' home (window_slots.cpp): each object at an address that no later one
// gets, its memory given back once the objects around it are gone too.
class WindowSlots {
 public:
  WindowSlots() = default;
  ~WindowSlots();
  WindowSlots(const WindowSlots&) = delete;
  WindowSlots& operator=(const WindowSlots&) = delete;
  // A new, empty object; none when the address space for windows is used up.
  WindowObject* make();
  // Destroys the object; its address is never handed out again.
  void retire(WindowObject* window);
  size_t liveObjects() const { return live_; }
  size_t committedBytes() const { return committed_; }

 private:
  bool reserve();
  char* chunkStart(size_t chunk) const;
  void giveBack(size_t chunk);

  char* base_ = nullptr;
  size_t reserved_ = 0;
  size_t next_ = 0;
  size_t live_ = 0;
  size_t committed_ = 0;
  std::map<size_t, size_t> liveInChunk_;
};

struct DeviceContext {
  HWND window = nullptr;  // none for a printer
  bool clipped = false;
  QRegion clip;
  COLORREF textColor = 0x000000;
  COLORREF backColor = 0xFFFFFF;
  int backMode = OPAQUE;
  bool windowsCharset = false;  // ANSI_VAR_FONT is selected
  // printers
  QPrinter* printer = nullptr;
  QPainter* printerPainter = nullptr;
  QFont font;               // the printer's own font
  bool writesFile = false;  // the document's file name is asked for at STARTDOC
  bool documentStarted = false;
  bool pageDue = false;  // NEWFRAME ended a page: the next drawing starts a new one
};

// The window widgets. Client widgets show the window's image; frames lay out menu bar, client
// and scroll bars and turn the desktop's requests into messages.
class ClientWidget : public QWidget {
  Q_OBJECT
 public:
  ClientWidget(HWND window, QWidget* parent);
  HWND window;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class FrameWidget : public QWidget {
  Q_OBJECT
 public:
  FrameWidget(HWND window, QWidget* parent, Qt::WindowFlags flags);
  HWND window;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class DialogFrame : public QDialog {
  Q_OBJECT
 public:
  DialogFrame(HWND window, QWidget* parent, Qt::WindowFlags flags);
  HWND window;

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Receives the layer's own events: paint requests and the wake-up of posted messages, and
// filters the keyboard for the accelerators.
class EventHub : public QObject {
  Q_OBJECT
 public:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

struct QueuedMessage {
  MSG message;
  bool input = false;
  uint32_t keyState = 0;  // modifier bits of an input message
};

// The printers as the profile strings show them: each [devices] key with its "driver,port"
// value, in order, and the [windows] device entry "name,driver,port".
struct PrinterProfile {
  std::vector<std::pair<std::string, std::string>> devices;
  std::string defaultDevice;
};
bool operator==(const PrinterProfile& a, const PrinterProfile& b);

// What a test library installs to stand in for the user; the program installs nothing, so
// modals run their own loops and no one watches the messages.
class LayerHooks {
 public:
  virtual ~LayerHooks() = default;
  // Answers a modal dialog (window) or message box (owner) about to run; true when it did,
  // with the answer in *answer.
  virtual bool answerModal(HWND window, bool messageBox, const std::string& templateName,
                           const std::string& caption, const std::string& text, UINT style, HWND owner,
                           int* answer) = 0;
  // Sees every message a procedure is called with, before the procedure does.
  virtual void watchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The printers to show instead of the system's; none for the system's.
  virtual const PrinterProfile* fixedPrinters() = 0;
  // Gives the name of the file a PDF document writes, instead of asking; true when it did (an
  // empty name cancels the document).
  virtual bool answerPrintFileName(std::string* name) = 0;
};

// The layer's global state: one per program.
struct Layer {
  std::unordered_set<HWND> windows;
  WindowSlots windowSlots;
  // The brushes of GetSysColorBrush, one per colour index. Declared before the classes that
  // use them, so that they outlive them.
  std::map<int, std::unique_ptr<BrushObject>> systemColorBrushes;
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::unordered_set<HMENU> menus;
  std::deque<QueuedMessage> queue;
  bool quitPending = false;
  int quitCode = 0;
  bool inGetMessage = false;
  int procedureDepth = 0;
  uint32_t keyState = 0;
  bool altAlone = false;  // Alt is down and no other key went down since
  EventHub* hub = nullptr;
  QFont font;
  std::vector<std::unique_ptr<InstanceObject>> instances;
  std::vector<std::unique_ptr<AcceleratorObject>> accelerators;
  std::vector<std::unique_ptr<IconObject>> icons;
  LayerHooks* hooks = nullptr;
};

Layer& layer();
bool isLive(HWND window);
// The window itself, or the top-level window that a child window lies in.
HWND topLevelOf(HWND window);
// Calls the window's procedure (dialogs: their dialog procedure, then the dialog manager).
LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void schedulePaint(HWND window);
void repaintScreen(HWND window, const QRect& rect);
// Places menu bar, client and scroll bars in the frame; sends WM_SIZE when the client size
// changed since the window was first shown.
void layoutFrame(HWND window);
// A top-level window's frame was moved or resized by the desktop: the size MoveWindow wanted
// is set again once the frame is known, and the normal rectangle follows the window.
void followFrame(HWND window);
void clientResized(HWND window);
void rebuildMenuBar(HWND window);
// The menu bar taken from the keyboard: its first enabled popup opens, highlighted.
void openMenuBarFromKeyboard(HWND window);
void rebuildPopup(HMENU menu);
HMENU menuFromTemplate(const MenuTemplate& menuTemplate, bool bar);
void attachScrollBar(HWND window, int bar);
// A turn of the mouse wheel over a window with scroll bars, as clicks on their arrows: a
// notch down is the number of lines the desktop's wheel setting gives (three unless set
// otherwise) of SB_LINEDOWN to the vertical bar; with Shift, or a sideways wheel, one
// SB_LINERIGHT a notch to the horizontal bar. A bar that is not shown takes nothing.
void scrollByWheel(HWND window, QWheelEvent* event);
// Ties a widget to its window, for windowOfWidget.
void markWidget(QWidget* widget, HWND window);
// The window that a widget belongs to (the nearest one up its parents).
HWND windowOfWidget(QWidget* widget);
void destroyWindowObject(HWND window);
void removeCellsIn(HWND window, const QRegion& region);
int keyFromQt(int qtKey);
uint32_t modifierBits(Qt::KeyboardModifiers modifiers);
constexpr uint32_t keyBitControl = 1;
constexpr uint32_t keyBitAlt = 2;
constexpr uint32_t keyBitShift = 4;
// Accelerators: whether a key with these modifier bits matches an entry of any loaded table.
bool matchesAnyAccelerator(WPARAM key, uint32_t modifiers);
void sendMenuSelect(HWND window, WPARAM item, WORD flags);
// The item of a command, searching the popups; none when the menu holds no such command.
const MenuItem* findMenuItem(HMENU menu, UINT command);
// Makes the menu the bar of a top-level window (CreateWindow with a menu).
void attachMenu(HWND window, HMENU menu);
// Queues a message for GetMessage, or for the loop of a modal dialog or message box that runs
// meanwhile; a menu command comes this way. Answers 0 for a window that is destroyed.
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Fills a rectangle with a brush, clipped as the device context is (the erase of BeginPaint).
void fillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A system colour (COLOR_*) from the desktop's palette.
COLORREF systemColor(int index);

// 8-bit text in the file system's name encoding.
QString decodeFileName(const char* text, int length = -1);
std::string encodeFileName(const QString& text);
// The 8-bit text of a window: file names when it is marked so (SetFileNameText), else text of
// the code page.
QString decodeWindowText(HWND window, const char* text, int length = -1);
std::string encodeWindowText(HWND window, const QString& text);

// 8-bit text through the code page.
QString decodeText(const char* text, int length = -1);
// 8-bit text in the Windows character set, whatever the code page.
QString decodeWindowsText(const char* text, int length);
std::string encodeText(const QString& text);
QColor toQColor(COLORREF color);

// What the dialog manager does with a message the dialog procedure left alone.
LRESULT dialogManager(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog units in pixels of the dialog font, measured as the original platform measures them:
// across, a quarter of the average width of the 52 letters; down, an eighth of the font's
// height. The average is kept exact, not rounded to a whole pixel, so that each text of a
// template has the room it had there.
struct DialogUnits {
  double x = 0;
  double y = 0;
  // A template's rectangle in pixels, each value rounded to the nearest pixel.
  QRect toPixels(int left, int top, int width, int height) const;
};
DialogUnits dialogUnits();

// Controls of dialogs
HWND createControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent, const DialogUnits& units);
LRESULT controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
void notifyParent(HWND control, WORD code);
// Groups of radio buttons are formed once all controls of a dialog exist.
void groupRadioButtons(HWND dialog);

// The object that receives the layer's events and filters the keyboard; made once the
// application object exists.
void ensureEventHub();
const DialogTemplate* findDialogTemplate(HINSTANCE instance, const char* name);
// The dialog of the template with its controls, WM_INITDIALOG sent and the focus set, not yet
// shown; modal or beside its owner. Its handle, which may be dead if WM_INITDIALOG destroyed it.
HWND createDialogWindow(const DialogTemplate& source, HWND owner, DLGPROC procedure, bool modal,
                        LPARAM initParam);

// Copies 8-bit text into a caller's buffer of `size` bytes, cut to fit and NUL-terminated;
// returns the length copied (0 without a buffer).
int copyCut(const std::string& text, char* buffer, size_t size);

// WM_WININICHANGE for "devices" to every top-level window: the system's printers changed.
void announcePrinterChange();
