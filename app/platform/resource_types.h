// The program's resources as data: menus, accelerator tables, dialog templates and icons, each
// under a name. The program hands one ResourceSet to the layer with its instance; LoadMenu,
// LoadAccelerators, LoadIcon and DialogBox look names up in it, ignoring case.
#pragma once

#include <span>

#include "app/platform/windowing.h"

struct MenuItemTemplate;

// The items of a menu bar or popup, in order.
struct MenuTemplate {
  const MenuItemTemplate* items = nullptr;
  size_t count = 0;
};

// One item: a command (text, id, flags MF_GRAYED / MF_CHECKED / ...), a separator (flags
// MF_SEPARATOR, no text) or a popup (flags MF_POPUP, its items in popup).
struct MenuItemTemplate {
  const char* text = nullptr;
  UINT id = 0;
  UINT flags = 0;
  MenuTemplate popup{};
};

template <size_t N>
constexpr MenuTemplate menuOf(const MenuItemTemplate (&items)[N]) {
  return MenuTemplate{items, N};
}

// One accelerator: flags FVIRTKEY with FCONTROL / FALT / FSHIFT, the virtual key, the command.
struct AcceleratorEntry {
  BYTE flags = FVIRTKEY;
  WORD key = 0;
  WORD command = 0;
};

enum class ControlKind { staticText, edit, listBox, comboBox, button };

// One control of a dialog: kind, text, id (-1 for none), style (WS_* with the kind's own
// styles: BS_DEFPUSHBUTTON, BS_AUTORADIOBUTTON, BS_GROUPBOX, LBS_*, CBS_*, ES_*, SS_*), and
// position and size in dialog units.
struct DialogItemTemplate {
  ControlKind kind = ControlKind::staticText;
  const char* text = nullptr;
  int id = -1;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

// A dialog: style (WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SYSMODAL ...), position
// relative to the owner's client area and size in dialog units, caption, and controls in tab
// order.
struct DialogTemplate {
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  const char* caption = nullptr;
  std::span<const DialogItemTemplate> items;
};

// An icon in the XPM picture format: its lines as C strings (the format's own header line,
// the colours, then the pixel rows).
struct IconTemplate {
  std::span<const char* const> xpm;
};

template <class T>
struct NamedResource {
  const char* name = nullptr;
  const T* resource = nullptr;
};

struct AcceleratorTable {
  std::span<const AcceleratorEntry> entries;
};

struct ResourceSet {
  std::span<const NamedResource<MenuTemplate>> menus;
  std::span<const NamedResource<AcceleratorTable>> accelerators;
  std::span<const NamedResource<DialogTemplate>> dialogs;
  std::span<const NamedResource<IconTemplate>> icons;
};
