// Windows, messages, the message loop, painting, scrolling and scroll bars.
#include <cstring>
#include <string>

#include "tests/platform/layer_fixture.h"

namespace {

// Messages from WM_USER upwards are free for a window class's own use, so the system sends nothing
// by this number. The message box test posts WM_USER + 9 beside it, and the two must stay
// different.
constexpr UINT probeMessage = WM_USER + 7;

// The length is passed in bytes, not characters, so a byte of 0x80 or above reaches TextOut as it
// stands and the current code page decides what it shows.
void drawLine(HDC dc, int y, const std::string& text) {
  TextOut(dc, 0, y, text.data(), static_cast<int>(text.size()));
}

// tmHeight leaves out the gap the font asks for between lines, so tmExternalLeading is added to
// give the distance from one row to the next. The context is released before the return because
// the metrics are already copied out.
int lineHeightOf(HWND window) {
  HDC dc = GetDC(window);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  ReleaseDC(window, dc);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

}  // namespace

// A destroyed window's handle is refused for good: a window made later never gets it, so
// every operation keeps refusing it.
TEST_F(LayerTest, AHandleOfADestroyedWindowNeverNamesAnotherWindow) {
  std::vector<HWND> destroyed;
  for (int round = 0; round < 40; ++round) {
    HWND window = CreateWindow("LayerTestWindow", round % 2 == 0 ? "first" : "second", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Each new handle is compared with all earlier ones, so round 39 checks 39 of them. One or two
    // rounds would not be enough to show a handle coming back later.
    for (HWND old : destroyed) ASSERT_NE(window, old) << "round " << round;
    DestroyWindow(window);
    destroyed.push_back(window);
  }
  HWND live = CreateWindow("LayerTestWindow", "live", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200,
                           100, nullptr, nullptr, nullptr, nullptr);
  for (HWND old : destroyed) {
    EXPECT_FALSE(platform_test::windowExists(old));
    // The buffer starts with known text, so the check below shows that a refused WM_GETTEXT wrote
    // nothing, not even a closing NUL.
    char text[16] = "untouched";
    EXPECT_EQ(SendMessage(old, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(GetWindowTextLength(old), 0);
  }
  // Looked at last, so it also shows that the calls on the old handles did not reach the live
  // window.
  EXPECT_TRUE(platform_test::windowExists(live));
}

TEST_F(LayerTest, CreateWindowSendsCreateBeforeReturningAndSizeAtFirstShow) {
  HWND window = CreateWindow("LayerTestWindow", "Title", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received().front().message, WM_CREATE);
  // Checked before ShowWindow, because afterwards a size sent too early could not be told from the
  // one that belongs to the first show.
  EXPECT_TRUE(receivedOf(WM_SIZE).empty());
  ShowWindow(window, SW_SHOWNORMAL);
  const auto sizes = receivedOf(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
  // WM_SIZE packs the client width in the low word and the height in the high word. A client
  // rectangle starts at 0,0, so its right and bottom are the same two numbers.
  EXPECT_EQ(LOWORD(sizes[0].lParam), client.right);
  EXPECT_EQ(HIWORD(sizes[0].lParam), client.bottom);
  EXPECT_EQ(GetWindowTextLength(window), 5);
  EXPECT_EQ(platform_test::shownTitle(window), "Title");
}

TEST_F(LayerTest, CreateAnsweredWithMinusOneGivesNoWindow) {
  // A handler that returns true has answered the message, and *result is what the sender gets.
  // Here WM_CREATE is answered with -1, which makes CreateWindow give the window up; other
  // messages are left to the default handling.
  handler() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_CREATE) return false;
    *result = -1;
    return true;
  };
  EXPECT_EQ(CreateWindow("LayerTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         nullptr, nullptr),
            nullptr);
  // This null has another cause: the class name is not registered, so there is no procedure that
  // could be asked.
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr),
            nullptr);
}

TEST_F(LayerTest, SendMessageReentersTheProcedureAtOnce) {
  HWND window = createShown();
  std::vector<int> order;
  handler() = [&order](HWND target, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != probeMessage) return false;
    order.push_back(static_cast<int>(wParam));
    // The nested call runs to its end before the next line. Sending 1 notes 1, 2 and 3 on the way
    // in; 3 sends nothing further, and the way out notes -3, -2 and -1.
    if (wParam < 3) SendMessage(target, probeMessage, wParam + 1, 0);
    order.push_back(-static_cast<int>(wParam));
    *result = static_cast<LRESULT>(wParam) * 10;
    return true;
  };
  // The answer is the outermost call's own, 1 * 10. The nested answers 20 and 30 are dropped and
  // must not leak out.
  EXPECT_EQ(SendMessage(window, probeMessage, 1, 0), 10);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -3, -2, -1}));
  // The handler would have answered 10 for this wParam, so 0 shows that a null window does not
  // reach it.
  EXPECT_EQ(SendMessage(nullptr, probeMessage, 1, 0), 0);
}

TEST_F(LayerTest, PostedMessagesComeThroughGetMessageAndQuitComesLast) {
  HWND window = createShown();
  received().clear();
  platform_test::postMessage(window, probeMessage, 1, 0);
  // The quit is asked for between the two posts on purpose: it has to wait until the queue is
  // empty, so message 2, posted after it, still comes first.
  PostQuitMessage(7);
  platform_test::postMessage(window, probeMessage, 2, 0);
  // Posting only queues. The procedure sees nothing until the loop below dispatches.
  EXPECT_TRUE(receivedOf(probeMessage).empty());
  MSG message;
  std::vector<WPARAM> got;
  while (GetMessage(&message, nullptr, 0, 0)) {
    // Every message taken from the queue is noted, whatever its kind, so an unexpected extra one
    // would also fail the comparison with 1 and 2.
    got.push_back(message.wParam);
    DispatchMessage(&message);
  }
  // GetMessage returns 0 for WM_QUIT but still fills the structure, so after the loop it holds the
  // quit message with the exit code 7 in wParam.
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(receivedOf(probeMessage).size(), 2u);
}

TEST_F(LayerTest, DestroyedWindowIsIgnoredAndItsPostedMessagesDropped) {
  HWND window = createShown();
  // Queued while the window still exists; it must be dropped when the window goes, not delivered
  // to a dead handle.
  platform_test::postMessage(window, probeMessage, 1, 0);
  SendMessage(window, WM_CLOSE, 0, 0);  // the default closes the window
  EXPECT_FALSE(platform_test::windowExists(window));
  EXPECT_FALSE(receivedOf(WM_DESTROY).empty());
  // Emptied after the destruction, so the last check covers only what arrives once the window is
  // gone.
  received().clear();
  EXPECT_EQ(platform_test::postMessage(window, probeMessage, 2, 0), 0);
  EXPECT_EQ(SetWindowText(window, "x"), 0);
  EXPECT_EQ(platform_test::runQueuedMessages(nullptr, nullptr), 0);
  EXPECT_TRUE(received().empty());
}

TEST_F(LayerTest, PaintHappensOnceForInvalidationsAndValidates) {
  HWND window = createShown();
  int paints = 0;
  // BeginPaint is what marks the window valid. A handler that claimed WM_PAINT without calling it
  // would leave the region invalid and be asked to paint again.
  handler() = [&paints](HWND target, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_PAINT) return false;
    ++paints;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(target, &paint);
    drawLine(dc, 0, "painted");
    EndPaint(target, &paint);
    return true;
  };
  paints = 0;
  RECT part{0, 0, 10, 10};
  // Both invalidations come before any message is handled, so they join into one region, here the
  // whole client area, and cause one paint.
  InvalidateRect(window, &part, 1);
  InvalidateRect(window, nullptr, 1);
  platform_test::pumpEvents();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(platform_test::invalidRect(window, nullptr));
  UpdateWindow(window);  // nothing invalid: no paint
  EXPECT_EQ(paints, 1);
  InvalidateRect(window, &part, 0);
  UpdateWindow(window);  // paints at once
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(platform_test::shownTextLines(window), std::vector<std::string>{"painted"});
}

// On a black class brush: BeginPaint erases the invalid part black, and a white opaque fill of
// the whole client area reaches only that part.
TEST_F(LayerTest, BeginPaintErasesAndClipsToTheInvalidRegion) {
  WNDCLASS dark;
  dark.lpfnWndProc = &LayerTest::procedure;
  dark.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
  dark.lpszClassName = "DarkTestWindow";
  ASSERT_TRUE(RegisterClass(&dark));
  HWND window = CreateWindow("DarkTestWindow", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                             300, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  // The first paint has to be over before the test draws by itself, or a paint still due would
  // erase the white fill.
  platform_test::pumpEvents();
  bool fill = false;
  // The flag is captured by reference, so the same handler first only erases and later, once the
  // flag is set, also fills.
  handler() = [&fill](HWND target, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(target, &paint);
    RECT all;
    GetClientRect(target, &all);
    // With a text of length 0, ETO_OPAQUE only fills the rectangle with the background colour. The
    // rectangle is the whole client area, so whatever stays black was kept so by the clipping.
    if (fill) ExtTextOut(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    EndPaint(target, &paint);
    return true;
  };
  // Invalidates with erasing asked for, paints at once through UpdateWindow, and only then takes
  // the picture, so each picture shows exactly one finished paint.
  const auto paintPart = [window](const RECT& part) {
    InvalidateRect(window, &part, 1);
    UpdateWindow(window);
    return platform_test::grabClient(window);
  };
  // A context from GetDC is not limited to an invalid region, so this fill reaches the whole
  // client area, unlike the one in the handler.
  HDC dc = GetDC(window);
  RECT all;
  GetClientRect(window, &all);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);  // all white
  ReleaseDC(window, dc);
  const platform_test::Bitmap erased = paintPart(RECT{10, 10, 20, 20});
  // The part covers pixels 10 to 19 each way, as right and bottom are exclusive. 15,15 lies
  // inside, 5,5 above and to the left, and 25,15 in the same rows but to the right.
  EXPECT_EQ(erased.at(15, 15), RGB(0, 0, 0));
  EXPECT_EQ(erased.at(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(erased.at(25, 15), RGB(255, 255, 255));
  paintPart(all);  // all black again
  fill = true;
  const platform_test::Bitmap filled = paintPart(RECT{10, 10, 20, 20});
  EXPECT_EQ(filled.at(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(filled.at(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(filled.at(25, 15), RGB(0, 0, 0));
}

TEST_F(LayerTest, NestedPaintCompletesBeforeTheOuterOneGoesOn) {
  HWND window = createShown();
  bool layoutDue = true;
  int stage = 0;
  std::vector<std::string> events;
  handler() = [&](HWND target, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    // Only the size message with lParam 0, which the paint below sends itself, starts the refresh;
    // one with a real size goes to the default handling.
    if (message == WM_SIZE && lParam == 0) {
      events.push_back("refresh");
      stage = 1;
      // The outer BeginPaint has already validated the window, so a new invalidation is needed for
      // UpdateWindow to paint again from within.
      InvalidateRect(target, nullptr, 1);
      UpdateWindow(target);
      return true;
    }
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(target, &paint);
    events.push_back("paint begins");
    if (layoutDue) {
      // Cleared before the send, because the nested paint runs through this same code and would
      // otherwise send again without end.
      layoutDue = false;
      SendMessage(target, WM_SIZE, 0, 0);
    }
    // stage goes from 0 to 1 in the refresh and to 2 in the nested paint. When the outer paint
    // gets here it finds 2 and draws nothing, so each line is shown once.
    if (stage == 1) {
      drawLine(dc, 0, "header");
      drawLine(dc, 20, "row 1");
      stage = 2;  // drawn; the outer paint finds nothing left
    }
    events.push_back("paint ends");
    EndPaint(target, &paint);
    return true;
  };
  InvalidateRect(window, nullptr, 1);
  UpdateWindow(window);
  EXPECT_EQ(events, (std::vector<std::string>{"paint begins", "refresh", "paint begins", "paint ends",
                                              "paint ends"}));
  EXPECT_EQ(platform_test::shownTextLines(window), (std::vector<std::string>{"header", "row 1"}));
  EXPECT_FALSE(platform_test::invalidRect(window, nullptr));
}

TEST_F(LayerTest, PostedMessageAndRepaintArriveWhileAMessageBoxIsUp) {
  HWND window = createShown();
  bool paintedDuringBox = false;
  bool inBox = false;
  handler() = [&](HWND target, UINT message, WPARAM, LPARAM, LRESULT*) {
    // Only noted here: the function still returns false for WM_PAINT, so the default handling does
    // the painting and validates the window.
    if (message == WM_PAINT && inBox) paintedDuringBox = true;
    if (message != probeMessage) return false;
    // MessageBox returns only when the box is answered, so the flag is true exactly while the box
    // is up.
    inBox = true;
    MessageBox(target, "Error #  -10", nullptr, MB_OK | MB_ICONSTOP);
    inBox = false;
    return true;
  };
  std::vector<UINT> seenInBox;
  // The answer must be set up before the message that opens the box is run, since MessageBox
  // blocks until it is answered. The null caption is expected to show as "Error".
  platform_test::answerNextModal([&](const platform_test::ModalInfo& info) {
    EXPECT_TRUE(info.messageBox);
    EXPECT_EQ(info.caption, "Error");
    platform_test::postMessage(info.window, WM_USER + 9, 0, 0);
    InvalidateRect(info.window, nullptr, 1);
    platform_test::pumpEvents();  // the box's own loop runs
    // Copied before IDOK ends the box, so a message delivered only after the box closed would be
    // missing from the list.
    for (const Received& entry : received()) seenInBox.push_back(entry.message);
    return IDOK;
  });
  platform_test::postMessage(window, probeMessage, 0, 0);
  platform_test::runQueuedMessages(nullptr, nullptr);
  EXPECT_NE(std::find(seenInBox.begin(), seenInBox.end(), WM_USER + 9), seenInBox.end());
  EXPECT_TRUE(paintedDuringBox);
  ASSERT_EQ(platform_test::shownModals().size(), 1u);
  EXPECT_EQ(platform_test::shownModals()[0].text, "Error #  -10");
  EXPECT_EQ(platform_test::shownModals()[0].style, MB_OK | MB_ICONSTOP);
}

// A sheet of numbered cells drawn from a top row and a left column, scrolled one row or one
// column at a time the way the grid does it: move the pixels, then paint only what was uncovered.
class ScrolledSheet {
 public:
  explicit ScrolledSheet(HWND target) : window(target), lineHeight(lineHeightOf(target)) {}

  bool paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    for (int row = paint.rcPaint.top / lineHeight; row <= (paint.rcPaint.bottom - 1) / lineHeight; ++row) {
      for (int column = paint.rcPaint.left / cellWidth; column <= (paint.rcPaint.right - 1) / cellWidth;
           ++column) {
        const std::string text = std::string("r")
                                     .append(std::to_string(top + row))
                                     .append("c")
                                     .append(std::to_string(left + column));
        TextOut(dc, column * cellWidth + 2, row * lineHeight, text.data(), static_cast<int>(text.size()));
      }
    }
    EndPaint(window, &paint);
    return true;
  }
  // The first row and column change before the repaint, because paint() numbers the uncovered
  // cells from them. The pixels move against the scroll: one row down moves the picture up by
  // lineHeight and uncovers a strip at the bottom.
  void scroll(int rows, int columns) {
    top += rows;
    left += columns;
    ScrollWindow(window, -columns * cellWidth, -rows * lineHeight, nullptr, nullptr);
    UpdateWindow(window);
  }
  void repaintAll() {
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
  }

  static constexpr int cellWidth = 60;
  // Not owned: the sheet must not be used after this window is destroyed.
  HWND window;
  // Measured once at construction, so paint() and scroll() agree on the row height; both have to
  // use the same value for moved and newly painted rows to meet.
  int lineHeight;
  int top = 0;
  int left = 0;
};

TEST_F(LayerTest, ScrollingByRowsAndColumnsEqualsAFullRepaint) {
  HWND window = createShown(300, 200);
  ScrolledSheet sheet(window);
  handler() = [&sheet](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    // The && keeps paint() from running for other messages, which are reported as not handled.
    return message == WM_PAINT && sheet.paint();
  };
  sheet.repaintAll();
  // The steps mix both directions and go back at times, so each edge but the starting one is
  // uncovered at some point. The rows add up to 2 and the columns to 3, which makes r2c3 the top
  // left cell at the end.
  const struct {
    int rows;
    int columns;
  } steps[] = {{1, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, 0}, {0, 1}};
  for (const auto& step : steps) sheet.scroll(step.rows, step.columns);
  // Picture and text are taken before the full repaint, which replaces what the scrolling left
  // behind.
  const platform_test::Bitmap scrolled = platform_test::grabClient(window);
  const std::vector<std::string> scrolledText = platform_test::shownTextLines(window);
  sheet.repaintAll();
  EXPECT_TRUE(scrolled == platform_test::grabClient(window));
  EXPECT_EQ(scrolledText, platform_test::shownTextLines(window));
  ASSERT_FALSE(scrolledText.empty());
  EXPECT_EQ(scrolledText.front().substr(0, 9), "r2c3 r2c4");
}

TEST_F(LayerTest, ScrollWindowMovesTextAndInvalidatesOnlyTheUncoveredStrip) {
  HWND window = createShown(300, 200);
  HDC dc = GetDC(window);
  drawLine(dc, 0, "first");
  drawLine(dc, 40, "second");
  ReleaseDC(window, dc);
  // Moves the picture up by 20: "second" goes from 40 to 20 and "first" leaves at the top. In a
  // client area 200 high, the strip from 180 to 200 would be left to paint.
  ScrollWindow(window, 0, -20, nullptr, nullptr);
  RECT invalid;
  ASSERT_TRUE(platform_test::invalidRect(window, &invalid));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(invalid, (RECT{0, client.bottom - 20, client.right, client.bottom}));
  const auto runs = platform_test::shownTextRuns(window);
  ASSERT_EQ(runs.size(), 1u);  // "first" moved out of the client area
  EXPECT_EQ(runs[0].text, "second");
  EXPECT_EQ(runs[0].y, 20);
  // A scroll far beyond the client area leaves nothing and invalidates everything.
  ScrollWindow(window, 32765, 0, nullptr, nullptr);
  UpdateWindow(window);
  EXPECT_TRUE(platform_test::shownTextRuns(window).empty());
}

TEST_F(LayerTest, OpaqueTextAndFillsCoverWhatWasShown) {
  HWND window = createShown();
  HDC dc = GetDC(window);
  drawLine(dc, 0, "abcdef");
  SIZE extent = GetTextExtent(dc, "abc", 3);
  // The width of "abc" is the place where "d" begins, so in a font of equal widths "XY" covers
  // "de" and leaves "f" standing.
  TextOut(dc, extent.cx, 0, "XY", 2);
  EXPECT_EQ(platform_test::shownTextLines(window), std::vector<std::string>{"abcXYf"});
  RECT all;
  GetClientRect(window, &all);
  // The fill covers the whole client area before the text is drawn, so the longer line before it
  // must not show behind "idle".
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &all, "idle", 4, nullptr);
  EXPECT_EQ(platform_test::shownTextLines(window), std::vector<std::string>{"idle"});
  ReleaseDC(window, dc);
}

TEST_F(LayerTest, EightBitTextGoesThroughTheCodePage) {
  HWND window = createShown();
  HDC dc = GetDC(window);
  drawLine(dc, 0, "Hidden \xBB.");
  // The byte 0xBB is one character, as wide as the guillemet it stands for.
  EXPECT_EQ(GetTextExtent(dc, "\xBB", 1).cx, GetTextExtent(dc, "\xBB\xBB", 2).cx / 2);
  ReleaseDC(window, dc);
  // The shown text comes back in the bytes of the code page, while shownTitle below gives the
  // title as UTF-8, where the last letter takes two bytes.
  EXPECT_EQ(platform_test::shownTextLines(window), std::vector<std::string>{"Hidden \xBB."});
  SetWindowText(window, "Caf\xE9");
  char title[16];
  SendMessage(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
  EXPECT_STREQ(title, "Caf\xE9");
  EXPECT_EQ(platform_test::shownTitle(window), "Caf\u00E9");
}

TEST_F(LayerTest, AnotherCodePageShowsTheSameBytesAsOtherCharacters) {
  HWND window = createShown();
  // Each call fills the whole client area behind its text, so nothing of the text before remains
  // and two pictures differ only by the characters drawn.
  auto pictureOf = [window](const char* text) {
    HDC dc = GetDC(window);
    RECT all;
    GetClientRect(window, &all);
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &all, text, static_cast<UINT>(std::strlen(text)), nullptr);
    ReleaseDC(window, dc);
    return platform_test::grabClient(window);
  };
  const platform_test::Bitmap western = pictureOf("M\x81ller");
  // An unknown name is refused with 0.
  EXPECT_EQ(setCodePage("no-such-code-page"), 0);
  ASSERT_EQ(setCodePage("IBM850"), 1);
  const platform_test::Bitmap dos = pictureOf("M\x81ller");
  ASSERT_EQ(setCodePage("windows-1252"), 1);
  EXPECT_FALSE(western == dos);
  // Drawing again under the first code page gives the same picture, so the difference above comes
  // from the code page and not from the drawing itself.
  EXPECT_TRUE(western == pictureOf("M\x81ller"));
  EXPECT_EQ(platform_test::shownTextLines(window), std::vector<std::string>{"M\x81ller"});
}

TEST_F(LayerTest, EachTextIsDecodedOnItsOwn) {
  // In a code page of several bytes a character, a text cut inside one (a field's width can
  // do that) must not leave its half for the next text to begin with.
  HWND window = createShown();
  ASSERT_EQ(setCodePage("UTF-8"), 1);
  HDC dc = GetDC(window);
  const LONG tea = GetTextExtent(dc, "Tea", 3).cx;
  // In UTF-8 0xC3 opens a character of two bytes and the second is absent. A decoder that kept it
  // would join it to the "T" measured next and change that width.
  GetTextExtent(dc, "Caf\xC3", 4);
  EXPECT_EQ(GetTextExtent(dc, "Tea", 3).cx, tea);
  ReleaseDC(window, dc);
  // The code page outlasts the window and the context, so it is put back for what runs next.
  ASSERT_EQ(setCodePage("windows-1252"), 1);
}

TEST_F(LayerTest, Utf8TextHasACellPerCharacterAndNeverShowsACutOne) {
  HWND window = createShown();
  ASSERT_EQ(setCodePage("UTF-8"), 1);
  HDC dc = GetDC(window);
  // The literal is split before the 5 because a hex escape takes every hex digit that follows;
  // joined, it would read \xAC5. The word is 12 bytes long but has 9 characters.
  const std::string word =
      "M\xC3\xBCller \xE2\x82\xAC"
      "5";  // u with diaeresis and a euro sign
  TextOut(dc, 0, 0, word.c_str(), static_cast<int>(word.size()));
  TextOut(dc, 0, 40, "Caf\xC3", 4);  // cut inside its last character
  ReleaseDC(window, dc);
  const std::vector<platform_test::TextRun> runs = platform_test::shownTextRuns(window);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, word);
  // The lone first byte of the cut character is left out of the shown text, not replaced by a
  // mark.
  EXPECT_EQ(runs[1].text, "Caf");
  ASSERT_EQ(setCodePage("windows-1252"), 1);
}

TEST_F(LayerTest, ScrollBarsComeAndGoWithTheirRangeAndResizeTheClient) {
  HWND window = createShown(400, 300);
  RECT before;
  GetClientRect(window, &before);
  received().clear();
  // A range with room to move brings the bar up. It takes its width from the client area, so the
  // window is told its new size once.
  SetScrollRange(window, SB_VERT, 1, 50, 0);
  EXPECT_TRUE(platform_test::scrollBarShown(window, SB_VERT));
  RECT narrower;
  GetClientRect(window, &narrower);
  EXPECT_LT(narrower.right, before.right);
  const auto sizes = receivedOf(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(sizes[0].lParam), narrower.right);
  SetScrollRange(window, SB_VERT, 1, 80, 0);  // still shown: no new size
  EXPECT_EQ(receivedOf(WM_SIZE).size(), 1u);
  // Equal ends leave nothing to scroll, so the bar goes, the client area gets its width back and a
  // second WM_SIZE follows.
  SetScrollRange(window, SB_VERT, 0, 0, 1);
  EXPECT_FALSE(platform_test::scrollBarShown(window, SB_VERT));
  RECT after;
  GetClientRect(window, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(receivedOf(WM_SIZE).size(), 2u);
}

TEST_F(LayerTest, ScrollBarReportsCodesAndShowsOnlyTheProgramsPosition) {
  HWND window = createShown(400, 300);
  SetScrollRange(window, SB_VERT, 1, 20, 0);
  SetScrollPos(window, SB_VERT, 5, 1);
  bool follow = false;
  int position = 5;
  handler() = [&follow, &position](HWND target, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message != WM_VSCROLL) return false;
    // Only with follow set does the procedure move the thumb. Until then it takes the messages and
    // does nothing, so the shown position must stay 5.
    if (follow && wParam == SB_LINEDOWN) SetScrollPos(target, SB_VERT, ++position, 1);
    return true;
  };
  const struct {
    WPARAM code;
  } clicks[] = {{SB_LINEUP}, {SB_LINEDOWN}, {SB_PAGEUP}, {SB_PAGEDOWN}, {SB_TOP}, {SB_BOTTOM}};
  for (const auto& click : clicks) {
    received().clear();
    platform_test::clickScrollBar(window, SB_VERT, click.code);
    const auto scrolls = receivedOf(WM_VSCROLL);
    ASSERT_FALSE(scrolls.empty()) << click.code;
    // Only the first message has to carry the clicked code; others may follow it.
    EXPECT_EQ(scrolls.front().wParam, click.code);
    EXPECT_EQ(platform_test::shownScrollPos(window, SB_VERT), 5) << "code " << click.code;
  }
  received().clear();
  platform_test::dragScrollThumb(window, SB_VERT, 12);
  std::vector<WPARAM> codes;
  for (const Received& entry : receivedOf(WM_VSCROLL)) codes.push_back(entry.wParam);
  // Required first, since the loop below would pass without checking anything if no
  // SB_THUMBPOSITION had come.
  ASSERT_NE(std::find(codes.begin(), codes.end(), SB_THUMBPOSITION), codes.end());
  for (const Received& entry : receivedOf(WM_VSCROLL)) {
    if (entry.wParam == SB_THUMBPOSITION) {
      // The position travels in the low word of lParam and wParam holds the bare code, which is
      // why the code can be compared with == above.
      EXPECT_EQ(LOWORD(entry.lParam), 12);
    }
  }
  EXPECT_EQ(platform_test::shownScrollPos(window, SB_VERT), 5);
  follow = true;
  platform_test::clickScrollBar(window, SB_VERT, SB_LINEDOWN);
  // The procedure answers this click by setting 5 + 1, so the thumb moves at last, and by the
  // program's call alone.
  EXPECT_EQ(platform_test::shownScrollPos(window, SB_VERT), 6);
}

TEST_F(LayerTest, UserResizeMinimizeAndCloseBecomeMessages) {
  HWND window = createShown(400, 300);
  // Claiming WM_CLOSE keeps the default handling, which would destroy the window, from running.
  handler() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) { return message == WM_CLOSE; };
  received().clear();
  platform_test::resizeClient(window, 250, 150);
  auto sizes = receivedOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // A resize may send more than one WM_SIZE; the last one has to carry the final size.
  EXPECT_EQ(sizes.back().wParam, SIZE_RESTORED);
  EXPECT_EQ(LOWORD(sizes.back().lParam), 250);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 150);
  platform_test::closeByUser(window);
  EXPECT_EQ(receivedOf(WM_CLOSE).size(), 1u);
  EXPECT_TRUE(platform_test::windowExists(window));  // the procedure kept it open
}
