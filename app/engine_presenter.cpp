#include "app/engine_presenter.h"

#include <string>

#include "app/platform/windowing.h"
#include "engine/base/error.h"

namespace {

class ViewerPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view text, bool system_modal) override {
    const std::string shown(text);
    // No caption of its own: the box shows the system's default one. The engine's messages
    // name the files they are about.
    return MessageBox(nullptr, shown.c_str(), nullptr,
                      MB_OK | MB_ICONSTOP | MB_FILENAMES | (system_modal ? MB_SYSTEMMODAL : 0)) != 0;
  }
  [[noreturn]] void end_program(std::string_view text) override {
    const std::string shown(text);
    FatalAppExit(0, shown.c_str());
  }
};

}  // namespace

void installViewerPresenter() {
  static ViewerPresenter presenter;
  vx::set_message_presenter(&presenter);
}
