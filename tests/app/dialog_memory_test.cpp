// Dialogs shown over and over in one run: each destroyed dialog gives back its window objects
// (the dialog and every control) and their memory, so the viewer's memory stays flat however
// many dialogs it shows, while no handle of a destroyed window ever names a later one.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <set>
#include <vector>

#include "app/browser_state.h"
#include "app/index_dialogs.h"
#include "app/platform/test_hooks.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"

namespace {

using platform_test::ModalInfo;

class DialogMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_harness::startBrowser();
    ASSERT_TRUE(browser_harness::openByDialog(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf"));
  }
  void TearDown() override { browser_harness::stopBrowser(); }

  // The Open dialog and the Hide dialog, each shown and cancelled; the dialogs' handles. The
  // record of shown modals is emptied each time, so that the test keeps nothing either.
  void showDialogs(int times, std::vector<HWND>* handles = nullptr) {
    for (int i = 0; i < times; ++i) {
      for (const WORD command : {cmdOpenFile, cmdHide}) {
        platform_test::answerNextModal([handles](const ModalInfo& info) {
          if (handles != nullptr) handles->push_back(info.window);
          platform_test::pressDialogKey(info.window, VK_ESCAPE);
          return 0;
        });
        SendMessage(state.mainWindow, WM_COMMAND, command, 0);
        platform_test::pumpEvents();
        platform_test::clearShownModals();
      }
    }
  }
};

size_t heapInUse() { return mallinfo2().uordblks; }

const std::string fixtures = VANTORIX_FIXTURES_DIR;

// A user's round: the table opened again through the Open dialog, an index opened through its
// dialog, then closed through the Close Index dialog. The table has no group file, so the index
// is the only one open.
void openIndexClose() {
  ASSERT_TRUE(browser_harness::openByDialog(fixtures + "/tprice.dbf"));
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::typeText(info.window, idIndexName, fixtures + "/tpr0.ntx");
    platform_test::clickButton(info.window, idIndexOpenOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdOpenIndex, 0);
  platform_test::pumpEvents();
  ASSERT_EQ(state.indexCount, 1);
  platform_test::answerNextModal([](const ModalInfo& info) {
    platform_test::selectListItem(info.window, idIndexCloseList, 0);
    platform_test::clickButton(info.window, idIndexCloseOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdCloseIndex, 0);
  platform_test::pumpEvents();
  platform_test::clearShownModals();
}

TEST_F(DialogMemoryTest, AThousandDialogsLeaveNoWindowObjectsAndNoMemoryBehind) {
  showDialogs(100);  // the toolkit's caches of fonts and styles fill on the first ones
  std::vector<HWND> handles;
  handles.reserve(1000);
  const size_t objects = platform_test::windowObjectCount();
  const size_t objectBytes = platform_test::windowObjectBytes();
  const size_t heap = heapInUse();
  showDialogs(500, &handles);  // 1,000 dialogs
  const size_t heapAfter = heapInUse();

  EXPECT_EQ(platform_test::windowObjectCount(), objects);
  // The part of the objects' home that is being filled stays: one chunk of 64 KiB at most.
  EXPECT_LE(platform_test::windowObjectBytes(), objectBytes + (size_t{64} << 10));
  // Every dialog had a handle of its own, and none of them names a window now.
  ASSERT_EQ(handles.size(), 1000u);
  EXPECT_EQ(std::set<HWND>(handles.begin(), handles.end()).size(), 1000u);
  for (HWND handle : handles) EXPECT_FALSE(platform_test::windowExists(handle));
#if !defined(__SANITIZE_ADDRESS__)
  // The heap as the C library counts it (a sanitizer build keeps its own): flat within what a
  // few allocator pages of slack take (256 KiB), where 1,000 dialogs kept 5 MB before.
  const size_t grown = heapAfter > heap ? heapAfter - heap : 0;
  EXPECT_LT(grown, size_t{256} << 10) << grown << " bytes more after 1,000 dialogs";

#else
  (void)heap;
  (void)heapAfter;
#endif
}

TEST_F(DialogMemoryTest, OpenIndexCloseRoundsLeaveNoWindowObjectsAndNoMemoryBehind) {
  for (int i = 0; i < 20; ++i) openIndexClose();
  const size_t objects = platform_test::windowObjectCount();
  const size_t heap = heapInUse();
  for (int i = 0; i < 300; ++i) openIndexClose();  // 900 dialogs
  const size_t heapAfter = heapInUse();
  EXPECT_EQ(platform_test::windowObjectCount(), objects);
  EXPECT_EQ(state.indexCount, 0);
#if !defined(__SANITIZE_ADDRESS__)
  const size_t grown = heapAfter > heap ? heapAfter - heap : 0;
  EXPECT_LT(grown, size_t{256} << 10) << grown << " bytes more after 300 rounds";
#else
  (void)heap;
  (void)heapAfter;
#endif
}

}  // namespace
