// Profile strings: what is written is read back, in its section and without regard to case;
// a damaged or unreadable file gives the defaults with a note on standard error and never
// stops the program; a file that cannot be written says so and is not half written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/platform/windowing.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read(const std::string& file, const char* section, const char* key,
                 const char* fallback = "none") {
  char text[64];
  GetPrivateProfileString(section, key, fallback, text, sizeof text, file.c_str());
  return text;
}

size_t filesIn(const std::filesystem::path& directory) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
  return count;
}

TEST(Profile, WhatIsWrittenIsReadBack) {
  vx::test::TempDir dir("PROFILE");
  // The directory of the file is made when it is missing, its parent too.
  const std::string file = dir.path("config/vantorix/vantorix.ini");
  EXPECT_EQ(read(file, "Window", "Width"), "none");
  EXPECT_EQ(GetPrivateProfileInt("Window", "Width", 960, file.c_str()), 960u);

  ASSERT_TRUE(WritePrivateProfileString("Window", "Width", "1200", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Window", "Height", "700", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Grid", "FontPoints", "12", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("window", "WIDTH", "1300", file.c_str()));  // names ignore case
  EXPECT_EQ(GetPrivateProfileInt("Window", "Width", 0, file.c_str()), 1300u);
  EXPECT_EQ(read(file, "WINDOW", "height"), "700");
  EXPECT_EQ(read(file, "Grid", "FontPoints"), "12");
  EXPECT_EQ(read(file, "Grid", "Width"), "none");  // a key of another section

  ASSERT_TRUE(WritePrivateProfileString("Window", "Height", nullptr, file.c_str()));
  EXPECT_EQ(read(file, "Window", "Height"), "none");
  // A value that would break its line is refused.
  EXPECT_FALSE(WritePrivateProfileString("Window", "Width", "1\n[Other]", file.c_str()));
  EXPECT_EQ(read(file, "Window", "Width"), "1300");

  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Window]\nWidth=1300\n\n[Grid]\nFontPoints=12\n");
  EXPECT_EQ(filesIn(dir.root() / "config/vantorix"), 1u);  // no temporary file is left
  // A number that is no number reads as the default.
  ASSERT_TRUE(WritePrivateProfileString("Grid", "FontPoints", "big", file.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("Grid", "FontPoints", 9, file.c_str()), 9u);
}

TEST(Profile, ADamagedFileGivesTheDefaultsWithANoteAndIsReplacedByTheNextWrite) {
  vx::test::TempDir dir("PROFILE");
  const struct {
    std::string bytes;
    const char* note;
  } damaged[] = {
      {std::string("[Window]\nWidth=1\0\n", 18), "NUL byte"},
      {"[Window]\nthis is no setting\n", "line 2 is no setting"},
      {"Width=5\n", "line 1 is no setting"},  // a setting before any section
      {std::string(2 << 20, 'x'), "too large"},
  };
  int n = 0;
  for (const auto& c : damaged) {
    const std::string file = dir.write("damaged" + std::to_string(n++) + ".ini", c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetPrivateProfileInt("Window", "Width", 960, file.c_str()), 960u);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.note), std::string::npos) << said;
    EXPECT_NE(said.find("it is ignored"), std::string::npos) << said;
    ASSERT_TRUE(WritePrivateProfileString("Window", "Width", "800", file.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Window", "Width", 960, file.c_str()), 800u);
  }
}

TEST(Profile, AFileThatCannotBeWrittenSaysSoAndKeepsNothing) {
  vx::test::TempDir dir("PROFILE");
  // The path is a directory: it can be neither read nor replaced, whoever runs the test.
  const std::string file = dir.path("vantorix.ini");
  std::filesystem::create_directory(file);
  testing::internal::CaptureStderr();
  EXPECT_EQ(read(file, "Window", "Width"), "none");
  EXPECT_FALSE(WritePrivateProfileString("Window", "Width", "1200", file.c_str()));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("is not a file"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(filesIn(dir.root()), 1u);  // no temporary file is left

  // A directory in the path that is a file: nothing can be made under it.
  const std::string blocked = dir.write("blocked", "x") + "/vantorix/vantorix.ini";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePrivateProfileString("Window", "Width", "1200", blocked.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be written"), std::string::npos);
}

}  // namespace

namespace {

std::string sectionText(const std::string& file, const char* section, DWORD size = 256) {
  std::string buffer(size, '\x55');
  const DWORD length = GetPrivateProfileSection(section, buffer.data(), size, file.c_str());
  return buffer.substr(0, length + 1);  // with the NUL of the last entry, or the empty list's
}

}  // namespace

// A whole section is read and replaced at once, in its place among the others; entries of
// another shape are refused; a list too large for the buffer gives only whole entries.
TEST(Profile, AWholeSectionIsReadAndWrittenAtOnce) {
  vx::test::TempDir dir("PROFILE");
  const std::string file = dir.path("vantorix.ini");
  EXPECT_EQ(sectionText(file, "Recent"), std::string("\0", 1));
  ASSERT_TRUE(WritePrivateProfileString("Grid", "FontPoints", "12", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Window", "Width", "900", file.c_str()));
  const std::string entries(
      "1=/a.dbf\0"
      "2=/b.dbf|/b.ntx\0",
      25);
  ASSERT_TRUE(WritePrivateProfileSection("Recent", (entries + '\0').c_str(), file.c_str()));
  EXPECT_EQ(sectionText(file, "recent"), entries + '\0');
  EXPECT_EQ(read(file, "Recent", "2"), "/b.dbf|/b.ntx");

  // Replaced in its place: the section after it stays after it.
  ASSERT_TRUE(WritePrivateProfileSection("Grid", std::string("FontPoints=14\0\0", 15).c_str(), file.c_str()));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Grid]\nFontPoints=14\n\n[Window]\nWidth=900\n\n[Recent]\n1=/a.dbf\n2=/b.dbf|/b.ntx\n");

  // Too small a buffer: only the first entry fits whole; the answer says so.
  char small[12];
  EXPECT_EQ(GetPrivateProfileSection("Recent", small, sizeof small, file.c_str()), 10u);
  EXPECT_EQ(std::string(small, 10), std::string("1=/a.dbf\0\0", 10));

  for (const std::string& refused : {std::string("no equals sign\0\0", 16), std::string("=value\0\0", 8),
                                     std::string("[key=value\0\0", 12), std::string("key=a\nb\0\0", 9)})
    EXPECT_FALSE(WritePrivateProfileSection("Recent", refused.c_str(), file.c_str())) << refused;
  EXPECT_EQ(read(file, "Recent", "1"), "/a.dbf");

  // No entries: the section goes.
  ASSERT_TRUE(WritePrivateProfileSection("Recent", std::string("\0", 1).c_str(), file.c_str()));
  EXPECT_EQ(sectionText(file, "Recent"), std::string("\0", 1));
  EXPECT_EQ(read(file, "Window", "Width"), "900");
}

// Two programs writing the same file at the same time: each write replaces the file whole, so
// the file is always one of the versions written, never a mixture or a damaged one; the one
// written last wins and the other's change is lost, which is all settings need.
TEST(Profile, TwoWritersAtOnceNeverLeaveADamagedFile) {
  vx::test::TempDir dir("PROFILE");
  const std::string file = dir.path("vantorix.ini");
  constexpr int writes = 200;
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  const std::string mine = other == 0 ? "child" : "parent";
  bool allWritten = true;
  for (int i = 0; i < writes; ++i) {
    const std::string value = mine + std::to_string(i);
    std::string entries = "Who=";
    entries += mine;
    entries += '\0';
    entries += "Count=";
    entries += std::to_string(i);
    entries += '\0';
    allWritten = WritePrivateProfileSection(mine.c_str(), entries.c_str(), file.c_str()) != 0 && allWritten;
    allWritten = WritePrivateProfileString("Shared", "Last", value.c_str(), file.c_str()) != 0 && allWritten;
  }
  if (other == 0) _exit(allWritten ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(allWritten);
  testing::internal::CaptureStderr();
  const std::string last = read(file, "Shared", "Last");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file reads whole";
  const std::string lastCount = std::to_string(writes - 1);
  EXPECT_TRUE(last == std::string("parent") + lastCount || last == std::string("child") + lastCount) << last;
  // The other's sections are as one of its writes left them, if a later write of this one did
  // not start from a file before them.
  for (const char* writer : {"parent", "child"}) {
    const std::string who = read(file, writer, "Who");
    EXPECT_TRUE(who == writer || who == "none") << who;
    const std::string count = read(file, writer, "Count");
    EXPECT_TRUE(count == "none" || (std::stoi(count) >= 0 && std::stoi(count) < writes)) << count;
  }
  EXPECT_EQ(filesIn(dir.root()), 1u) << "no temporary file is left";
}
