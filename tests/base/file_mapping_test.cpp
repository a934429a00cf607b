// Reads served from the memory map must be indistinguishable from read calls,
// also while another program grows, rewrites or cuts short the file.
#include "engine/base/file_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/bus_error_guard.h"
#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/base/error.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

using test::MessageRecorder;

constexpr int page = 4096;

// Bytes that differ from their neighbours, so a read from the wrong place shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 251) % 53);
  return bytes;
}

class FileMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir + "/data.bin";
    bytes = pattern(4 * page);
    std::ofstream(path, std::ios::binary) << bytes;
    file.set_name(path.c_str());
    ASSERT_EQ(file.open(), 0);
  }
  void TearDown() override { file.close(); }

  // A second descriptor, as another program would have: writes land in the
  // same file the DiskFile reads.
  int other_writer() {
    const int handle = ::open(path.c_str(), O_WRONLY);
    EXPECT_GE(handle, 0);
    return handle;
  }

  std::string read(int32_t offset, uint16_t count) {
    StrAlloc target(&context);
    target.set_len_max(count);
    target.set_len(count);
    if (file.read_at(offset, target) != 0) return "<failed>";
    return std::string(target.view());
  }

  // The error code and message a freshly opened file gives for the same read:
  // what the reader reported before any map existed.
  std::pair<int16_t, std::string> fresh_failure(int32_t offset, uint16_t count) {
    MessageRecorder fresh_recorder;
    DbContext fresh_context;
    DiskFile fresh(&fresh_context);
    fresh.set_name(path.c_str());
    EXPECT_EQ(fresh.open(), 0);
    StrAlloc target(&fresh_context);
    target.set_len_max(count);
    target.set_len(count);
    const int16_t code = fresh.read_at(offset, target);
    fresh.close();
    return {code, fresh_recorder.last_text()};
  }

  MessageRecorder recorder;
  DbContext context;
  DiskFile file{&context};
  test::TempDir temp{"MAP"};
  const std::string dir = temp.root().string();
  std::string path, bytes;
};

TEST_F(FileMappingTest, ReadsMatchTheFileWhereverTheyLie) {
  struct Case {
    int32_t offset;
    uint16_t count;
  };
  const Case cases[] = {
      {0, 32},                  // a header
      {page - 10, 20},          // across a page boundary
      {3 * page, 1024},         // an index block
      {0, page},                // the largest mapped read
      {100, page + 1},          // one byte more: a read call
      {4 * page - 1, 1},        // the last byte
      {4 * page - page, page},  // up to the end exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.offset, c.count), bytes.substr(c.offset, c.count)) << c.offset << "+" << c.count;
  }
  EXPECT_EQ(read(4 * page - 5, 10), "<failed>") << "past the end is a short read, as before";
  EXPECT_EQ(recorder.count(), 1u);
  EXPECT_EQ(context.error_code, err_reading_file);
}

TEST_F(FileMappingTest, ReadUpToStopsAtTheEndOfTheFile) {
  StrAlloc target(&context);
  uint16_t count = 100;
  ASSERT_EQ(file.read_up_to(4 * page - 40, target, count), 0);
  EXPECT_EQ(count, 40u);
  EXPECT_EQ(std::string(target.view()), bytes.substr(4 * page - 40));
  count = 200;
  ASSERT_EQ(file.read_up_to(page, target, count), 0);
  EXPECT_EQ(count, 200u);
  EXPECT_EQ(std::string(target.view()), bytes.substr(page, 200));
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(FileMappingTest, AFileCutShortReportsWhatAReadCallWould) {
  ASSERT_EQ(read(0, 32), bytes.substr(0, 32)) << "this read makes the map";
  const int writer = other_writer();
  ASSERT_EQ(::ftruncate(writer, page + 100), 0);
  ::close(writer);

  const auto expected = fresh_failure(3 * page, 512);
  ASSERT_EQ(expected.first, err_reading_file);
  EXPECT_EQ(read(3 * page, 512), "<failed>") << "no crash: the fault becomes a short read";
  EXPECT_EQ(context.error_code, expected.first);
  EXPECT_EQ(recorder.last_text(), expected.second);
  EXPECT_EQ(recorder.count(), 1u);

  swap_error_code(&context, 0);
  EXPECT_EQ(read(page + 50, 50), bytes.substr(page + 50, 50)) << "within the new end";
  StrAlloc target(&context);
  uint16_t count = 300;
  ASSERT_EQ(file.read_up_to(page, target, count), 0);
  EXPECT_EQ(count, 100u);
  EXPECT_EQ(std::string(target.view()), bytes.substr(page, 100));
}

TEST_F(FileMappingTest, AFileCutShortInsideAPageReportsWhatAReadCallWould) {
  ASSERT_EQ(read(0, 32), bytes.substr(0, 32));
  const int writer = other_writer();
  ASSERT_EQ(::ftruncate(writer, page + 100), 0);
  ::close(writer);
  struct Case {
    int32_t offset;
    uint16_t count;
  };
  const Case cases[] = {{page + 200, 50}, {page + 50, 100}, {page + 100, 1}};
  for (const Case& c : cases) {
    const auto expected = fresh_failure(c.offset, c.count);
    ASSERT_EQ(expected.first, err_reading_file);
    EXPECT_EQ(read(c.offset, c.count), "<failed>") << c.offset << "+" << c.count;
    EXPECT_EQ(recorder.last_text(), expected.second);
    EXPECT_EQ(swap_error_code(&context, 0), expected.first);
  }
  EXPECT_EQ(read(page + 99, 1), bytes.substr(page + 99, 1));
}

TEST_F(FileMappingTest, ZeroBytesAtTheEndOfTheFileReadAsThemselves) {
  file.close();
  bytes = pattern(page) + std::string(600, '\0') + "x" + std::string(300, '\0');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_EQ(file.open(), 0);
  const std::string zeros(100, '\0');
  EXPECT_EQ(read(page, 100), zeros) << "proven by the x further on";
  EXPECT_EQ(read(page + 601, 100), zeros) << "nothing but zeros to the end: a read call";
  EXPECT_EQ(read(page + 801, 100), zeros);
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(FileMappingTest, AFileGrownAfterMappingShowsItsNewBytes) {
  ASSERT_EQ(read(0, 32), bytes.substr(0, 32));
  const std::string added = pattern(page + 300).substr(17);
  std::ofstream(path, std::ios::binary | std::ios::app) << added;
  EXPECT_EQ(read(4 * page + 10, 200), added.substr(10, 200));
  EXPECT_EQ(read(4 * page - 100, 200), bytes.substr(4 * page - 100) + added.substr(0, 100));
  StrAlloc target(&context);
  uint16_t count = 1000;
  ASSERT_EQ(file.read_up_to(4 * page + page, target, count), 0);
  EXPECT_EQ(std::string(target.view()), added.substr(page));
  EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(FileMappingTest, AnotherProgramsWriteIsSeenByTheNextRead) {
  ASSERT_EQ(read(2 * page, 8), bytes.substr(2 * page, 8));
  const int writer = other_writer();
  ASSERT_EQ(::pwrite(writer, "version2", 8, 2 * page), 8);
  ::close(writer);
  EXPECT_EQ(read(2 * page, 8), "version2");
}

TEST_F(FileMappingTest, AReopenedFileIsMappedAfresh) {
  ASSERT_EQ(read(0, 16), bytes.substr(0, 16));
  ASSERT_EQ(file.close(), 0);
  const std::string other_path = dir + "/other.bin";
  std::ofstream(other_path, std::ios::binary) << "other file";
  file.set_name(other_path.c_str());
  ASSERT_EQ(file.open(), 0);
  EXPECT_EQ(read(0, 10), "other file");
}

TEST_F(FileMappingTest, AGuardedCopyOfAPageGoneReportsIt) {
  FileMapping mapping;
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_TRUE(mapping.map(reader));
  EXPECT_TRUE(mapping.covers(0, 4 * page));
  EXPECT_FALSE(mapping.covers(1, 4 * page));
  EXPECT_FALSE(mapping.covers(-1, 1));
  char target[64];
  ASSERT_EQ(mapping.copy_out(3 * page, target, sizeof target), FileMapping::Copy::done);
  EXPECT_EQ(std::string(target, sizeof target), bytes.substr(3 * page, sizeof target));
  const int writer = other_writer();
  ASSERT_EQ(::ftruncate(writer, 100), 0);
  ::close(writer);
  EXPECT_EQ(mapping.copy_out(3 * page, target, sizeof target), FileMapping::Copy::cut_short);
  EXPECT_EQ(mapping.copy_out(page, target, sizeof target), FileMapping::Copy::cut_short)
      << "a second fault is caught too";
  EXPECT_EQ(mapping.copy_out(200, target, sizeof target), FileMapping::Copy::needs_read_call)
      << "the rest of the page that holds the new end reads as zeros";
  EXPECT_EQ(mapping.copy_out(10, target, sizeof target), FileMapping::Copy::done);
  mapping.drop();
  EXPECT_FALSE(mapping.mapped());
  const int emptier = other_writer();
  ASSERT_EQ(::ftruncate(emptier, 0), 0);
  ::close(emptier);
  EXPECT_FALSE(mapping.map(reader)) << "an empty file is not mapped";
  ::close(reader);
}

TEST_F(FileMappingTest, ManyRangesAreCopiedInOneRunUntilOneIsNotDone) {
  FileMapping mapping;
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_TRUE(mapping.map(reader));
  const std::vector<int64_t> offsets = {3 * page + 5, 0, 2 * page - 10, page, 4 * page - 48};
  std::string target(offsets.size() * 48, '\0');
  FileMapping::Copy stopped = FileMapping::Copy::cut_short;
  ASSERT_EQ(mapping.copy_out_each(offsets.data(), offsets.size(), 48, target.data(), stopped),
            offsets.size());
  EXPECT_EQ(stopped, FileMapping::Copy::done);
  for (size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(target.substr(i * 48, 48), bytes.substr(static_cast<size_t>(offsets[i]), 48)) << i;
  EXPECT_EQ(mapping.copy_out_each(offsets.data(), 0, 48, target.data(), stopped), 0u);
  EXPECT_EQ(stopped, FileMapping::Copy::done);
  // Every length copies exactly its own bytes, whether the copy goes in whole steps or not, and
  // wherever the range starts: a record of one byte, of a step and a byte either side, of 80.
  for (const size_t length : {1, 2, 31, 32, 33, 63, 64, 65, 80, 1000}) {
    const std::vector<int64_t> starts = {0, 7, page - 3, static_cast<int64_t>(4 * page - length)};
    std::string copied(starts.size() * length, '\0');
    ASSERT_EQ(mapping.copy_out_each(starts.data(), starts.size(), length, copied.data(), stopped), starts.size())
        << length;
    for (size_t i = 0; i < starts.size(); ++i)
      EXPECT_EQ(copied.substr(i * length, length), bytes.substr(static_cast<size_t>(starts[i]), length))
          << length << " at " << starts[i];
  }

  // Cut short inside the second page: the range on the first page is copied; the one at the end
  // of the page that holds the new end reads as zeros and needs a read call; a page gone faults.
  const int writer = other_writer();
  ASSERT_EQ(::ftruncate(writer, page + 100), 0);
  ::close(writer);
  const std::vector<int64_t> cut = {10, 2 * page - 400, 3 * page};
  EXPECT_EQ(mapping.copy_out_each(cut.data(), cut.size(), 48, target.data(), stopped), 1u);
  EXPECT_EQ(stopped, FileMapping::Copy::needs_read_call);
  EXPECT_EQ(mapping.copy_out_each(cut.data() + 2, 1, 48, target.data(), stopped), 0u);
  EXPECT_EQ(stopped, FileMapping::Copy::cut_short);
  ::close(reader);
}

// The memory that this process's maps of the file at `path` hold now, in kB.
long resident_kb(const std::string& path) {
  std::ifstream maps("/proc/self/smaps");
  long total = 0;
  bool of_the_file = false;
  for (std::string line; std::getline(maps, line);) {
    // A map's first line ends with the file's path; its Rss line follows.
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) {
      of_the_file = true;
    } else if (line.rfind("Rss:", 0) == 0) {
      if (of_the_file) total += std::stol(line.substr(4));
      of_the_file = false;
    }
  }
  return total;
}

TEST_F(FileMappingTest, SharesMapInAndLetGoOfTheWholeMapWhichReadsTheSameAfterwards) {
  FileMapping mapping;
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_TRUE(mapping.map(reader));
  ASSERT_EQ(resident_kb(path), 0);
  // Three shares of four pages; one outside the shares does nothing.
  mapping.map_in_share(3, 3);
  EXPECT_EQ(resident_kb(path), 0);
  for (int share = 0; share < 3; ++share) mapping.map_in_share(share, 3);
  EXPECT_EQ(resident_kb(path), 4 * page / 1024);
  mapping.let_go_share(3, 3);
  EXPECT_EQ(resident_kb(path), 4 * page / 1024);
  for (int share = 0; share < 3; ++share) mapping.let_go_share(share, 3);
  EXPECT_EQ(resident_kb(path), 0);
  std::vector<int64_t> offsets;
  for (int64_t at = 0; at + 48 <= static_cast<int64_t>(bytes.size()); at += page / 2) offsets.push_back(at);
  std::string target(offsets.size() * 48, '\0');
  FileMapping::Copy stopped;
  ASSERT_EQ(mapping.copy_out_each(offsets.data(), offsets.size(), 48, target.data(), stopped),
            offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(target.substr(i * 48, 48), bytes.substr(static_cast<size_t>(offsets[i]), 48)) << i;
  // Cut short under the map to less than a page: mapping in the pages that are gone (a share a
  // page) raises no signal.
  const int writer = other_writer();
  ASSERT_EQ(::ftruncate(writer, 100), 0);
  ::close(writer);
  mapping.let_go_share(0, 1);
  for (int share = 0; share < 4; ++share) mapping.map_in_share(share, 4);
  EXPECT_LE(resident_kb(path), page / 1024);
  ::close(reader);
}

// The signal tests run in a child process: they replace the process's SIGBUS
// action, which the other tests rely on.
void exit_with_three(int) { std::_Exit(3); }

void install_exit_handler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = exit_with_three;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

TEST(BusErrorGuard, ASignalOutsideACopyGoesToThePreviousHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_exit_handler();
        if (!install_bus_error_handler()) std::_Exit(1);
        ::raise(SIGBUS);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(BusErrorGuard, AFaultOutsideACopyGoesToThePreviousHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = testing::TempDir() + "vantorix-map-fault.bin";
  std::ofstream(path, std::ios::binary) << std::string(2 * page, 'x');
  EXPECT_EXIT(
      {
        install_exit_handler();
        const int handle = ::open(path.c_str(), O_RDWR);
        void* base = ::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, handle, 0);
        if (base == MAP_FAILED || !install_bus_error_handler()) std::_Exit(1);
        if (::ftruncate(handle, 0) != 0) std::_Exit(1);
        const volatile char* past_end = static_cast<const char*>(base) + page;
        (void)*past_end;
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  std::filesystem::remove(path);
}

TEST(BusErrorGuard, WithNoPreviousHandlerASignalStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGBUS, SIG_DFL);
        if (!install_bus_error_handler()) std::_Exit(1);
        ::raise(SIGBUS);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace vx
