#include "tests/support/browser_harness.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/background_job.h"
#include "app/browse_cursor.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/resources/tabview_resources.h"
#include "app/shell.h"
#include "tests/support/temp_dir.h"

namespace browser_harness {

namespace {

HACCEL accelerators = nullptr;

std::string temporaryPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("vantorix-" + name + "-" + std::to_string(getpid()) + ".dbf"))
      .string();
}

}  // namespace

namespace {

// Each browser remembers into a configuration directory of its own, gone when it stops: no
// test reads or writes the user's settings, nor those another test left.
std::optional<vx::test::TempDir> configHome;
// Where the test was when it started the browser: the Open dialogs move the program into the
// directory they start in (the one remembered), which the test may remove; the stop goes back.
std::filesystem::path startDirectory;

}  // namespace

namespace {

// The browser's start and stop within one configuration directory.
void startWithSettings(int clientWidth, int clientHeight) {
  platform_test::startHeadless();
  platform_test::resetLayer();
  startUp(createInstance(tabviewResources()), nullptr, SW_SHOWNORMAL);
  accelerators = mainAccelerators();
  if (clientWidth > 0) platform_test::resizeClient(state.mainWindow, clientWidth, clientHeight);
  platform_test::pumpEvents();
  platform_test::clearShownModals();
}

void stopWithSettings() {
  BackgroundJob::stopAll();
  if (state.fileOpen) closeDataFile();
  platform_test::resetLayer();
  state = BrowserState{};
}

}  // namespace

void startBrowser(int clientWidth, int clientHeight) {
  std::error_code ignored;
  startDirectory = std::filesystem::current_path(ignored);
  configHome.emplace("CONFIG");
  setenv("XDG_CONFIG_HOME", configHome->root().c_str(), 1);
  startWithSettings(clientWidth, clientHeight);
}

void stopBrowser() {
  stopWithSettings();
  configHome.reset();
  std::error_code ignored;
  if (!startDirectory.empty()) std::filesystem::current_path(startDirectory, ignored);
}

void restartBrowser(int clientWidth, int clientHeight) {
  stopWithSettings();
  startWithSettings(clientWidth, clientHeight);
}

std::string lineAt(int y) {
  std::string line;
  for (const auto& run : platform_test::shownTextRuns(state.mainWindow)) {
    if (run.y != y) continue;
    if (!line.empty()) line += ' ';
    line += run.text;
  }
  return line;
}

void runMessages() { platform_test::runQueuedMessages(state.mainWindow, accelerators); }

bool openByDialog(const std::string& path) {
  platform_test::answerNextModal([path](const platform_test::ModalInfo& info) {
    platform_test::typeText(info.window, idOpenFileName, path);
    platform_test::clickButton(info.window, idOpenOk);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdOpenFile, 0);
  platform_test::pumpEvents();
  return state.fileOpen != 0;
}

bool openInRecordOrder(const std::string& path) {
  if (!openByDialog(path)) return false;
  dataFile().select_index(nullptr);
  recordOrderEnds();
  refreshAfterOpen(state.mainWindow);
  platform_test::clearShownModals();
  return true;
}

bool filterOnState(const char* value) {
  std::snprintf(state.filterFieldName, sizeof state.filterFieldName, "%s", "STATE");
  state.filterFieldName[12] = 'C';
  std::snprintf(state.filterText, sizeof state.filterText, "%s", value);
  state.filterOperator = 0;
  state.matchStyle = partialMatch;
  state.caseSensitive = 0;
  if (applyFilter() != 1) return false;
  refreshAfterOpen(state.mainWindow);
  return true;
}

void showOpenedFile(const char* path) {
  std::snprintf(state.dataFileName, sizeof state.dataFileName, "%s", path);
  enableFileMenus(0);
  refreshAfterOpen(state.mainWindow);
}

void repaintAll() {
  state.columnPaintMode = 16;
  state.rowPaintMode = 16;
  BrowseCursor::goTo(state.topRecord);
  InvalidateRect(state.mainWindow, nullptr, 1);
  UpdateWindow(state.mainWindow);
}

std::string writeTable(const std::string& name, const std::vector<vx::test::DbfField>& fields,
                       const std::vector<vx::test::DbfRecord>& records) {
  const std::string path = temporaryPath(name);
  vx::test::write_bytes(path, vx::test::dbf_image(fields, records));
  return path;
}

std::string writeMillionTable(int count) {
  const std::string path = temporaryPath("million-" + std::to_string(count));
  const std::vector<vx::test::DbfField> fields = {{"ID", 'N', 7, 0},    {"NAME", 'C', 24, 0},
                                                  {"CITY", 'C', 16, 0}, {"AMOUNT", 'N', 12, 2},
                                                  {"DUE", 'D', 8, 0},   {"PAID", 'L', 1, 0}};
  static const char* const cities[] = {"Dresden", "Aachen", "Lyon", "Porto", "Gent", "Brno"};
  vx::test::DbfStreamWriter writer(path, fields);
  for (int i = 1; i <= count; ++i) {
    char amount[16];
    std::snprintf(amount, sizeof amount, "%.2f", (i * 37 % 100000) / 7.0);
    char due[16];
    std::snprintf(due, sizeof due, "%04d%02d%02d", 1980 + i % 40, 1 + i % 12, 1 + i % 28);
    writer.add({{std::to_string(i), "Name " + std::to_string(int64_t{i} * 7919 % 1000003), cities[i % 6],
                 amount, due, i % 3 == 0 ? "T" : "F"}});
  }
  writer.finish();
  return path;
}

}  // namespace browser_harness
