// Print File to the PDF printer: big.dbf (20,000 records) and a table of 200,000 records, each
// in record order with the grid's columns of an 800-pixel window. Counters give the records
// printed, the PDF's size, the process's peak memory and how far the first printout raised it:
// a printout that kept its lines in memory would raise it with the size of the table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/print_job.h"
#include "app/browser_state.h"
#include "app/open_dialog.h"
#include "app/platform/test_hooks.h"
#include "app/printer_setup.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"

namespace {

const std::string pdfFile =
    (std::filesystem::temp_directory_path() / ("vantorix-bench-print-" + std::to_string(getpid()) + ".pdf"))
        .string();

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Prints the open table once through the setup dialog's PDF printer.
void printFile() {
  platform_test::printToFile(pdfFile);
  platform_test::answerNextModal([](const platform_test::ModalInfo& info) {
    const auto lines = platform_test::listItems(info.window, idPrinterList);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("PDF File on FILE:", 0) == 0)
        platform_test::selectListItem(info.window, idPrinterList, static_cast<int>(i));
    }
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdPrintFile, 0);
  platform_test::pumpEvents();
}

void printTable(benchmark::State& run, const std::string& path) {
  browser_harness::startBrowser(800, 600);
  platform_test::setPrinters({{"PDF File", "PDF,FILE:"}}, "PDF File,PDF,FILE:");
  if (!browser_harness::openByDialog(path)) {
    run.SkipWithError("the table did not open");
    browser_harness::stopBrowser();
    return;
  }
  const long before = peakKilobytes();
  long growth = -1;
  for (auto _ : run) {
    printFile();
    if (growth < 0) growth = peakKilobytes() - before;
  }
  run.counters["records"] = static_cast<double>(state.recordCount);
  run.counters["peak_MiB"] = static_cast<double>(peakKilobytes()) / 1024.0;
  run.counters["peak_growth_MiB"] = static_cast<double>(growth) / 1024.0;
  run.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(pdfFile)) / (1024.0 * 1024.0);
  std::remove(pdfFile.c_str());
  browser_harness::stopBrowser();
  freePrinterSetup();
}

void BM_PrintFileBigDbf(benchmark::State& run) {
  printTable(run, std::string(VANTORIX_FIXTURES_DIR) + "/big.dbf");
}
BENCHMARK(BM_PrintFileBigDbf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintFile200kRecords(benchmark::State& run) {
  const std::string path = browser_harness::writeMillionTable(200'000);
  printTable(run, path);
  std::remove(path.c_str());
}
BENCHMARK(BM_PrintFile200kRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
