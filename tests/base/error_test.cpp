#include "engine/base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/db_context.h"
#include "engine/base/escaped_text.h"
#include "engine/base/str.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

using test::MessageRecorder;
using test::ProgramEnded;

struct ErrorRow {
  int16_t code;
  const char* text;
};

TEST(ErrorText, HasTheFixedTextOfEveryCode) {
  const ErrorRow rows[] = {
      {-10, "Closing File"},
      {-20, "Creating File"},
      {-30, "Determining File Length"},
      {-40, "Setting File Length"},
      {-50, "Locking File"},
      {-60, "Opening File"},
      {-70, "Reading File"},
      {-80, "Removing File"},
      {-90, "Renaming File"},
      {-100, "Seeking to File Position"},
      {-110, "Unlocking File"},
      {-120, "Writing to File"},
      {-200, "File is not a Data File"},
      {-210, "Unrecognized Field Name"},
      {-220, "Unrecognized Field Type"},
      {-230, "Record Length is too Large"},
      {-300, "Tag Entry Missing"},
      {-310, "Not a Correct Index File"},
      {-330, "Tag Name not Found"},
      {-340, "Unique Key Error"},
      {-400, "Comma or Bracket Expected"},
      {-410, "Expression not Complete"},
      {-420, "Data File Name not Located"},
      {-430, "Number of Parameters is Wrong"},
      {-440, "Overflow while Evaluating Expression"},
      {-450, "Right Bracket Missing"},
      {-460, "Sub-expression Type is Wrong"},
      {-470, "Unrecognized Function"},
      {-480, "Unrecognized Operator"},
      {-490, "Unrecognized Value"},
      {-500, "Unterminated String"},
      {-910, "Unexpected Information"},
      {-920, "Out of Memory"},
      {-930, "Unexpected New Call"},
      {-940, "Unexpected Parameter"},
      {-950, "Unexpected Result"},
  };
  for (const ErrorRow& row : rows) {
    ASSERT_NE(error_text(row.code), nullptr) << row.code;
    EXPECT_STREQ(error_text(row.code), row.text) << row.code;
  }
  for (int16_t code : {0, -1, -15, -320, -960, 5, 70}) EXPECT_EQ(error_text(code), nullptr) << code;
}

TEST(ReportError, ShowsTheNumberTheTextAndEachArgumentOnItsOwnLine) {
  MessageRecorder recorder;
  DbContext context;
  EXPECT_EQ(report_error(&context, err_opening_file, "File Name:", "SALES.DBF"), -60);
  EXPECT_EQ(context.error_code, -60);
  ASSERT_EQ(recorder.count(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "Error # -60\nOpening File\nFile Name:\nSALES.DBF\n");
  EXPECT_FALSE(recorder.messages()[0].system_modal);
}

TEST(ReportError, BuildsTheMessageForEachKindOfCode) {
  struct Case {
    int16_t code;
    std::string message;
  };
  const Case cases[] = {
      {-10, "Error # -10\nClosing File\nx\n"},
      {-920, "Error #-920\nOut of Memory\nx\n"},
      {-15, "Error # -15\nx\n"},    // not in the table: no text line
      {-9999, "Error #****\nx\n"},  // the number does not fit in four characters
  };
  for (const Case& c : cases) EXPECT_EQ(error_message(c.code, {"x"}), c.message) << c.code;
  EXPECT_EQ(error_message(-60, {}), "Error # -60\nOpening File\n");
}

TEST(ReportError, TakesAnyKindAndNumberOfTexts) {
  MessageRecorder recorder;
  DbContext context;
  Str255 name;
  name.assign("INDEX.NTX");
  const std::string expression = "NAME+CITY";
  const char* absent = nullptr;
  report_error(&context, err_not_index_file, name, expression, std::string_view("three"), absent,
               "after the end");
  EXPECT_EQ(recorder.last_text(), "Error #-310\nNot a Correct Index File\nINDEX.NTX\nNAME+CITY\nthree\n")
      << "an absent text ends the list";
  EXPECT_EQ(fatal_message(-60, {"a", absent, "b"}), "Error # -60, Opening File, a ");
}

TEST(ReportError, CutsTheMessageAt255Characters) {
  MessageRecorder recorder;
  DbContext context;
  const std::string long_text(300, 'x');
  report_error(&context, err_reading_file, long_text);
  const std::string head = "Error # -70\nReading File\n";
  EXPECT_EQ(recorder.last_text(), head + std::string(255 - head.size(), 'x'));
}

TEST(ReportError, MakesOnlyOutOfMemorySystemModal) {
  MessageRecorder recorder;
  DbContext context;
  report_error(&context, err_out_of_memory);
  report_error(&context, err_reading_file);
  report_error(&context, err_unexpected_result);
  ASSERT_EQ(recorder.count(), 3u);
  EXPECT_TRUE(recorder.messages()[0].system_modal);
  EXPECT_FALSE(recorder.messages()[1].system_modal);
  EXPECT_FALSE(recorder.messages()[2].system_modal);
}

TEST(ReportError, EndsTheProgramWhenTheMessageCannotBeShown) {
  MessageRecorder recorder;
  recorder.set_fail_showing(true);
  DbContext context;
  EXPECT_THROW(report_error(&context, err_opening_file, "File Name:", "X"), ProgramEnded);
  EXPECT_EQ(recorder.count(), 1u);
  EXPECT_EQ(recorder.end_text(), "Error #-920, Out of Memory, ");
}

TEST(FatalError, ShowsOneLineAndEndsTheProgram) {
  MessageRecorder recorder;
  EXPECT_THROW(fatal_error(err_out_of_memory, "memory error"), ProgramEnded);
  EXPECT_TRUE(recorder.ended());
  EXPECT_EQ(recorder.end_text(), "Error #-920, Out of Memory, memory error ");
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_EQ(fatal_message(-950, {"Str::null_ensure()"}),
            "Error #-950, Unexpected Result, Str::null_ensure() ");
  EXPECT_EQ(fatal_message(-15, {"a", "b"}), "Error # -15, a b ");
}

TEST(FatalErrorDeathTest, WithoutAPresenterPrintsAndExitsWithFailure) {
  EXPECT_EXIT(fatal_error(err_unexpected_parameter, "Index::read()"), ::testing::ExitedWithCode(EXIT_FAILURE),
              "Error #-940, Unexpected Parameter, Index::read\\(\\) ");
}

TEST(MessagePresenter, RecorderPutsBackThePreviousPresenter) {
  MessagePresenter* before = &message_presenter();
  {
    MessageRecorder outer;
    {
      MessageRecorder inner;
      EXPECT_EQ(&message_presenter(), &inner);
    }
    EXPECT_EQ(&message_presenter(), &outer);
  }
  EXPECT_EQ(&message_presenter(), before);
}

// A check on a thread of its own collects its messages: they must not reach the presenter of
// the viewer's thread, nor the viewer's messages the check.
TEST(MessagePresenter, EachThreadHasItsOwn) {
  MessageRecorder here;
  std::thread([&] {
    EXPECT_NE(&message_presenter(), &here);
    MessageRecorder there;
    DbContext context;
    report_error(&context, err_reading_file, "there.dbf");
    EXPECT_EQ(there.count(), 1u);
  }).join();
  EXPECT_EQ(here.count(), 0u);
  EXPECT_EQ(&message_presenter(), &here);
}

TEST(SwapErrorCode, StoresTheNewCodeAndGivesTheOldOne) {
  MessageRecorder recorder;
  DbContext context;
  EXPECT_EQ(swap_error_code(&context, 0), 0);
  report_error(&context, err_reading_file);
  EXPECT_EQ(swap_error_code(&context, 0), -70);
  EXPECT_EQ(context.error_code, 0);
  EXPECT_EQ(swap_error_code(&context, -60), 0);
  EXPECT_EQ(swap_error_code(&context, 0), -60);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// What reaches a terminal from a file: every control character written out, C1 controls in
// their UTF-8 form too, and a backslash doubled only where it would read as the start of an
// escape, so that a name's line feed and the four characters \x0a never look alike.
TEST(EscapeControls, WritesOutControlsAndKeepsEscapesApart) {
  const struct {
    std::string_view text;
    bool keep_line_feeds;
    std::string_view shown;
  } cases[] = {
      {"plain", false, "plain"},
      {"a\nb", false, "a\\x0ab"},
      {"a\nb", true, "a\nb"},
      {"a\\x0ab", false, "a\\\\x0ab"},
      {"esc\x1b[2J del\x7f", false, "esc\\x1b[2J del\\x7f"},
      {"csi \xC2\x9B and \xC2\xA0", false, "csi \\xc2\\x9b and \xC2\xA0"},  // U+009B; U+00A0 is no control
      {"C:\\DATA\\T.DBF", false, "C:\\DATA\\T.DBF"},                      // a DOS path as it stands
      {"two \\\\ back", false, "two \\\\\\ back"},
      {"end\\", false, "end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_controls(c.text, c.keep_line_feeds), c.shown) << c.text;
}

TEST(ErrorMessage, EscapesTheControlCharactersOfItsTexts) {
  EXPECT_EQ(error_message(err_opening_file, {"File Name:", "new\nline.dbf", "No such file or directory"}),
            "Error # -60\nOpening File\nFile Name:\nnew\\x0aline.dbf\nNo such file or directory\n");
}

}  // namespace
}  // namespace vx
