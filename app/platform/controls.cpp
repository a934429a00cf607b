// The controls of dialogs: static texts, edit fields, list boxes, drop-down list combo boxes
// and buttons, each a window with the control messages of its kind, telling its dialog about
// what the user did through WM_COMMAND notifications.
#include <strings.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

const char* textOf(LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  return text != nullptr ? text : "";
}

// Copies 8-bit text into a caller's buffer of unknown size, as the list messages do.
LRESULT copyOut(const std::string& text, LPARAM lParam) {
  auto* buffer = reinterpret_cast<char*>(lParam);
  if (buffer == nullptr) return LB_ERR;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<LRESULT>(text.size());
}

// A label's "&" marks its mnemonic; "&&" is a plain "&".
QString labelText(HWND control, const char* text) {
  const QString decoded = decodeWindowText(control, text);
  QString shown;
  for (qsizetype i = 0; i < decoded.size(); ++i) {
    if (decoded.at(i) == QLatin1Char('&')) {
      if (i + 1 < decoded.size() && decoded.at(i + 1) == QLatin1Char('&'))
        shown += QLatin1Char('&');
      else
        continue;
      ++i;
      continue;
    }
    shown += decoded.at(i);
  }
  return shown;
}

// Where a sorted list or combo box takes a new item: before the first that sorts after it.
template <class TextAt>
int sortedPosition(int count, const QString& text, TextAt textAt) {
  for (int i = 0; i < count; ++i) {
    if (QString::compare(textAt(i), text, Qt::CaseInsensitive) > 0) return i;
  }
  return count;
}

// The first item after `after` (from the top for -1), wrapping round, whose text begins with
// the prefix regardless of case; -1 when none does.
template <class TextAt>
int findPrefix(int count, int after, const QString& prefix, TextAt textAt) {
  for (int step = 1; step <= count; ++step) {
    const int i = ((after < 0 ? -1 : after) + step) % count;
    if (textAt(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

// A list box with tab stops draws the text after each tab at the next stop (in pixels).
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(std::vector<int> stops, QObject* parent)
      : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QStringList parts = plain.text.split(QLatin1Char('\t'));
    plain.text.clear();
    QStyle* style = plain.widget != nullptr ? plain.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    painter->save();
    painter->setPen(plain.palette.color(
        (option.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text));
    const QRect area = option.rect.adjusted(2, 0, 0, 0);
    int x = area.left();
    for (qsizetype part = 0; part < parts.size(); ++part) {
      if (part > 0) {
        const int offset = x - area.left();
        int next = offset + 8 * option.fontMetrics.averageCharWidth();
        for (int stop : stops_) {
          if (stop > offset) {
            next = stop;
            break;
          }
        }
        x = area.left() + next;
      }
      painter->drawText(QRect(x, area.top(), 32767, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        parts.at(part));
      x += option.fontMetrics.horizontalAdvance(parts.at(part));
    }
    painter->restore();
  }

 private:
  std::vector<int> stops_;
};

bool notifies(HWND control) { return (control->control->style & LBS_NOTIFY) != 0; }

bool singleSelection(HWND control) {
  return (control->control->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0;
}

LRESULT listProcedure(HWND control, QListWidget* list, UINT message, WPARAM wParam, LPARAM lParam) {
  const QSignalBlocker block(list);
  const int count = list->count();
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  const auto textAt = [list](int i) { return list->item(i)->text(); };
  switch (message) {
    case LB_ADDSTRING: {
      const QString text = decodeWindowText(control, textOf(lParam));
      const int position =
          (control->control->style & LBS_SORT) != 0 ? sortedPosition(count, text, textAt) : count;
      list->insertItem(position, text);
      return position;
    }
    case LB_INSERTSTRING: {
      const int position = index < 0 || index > count ? count : index;
      list->insertItem(position, decodeWindowText(control, textOf(lParam)));
      return position;
    }
    case LB_DELETESTRING:
      if (index < 0 || index >= count) return LB_ERR;
      delete list->takeItem(index);
      return list->count();
    case LB_RESETCONTENT:
      list->clear();
      return LB_OKAY;
    case LB_SETCURSEL:
      if (!singleSelection(control)) return LB_ERR;
      if (index < 0 || index >= count) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return index < 0 ? LB_OKAY : LB_ERR;
      }
      list->setCurrentRow(index);
      return index;
    case LB_GETCURSEL: {
      if (!singleSelection(control)) return list->currentRow() < 0 ? LB_ERR : list->currentRow();
      const auto selected = list->selectedItems();
      return selected.isEmpty() ? LB_ERR : list->row(selected.front());
    }
    case LB_SETSEL: {
      if (singleSelection(control)) return LB_ERR;
      const int item = static_cast<int16_t>(LOWORD(lParam));
      for (int i = 0; i < count; ++i) {
        if (item == -1 || i == item) list->item(i)->setSelected(wParam != 0);
      }
      return item >= count ? LB_ERR : LB_OKAY;
    }
    case LB_GETSEL:
      if (index < 0 || index >= count) return LB_ERR;
      return list->item(index)->isSelected() ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (singleSelection(control)) return LB_ERR;
      return static_cast<LRESULT>(list->selectedItems().size());
    }
    case LB_GETSELITEMS: {
      if (singleSelection(control)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int found = 0;
      for (int i = 0; i < count && found < index; ++i) {
        if (list->item(i)->isSelected()) {
          if (out != nullptr) out[found] = i;
          ++found;
        }
      }
      return found;
    }
    case LB_GETTEXT:
      if (index < 0 || index >= count) return LB_ERR;
      return copyOut(encodeWindowText(control, list->item(index)->text()), lParam);
    case LB_GETTEXTLEN:
      if (index < 0 || index >= count) return LB_ERR;
      return static_cast<LRESULT>(encodeWindowText(control, list->item(index)->text()).size());
    case LB_GETCOUNT:
      return count;
    case LB_GETTOPINDEX: {
      QListWidgetItem* top = list->itemAt(0, 0);
      return top != nullptr ? list->row(top) : 0;
    }
    case LB_FINDSTRING:
    case LB_SELECTSTRING: {
      const int i = findPrefix(count, index, decodeWindowText(control, textOf(lParam)), textAt);
      if (i < 0) return LB_ERR;
      if (message == LB_SELECTSTRING && singleSelection(control)) list->setCurrentRow(i);
      return i;
    }
    case LB_SETTABSTOPS: {
      // Stops in dialog units; none given means every 32 units.
      const auto* given = reinterpret_cast<const int*>(lParam);
      const int count = given == nullptr ? 0 : index;
      const double unit = dialogUnits().x;
      std::vector<int> stops;
      for (int i = 0; i < count; ++i) stops.push_back(static_cast<int>(given[i] * unit));
      if (stops.empty()) stops.push_back(static_cast<int>(32 * unit));
      QAbstractItemDelegate* previous = list->itemDelegate();
      list->setItemDelegate(new TabStopDelegate(std::move(stops), list));
      if (previous != nullptr && previous->parent() == list) previous->deleteLater();
      return 1;
    }
    case WM_SETREDRAW:
      list->setUpdatesEnabled(wParam != 0);
      return 0;
    default:
      return 0;
  }
}

LRESULT comboProcedure(HWND control, QComboBox* box, UINT message, WPARAM wParam, LPARAM lParam) {
  const QSignalBlocker block(box);
  const int count = box->count();
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  const auto textAt = [box](int i) { return box->itemText(i); };
  switch (message) {
    case CB_ADDSTRING: {
      const QString text = decodeWindowText(control, textOf(lParam));
      const int position =
          (control->control->style & CBS_SORT) != 0 ? sortedPosition(count, text, textAt) : count;
      box->insertItem(position, text);
      if (box->count() == 1) box->setCurrentIndex(-1);
      return position;
    }
    case CB_INSERTSTRING: {
      const int position = index < 0 || index > count ? count : index;
      box->insertItem(position, decodeWindowText(control, textOf(lParam)));
      if (box->count() == 1) box->setCurrentIndex(-1);
      return position;
    }
    case CB_DELETESTRING:
      if (index < 0 || index >= count) return CB_ERR;
      box->removeItem(index);
      return box->count();
    case CB_RESETCONTENT:
      box->clear();
      return CB_OKAY;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return box->currentIndex() < 0 ? CB_ERR : box->currentIndex();
    case CB_SETCURSEL:
      if (index < 0 || index >= count) {
        box->setCurrentIndex(-1);
        return CB_ERR;
      }
      box->setCurrentIndex(index);
      return index;
    case CB_GETLBTEXT:
      if (index < 0 || index >= count) return CB_ERR;
      return copyOut(encodeWindowText(control, box->itemText(index)), lParam);
    case CB_GETLBTEXTLEN:
      if (index < 0 || index >= count) return CB_ERR;
      return static_cast<LRESULT>(encodeWindowText(control, box->itemText(index)).size());
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
      const int i = findPrefix(count, index, decodeWindowText(control, textOf(lParam)), textAt);
      if (i < 0) return CB_ERR;
      if (message == CB_SELECTSTRING) box->setCurrentIndex(i);
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (wParam != 0)
        box->showPopup();
      else
        box->hidePopup();
      return 1;
    case CB_LIMITTEXT:
      return 1;
    case WM_GETTEXT: {
      const std::string text =
          box->currentIndex() < 0 ? std::string() : encodeWindowText(control, box->currentText());
      return copyCut(text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
    }
    case WM_GETTEXTLENGTH:
      return box->currentIndex() < 0
                 ? 0
                 : static_cast<LRESULT>(encodeWindowText(control, box->currentText()).size());
    default:
      return 0;
  }
}

LRESULT editProcedure(QLineEdit* edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_LIMITTEXT:
      edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
      return 0;
    case EM_SETSEL: {
      const int length = static_cast<int>(edit->text().size());
      int start = static_cast<int16_t>(LOWORD(lParam));
      int end = static_cast<int16_t>(HIWORD(lParam));
      if (start < 0) {
        edit->deselect();
        return 1;
      }
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
      edit->setSelection(start, end - start);
      return 1;
    }
    case EM_GETSEL: {
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int end = edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
      return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    default:
      return 0;
  }
}

LRESULT buttonProcedure(HWND control, UINT message, WPARAM wParam) {
  auto* button = qobject_cast<QAbstractButton*>(control->frame.data());
  switch (message) {
    case BM_GETCHECK:
      return button != nullptr && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (button != nullptr && button->isCheckable()) {
        const QSignalBlocker block(button);
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        // Unchecking a member of an exclusive group needs the group's exclusivity off.
        if (exclusive && wParam == 0) group->setExclusive(false);
        button->setChecked(wParam != 0);
        if (exclusive && wParam == 0) group->setExclusive(true);
      }
      return 0;
    case BM_SETSTYLE: {
      auto* push = qobject_cast<QPushButton*>(button);
      if (push != nullptr) push->setDefault((wParam & 0x0F) == BS_DEFPUSHBUTTON);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int copyCut(const std::string& text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

void notifyParent(HWND control, WORD code) {
  if (!isLive(control) || control->parent == nullptr) return;
  SendMessage(control->parent, WM_COMMAND, static_cast<WPARAM>(control->control->id), MAKELONG(0, code));
}

LRESULT controlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = control->frame;
  if (widget == nullptr) return 0;
  if (message == WM_SETTEXT) {
    control->text = textOf(lParam);
    const QString text = decodeWindowText(control, control->text.c_str());
    if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(control->control->kind == ControlKind::staticText
                         ? labelText(control, control->text.c_str())
                         : text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      edit->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
      lines->setPlainText(QString(text).replace("\r\n", "\n"));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(text);
    return 1;
  }
  if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
    if (auto* box = qobject_cast<QComboBox*>(widget))
      return comboProcedure(control, box, message, wParam, lParam);
    std::string text = control->text;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = encodeWindowText(control, edit->text());
    if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
      text = encodeWindowText(control, lines->toPlainText().replace("\n", "\r\n"));
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
    return copyCut(text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam));
  }
  if (auto* list = qobject_cast<QListWidget*>(widget))
    return listProcedure(control, list, message, wParam, lParam);
  if (auto* box = qobject_cast<QComboBox*>(widget))
    return comboProcedure(control, box, message, wParam, lParam);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return editProcedure(edit, message, wParam, lParam);
  if (qobject_cast<QAbstractButton*>(widget) != nullptr) return buttonProcedure(control, message, wParam);
  return 0;
}

HWND createControl(HWND dialog, const DialogItemTemplate& item, QWidget* parent, const DialogUnits& units) {
  WindowObject* control = layer().windowSlots.make();
  if (control == nullptr) return nullptr;
  control->kind = WindowKind::control;
  control->style = item.style | WS_CHILD | WS_VISIBLE;
  control->text = item.text != nullptr ? item.text : "";
  control->parent = dialog;
  control->control = std::make_unique<ControlState>();
  control->control->kind = item.kind;
  control->control->style = item.style;
  control->control->id = item.id;
  const QString text = decodeWindowText(control, control->text.c_str());
  const DWORD low = item.style & 0xFFFF;

  QWidget* widget = nullptr;
  switch (item.kind) {
    case ControlKind::staticText: {
      control->className = "Static";
      auto* label = new QLabel(labelText(control, control->text.c_str()), parent);
      label->setTextFormat(Qt::PlainText);
      if ((low & 0x0F) == SS_CENTER)
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      else if ((low & 0x0F) == SS_RIGHT)
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
      else
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::edit: {
      control->className = "Edit";
      if ((item.style & ES_MULTILINE) != 0) {
        // Line breaks are CR LF in 8-bit text, as the old platform's multi-line edits had them.
        auto* lines = new QPlainTextEdit(QString(text).replace("\r\n", "\n"), parent);
        lines->setReadOnly((item.style & ES_READONLY) != 0);
        lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        widget = lines;
        break;
      }
      auto* edit = new QLineEdit(text, parent);
      edit->setFrame(true);
      QObject::connect(edit, &QLineEdit::textChanged,
                       [control](const QString&) { notifyParent(control, EN_CHANGE); });
      widget = edit;
      break;
    }
    case ControlKind::listBox: {
      control->className = "ListBox";
      auto* list = new QListWidget(parent);
      list->setSelectionMode((item.style & LBS_MULTIPLESEL) != 0   ? QAbstractItemView::MultiSelection
                             : (item.style & LBS_EXTENDEDSEL) != 0 ? QAbstractItemView::ExtendedSelection
                                                                   : QAbstractItemView::SingleSelection);
      // Text wider than the list is cut, as the list has no bar to scroll it sideways; with
      // the bar it is drawn whole and the bar shows when an item is wider than the list.
      if ((item.style & WS_HSCROLL) == 0) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      } else {
        list->setTextElideMode(Qt::ElideNone);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      }
      QObject::connect(list, &QListWidget::itemSelectionChanged, [control]() {
        if (isLive(control) && notifies(control)) notifyParent(control, LBN_SELCHANGE);
      });
      QObject::connect(list, &QListWidget::itemDoubleClicked, [control](QListWidgetItem*) {
        if (isLive(control) && notifies(control)) notifyParent(control, LBN_DBLCLK);
      });
      widget = list;
      break;
    }
    case ControlKind::comboBox: {
      control->className = "ComboBox";
      auto* box = new QComboBox(parent);
      box->setEditable((low & 0x03) == CBS_DROPDOWN || (low & 0x03) == CBS_SIMPLE);
      QObject::connect(box, &QComboBox::activated, [control](int) { notifyParent(control, CBN_SELCHANGE); });
      widget = box;
      break;
    }
    case ControlKind::button: {
      control->className = "Button";
      const DWORD kind = low & 0x0F;
      QAbstractButton* button = nullptr;
      if (kind == BS_GROUPBOX) {
        widget = new QGroupBox(text, parent);
        break;
      }
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false);
        button = radio;
      } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) {
        button = new QCheckBox(text, parent);
      } else {
        auto* push = new QPushButton(text, parent);
        push->setAutoDefault(false);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        button = push;
      }
      QObject::connect(button, &QAbstractButton::clicked,
                       [control](bool) { notifyParent(control, BN_CLICKED); });
      widget = button;
      break;
    }
  }
  widget->setGeometry(units.toPixels(item.x, item.y, item.cx, item.cy));
  markWidget(widget, control);
  widget->setFocusPolicy((item.style & WS_TABSTOP) != 0 || item.kind == ControlKind::edit ||
                                 item.kind == ControlKind::listBox || item.kind == ControlKind::comboBox
                             ? Qt::StrongFocus
                             : Qt::NoFocus);
  if ((item.style & WS_DISABLED) != 0) widget->setEnabled(false);
  widget->show();
  control->frame = widget;
  control->client = widget;
  layer().windows.insert(control);
  dialog->children.push_back(control);
  return control;
}

void groupRadioButtons(HWND dialog) {
  // A group runs from a control with WS_GROUP to the next one; its radio buttons exclude each other.
  QButtonGroup* group = nullptr;
  for (HWND child : dialog->children) {
    if (child->control == nullptr) continue;
    if ((child->control->style & WS_GROUP) != 0) group = nullptr;
    auto* radio = qobject_cast<QRadioButton*>(child->frame.data());
    if (radio == nullptr) continue;
    if (group == nullptr) group = new QButtonGroup(dialog->frame);
    group->addButton(radio);
  }
}
