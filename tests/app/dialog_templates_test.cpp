// The program's dialog templates as the layer builds them in the offscreen platform's font:
// every text has the room the template gives it, and the lists show the rows it means.
#include <gtest/gtest.h>

#include <string>

#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/resources/tabview_resources.h"

namespace {

BOOL leaveAllToTheDialogManager(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST(DialogTemplates, EveryTextFitsItsControlAndListsShowTheirRows) {
  platform_test::startHeadless();
  platform_test::resetLayer();
  HINSTANCE instance = createInstance(tabviewResources());
  ASSERT_FALSE(tabviewResources().dialogs.empty());
  for (const NamedResource<DialogTemplate>& named : tabviewResources().dialogs) {
    const DialogTemplate& source = *named.resource;
    bool shown = false;
    platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
      shown = true;
      const std::vector<platform_test::ShownControl> controls = platform_test::shownControls(info.window);
      EXPECT_EQ(controls.size(), source.items.size()) << named.name;
      for (size_t i = 0; i < controls.size() && i < source.items.size(); ++i) {
        const platform_test::ShownControl& control = controls[i];
        const std::string where = std::string(named.name) + " \"" + control.text + "\"";
        if (control.className == "Static" && !control.text.empty()) {
          EXPECT_LE(control.textInk.cx, control.rect.right - control.rect.left) << where;
          EXPECT_LE(control.textInk.cy, control.rect.bottom - control.rect.top) << where;
        }
        // A list of cy dialog units is cy / 8 character rows high; its border may take one.
        if (control.className == "ListBox") {
          EXPECT_GE(control.wholeRows * 8, source.items[i].cy - 8) << where;
        }
      }
      return 0;
    });
    DialogBox(instance, named.name, nullptr, leaveAllToTheDialogManager);
    EXPECT_TRUE(shown) << named.name;
  }
  platform_test::resetLayer();
}

}  // namespace
