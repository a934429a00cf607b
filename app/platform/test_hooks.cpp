// The layer's hooks for tests: input as the user gives it, scripted modals, read-back.
#include "app/platform/test_hooks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>

#include "app/platform/layer_internal.h"

// Qt's own entry for a key that may be a shortcut; what its test library uses as well.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Stands in for the user once startHeadless ran: modals take their answers from the queue and
// are recorded, and the message spy sees every message.
class TestHooks : public LayerHooks {
 public:
  bool answerModal(HWND window, bool messageBox, const std::string& templateName, const std::string& caption,
                   const std::string& text, UINT style, HWND owner, int* answer) override;
  void watchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (spy) spy(window, message, wParam, lParam);
  }
  const PrinterProfile* fixedPrinters() override { return printers.has_value() ? &*printers : nullptr; }
  // Without a name given, the document is cancelled: tests show no file dialog.
  bool answerPrintFileName(std::string* name) override {
    name->clear();
    if (!printFiles.empty()) {
      *name = std::move(printFiles.front());
      printFiles.pop_front();
    }
    return true;
  }

  std::deque<platform_test::ModalAnswer> answers;
  std::vector<platform_test::ModalInfo> shown;
  platform_test::MessageSpy spy;
  std::optional<PrinterProfile> printers;
  std::deque<std::string> printFiles;
};

TestHooks& scripts() {
  static TestHooks instance;
  return instance;
}

int qtKeyOf(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return Qt::Key_A + static_cast<int>(key - 'A');
  if (key >= '0' && key <= '9') return Qt::Key_0 + static_cast<int>(key - '0');
  if (key >= VK_F1 && key <= VK_F12) return Qt::Key_F1 + static_cast<int>(key - VK_F1);
  switch (key) {
    case VK_PRIOR:
      return Qt::Key_PageUp;
    case VK_NEXT:
      return Qt::Key_PageDown;
    case VK_END:
      return Qt::Key_End;
    case VK_HOME:
      return Qt::Key_Home;
    case VK_LEFT:
      return Qt::Key_Left;
    case VK_UP:
      return Qt::Key_Up;
    case VK_RIGHT:
      return Qt::Key_Right;
    case VK_DOWN:
      return Qt::Key_Down;
    case VK_INSERT:
      return Qt::Key_Insert;
    case VK_DELETE:
      return Qt::Key_Delete;
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_BACK:
      return Qt::Key_Backspace;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_OEM_PLUS:
      return Qt::Key_Plus;
    case VK_OEM_MINUS:
      return Qt::Key_Minus;
    default:
      return 0;
  }
}

QWidget* controlWidget(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? control->frame.data() : nullptr;
}

void processAll() {
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace

bool TestHooks::answerModal(HWND window, bool messageBox, const std::string& templateName,
                            const std::string& caption, const std::string& text, UINT style, HWND owner,
                            int* answer) {
  platform_test::ModalInfo info;
  info.messageBox = messageBox;
  info.templateName = templateName;
  info.caption = caption;
  info.text = text;
  info.style = style;
  info.window = messageBox ? owner : window;
  info.owner = owner;
  shown.push_back(info);
  const int defaultAnswer = !messageBox                                                        ? 0
                            : ((style & 0x0F) == MB_YESNO || (style & 0x0F) == MB_YESNOCANCEL) ? IDYES
                            : (style & 0x0F) == MB_ABORTRETRYIGNORE                            ? IDABORT
                            : (style & 0x0F) == MB_RETRYCANCEL                                 ? IDRETRY
                                                                                               : IDOK;
  if (answers.empty()) {
    *answer = defaultAnswer;
    return true;
  }
  platform_test::ModalAnswer script = std::move(answers.front());
  answers.pop_front();
  ++layer().procedureDepth;  // the script stands for the modal loop
  *answer = script(info);
  --layer().procedureDepth;
  return true;
}

namespace platform_test {

void startHeadless() {
  if (QCoreApplication::instance() == nullptr) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vantorix-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)application;
  }
  layer().hooks = &scripts();
  ensureEventHub();
}

void resetLayer() {
  Layer& state = layer();
  for (HWND window : std::vector<HWND>(state.windows.begin(), state.windows.end())) {
    if (isLive(window) && (window->parent == nullptr || (window->style & WS_CHILD) == 0))
      DestroyWindow(window);
  }
  for (HWND window : std::vector<HWND>(state.windows.begin(), state.windows.end())) {
    if (isLive(window)) destroyWindowObject(window);
  }
  for (HMENU menu : std::vector<HMENU>(state.menus.begin(), state.menus.end())) {
    if (state.menus.count(menu) != 0) DestroyMenu(menu);
  }
  state.classes.clear();
  state.queue.clear();
  state.quitPending = false;
  state.quitCode = 0;
  state.keyState = 0;
  state.accelerators.clear();
  scripts().spy = nullptr;
  scripts().answers.clear();
  scripts().shown.clear();
  scripts().printers.reset();
  scripts().printFiles.clear();
  processAll();
  state.queue.clear();
}

void setPrinters(const std::vector<std::pair<std::string, std::string>>& devices,
                 const std::string& defaultDevice) {
  scripts().printers = PrinterProfile{devices, defaultDevice};
  announcePrinterChange();
}

void useSystemPrinters() {
  scripts().printers.reset();
  announcePrinterChange();
}

void printToFile(const std::string& path) { scripts().printFiles.push_back(path); }

void setMessageSpy(MessageSpy spy) { scripts().spy = std::move(spy); }

void pumpEvents() {
  layer().inGetMessage = false;
  processAll();
}

bool windowExists(HWND window) { return isLive(window); }

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::postMessage(window, message, wParam, lParam);
}

size_t windowObjectCount() { return layer().windowSlots.liveObjects(); }

size_t windowObjectBytes() { return layer().windowSlots.committedBytes(); }

bool invalidRect(HWND window, RECT* bounds) {
  if (!isLive(window)) return false;
  const QRect invalid = window->invalid.boundingRect();
  if (bounds != nullptr) {
    *bounds = window->invalid.isEmpty()
                  ? RECT{}
                  : RECT{invalid.left(), invalid.top(), invalid.right() + 1, invalid.bottom() + 1};
  }
  return !window->invalid.isEmpty();
}

int runQueuedMessages(HWND acceleratorWindow, HACCEL accelerators) {
  Layer& state = layer();
  auto settle = [&state]() {
    state.inGetMessage = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    state.inGetMessage = false;
  };
  settle();
  while (!state.queue.empty()) {
    MSG message;
    GetMessage(&message, nullptr, 0, 0);
    if (accelerators == nullptr || TranslateAccelerator(acceleratorWindow, accelerators, &message) == 0) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    settle();
  }
  if (state.quitPending) {
    state.quitPending = false;
    return 1;
  }
  return 0;
}

void pressKey(HWND window, WPARAM virtualKey, Keys modifiers) {
  if (!isLive(window) || window->client == nullptr) return;
  QWidget* target = window->client;
  QWidget* top = target->window();
  top->activateWindow();
  target->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  Qt::KeyboardModifiers qtModifiers;
  if (modifiers.control) qtModifiers |= Qt::ControlModifier;
  if (modifiers.alt) qtModifiers |= Qt::AltModifier;
  if (modifiers.shift) qtModifiers |= Qt::ShiftModifier;
  const int key = qtKeyOf(virtualKey);
  QString text;
  if (!modifiers.control && !modifiers.alt && virtualKey >= 'A' && virtualKey <= 'Z') {
    text = QChar(static_cast<char16_t>(modifiers.shift ? virtualKey : virtualKey + 32));
  }
  QObject* receiver = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target;
  const auto sendAlt = [receiver](QEvent::Type type) {
    // Going down, the Alt key is among the modifiers; coming up, no longer.
    QKeyEvent alt(type, Qt::Key_Alt, type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
    QApplication::sendEvent(receiver, &alt);
  };
  if (virtualKey == VK_MENU) {
    if (qt_sendShortcutOverrideEvent(receiver, 0, Qt::Key_Alt, Qt::AltModifier, QString(), false, 1)) return;
    sendAlt(QEvent::KeyPress);
    sendAlt(QEvent::KeyRelease);
    return;
  }
  if (modifiers.alt) sendAlt(QEvent::KeyPress);
  if (!qt_sendShortcutOverrideEvent(receiver, 0, key, qtModifiers, text, false, 1)) {
    QKeyEvent press(QEvent::KeyPress, key, qtModifiers, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, qtModifiers, text);
    QApplication::sendEvent(receiver, &release);
  }
  if (modifiers.alt) sendAlt(QEvent::KeyRelease);
}

void closeByUser(HWND window) {
  if (isLive(window) && window->frame != nullptr) window->frame->close();
  QCoreApplication::processEvents();
}

void resizeClient(HWND window, int width, int height) {
  if (!isLive(window) || window->frame == nullptr || window->client == nullptr) return;
  const QSize extra = window->frame->size() - window->client->size();
  window->frame->resize(width + extra.width(), height + extra.height());
  QCoreApplication::processEvents();
  if (isLive(window)) layoutFrame(window);
}

void minimize(HWND window) {
  if (isLive(window) && window->frame != nullptr) window->frame->showMinimized();
  QCoreApplication::processEvents();
}

void restore(HWND window) {
  if (isLive(window) && window->frame != nullptr) window->frame->showNormal();
  QCoreApplication::processEvents();
}

void openMenuBarItem(HWND window, int position) {
  if (!isLive(window) || window->menuBar == nullptr) return;
  window->frame->activateWindow();
  QCoreApplication::processEvents();
  const QList<QAction*> actions = window->menuBar->actions();
  if (position < 0 || position >= actions.size()) return;
  window->menuBar->setActiveAction(actions.at(position));
  QCoreApplication::processEvents();
}

void hoverMenuBarItem(HWND window, int position) {
  if (!isLive(window) || window->menuBar == nullptr) return;
  const QList<QAction*> actions = window->menuBar->actions();
  if (position < 0 || position >= actions.size()) return;
  const QPointF over = window->menuBar->actionGeometry(actions.at(position)).center();
  QMouseEvent move(QEvent::MouseMove, over, window->menuBar->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(window->menuBar, &move);
  QCoreApplication::processEvents();
}

void leaveMenuBar(HWND window) {
  if (!isLive(window) || window->menuBar == nullptr) return;
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(window->menuBar, &leave);
  QCoreApplication::processEvents();
}

void highlightMenuItem(HMENU popup, int position) {
  if (popup == nullptr || layer().menus.count(popup) == 0 || popup->popupWidget == nullptr) return;
  const QList<QAction*> actions = popup->popupWidget->actions();
  if (position < 0 || position >= actions.size()) return;
  popup->popupWidget->setActiveAction(actions.at(position));
  QCoreApplication::processEvents();
}

void chooseMenuItem(HMENU popup, int position) {
  if (popup == nullptr || layer().menus.count(popup) == 0 || popup->popupWidget == nullptr) return;
  const QList<QAction*> actions = popup->popupWidget->actions();
  if (position < 0 || position >= actions.size()) return;
  QAction* action = actions.at(position);
  while (QWidget* open = QApplication::activePopupWidget()) open->close();
  if (action->isEnabled()) action->trigger();
  QCoreApplication::processEvents();
}

void closeMenus(HWND window) {
  while (QWidget* open = QApplication::activePopupWidget()) open->close();
  if (isLive(window) && window->menuBar != nullptr) window->menuBar->setActiveAction(nullptr);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

namespace {

QList<QAction*> shownActions(HMENU menu) {
  if (menu == nullptr || layer().menus.count(menu) == 0) return {};
  if (menu->bar && menu->window != nullptr && isLive(menu->window) && menu->window->menuBar != nullptr)
    return menu->window->menuBar->actions();
  if (menu->popupWidget != nullptr) return menu->popupWidget->actions();
  return {};
}

ShownMenuItem shownItem(const QAction* action) {
  ShownMenuItem item;
  const auto* model = static_cast<const MenuItem*>(action->data().value<void*>());
  const bool fileNames = model != nullptr && !action->isSeparator() && (model->flags & MF_FILENAMES) != 0;
  item.text = fileNames ? encodeFileName(action->text()) : encodeText(action->text());
  item.separator = action->isSeparator();
  item.enabled = action->isEnabled();
  item.checked = action->isChecked();
  item.popup = action->menu() != nullptr;
  if (!item.separator && !item.popup && model != nullptr) item.command = model->id;
  return item;
}

std::optional<ShownMenuItem> findShownCommand(const QList<QAction*>& actions, UINT command) {
  for (const QAction* action : actions) {
    if (action->menu() != nullptr) {
      if (auto found = findShownCommand(action->menu()->actions(), command)) return found;
      continue;
    }
    const ShownMenuItem item = shownItem(action);
    if (!item.separator && item.command == command) return item;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ShownMenuItem> shownMenu(HMENU menu) {
  std::vector<ShownMenuItem> items;
  for (const QAction* action : shownActions(menu)) items.push_back(shownItem(action));
  return items;
}

ShownMenuItem shownMenuCommand(HMENU menu, UINT command) {
  return findShownCommand(shownActions(menu), command).value_or(ShownMenuItem{});
}

void clickScrollBar(HWND window, int bar, WPARAM code) {
  if (!isLive(window) || (bar != SB_HORZ && bar != SB_VERT) || window->bars[bar].widget == nullptr) return;
  static const std::map<WPARAM, QAbstractSlider::SliderAction> actions = {
      {SB_LINEUP, QAbstractSlider::SliderSingleStepSub}, {SB_LINEDOWN, QAbstractSlider::SliderSingleStepAdd},
      {SB_PAGEUP, QAbstractSlider::SliderPageStepSub},   {SB_PAGEDOWN, QAbstractSlider::SliderPageStepAdd},
      {SB_TOP, QAbstractSlider::SliderToMinimum},        {SB_BOTTOM, QAbstractSlider::SliderToMaximum}};
  const auto found = actions.find(code);
  if (found != actions.end()) window->bars[bar].widget->triggerAction(found->second);
}

void dragScrollThumb(HWND window, int bar, int position) {
  if (!isLive(window) || (bar != SB_HORZ && bar != SB_VERT) || window->bars[bar].widget == nullptr) return;
  QScrollBar* slider = window->bars[bar].widget;
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  if (isLive(window)) slider->setSliderDown(false);
}

bool dropFiles(HWND window, const std::vector<std::string>& paths) {
  if (!isLive(window) || window->frame == nullptr) return false;
  QWidget* frame = window->frame;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
  data.setUrls(urls);
  const QPoint inside = frame->rect().center();
  QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame, &drop);
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

void turnWheel(HWND window, int notches, Keys modifiers) {
  if (!isLive(window) || window->client == nullptr) return;
  Qt::KeyboardModifiers qtModifiers;
  if (modifiers.control) qtModifiers |= Qt::ControlModifier;
  if (modifiers.alt) qtModifiers |= Qt::AltModifier;
  if (modifiers.shift) qtModifiers |= Qt::ShiftModifier;
  const QPointF inside(window->client->width() / 2.0, window->client->height() / 2.0);
  QWheelEvent wheel(inside, window->client->mapToGlobal(inside), QPoint(),
                    QPoint(0, -notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, qtModifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window->client, &wheel);
}

bool scrollBarShown(HWND window, int bar) {
  return isLive(window) && (bar == SB_HORZ || bar == SB_VERT) && window->bars[bar].widget != nullptr &&
         !window->bars[bar].widget->isHidden();
}

int shownScrollPos(HWND window, int bar) {
  if (!scrollBarShown(window, bar)) return 0;
  return window->bars[bar].widget->value();
}

std::pair<int, int> shownScrollRange(HWND window, int bar) {
  if (!scrollBarShown(window, bar)) return {0, 0};
  return {window->bars[bar].widget->minimum(), window->bars[bar].widget->maximum()};
}

void answerNextModal(ModalAnswer answer) { scripts().answers.push_back(std::move(answer)); }

std::vector<ModalInfo> shownModals() { return scripts().shown; }

void clearShownModals() { scripts().shown.clear(); }

int pendingModalAnswers() { return static_cast<int>(scripts().answers.size()); }

void typeText(HWND dialog, int id, const std::string& text) {
  QWidget* widget = controlWidget(dialog, id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(decodeWindowText(GetDlgItem(dialog, id), text.c_str()));
  } else if (auto* box = qobject_cast<QComboBox*>(widget); box != nullptr && box->isEditable()) {
    box->setEditText(decodeWindowText(GetDlgItem(dialog, id), text.c_str()));
  }
}

void clickButton(HWND dialog, int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(controlWidget(dialog, id))) button->click();
}

void selectListItem(HWND dialog, int id, int index) {
  QWidget* widget = controlWidget(dialog, id);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    if (index < 0 || index >= list->count()) {
      list->clearSelection();
    } else {
      list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
  } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
    if (index < 0 || index >= box->count()) return;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
  }
}

void toggleListItem(HWND dialog, int id, int index) {
  auto* list = qobject_cast<QListWidget*>(controlWidget(dialog, id));
  if (list == nullptr || index < 0 || index >= list->count()) return;
  QListWidgetItem* item = list->item(index);
  item->setSelected(!item->isSelected());
}

void doubleClickListItem(HWND dialog, int id, int index) {
  QWidget* widget = controlWidget(dialog, id);
  auto* list = qobject_cast<QListWidget*>(widget);
  if (list == nullptr || index < 0 || index >= list->count()) return;
  list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  if (isLive(dialog)) Q_EMIT list->itemDoubleClicked(list->item(index));
}

void pressDialogKey(HWND dialog, WPARAM virtualKey) {
  if (!isLive(dialog) || dialog->frame == nullptr) return;
  const int key = qtKeyOf(virtualKey);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(dialog->frame, &press);
}

std::vector<std::string> listItems(HWND dialog, int id) {
  std::vector<std::string> items;
  QWidget* widget = controlWidget(dialog, id);
  HWND control = GetDlgItem(dialog, id);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    for (int i = 0; i < list->count(); ++i) items.push_back(encodeWindowText(control, list->item(i)->text()));
  } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
    for (int i = 0; i < box->count(); ++i) items.push_back(encodeWindowText(control, box->itemText(i)));
  }
  return items;
}

std::vector<std::string> shownListTexts(HWND dialog, int id) {
  std::vector<std::string> items;
  if (auto* list = qobject_cast<QListWidget*>(controlWidget(dialog, id))) {
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
  }
  return items;
}

bool listItemReadableWhole(HWND dialog, int id, int index) {
  auto* list = qobject_cast<QListWidget*>(controlWidget(dialog, id));
  if (list == nullptr || index < 0 || index >= list->count()) return false;
  list->doItemsLayout();
  const QString text = list->item(index)->text();
  const int needed = list->fontMetrics().horizontalAdvance(text);
  const int room = list->viewport()->width() - 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
  if (needed <= room) return true;
  if (list->textElideMode() != Qt::ElideNone) return false;
  return list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
         list->horizontalScrollBar()->maximum() + room >= needed;
}

std::string shownTitle(HWND window) {
  if (!isLive(window) || window->frame == nullptr) return std::string();
  return window->frame->windowTitle().toStdString();
}

bool controlEnabled(HWND dialog, int id) {
  QWidget* widget = controlWidget(dialog, id);
  return widget != nullptr && widget->isEnabled();
}

RECT controlRect(HWND dialog, int id) {
  QWidget* widget = controlWidget(dialog, id);
  if (widget == nullptr) return RECT{};
  const QRect geometry = widget->geometry();
  return RECT{geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1};
}

std::vector<ShownControl> shownControls(HWND dialog) {
  std::vector<ShownControl> shown;
  if (!isLive(dialog)) return shown;
  for (HWND child : dialog->children) {
    QWidget* widget = child->frame;
    if (child->control == nullptr || widget == nullptr) continue;
    ShownControl control;
    control.className = child->className;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    control.text = encodeWindowText(child, text);
    const QRect geometry = widget->geometry();
    control.rect = RECT{geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1};
    const QFontMetrics metrics(widget->font());
    if (!text.isEmpty()) {
      const QRect ink = metrics.boundingRect(text);
      control.textInk = SIZE{ink.right() + 1, metrics.height()};
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      const int row = list->count() > 0 ? list->sizeHintForRow(0) : metrics.height();
      control.wholeRows = row > 0 ? list->viewport()->height() / row : 0;
    }
    shown.push_back(control);
  }
  return shown;
}

std::vector<TextRun> shownTextRuns(HWND window) {
  std::vector<TextRun> runs;
  if (!isLive(window)) return runs;
  std::vector<TextCell> cells = window->cells.all();
  std::sort(cells.begin(), cells.end(), [](const TextCell& a, const TextCell& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  int lastRight = 0;
  for (const TextCell& cell : cells) {
    if (runs.empty() || runs.back().y != cell.top || cell.left != lastRight)
      runs.push_back(TextRun{cell.left, cell.top, {}});
    runs.back().text += cell.bytes;
    lastRight = cell.right;
  }
  return runs;
}

std::vector<std::string> shownTextLines(HWND window) {
  std::vector<std::string> lines;
  int lastY = 0;
  for (const TextRun& run : shownTextRuns(window)) {
    if (lines.empty() || run.y != lastY) {
      lines.push_back(run.text);
      lastY = run.y;
    } else {
      lines.back() += " " + run.text;
    }
  }
  return lines;
}

Bitmap grabClient(HWND window) {
  Bitmap bitmap;
  if (!isLive(window) || window->image.isNull()) return bitmap;
  const QImage& image = window->image;
  bitmap.width = image.width();
  bitmap.height = image.height();
  bitmap.pixels.reserve(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      bitmap.pixels.push_back(RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)),
                                  static_cast<BYTE>(qBlue(pixel))));
    }
  }
  return bitmap;
}

bool saveScreenPicture(const std::string& path) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  return screen->grabWindow(0).save(QString::fromStdString(path), "PNG");
}

}  // namespace platform_test

namespace platform_test {

void doubleClick(HWND window, int x, int y) {
  if (window == nullptr || window->client == nullptr) return;
  const QPointF at(x, y);
  QMouseEvent click(QEvent::MouseButtonDblClick, at, window->client->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->client, &click);
}

std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace platform_test
