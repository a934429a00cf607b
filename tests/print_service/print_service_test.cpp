// One printout through a real print service: a cupsd of the test's own (configuration, spool
// and logs in a temporary folder, on a port of its own) with a cups-pdf queue. Print Screen goes
// to that queue through the Printer setup dialog's list, and the PDF that cups-pdf writes is read
// back. Where such a cupsd cannot run, the test is skipped and says why.
//
// The test runs in a program of its own: the print service's client library settles on its
// server the first time it is used in a process, and the server is named here before that.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_state.h"
#include "app/platform/test_hooks.h"
#include "app/print_job.h"
#include "app/printer_setup.h"
#include "app/shell.h"
#include "tests/support/browser_harness.h"
#include "tests/support/pdf_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const cupsd = "/usr/sbin/cupsd";
const char* const lpadmin = "/usr/sbin/lpadmin";
const char* const cupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const cupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const cupsPdfConfig = "/etc/cups/cups-pdf.conf";
const std::string queue = "VantorixPDF";

// A TCP port on the loopback interface that nothing listens on now.
int freePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(probe);
  return port;
}

bool answers(int port) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(client);
  return connected;
}

pid_t spawn(const std::vector<std::string>& arguments, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int runToEnd(const std::vector<std::string>& arguments, const fs::path& output) {
  const pid_t pid = spawn(arguments, output);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The end of a log, to say why something failed.
std::string tail(const fs::path& file) {
  const std::string text = fileText(file);
  return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

// A cupsd with everything of its own in one temporary folder.
class PrivateCupsd {
 public:
  ~PrivateCupsd() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  // Starts it with the cups-pdf queue; empty when it runs, else why it does not.
  std::string start() {
    for (const char* needed : {cupsd, lpadmin, cupsPdfBackend, cupsPdfDriver}) {
      if (access(needed, F_OK) != 0)
        return std::string(needed) + " is missing (Debian packages cups and printer-driver-cups-pdf)";
    }
    if (geteuid() != 0) return "cups-pdf's backend runs only for a cupsd started as root";
    char pattern[] = "/tmp/vantorix-cupsd-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "no temporary folder";
    folder_ = pattern;
    // The filters run as user lp and read the spooled files.
    chmod(folder_.c_str(), 0755);
    for (const char* sub : {"log", "cache", "state", "spool", "spool/tmp"})
      fs::create_directories(folder_ / sub);
    port_ = freePort();
    if (port_ == 0) return "no free port on the loopback interface";
    const std::string root = folder_.string();
    std::ofstream(folder_ / "cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\n"
        << "LogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
        << "    Allow all\n  </Limit>\n</Policy>\n";
    std::ofstream(folder_ / "cups-files.conf")
        << "ServerRoot " << root << "\nAccessLog " << root << "/log/access_log\nErrorLog " << root
        << "/log/error_log\nPageLog " << root << "/log/page_log\nCacheDir " << root << "/cache\nStateDir "
        << root << "/state\nRequestRoot " << root << "/spool\nTempDir " << root << "/spool/tmp\nPrintcap "
        << root << "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
        << "DocumentRoot /usr/share/cups/doc-root\nUser lp\nGroup lp\nSystemGroup root\n";
    pid_ = spawn({cupsd, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"},
                 folder_ / "cupsd.out");
    if (pid_ < 0) return "cupsd could not be started";
    for (int wait = 0; wait < 100 && !answers(port_); ++wait) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd ended at once:\n" + tail(folder_ / "cupsd.out") + tail(folder_ / "log/error_log");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!answers(port_)) return "cupsd does not answer on its port:\n" + tail(folder_ / "log/error_log");
    if (!addQueue(queue))
      return "lpadmin could not add the cups-pdf queue:\n" + tail(folder_ / "lpadmin.out");
    return std::string();
  }

  // A cups-pdf queue. It turns the PDF it is sent into PostScript with cairo, which keeps the
  // text as text for cups-pdf to write back.
  bool addQueue(const std::string& name) const {
    return runToEnd({lpadmin, "-h", server(), "-p", name, "-E", "-v", "cups-pdf:/", "-P", cupsPdfDriver, "-o",
                     "pdftops-renderer-default=pdftocairo"},
                    folder_ / "lpadmin.out") == 0;
  }

  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  fs::path errorLog() const { return folder_ / "log/error_log"; }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Where cups-pdf puts the files of this user's jobs: its configuration's Out, "${HOME}/PDF" by
// default.
fs::path cupsPdfFolder() {
  std::string out = "${HOME}/PDF";
  std::ifstream config(cupsPdfConfig);
  for (std::string line; std::getline(config, line);) {
    if (line.rfind("Out ", 0) == 0) out = line.substr(4);
  }
  const passwd* user = getpwuid(geteuid());
  const auto replace = [&out](const std::string& name, const std::string& value) {
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name))
      out.replace(at, name.size(), value);
  };
  replace("${HOME}", user != nullptr ? user->pw_dir : "");
  replace("${USER}", user != nullptr ? user->pw_name : "");
  return out;
}

std::vector<fs::path> pdfFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  return files;
}

struct ShownLines {
  std::vector<std::string> lines;
  int selected = -1;
};

TEST(PrintService, PrintScreenGoesThroughTheSetupListToACupsPdfQueue) {
  if (!vx::test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  PrivateCupsd service;
  const std::string why = service.start();
  if (!why.empty()) GTEST_SKIP() << "no print service of the test's own: " << why;
  setenv("CUPS_SERVER", service.server().c_str(), 1);

  const fs::path outFolder = cupsPdfFolder();
  const bool folderWasThere = fs::exists(outFolder);
  const fs::file_time_type printed = fs::file_time_type::clock::now() - std::chrono::seconds(1);

  browser_harness::startBrowser();
  ASSERT_TRUE(browser_harness::openByDialog(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf"));
  const std::string queueLine = queue + " on CUPS:\t" + queue + "=CUPS,CUPS:";
  std::vector<std::string> lines;
  std::vector<std::string> refreshed;
  platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
    lines = platform_test::listItems(info.window, idPrinterList);
    // A queue added while the dialog is open shows in its list within a few seconds.
    if (service.addQueue(queue + "2")) {
      for (int wait = 0; wait < 100 && refreshed.size() <= lines.size(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform_test::pumpEvents();
        refreshed = platform_test::listItems(info.window, idPrinterList);
      }
    }
    for (size_t i = 0; i < refreshed.size(); ++i) {
      if (refreshed[i] == queueLine)
        platform_test::selectListItem(info.window, idPrinterList, static_cast<int>(i));
    }
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
  platform_test::pumpEvents();
  const int16_t linesShown = state.linesShown;
  browser_harness::stopBrowser();
  freePrinterSetup();
  const std::string pdfLine = "PDF File on FILE:\tPDF File=PDF,FILE:";
  const std::vector<std::string> expectedLines = {pdfLine, queueLine};
  ASSERT_EQ(lines, expectedLines);
  const std::vector<std::string> expectedRefreshed = {pdfLine, queueLine,
                                                      queue + "2 on CUPS:\t" + queue + "2=CUPS,CUPS:"};
  ASSERT_EQ(refreshed, expectedRefreshed);

  // cups-pdf has written the file once the service reports the job completed. Its name comes
  // from the job's title and number, which another run may have used before.
  for (int wait = 0; wait < 600 && fileText(service.errorLog()).find("Job completed.") == std::string::npos;
       ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  fs::path written;
  for (const fs::path& file : pdfFilesIn(outFolder)) {
    if (fs::last_write_time(file) >= printed) written = file;
  }
  ASSERT_FALSE(written.empty()) << "no PDF from cups-pdf in " << outFolder << "\n"
                                << tail(service.errorLog());
  const std::vector<vx::test::Page> pages = vx::test::pdfPages(written.string());
  std::error_code ignored;
  fs::remove(written, ignored);
  if (!folderWasThere) fs::remove(outFolder, ignored);

  ASSERT_EQ(pages.size(), 1u);
  const vx::test::Page& page = pages[0];
  ASSERT_EQ(page.size(), 3u + static_cast<size_t>(linesShown));
  EXPECT_EQ(page[0].rfind("Print Screen: Db data for ", 0), 0u) << page[0];
  EXPECT_EQ(page[1].rfind("FIRST", 0), 0u) << page[1];
  EXPECT_NE(page[3].find("Homer"), std::string::npos) << page[3];
  EXPECT_NE(page[3].find("Simpson"), std::string::npos) << page[3];
}

// Defined after the test above: run in the same program, it finds that test's service gone.
TEST(PrintService, WithoutAServiceThePdfPrinterAloneIsListedAndPrints) {
  if (!vx::test::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(freePort())).c_str(), 1);
  browser_harness::startBrowser();
  ASSERT_TRUE(browser_harness::openByDialog(std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf"));
  char fileName[] = "/tmp/vantorix-noservice-XXXXXX.pdf";
  close(mkstemps(fileName, 4));
  platform_test::printToFile(fileName);
  ShownLines shown;
  platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
    shown.lines = platform_test::listItems(info.window, idPrinterList);
    shown.selected = static_cast<int>(SendDlgItemMessage(info.window, idPrinterList, LB_GETCURSEL, 0, 0));
    platform_test::clickButton(info.window, IDOK);
    return 0;
  });
  SendMessage(state.mainWindow, WM_COMMAND, cmdPrintScreen, 0);
  platform_test::pumpEvents();
  browser_harness::stopBrowser();
  freePrinterSetup();
  const std::vector<vx::test::Page> pages = vx::test::pdfPages(fileName);
  std::remove(fileName);
  EXPECT_EQ(shown.lines, std::vector<std::string>{"PDF File on FILE:\tPDF File=PDF,FILE:"});
  EXPECT_EQ(shown.selected, 0);
  EXPECT_EQ(pages.size(), 1u);
}

}  // namespace
