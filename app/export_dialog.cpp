#include "app/export_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/background_job.h"
#include "app/background_order.h"
#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/column_table.h"
#include "app/count_text.h"
#include "app/file_pick.h"
#include "app/index_slots.h"
#include "app/platform/modeless.h"
#include "app/print_file_guard.h"
#include "app/status_line.h"
#include "app/table_code_page.h"
#include "engine/data/indexed_data_file.h"
#include "engine/export/record_export.h"
#include "engine/export/temporary_output.h"

namespace {

constexpr const char* exportCaption = "Export";

struct ExportFormat {
  vx::dump::OutputFormat format;
  const char* name;     // in the dialog's list
  const char* pattern;  // the files the dialog lists
};
constexpr ExportFormat formats[] = {
    {vx::dump::OutputFormat::csv, "CSV (comma-separated)", "*.csv"},
    {vx::dump::OutputFormat::tsv, "TSV (tab-separated)", "*.tsv"},
    {vx::dump::OutputFormat::json, "JSON Lines", "*.json"},
    {vx::dump::OutputFormat::sqlite, "SQLite database", "*.db"},
    {vx::dump::OutputFormat::postgres, "PostgreSQL script (psql)", "*.sql"},
};
constexpr int formatCount = static_cast<int>(sizeof formats / sizeof formats[0]);

// The dialog's choices: the format stays for the next export of the run.
int chosenFormat = 0;
char pathSpec[fileNameSize] = "*.csv";
char startPattern[fileNameSize] = "*.csv";
std::string chosenFile;  // the confirmed file, as an absolute path
HWND exportDialogWindow = nullptr;

// One export: its job writes the temporary file through engine objects of its own.
struct ExportRun {
  std::string file;  // the name the file gets
  std::string shownName;
  std::unique_ptr<vx::dump::RecordExport> writing;
  vx::dump::TemporaryOutput output;
  bool written = false;
};

std::unique_ptr<ExportRun> run;
BackgroundJob exportJob;
HWND progressWindow = nullptr;  // cleared by its WM_DESTROY, however it goes

std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The name typed, relative to the directory the dialog shows, as a whole path: the export
// goes on after the dialog, and another dialog may change the directory meanwhile.
std::string absolutePath(const std::string& typed) {
  if (!typed.empty() && typed.front() == '/') return typed;
  char directory[fileNameSize];
  if (getcwd(directory, sizeof directory) == nullptr) return typed;
  std::string path = directory;
  if (path.back() != '/') path.push_back('/');
  return path.append(typed);
}

bool askYesNo(const std::string& question) {
  return MessageBox(exportDialogWindow, question.c_str(), exportCaption,
                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_FILENAMES) == IDYES;
}

void tell(HWND owner, const std::string& text, UINT icon) {
  MessageBox(owner, text.c_str(), exportCaption, MB_OK | icon | MB_FILENAMES);
}

// The pick's open: the confirmed name becomes the file to write, unless it is one the viewer
// reads, a directory, or a file the user does not want written over.
int exportPicked(const char* typed) {
  if (typed[0] == '\0') return pickStaysOpen;
  const std::string path = absolutePath(typed);
  struct stat status;
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    tell(exportDialogWindow, path + " is a directory: give the name of a file to write.", MB_ICONEXCLAMATION);
    return pickStaysOpen;
  }
  switch (classifyPrintTarget(path.c_str())) {
    case PrintTarget::heldOpen:
      tell(exportDialogWindow,
           path + " is a file the viewer has open. An export is never written over it: choose another name.",
           MB_ICONEXCLAMATION);
      return pickStaysOpen;
    case PrintTarget::table:
      if (!askYesNo(path + " holds a dBase table. Writing the export there destroys the table. Write over it?"))
        return pickStaysOpen;
      break;
    case PrintTarget::index:
      if (!askYesNo(path + " holds a Clipper index. Writing the export there destroys the index. Write over it?"))
        return pickStaysOpen;
      break;
    case PrintTarget::freeName:
      if (exists && !askYesNo(path + " already exists. Replace it?")) return pickStaysOpen;
      break;
  }
  chosenFile = path;
  return 1;
}

const FilePick exportPick{idExportName, idExportDirectory, idExportFiles, idExportDirectories, idExportOk,
                          idExportCancel, pathSpec,        startPattern,  startPattern,        exportPicked};

// The table's name with the format's extension.
std::string suggestedName(int format) {
  std::string stem = fileNameOf(std::string(dataFile().file.view()));
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  return stem + (formats[format].pattern + 1);
}

// The slot whose index orders the grid, or -1 in record order or a sorted order.
int16_t orderingSlot() {
  const vx::DataIndex* order = dataFile().selected_index();
  if (order == nullptr || order == sortedOrder()) return -1;
  for (int16_t slot = 0; slot < state.indexCount; ++slot)
    if (order == &slotIndex(slot)) return slot;
  return -1;
}

// What is written, in two lines at the dialog's foot.
std::string whatIsWritten() {
  int16_t shown = 0;
  for (int16_t i = 1; i <= state.fieldCount; ++i)
    if (columns()[i].hidden == 0) ++shown;
  const vx::DataIndex* order = dataFile().selected_index();
  std::string text = "The records in ";
  if (order == nullptr)
    text += "record order";
  else if (order == sortedOrder() || orderingSlot() >= 0)
    text += std::string("the order of ") + state.indexNames[state.currentIndex];
  text += state.filterOn != 0 ? ",\nthose that meet the filter; " : ";\n";
  text.append(std::to_string(shown)).append(" of ").append(std::to_string(state.fieldCount)).append(" fields.");
  return text;
}

void listFormat(HWND dialog, int format) {
  chosenFormat = format;
  copyText(pathSpec, formats[format].pattern, sizeof pathSpec);
  copyText(startPattern, formats[format].pattern, sizeof startPattern);
  DlgDirList(dialog, pathSpec, idExportFiles, idExportDirectory, DDL_READWRITE);
  SetDlgItemText(dialog, idExportName, suggestedName(format).c_str());
}

// Everything the export needs of the viewer's state, taken on the message loop.
vx::dump::ExportRequest requestOf(const std::string& output) {
  vx::dump::ExportRequest request;
  request.table = std::string(dataFile().file.view());
  request.code_page = tableCodePage().name;
  request.format = formats[chosenFormat].format;
  request.output = output;
  for (int16_t i = 1; i <= state.fieldCount; ++i)
    if (columns()[i].hidden == 0) request.fields.emplace_back(dataFile().field(i)->name.view());
  // The order and the filter as the grid's other walks beside the loop take them.
  OrderRecipe recipe = OrderRecipe::ofGrid();
  request.order.index_file = std::move(recipe.indexFile);
  request.order.listed = recipe.sorted;
  request.order.records = std::move(recipe.sortedRecords);
  if (recipe.filter == OrderRecipe::Filter::field) {
    const FieldFilterChoices& choices = recipe.fieldChoices;
    request.filter.kind = vx::dump::ExportFilter::Kind::field;
    request.filter.field_name = choices.field;
    request.filter.op = choices.op;
    request.filter.value = choices.value;
    request.filter.style = choices.style;
    request.filter.case_sensitive = choices.caseSensitive;
  } else if (recipe.filter == OrderRecipe::Filter::expression) {
    request.filter.kind = vx::dump::ExportFilter::Kind::expression;
    request.filter.expression = std::move(recipe.expression);
  }
  if (vx::dump::exports_to_database(request.format)) {
    for (int16_t slot = 0; slot < state.indexCount; ++slot) {
      if (slot == sortedSlot()) continue;
      vx::Index& index = slotIndex(slot);
      request.sql_indexes.push_back({std::string(index.name().view()), std::string(index.expression().source().view())});
    }
  }
  return request;
}

void closeProgressWindow() {
  if (progressWindow != nullptr) DestroyWindow(progressWindow);
}

// Ends the job; the temporary file goes with the run.
void endRun() {
  exportJob.stop();
  closeProgressWindow();
  run.reset();
  setStatusNote(&exportJob, "");
}

// What the progress window counts: the records of the order read so far, of all of them (the
// filter's records are not known before they are read).
std::string progressLine() {
  const int64_t total = run->writing->total();
  if (total <= 0) return "Reading the table...";
  const int64_t read = exportJob.done();
  return grouped(read) + " of " + grouped(total) + " records read (" + std::to_string(read * 100 / total) + "%)";
}

void exportProgress() {
  const int64_t total = run->writing->total();
  const int64_t percent = total > 0 ? exportJob.done() * 100 / total : 0;
  setStatusNote(&exportJob, "Exporting to " + run->shownName + ": " + std::to_string(percent) + "%, Esc stops");
  if (progressWindow != nullptr) SetDlgItemText(progressWindow, idExportProgressCount, progressLine().c_str());
}

void exportDone(HWND window) {
  closeProgressWindow();
  const std::unique_ptr<ExportRun> finished = std::move(run);
  setStatusNote(&exportJob, "");
  const vx::dump::RecordExport& writing = *finished->writing;
  // What a failed export wrote goes before the user is told, not once the box is answered.
  if (!finished->written || !finished->output.commit()) {
    finished->output.discard();
    const std::string why = finished->written ? finished->output.why() : writing.why();
    tell(window, "The records could not be exported to " + finished->file + ":\n\n" + why, MB_ICONEXCLAMATION);
    return;
  }
  std::string text = grouped(writing.written()) + (writing.written() == 1 ? " record was" : " records were") +
                     " written to " + finished->file;
  if (const int64_t deleted = writing.deleted_left_out(); deleted > 0)
    text.append(" (").append(grouped(deleted)).append(deleted == 1 ? " deleted record" : " deleted records")
        .append(" left out)");
  text.append(".");
  if (!writing.notes().empty()) text += "\n\n" + writing.notes();
  tell(window, text, MB_ICONINFORMATION);
}

void startExport(HWND window) {
  auto exporting = std::make_unique<ExportRun>();
  exporting->file = chosenFile;
  exporting->shownName = fileNameOf(chosenFile);
  if (!exporting->output.create(chosenFile)) {
    tell(window, "The records could not be exported to " + chosenFile + ":\n\n" + exporting->output.why(),
         MB_ICONEXCLAMATION);
    return;
  }
  vx::dump::ExportRequest request = requestOf(exporting->output.path());
  request.shown_output = chosenFile;
  exporting->writing = std::make_unique<vx::dump::RecordExport>(std::move(request));
  run = std::move(exporting);
  setStatusNote(&exportJob, "Exporting to " + run->shownName + "..., Esc stops");
  ExportRun* writing = run.get();
  exportJob.start(
      window,
      [writing](BackgroundJob::Progress& progress) {
        writing->written = writing->writing->run(progress.stop, progress.done);
      },
      exportProgress, [window] { exportDone(window); });
  // Without its window the export still runs, told in the status line.
  CreateDialog(appInstance, "EXPORTPROGRESS", window, EXPORTPROGRESSDLGPROC);
}

}  // namespace

BOOL EXPORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    exportDialogWindow = dialog;
    copyText(startPattern, formats[chosenFormat].pattern, sizeof startPattern);
    filePickProcedure(dialog, message, wParam, lParam, exportPick);
    for (const ExportFormat& format : formats)
      SendDlgItemMessage(dialog, idExportFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format.name));
    SendDlgItemMessage(dialog, idExportFormat, CB_SETCURSEL, static_cast<WPARAM>(chosenFormat), 0);
    SetDlgItemText(dialog, idExportName, suggestedName(chosenFormat).c_str());
    SendDlgItemMessage(dialog, idExportName, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    SetDlgItemText(dialog, idExportWhat, whatIsWritten().c_str());
    return 1;
  }
  if (message == WM_COMMAND && static_cast<int>(wParam) == idExportFormat) {
    if (HIWORD(lParam) == CBN_SELCHANGE) {
      const LRESULT chosen = SendDlgItemMessage(dialog, idExportFormat, CB_GETCURSEL, 0, 0);
      if (chosen >= 0 && chosen < formatCount) listFormat(dialog, static_cast<int>(chosen));
    }
    return 1;
  }
  return filePickProcedure(dialog, message, wParam, lParam, exportPick);
}

BOOL EXPORTPROGRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      progressWindow = dialog;
      SetFileNameText(GetDlgItem(dialog, idExportProgressFile), 1);
      SetDlgItemText(dialog, idExportProgressFile, ("Exporting to " + run->file).c_str());
      SetDlgItemText(dialog, idExportProgressCount, progressLine().c_str());
      return 1;
    }
    case WM_COMMAND:
      // Enter (IDOK) does nothing: typed while a long export runs, it must not stop it.
      if (LOWORD(wParam) == idExportProgressCancel || LOWORD(wParam) == IDCANCEL) {
        stopExport();
        return 1;
      }
      return 0;
    case WM_DESTROY:
      progressWindow = nullptr;
      return 1;
    default:
      return 0;
  }
}

void commandExport(HWND window) {
  if (state.fileOpen == 0) return;
  if (exportJob.running()) {
    tell(window, "An export is running: wait for it to end, or press Esc to stop it.", MB_ICONINFORMATION);
    return;
  }
  if (DialogBox(appInstance, "EXPORT", window, EXPORTDLGPROC) != 1) return;
  startExport(window);
}

bool exportRunning() { return exportJob.running(); }

HWND exportProgressWindow() { return progressWindow; }

void stopExport() {
  if (!exportJob.running()) return;
  // The job makes no call once stopped, so an export that was just ending is stopped too: the
  // user has not been told it is done, and its file has no name yet.
  exportJob.stop();
  closeProgressWindow();
  const std::unique_ptr<ExportRun> stopped = std::move(run);
  setStatusNote(&exportJob, "");
  stopped->output.discard();
  tell(state.mainWindow, "The export to " + stopped->file + " was stopped: no file was written.", MB_ICONINFORMATION);
}

void abandonExport() { endRun(); }
