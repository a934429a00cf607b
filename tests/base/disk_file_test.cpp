#include "engine/base/disk_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/base/error.h"
#include "engine/base/file_name.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

using test::MessageRecorder;

std::string text_of(const Str& s) { return std::string(s.view()); }

struct NameCase {
  const char* name;
  const char* extension;
  bool force;
  const char* result;
};

TEST(DiskFileName, ApplyExtensionLooksOnlyInTheLastComponent) {
  // The name keeps its case; an added extension follows a name in lower case.
  const NameCase cases[] = {
      {"sales", "DBF", false, "sales.dbf"},
      {"SALES", "DBF", false, "SALES.DBF"},
      {"Sales", "DBF", false, "Sales.DBF"},
      {"sales.dat", "DBF", false, "sales.dat"},
      {"C:\\A.B\\SALES", "DBF", false, "C:\\A.B\\SALES.DBF"},
      {"c:\\data\\sales.dbf", "CGP", true, "c:\\data\\sales.cgp"},
      {"/srv/my.data/sales.DBF", "CGP", true, "/srv/my.data/sales.cgp"},
      {"/SRV/data/sales", "NTX", false, "/SRV/data/sales.ntx"},
      {"/srv/data/SALES", "NTX", false, "/srv/data/SALES.NTX"},
      {"A:sales", "DBF", false, "A:sales.dbf"},
      {"sales", ".NTX", false, "sales.ntx"},
      {"sales.tar.gz", "CGP", true, "sales.cgp"},
      {"2024.", "DBF", false, "2024."},
      {"2024", "DBF", false, "2024.DBF"},
  };
  DbContext context;
  for (const NameCase& c : cases) {
    DiskFile file(&context);
    ASSERT_EQ(file.set_name(c.name), 0);
    EXPECT_EQ(file.apply_extension(c.extension, c.force), 0) << c.name;
    EXPECT_EQ(text_of(file), c.result) << c.name;
    EXPECT_EQ(file.ptr()[file.len()], '\0');
  }
}

TEST(DiskFileName, ApplyExtensionNeedsAName) {
  DbContext context;
  DiskFile file(&context);
  EXPECT_EQ(file.apply_extension("DBF", false), -1);
}

TEST(DiskFileName, NamesHaveNoLengthLimit) {
  DbContext context;
  DiskFile file(&context);
  const std::string name = "/" + std::string(200, 'd') + "/" + std::string(150, 'f');
  ASSERT_EQ(file.set_name(name.c_str()), 0);
  ASSERT_EQ(file.apply_extension("DBF", false), 0);
  EXPECT_EQ(file.len(), name.size() + 4);
  Str255 base;
  file.split_name(base, false, false);
  EXPECT_EQ(text_of(base), std::string(150, 'f'));
}

TEST(DiskFileName, SplitNameKeepsTheAskedForPieces) {
  struct Case {
    const char* name;
    bool keep_directory, keep_extension;
    const char* piece;
  };
  const Case cases[] = {
      {"C:\\DATA\\SALES.DBF", false, false, "SALES"},
      {"A:SALES", false, false, "SALES"},
      {"C:\\DATA\\SALES.DBF", true, false, "C:\\DATA\\SALES"},
      {"C:\\DATA\\SALES.DBF", false, true, "SALES.DBF"},
      {"C:\\DATA\\SALES.DBF", true, true, "C:\\DATA\\SALES.DBF"},
      {"/srv/my.data/sales.dbf", false, false, "sales"},
      {"/srv/my.data/sales", true, false, "/srv/my.data/sales"},
      {"SALES  .DBF", false, false, "SALES"},
      {"", false, false, ""},
  };
  DbContext context;
  for (const Case& c : cases) {
    DiskFile file(&context);
    file.set_name(c.name);
    Str255 piece;
    piece.assign("old");
    file.split_name(piece, c.keep_directory, c.keep_extension);
    EXPECT_EQ(text_of(piece), c.piece) << c.name << " " << c.keep_directory << c.keep_extension;
  }
}

TEST(FileName, FindsTheExtensionOfTheLastComponent) {
  EXPECT_EQ(file_name_start("C:\\A.B\\SALES"), 7u);
  EXPECT_EQ(file_name_start("A:SALES"), 2u);
  EXPECT_EQ(file_name_start("x/y\\z"), 4u);
  EXPECT_EQ(file_name_start("SALES"), 0u);
  EXPECT_EQ(file_extension_dot("C:\\A.B\\SALES"), std::string_view::npos);
  EXPECT_EQ(file_extension_dot("my.data/sales.x.dbf"), 13u);
}

class DiskFileTest : public ::testing::Test {
 protected:
  std::string write_file(const std::string& relative, const std::string& bytes) {
    const std::string path = dir + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A file of 100 bytes: "0123456789" ten times.
  std::string hundred_bytes() {
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += "0123456789";
    return write_file("data.bin", bytes);
  }

  MessageRecorder recorder;
  DbContext context;
  test::TempDir temp{"BASE"};
  const std::string dir = temp.root().string();
};

TEST_F(DiskFileTest, OpensReadsAndCloses) {
  const std::string path = hundred_bytes();
  DiskFile file(&context);
  file.set_name(path.c_str());
  EXPECT_EQ(file.handle, -1);
  ASSERT_EQ(file.open(), 0);
  EXPECT_GE(file.handle, 0);
  EXPECT_EQ(file.length(), 100);

  Str255 target;
  target.set_len(5);
  EXPECT_EQ(file.read_at(12, target), 0);
  EXPECT_EQ(text_of(target), "23456");
  target.set_len(0);
  EXPECT_EQ(file.read_at(0, target), 0);

  EXPECT_EQ(file.close(), 0);
  EXPECT_EQ(file.handle, -1);
  EXPECT_EQ(file.close(), 0) << "closing a closed file does nothing";
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(DiskFileTest, OpensAReadOnlyFileAndNeverWritesIt) {
  const std::string path = hundred_bytes();
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  DiskFile file(&context);
  file.set_name(path.c_str());
  ASSERT_EQ(file.open(), 0);
  EXPECT_EQ(file.write_at(0, StrPtr("XX")), err_writing_file);
  EXPECT_EQ(recorder.last_text(), "Error #-120\nWriting to File\n" + path + "\n");
  swap_error_code(&context, 0);
  EXPECT_EQ(file.write_at(-1, StrPtr("XX")), err_writing_file);
  swap_error_code(&context, 0);
  file.close();
  std::ifstream in(path);
  std::string first;
  in >> first;
  EXPECT_EQ(first.substr(0, 2), "01");
}

TEST_F(DiskFileTest, ReportsAFileThatCannotBeOpened) {
  const std::string missing = dir + "/missing.dbf";
  DiskFile file(&context);
  file.set_name(missing.c_str());
  EXPECT_EQ(file.open(), err_opening_file);
  EXPECT_EQ(file.handle, -1);
  EXPECT_EQ(context.error_code, err_opening_file);
  EXPECT_EQ(recorder.last_text(),
            "Error # -60\nOpening File\nFile Name:\n" + missing + "\nNo such file or directory\n");
}

TEST_F(DiskFileTest, QuietlyGivesNoOpenWhenOpenErrorsAreOff) {
  context.err_on_open = 0;
  DiskFile file(&context);
  file.set_name((dir + "/missing.dbf").c_str());
  EXPECT_EQ(file.open(), res_no_open);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(DiskFileTest, RefusesWhatIsNotARegularFile) {
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  context.err_on_open = 0;
  for (const std::string& name : {dir, fifo}) {
    DiskFile file(&context);
    file.set_name(name.c_str());
    EXPECT_EQ(file.open(), res_no_open) << name;
    EXPECT_EQ(file.handle, -1);
  }
}

// A file that may be absent (a memo or group file): only its absence is quiet; one that is there
// and no regular file is reported whatever err_on_open says, with the system's reason.
TEST_F(DiskFileTest, OpenIfPresentIsQuietOnlyAboutAMissingFile) {
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  context.err_on_open = 0;
  const struct {
    std::string name;
    int16_t result;
    const char* reason;
  } cases[] = {
      {dir + "/none.dbt", res_no_open, nullptr},
      {fifo, err_opening_file, "Not a regular file"},
      {dir, err_opening_file, "Is a directory"},
  };
  for (const auto& c : cases) {
    test::MessageRecorder messages;
    DiskFile file(&context);
    file.set_name(c.name.c_str());
    EXPECT_EQ(file.open_if_present(), c.result) << c.name;
    EXPECT_EQ(file.handle, -1);
    if (c.reason == nullptr) {
      EXPECT_EQ(messages.count(), 0u) << c.name;
    } else {
      ASSERT_EQ(messages.count(), 1u) << c.name;
      EXPECT_NE(messages.last_text().find(c.reason), std::string::npos) << messages.last_text();
    }
    swap_error_code(&context, 0);
  }
}

TEST_F(DiskFileTest, FindsNamesWithoutRegardToCase) {
  write_file("Data/Sales.dbf", "mixed");
  write_file("Data/EXACT.DBF", "upper");
  write_file("Data/exact.dbf", "lower");
  struct Case {
    std::string name;
    const char* content;
  };
  const Case cases[] = {
      {dir + "/DATA/SALES.DBF", "mixed"},
      {dir + "/data/sales.DBF", "mixed"},
      {dir + "\\DATA\\SALES.DBF", "mixed"},  // DOS separators
      {dir + "/Data/EXACT.DBF", "upper"},    // an exact match wins
      {dir + "/Data/exact.dbf", "lower"},
      {dir + "/DATA/Exact.Dbf", "upper"},  // else the first in byte order
  };
  for (const Case& c : cases) {
    DiskFile file(&context);
    file.set_name(c.name.c_str());
    ASSERT_EQ(file.open(), 0) << c.name;
    Str255 target;
    target.set_len(5);
    EXPECT_EQ(file.read_at(0, target), 0);
    EXPECT_EQ(text_of(target), c.content) << c.name;
    EXPECT_EQ(text_of(file), c.name) << "the name stays as given";
    file.close();
  }
  EXPECT_EQ(resolve_file_path(dir + "/nothing/SALES.DBF"), dir + "/nothing/SALES.DBF");
  EXPECT_EQ(resolve_file_path(dir + "\\nothing"), dir + "/nothing");
}

TEST_F(DiskFileTest, FindsTheDataFileOfADottedDirectory) {
  const std::string path = write_file("my.data/sales.dbf", "x");
  write_file("my.data/sales.cgp", "group");
  DiskFile group(&context);
  group.set_name(path.c_str());
  ASSERT_EQ(group.apply_extension("CGP", true), 0);
  ASSERT_EQ(group.open(), 0) << text_of(group);
  group.close();
}

TEST_F(DiskFileTest, ReadAtNeedsEveryByteAndIgnoresNegativeOffsets) {
  DiskFile file(&context);
  file.set_name(hundred_bytes().c_str());
  ASSERT_EQ(file.open(), 0);
  Str255 target;
  target.assign("untouched");
  EXPECT_EQ(file.read_at(-1, target), 0);
  EXPECT_EQ(text_of(target), "untouched");
  EXPECT_EQ(recorder.count(), 0u);

  target.set_len(10);
  EXPECT_EQ(file.read_at(95, target), err_reading_file);
  EXPECT_EQ(recorder.last_text(), "Error # -70\nReading File\n" + text_of(file) + "\n");
  swap_error_code(&context, 0);
  EXPECT_EQ(file.read_at(1000, target), err_reading_file);
  swap_error_code(&context, 0);
  file.close();
}

TEST_F(DiskFileTest, ReadUpToTakesWhatIsThere) {
  DiskFile file(&context);
  file.set_name(hundred_bytes().c_str());
  ASSERT_EQ(file.open(), 0);

  StrAlloc grows(&context);
  uint16_t count = 100;
  EXPECT_EQ(file.read_up_to(60, grows, count), 0);
  EXPECT_EQ(count, 40);
  EXPECT_EQ(grows.len(), 40);
  EXPECT_EQ(grows.ptr()[40], '\0');
  EXPECT_EQ(text_of(grows).substr(0, 10), "0123456789");

  Str10 small;
  count = 100;
  EXPECT_EQ(file.read_up_to(3, small, count), 0);
  EXPECT_EQ(count, 10) << "lowered to what the string holds";
  EXPECT_EQ(text_of(small), "3456789012");

  Str255 scratch;
  count = 30;
  EXPECT_EQ(file.read_up_to(200, scratch, count), 0) << "nothing there is no error";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(scratch.len(), 0);

  scratch.assign("kept");
  count = 30;
  EXPECT_EQ(file.read_up_to(-5, scratch, count), 0);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(text_of(scratch), "kept");
  EXPECT_EQ(recorder.count(), 0u);
  file.close();
}

TEST_F(DiskFileTest, ReadingIntoAStringDoesNotMarkItChanged) {
  // A record buffer marks its record changed in changed(); reading a record is no change.
  class ChangeCounter : public StrLen {
   public:
    using StrLen::StrLen;
    void changed() override { ++changes; }
    int changes = 0;
  };
  DiskFile file(&context);
  file.set_name(hundred_bytes().c_str());
  ASSERT_EQ(file.open(), 0);
  char buffer[8];
  ChangeCounter record(buffer, 8);
  EXPECT_EQ(file.read_at(10, record), 0);
  uint16_t count = 8;
  EXPECT_EQ(file.read_up_to(96, record, count), 0);
  EXPECT_EQ(count, 4) << "the count tells what arrived";
  EXPECT_EQ(record.len(), 8) << "a fixed length stays";
  EXPECT_EQ(record.changes, 0);
  file.close();
}

TEST_F(DiskFileTest, ReadUpToStopsWhenTheStringCannotGrow) {
  DiskFile file(&context);
  file.set_name(hundred_bytes().c_str());
  ASSERT_EQ(file.open(), 0);
  StrAlloc target(&context);
  uint16_t count = 40000;  // beyond what a pooled string can hold
  EXPECT_EQ(file.read_up_to(0, target, count), err_out_of_memory);
  EXPECT_EQ(recorder.last_text(), "Error #-920\nOut of Memory\n");
  EXPECT_EQ(target.len(), 0);
  swap_error_code(&context, 0);
  file.close();
}

TEST_F(DiskFileTest, EachFailureIsReportedWithItsOwnText) {
  DiskFile file(&context);
  file.set_name("NEVER.OPENED");
  Str255 target;
  target.set_len(4);
  uint16_t count = 4;
  struct Case {
    const char* what;
    std::function<int16_t()> call;
    int16_t result;
    const char* message;
  };
  const Case cases[] = {
      {"length", [&] { return static_cast<int16_t>(file.length()); }, -1,
       "Error # -30\nDetermining File Length\nNEVER.OPENED\n"},
      {"read_at", [&] { return file.read_at(0, target); }, -70, "Error # -70\nReading File\nNEVER.OPENED\n"},
      {"read_up_to", [&] { return file.read_up_to(0, target, count); }, -70,
       "Error # -70\nReading File\nNEVER.OPENED\n"},
      {"report_read_failure", [&] { return file.report_read_failure(); }, -70,
       "Error # -70\nReading File\nFile Name:\nNEVER.OPENED\n"},
      {"write_at", [&] { return file.write_at(0, target); }, -120,
       "Error #-120\nWriting to File\nNEVER.OPENED\n"},
  };
  for (const Case& c : cases) {
    recorder.clear();
    EXPECT_EQ(c.call(), c.result) << c.what;
    ASSERT_EQ(recorder.count(), 1u) << c.what;
    EXPECT_EQ(recorder.last_text(), c.message) << c.what;
    EXPECT_NE(swap_error_code(&context, 0), 0) << c.what;
  }
}

TEST_F(DiskFileTest, CloseAlwaysLeavesTheFileClosed) {
  DiskFile file(&context);
  file.set_name("BROKEN.DBF");
  file.handle = -2;  // no such handle: the system refuses to close it
  EXPECT_EQ(file.close(), err_closing_file);
  EXPECT_EQ(file.handle, -1);
  EXPECT_EQ(recorder.last_text(), "Error # -10\nClosing File\nBROKEN.DBF\n");
}

TEST_F(DiskFileTest, ReadsBeyondThirtyTwoBits) {
  // Sparse: only the marks take space. One lies past 2 GiB, one past 4 GiB.
  const std::string path = write_file("huge.dbf", "x");
  const int64_t past_2g = 2'200'000'000, past_4g = 4'400'000'000;
  std::filesystem::resize_file(path, 4'500'000'000ull);
  {
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fseeko(out, past_2g, SEEK_SET), 0);
    std::fputs("two", out);
    ASSERT_EQ(fseeko(out, past_4g, SEEK_SET), 0);
    std::fputs("four", out);
    std::fclose(out);
  }
  DiskFile file(&context);
  file.set_name(path.c_str());
  ASSERT_EQ(file.open(), 0);
  EXPECT_EQ(file.length(), 4'500'000'000);
  Str255 target;
  target.set_len(3);
  ASSERT_EQ(file.read_at(past_2g, target), 0);
  EXPECT_EQ(std::string(target.view()), "two");
  uint16_t count = 4;
  ASSERT_EQ(file.read_up_to(past_4g, target, count), 0);
  EXPECT_EQ(std::string(target.view()), "four");
  EXPECT_EQ(context.error_code, 0);
  file.close();
}

TEST_F(DiskFileTest, DoesNothingWhileAnErrorIsPending) {
  const std::string path = hundred_bytes();
  DiskFile file(&context);
  file.set_name(path.c_str());
  ASSERT_EQ(file.open(), 0);
  file.close();
  EXPECT_EQ(file.open(), 0);
  context.error_code = err_reading_file;

  Str255 target;
  target.assign("same");
  uint16_t count = 4;
  EXPECT_EQ(file.read_at(0, target), -1);
  EXPECT_EQ(file.read_up_to(0, target, count), -1);
  EXPECT_EQ(text_of(target), "same");
  EXPECT_EQ(file.length(), -1);
  EXPECT_EQ(file.write_at(0, target), -1);
  EXPECT_EQ(file.report_read_failure(), -1);
  EXPECT_EQ(file.lock(0, 10), -1);
  EXPECT_EQ(file.unlock(0, 10), -1);
  EXPECT_EQ(file.apply_extension("DBF", true), -1);
  EXPECT_EQ(file.set_name("OTHER"), -1);
  EXPECT_EQ(text_of(file), path);
  EXPECT_EQ(file.split_name(target, false, false), -1);
  EXPECT_EQ(file.close(), -1);
  EXPECT_EQ(recorder.count(), 0u);

  DiskFile other(&context);
  other.set_name(path.c_str());
  EXPECT_EQ(other.open(), -1);
  EXPECT_EQ(other.handle, -1) << "no file was touched";

  swap_error_code(&context, 0);
  EXPECT_EQ(file.lock(0, 10), 0);
  EXPECT_EQ(file.unlock(0, 10), 0);
  EXPECT_EQ(file.close(), 0);
}

}  // namespace
}  // namespace vx
