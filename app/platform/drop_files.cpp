// Files dropped on a window, as the original platform hands them over: a drop of local files
// on a window that accepts them becomes one WM_DROPFILES sent to it, with a handle that holds
// the names until the procedure gives it back. Anything else dropped (text, web addresses) is
// refused while it is dragged, so the desktop shows that it cannot be dropped.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

#include "app/platform/layer_internal.h"

struct DropObject {
  std::vector<std::string> names;
};

namespace {

// The local files of a drag, in the system's spelling of file names; none when it holds
// anything that is not a local file.
std::vector<std::string> droppedFiles(const QMimeData* data) {
  std::vector<std::string> names;
  if (data == nullptr || !data->hasUrls()) return names;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    names.push_back(encodeFileName(url.toLocalFile()));
  }
  return names;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  if (!isLive(window) || window->frame == nullptr) return;
  window->frame->setAcceptDrops(accept != 0);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& name = drop->names[index];
  if (buffer == nullptr || size == 0) return static_cast<UINT>(name.size());
  const size_t length = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return static_cast<UINT>(length);
}

void DragFinish(HDROP drop) {
  if (drop != nullptr) drop->names.clear();
}

void FrameWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (isLive(window) && !droppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FrameWidget::dropEvent(QDropEvent* event) {
  std::vector<std::string> names = droppedFiles(event->mimeData());
  if (!isLive(window) || names.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DropObject drop{std::move(names)};
  SendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}
