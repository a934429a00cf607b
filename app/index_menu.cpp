// The Index menu's commands: Open Index (21), Close Index (23) and choosing slot s (100 + s).
// While an index is open the "&Index" popup holds, after Open and Close, a separator at
// position 2 and one item per slot in use: slot s at position s + 3, with command 100 + s, the
// slot's name as text and a check mark on the current slot.
#include "app/index_menu.h"

#include <string>
#include <vector>

#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/file_pick.h"
#include "app/index_dialogs.h"
#include "app/index_slots.h"
#include "app/shell.h"
#include "engine/base/error.h"
#include "engine/index/index_group.h"

namespace {

constexpr UINT firstSlotPosition = 3;
constexpr UINT separatorPosition = 2;

HMENU indexMenu() { return GetSubMenu(state.mainMenu, 1); }

UINT slotPosition(int16_t slot) { return firstSlotPosition + static_cast<UINT>(slot); }

void checkSlotItem(int16_t slot, bool checked) {
  CheckMenuItem(indexMenu(), slotPosition(slot), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The slot's name as the item shows it: an "&" of the name is doubled, so that it shows as
// itself instead of marking the next letter as the item's key.
std::string itemText(int16_t slot) {
  std::string text;
  for (const char* c = state.indexNames[slot]; *c != '\0'; ++c) text += *c == '&' ? "&&" : std::string(1, *c);
  return text;
}

void setIndexMenuItems(bool enabled) {
  const UINT flags = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(state.mainMenu, cmdCloseIndex, flags);
  EnableMenuItem(state.mainMenu, cmdSeek, flags);
}

void chooseSlot(HWND window, int16_t slot) { SendMessage(window, WM_COMMAND, firstIndexCommand + slot, 0); }

// The menu's side of an index opened into a new slot: the separator with the first one, an
// item for the new slot, checked, and the check mark gone from the slot current before.
void showOpenedSlot(int16_t indexCountBefore) {
  if (state.noIndexYet == 1) {
    AppendMenu(indexMenu(), MF_SEPARATOR, indexSeparatorId, nullptr);
    setIndexMenuItems(true);
  }
  if (state.indexCount > indexCountBefore) {
    const int16_t slot = state.currentIndex;
    AppendMenu(indexMenu(), MF_STRING | MF_CHECKED, static_cast<uintptr_t>(state.indexMenuIds[slot]),
               itemText(slot).c_str());
    if (state.noIndexYet == 0 && state.otherIndex >= 0 && state.otherIndex < slot) {
      checkSlotItem(state.otherIndex, false);
    }
  }
  state.noIndexYet = 0;
}

// What the main window does with the Open Index dialog's result; indexCountBefore is the count
// of slots in use before the dialog.
void openIndexEnded(HWND window, int16_t indexCountBefore, int result) {
  if (result == indexOpened) {
    showOpenedSlot(indexCountBefore);
    refreshAfterOpen(window);
  }
  // An open failed and the user then cancelled: the failure has been shown.
  vx::DbContext& context = dbContext();
  if (context.error_code != 0 && result == 0) {
    vx::swap_error_code(&context, 0);
    if (state.indexCount != 0) chooseSlot(window, state.currentIndex);
  }
  if (result == indexAlreadyOpen) chooseSlot(window, state.otherIndex);
}

}  // namespace

void commandOpenIndex(HWND window) {
  const int16_t indexCountBefore = state.indexCount;
  const int result = DialogBox(appInstance, "INDEXOPEN", window, OPENINDEXDLGPROC);
  openIndexEnded(window, indexCountBefore, result);
}

void openIndexAtStart(HWND window, const char* name) {
  const int16_t indexCountBefore = state.indexCount;
  const int16_t result = openIndexSlot(name);
  // A name that fails is as one that failed in the dialog, which the user then cancelled.
  openIndexEnded(window, indexCountBefore, result == indexOpenFailed ? 0 : result);
}

bool openGroupIndexes() {
  vx::DbContext& context = dbContext();
  if (context.auto_open_index == 0) return true;
  vx::IndexGroup* group = vx::IndexGroup::create(dataFile());
  if (group == nullptr) return false;
  const int16_t read = group->read_group(nullptr);
  const std::vector<std::string> paths = read == 0 ? group->index_paths() : std::vector<std::string>{};
  const std::string groupName(group->file_name());
  vx::IndexGroup::destroy(group);
  if (read == vx::res_no_open) return true;
  if (read != 0) return false;
  // The message of an index that fails names the group file that named it.
  const vx::MessageNote note("Named in Group File:", groupName);
  for (const std::string& path : paths) {
    const int16_t indexCountBefore = state.indexCount;
    const int16_t result = openIndexSlot(path.c_str());
    if (result == indexOpenFailed) return false;
    if (result == indexOpened) showOpenedSlot(indexCountBefore);
  }
  return true;
}

void commandCloseIndex(HWND window) {
  if (DialogBox(appInstance, "INDEXCLOSE", window, CLOSEINDEXDLGPROC) != 0) closeChosenIndex();
}

void commandChooseIndex(HWND window, int16_t slot) {
  if (slot < 0 || slot >= state.indexCount) return;
  if (state.currentIndex >= 0 && state.currentIndex < state.indexCount)
    checkSlotItem(state.currentIndex, false);
  state.currentIndex = slot;
  checkSlotItem(slot, true);
  selectIndexSlot(slot);
  refreshAfterOpen(window);
}

void closeChosenIndex() {
  const int16_t closing = state.closeSlot;
  if (closing < 0 || closing >= state.indexCount) return;  // noSlotPicked
  const bool wasCurrent = closing == state.currentIndex;
  if (wasCurrent) dataFile().select_index(nullptr);
  if (closeIndexSlot(closing) == 0) {
    // The index is closed all the same and the engine has shown the failure; browsing goes on.
    vx::swap_error_code(&dbContext(), 0);
    recordOrderEnds();
  }
  DeleteMenu(indexMenu(), slotPosition(closing), MF_BYPOSITION);
  state.indexNames[closing][0] = '\0';

  const int16_t lastInUse = static_cast<int16_t>(state.indexCount - 1);
  if (wasCurrent) state.currentIndex = closing == lastInUse ? 0 : static_cast<int16_t>(closing + 1);
  // The later slots move down one; the closed index ends up in the last slot that was in use.
  for (int16_t s = closing; s < lastInUse; ++s) {
    copyText(state.indexNames[s], state.indexNames[s + 1], sizeof state.indexNames[s]);
    swapIndexSlots(s, static_cast<int16_t>(s + 1));
    UINT flags = MF_BYPOSITION | MF_STRING;
    if (s + 1 == state.currentIndex) {
      flags |= MF_CHECKED;
      --state.currentIndex;
    }
    ModifyMenu(indexMenu(), slotPosition(s), flags, static_cast<uintptr_t>(state.indexMenuIds[s]),
               itemText(s).c_str());
  }
  if (state.indexCount > 0) --state.indexCount;
  if (state.currentIndex == 0 && state.indexCount > 0) checkSlotItem(0, true);

  if (state.indexCount == 0) {
    setIndexMenuItems(false);
    DeleteMenu(indexMenu(), separatorPosition, MF_BYPOSITION);
    state.noIndexYet = 1;
  } else if (wasCurrent) {
    selectIndexSlot(state.currentIndex);
  }
  refreshAfterOpen(state.mainWindow);
}

void showSortedSlot(HWND window, int16_t slot, int16_t indexCountBefore) {
  if (state.indexCount > indexCountBefore) {
    showOpenedSlot(indexCountBefore);
  } else {
    if (state.otherIndex >= 0 && state.otherIndex < state.indexCount && state.otherIndex != slot)
      checkSlotItem(state.otherIndex, false);
    ModifyMenu(indexMenu(), slotPosition(slot), MF_BYPOSITION | MF_STRING | MF_CHECKED,
               static_cast<uintptr_t>(state.indexMenuIds[slot]), itemText(slot).c_str());
  }
  refreshAfterOpen(window);
}
