#include "app/check_window.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/count_text.h"
#include "app/index_slots.h"
#include "app/platform/modeless.h"
#include "app/platform/utf8_clipboard.h"
#include "app/table_code_page.h"
#include "engine/check/integrity_check.h"
#include "engine/check/report_text.h"

namespace {

namespace fs = std::filesystem;
using vx::check::CheckProgress;
using vx::check::CheckReport;

// Posted by the checking thread; wParam is the number of the run, so that a message of a run
// whose window has gone never reaches another window.
constexpr UINT checkProgressMessage = WM_USER + 40;
constexpr UINT checkDoneMessage = WM_USER + 41;

constexpr const char* saveCaption = "Save Report";

// One check and its window. The checking thread touches only `cancel` and what `lock` guards.
struct CheckRun {
  WPARAM number = 0;
  HWND dialog = nullptr;
  std::string table;  // the table's name as the engine opened it
  std::thread worker;
  std::atomic<bool> cancel{false};

  std::mutex lock;
  int32_t file = 0;
  int32_t files = 0;
  std::string path;
  std::string stage;
  int64_t done = 0;
  int64_t total = 0;
  bool progressPosted = false;  // a progress message is on its way and has not been read
  std::optional<CheckReport> report;

  // On the program's thread, once the check is done.
  std::string reportText;
  std::vector<std::string> filesRead;
};

std::unique_ptr<CheckRun> run;
WPARAM lastRunNumber = 0;
const std::string noReport;

vx::check::CheckRequest requestForOpenTable() {
  vx::check::CheckRequest request;
  request.table = std::string(dataFile().file.view());
  for (int16_t slot = 0; slot < state.indexCount; ++slot) {
    if (slot != sortedSlot()) request.indexes.emplace_back(slotIndex(slot).file().view());  // no file
  }
  request.open_group = dbContext().auto_open_index != 0;
  request.code_page = tableCodePage().name;
  return request;
}

// On the checking thread.
void runCheck(CheckRun* check, vx::check::CheckRequest request) {
  CheckReport report = vx::check::run_integrity_check(request, [check](const CheckProgress& progress) {
    bool post = false;
    {
      const std::lock_guard<std::mutex> locked(check->lock);
      check->file = progress.file;
      check->files = progress.files;
      check->path.assign(progress.path);
      check->stage.assign(progress.stage);
      check->done = progress.done;
      check->total = progress.total;
      post = !check->progressPosted;
      check->progressPosted = true;
    }
    if (post) PostMessageFromThread(check->dialog, checkProgressMessage, check->number, 0);
    return !check->cancel.load();
  });
  {
    const std::lock_guard<std::mutex> locked(check->lock);
    check->report.emplace(std::move(report));
  }
  PostMessageFromThread(check->dialog, checkDoneMessage, check->number, 0);
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// "Checking file 1 of 2, BIG.DBF: records 4,096 of 20,000 (20%)"
std::string progressLine(CheckRun& check) {
  const std::lock_guard<std::mutex> locked(check.lock);
  check.progressPosted = false;
  std::string line = "Checking file " + std::to_string(check.file + 1) + " of " +
                     std::to_string(check.files) + ", " + fileNameOf(check.path) + ": " + check.stage + " " +
                     grouped(check.done) + " of " + grouped(check.total);
  if (check.total > 0) line += " (" + std::to_string(check.done * 100 / check.total) + "%)";
  return line;
}

// Multi-line edits take CR LF line ends.
std::string withCrLf(const std::string& text) {
  std::string shown;
  shown.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') shown.push_back('\r');
    shown.push_back(c);
  }
  return shown;
}

void showReport(HWND dialog) {
  if (run->worker.joinable()) run->worker.join();  // done: what it left needs no lock now
  for (const vx::check::FileFindings& file : run->report->files()) run->filesRead.push_back(file.name);
  vx::check::append_report_text(*run->report, run->reportText);
  // The verdict is the report's last line.
  const std::string& text = run->reportText;
  const size_t verdictStart = text.rfind('\n', text.size() - 2) + 1;  // npos + 1 is 0
  const std::string verdict = text.substr(verdictStart, text.size() - 1 - verdictStart);
  SetDlgItemText(dialog, idCheckProgress, verdict.c_str());
  SetDlgItemText(dialog, idCheckReport, withCrLf(run->reportText).c_str());
  EnableWindow(GetDlgItem(dialog, idCheckCopy), 1);
  EnableWindow(GetDlgItem(dialog, idCheckSave), 1);
  SetDlgItemText(dialog, idCheckClose, "Close");
}

void stopWorker() {
  if (run == nullptr) return;
  run->cancel = true;
  if (run->worker.joinable()) run->worker.join();
}

bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool isFileTheCheckRead(const fs::path& target) {
  for (const std::string& read : run->filesRead)
    if (sameFile(target, read)) return true;
  return false;
}

// Whether the engine would take a file of that name for the table's own memo, group or table
// file: it finds them beside the table by the table's name, without regard to case.
bool isTablesCompanion(const fs::path& target) {
  const fs::path table(run->table);
  const fs::path targetDirectory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path tableDirectory = table.has_parent_path() ? table.parent_path() : fs::path(".");
  if (!sameFile(targetDirectory, tableDirectory)) return false;
  if (lowered(target.stem().string()) != lowered(table.stem().string())) return false;
  const std::string extension = lowered(target.extension().string());
  return extension == ".dbf" || extension == ".dbt" || extension == ".fpt" || extension == ".cgp";
}

// The refusal of a name, or "" when the report may be written there.
std::string refusalOf(const std::string& name) {
  if (name.empty()) return "Type the name of the file to write the report to.";
  std::error_code error;
  if (fs::is_directory(name, error)) return name + " is a directory.";
  if (isFileTheCheckRead(name))
    return name + " is a file the check read. The report is never written over it: choose another name.";
  if (isTablesCompanion(name))
    return name + " is the name of a file that belongs to the table " + fileNameOf(run->table) +
           " (its memo or group file). Choose another name.";
  return "";
}

std::string suggestedName() {
  const fs::path table(run->table);
  return (table.parent_path() / (table.stem().string() + "-check.txt")).string();
}

// Writes the report; false after telling the user why not.
bool saveReport(HWND dialog, const std::string& name) {
  const std::string refusal = refusalOf(name);
  if (!refusal.empty()) {
    MessageBox(dialog, refusal.c_str(), saveCaption, MB_OK | MB_ICONEXCLAMATION | MB_FILENAMES);
    return false;
  }
  std::error_code error;
  if (fs::exists(name, error)) {
    const std::string question = name + " already exists. Replace it?";
    if (MessageBox(dialog, question.c_str(), saveCaption, MB_YESNO | MB_ICONQUESTION | MB_FILENAMES) != IDYES)
      return false;
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << run->reportText;
  out.close();
  if (!out) {
    const std::string failure = "The report could not be written to " + name + ": " + std::strerror(errno);
    MessageBox(dialog, failure.c_str(), saveCaption, MB_OK | MB_ICONSTOP | MB_FILENAMES);
    return false;
  }
  return true;
}

bool ownMessage(UINT message, WPARAM number) {
  return (message == checkProgressMessage || message == checkDoneMessage) && run != nullptr &&
         number == run->number;
}

}  // namespace

HWND checkWindow() { return run != nullptr ? run->dialog : nullptr; }

const std::string& checkReportText() { return run != nullptr ? run->reportText : noReport; }

void commandCheckFile(HWND owner) {
  if (state.fileOpen == 0) {
    MessageBox(owner, "Open a table first: the check reads the open table and its indexes.", "Check File",
               MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (run != nullptr) {
    ShowWindow(run->dialog, SW_RESTORE);
    SetFocus(run->dialog);
    return;
  }
  run = std::make_unique<CheckRun>();
  run->number = ++lastRunNumber;
  vx::check::CheckRequest request = requestForOpenTable();
  run->table = request.table;
  if (CreateDialog(appInstance, "CHECKFILE", owner, CHECKFILEDLGPROC) == nullptr) {
    run.reset();
    return;
  }
  run->worker = std::thread(runCheck, run.get(), std::move(request));
}

void stopFileCheck() {
  if (run != nullptr) DestroyWindow(run->dialog);
}

BOOL CHECKFILEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (ownMessage(message, wParam)) {
    if (message == checkProgressMessage)
      SetDlgItemText(dialog, idCheckProgress, progressLine(*run).c_str());
    else
      showReport(dialog);
    return 1;
  }
  switch (message) {
    case WM_INITDIALOG: {
      run->dialog = dialog;
      SetFileNameText(dialog, 1);
      SetFileNameText(GetDlgItem(dialog, idCheckProgress), 1);
      SetFileNameText(GetDlgItem(dialog, idCheckReport), 1);
      const std::string caption = "Check File - " + fileNameOf(run->table);
      SetWindowText(dialog, caption.c_str());
      SetDlgItemText(dialog, idCheckProgress, ("Checking " + fileNameOf(run->table) + "...").c_str());
      EnableWindow(GetDlgItem(dialog, idCheckCopy), 0);
      EnableWindow(GetDlgItem(dialog, idCheckSave), 0);
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case idCheckClose:
        case IDCANCEL:
          DestroyWindow(dialog);  // stops a check that is still running
          return 1;
        case idCheckCopy:
          SetClipboardUtf8Text(run->reportText.c_str());
          return 1;
        case idCheckSave:
          DialogBox(appInstance, "CHECKSAVE", dialog, CHECKSAVEDLGPROC);
          return 1;
        default:
          return 0;
      }
    case WM_DESTROY:
      stopWorker();
      run.reset();
      return 1;
    default:
      return 0;
  }
}

BOOL CHECKSAVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetFileNameText(GetDlgItem(dialog, idCheckSaveName), 1);
      SetDlgItemText(dialog, idCheckSaveName, suggestedName().c_str());
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char name[4096];
        GetDlgItemText(dialog, idCheckSaveName, name, sizeof name);
        if (saveReport(dialog, name)) EndDialog(dialog, 1);
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
