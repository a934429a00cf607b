// Menus: the program's model of bars and popups, shown through QMenuBar and QMenu; and the
// WM_MENUSELECT messages the user's moves through them produce.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "app/platform/layer_internal.h"

namespace {

constexpr UINT noItem = 0xFFFFFFFF;

// Grayed items can be highlighted, as on the original, so that their help text shows too.
class MenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QStyle* menuStyle() {
  static QPointer<MenuStyle> style;
  if (style == nullptr) {
    style = new MenuStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

bool isMenu(HMENU menu) { return menu != nullptr && layer().menus.count(menu) != 0; }

// The window whose bar shows this menu, looking through the popups.
HWND windowOfMenu(HMENU menu) {
  for (HWND window : layer().windows) {
    if (window->menu == nullptr) continue;
    std::vector<HMENU> pending{window->menu};
    while (!pending.empty()) {
      HMENU current = pending.back();
      pending.pop_back();
      if (current == menu) return window;
      if (!isMenu(current)) continue;
      for (const MenuItem& item : current->items) {
        if (item.popup != nullptr) pending.push_back(item.popup);
      }
    }
  }
  return nullptr;
}

// The item named by command (searching popups) or by position; its menu in owner.
MenuItem* findItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr) {
  if (!isMenu(menu)) return nullptr;
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= menu->items.size()) return nullptr;
    if (owner != nullptr) *owner = menu;
    if (index != nullptr) *index = item;
    return &menu->items[item];
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& candidate = menu->items[i];
    if (candidate.popup == nullptr && (candidate.flags & MF_SEPARATOR) == 0 && candidate.id == item) {
      if (owner != nullptr) *owner = menu;
      if (index != nullptr) *index = i;
      return &candidate;
    }
  }
  for (MenuItem& candidate : menu->items) {
    if (candidate.popup != nullptr) {
      if (MenuItem* found = findItem(candidate.popup, item, flags, owner, index)) return found;
    }
  }
  return nullptr;
}

HMENU newMenu(bool bar) {
  auto* menu = new MenuObject;
  menu->bar = bar;
  layer().menus.insert(menu);
  return menu;
}

void refresh(HMENU menu) {
  if (!isMenu(menu)) return;
  if (menu->bar) {
    if (menu->window != nullptr && isLive(menu->window)) rebuildMenuBar(menu->window);
  } else {
    rebuildPopup(menu);
  }
}

MenuItem makeItem(UINT flags, uintptr_t newItem, const char* text) {
  MenuItem item;
  item.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
  if ((flags & MF_POPUP) != 0) {
    item.popup = reinterpret_cast<HMENU>(newItem);
  } else {
    item.id = static_cast<UINT>(newItem);
  }
  if ((flags & MF_SEPARATOR) == 0 && text != nullptr) item.text = text;
  return item;
}

// Fills a Qt menu (bar or popup) with actions for the items.
template <class Target>
void fillActions(Target* target, HMENU menu) {
  for (MenuItem& item : menu->items) {
    if ((item.flags & MF_SEPARATOR) != 0) {
      target->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.popup != nullptr && isMenu(item.popup)) {
      rebuildPopup(item.popup);
      item.popup->popupWidget->setTitle(decodeText(item.text.c_str()));
      action = target->addMenu(item.popup->popupWidget);
    } else {
      action = target->addAction((item.flags & MF_FILENAMES) != 0 ? decodeFileName(item.text.c_str())
                                                                  : decodeText(item.text.c_str()));
      action->setCheckable((item.flags & MF_CHECKED) != 0);
      action->setChecked((item.flags & MF_CHECKED) != 0);
      const UINT id = item.id;
      QObject::connect(action, &QAction::triggered, [menu, id]() {
        HWND owner = isMenu(menu) ? windowOfMenu(menu) : nullptr;
        if (owner != nullptr) postMessage(owner, WM_COMMAND, id, 0);
      });
    }
    action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    action->setData(QVariant::fromValue(static_cast<void*>(&item)));
  }
}

void closeCheck(HWND window) {
  QTimer::singleShot(0, [window]() {
    if (!isLive(window) || QApplication::activePopupWidget() != nullptr) return;
    sendMenuSelect(window, 0, 0xFFFF);
  });
}

void connectPopup(HMENU menu) {
  QMenu* widget = menu->popupWidget;
  QObject::connect(widget, &QMenu::aboutToShow, [menu]() {
    if (!isMenu(menu)) return;
    HWND window = windowOfMenu(menu);
    if (window != nullptr) sendMenuSelect(window, reinterpret_cast<WPARAM>(menu), MF_POPUP | MF_HILITE);
  });
  QObject::connect(widget, &QMenu::hovered, [menu](QAction* action) {
    if (!isMenu(menu)) return;
    HWND window = windowOfMenu(menu);
    if (window == nullptr) return;
    const auto* item = static_cast<const MenuItem*>(action->data().value<void*>());
    if (item == nullptr) return;
    if (item->popup != nullptr) {
      sendMenuSelect(window, reinterpret_cast<WPARAM>(item->popup),
                     static_cast<WORD>(MF_POPUP | MF_HILITE | item->flags));
    } else {
      sendMenuSelect(window, item->id, static_cast<WORD>(MF_HILITE | (item->flags & 0xFFFF)));
    }
  });
  QObject::connect(widget, &QMenu::aboutToHide, [menu]() {
    if (!isMenu(menu)) return;
    HWND window = windowOfMenu(menu);
    if (window != nullptr) closeCheck(window);
  });
}

}  // namespace

void sendMenuSelect(HWND window, WPARAM item, WORD flags) {
  SendMessage(window, WM_MENUSELECT, item, MAKELONG(flags, 0));
}

void rebuildPopup(HMENU menu) {
  if (!isMenu(menu) || menu->bar) return;
  if (menu->popupWidget == nullptr) {
    menu->popupWidget = new QMenu;
    menu->popupWidget->setStyle(menuStyle());
    connectPopup(menu);
  }
  menu->popupWidget->clear();
  fillActions(menu->popupWidget, menu);
}

void rebuildMenuBar(HWND window) {
  if (!isLive(window) || window->menuBar == nullptr) return;
  window->menuBar->clear();
  if (isMenu(window->menu)) fillActions(window->menuBar, window->menu);
}

void openMenuBarFromKeyboard(HWND window) {
  if (!isLive(window) || window->menuBar == nullptr || QApplication::activePopupWidget() != nullptr) return;
  for (QAction* action : window->menuBar->actions()) {
    if (action->isSeparator() || !action->isEnabled() || action->menu() == nullptr) continue;
    window->frame->activateWindow();
    window->menuBar->setActiveAction(action);
    return;
  }
}

HMENU menuFromTemplate(const MenuTemplate& menuTemplate, bool bar) {
  HMENU menu = newMenu(bar);
  for (size_t i = 0; i < menuTemplate.count; ++i) {
    const MenuItemTemplate& item = menuTemplate.items[i];
    if ((item.flags & MF_POPUP) != 0) {
      HMENU popup = menuFromTemplate(item.popup, false);
      AppendMenu(menu, item.flags, reinterpret_cast<uintptr_t>(popup), item.text);
    } else {
      AppendMenu(menu, item.flags, item.id, item.text);
    }
  }
  return menu;
}

BOOL DestroyMenu(HMENU menu) {
  if (!isMenu(menu)) return 0;
  for (MenuItem& item : menu->items) {
    if (item.popup != nullptr) DestroyMenu(item.popup);
  }
  if (menu->window != nullptr && isLive(menu->window) && menu->window->menu == menu) {
    menu->window->menu = nullptr;
    rebuildMenuBar(menu->window);
  }
  layer().menus.erase(menu);
  delete menu->popupWidget;
  delete menu;
  return 1;
}

HMENU GetMenu(HWND window) { return isLive(window) ? window->menu : nullptr; }

const MenuItem* findMenuItem(HMENU menu, UINT command) { return findItem(menu, command, MF_BYCOMMAND); }

void attachMenu(HWND window, HMENU menu) {
  if (!isLive(window) || (menu != nullptr && !isMenu(menu)) || window->frame == nullptr) return;
  window->menu = menu;
  if (menu != nullptr) {
    menu->window = window;
    if (window->menuBar == nullptr) {
      window->menuBar = new QMenuBar(window->frame);
      window->menuBar->setNativeMenuBar(false);
      // The mouse over the bar selects nothing while no menu is open: only a popup that is
      // open already, or opens now, is the highlighted one.
      QObject::connect(window->menuBar, &QMenuBar::hovered, [window](QAction* action) {
        if (!isLive(window) || QApplication::activePopupWidget() == nullptr) return;
        const auto* item = static_cast<const MenuItem*>(action->data().value<void*>());
        if (item != nullptr && item->popup != nullptr) {
          sendMenuSelect(window, reinterpret_cast<WPARAM>(item->popup),
                         static_cast<WORD>(MF_POPUP | MF_HILITE));
        }
      });
    }
    window->menuBar->show();
  } else if (window->menuBar != nullptr) {
    window->menuBar->hide();
  }
  rebuildMenuBar(window);
  layoutFrame(window);
}

HMENU GetSystemMenu(HWND window, BOOL) {
  if (!isLive(window)) return nullptr;
  if (window->systemMenu == nullptr) {
    window->systemMenu = newMenu(false);
  }
  return window->systemMenu;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!isMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) { return isMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
  if (!isMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return 0xFFFFFFFFu;
  const MenuItem& item = menu->items[static_cast<size_t>(position)];
  return item.popup != nullptr ? 0xFFFFFFFFu : item.id;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  MenuItem* found = findItem(menu, item, flags, &owner);
  if (found == nullptr) return -1;
  const int previous = static_cast<int>(found->flags & (MF_GRAYED | MF_DISABLED));
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  refresh(owner);
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  MenuItem* found = findItem(menu, item, flags, &owner);
  if (found == nullptr) return noItem;
  const DWORD previous = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  refresh(owner);
  return previous;
}

BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t newItem, const char* text) {
  if (!isMenu(menu)) return 0;
  menu->items.push_back(makeItem(flags, newItem, text));
  refresh(menu);
  return 1;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t newItem, const char* text) {
  HMENU owner = nullptr;
  MenuItem* found = findItem(menu, position, flags, &owner);
  if (found == nullptr) return 0;
  *found = makeItem(flags, newItem, text);
  refresh(owner);
  return 1;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  size_t index = 0;
  MenuItem* found = findItem(menu, position, flags, &owner, &index);
  if (found == nullptr) return 0;
  HMENU popup = found->popup;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (popup != nullptr) DestroyMenu(popup);
  refresh(owner);
  return 1;
}

BOOL DrawMenuBar(HWND window) {
  if (!isLive(window)) return 0;
  rebuildMenuBar(window);
  return 1;
}
