// Profile strings: what is written is read back, in its section and without regard to case;
// a damaged or unreadable file gives the defaults with a note on standard error and never
// stops the program; a file that cannot be written says so and is not half written.
#include <gtest/gtest.h>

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
