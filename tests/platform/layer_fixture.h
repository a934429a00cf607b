// A test window class that records what its procedure receives, on a fresh layer per test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/platform/program.h"
#include "app/platform/test_hooks.h"
#include "app/platform/windowing.h"

// Runs each test on a freshly reset headless layer and logs every message that reaches the test
// window's procedure. A test creates its window, provokes messages and reads them back, or
// installs a handler to answer some itself; log and handler are statics because the window
// procedure has no object.
struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset precedes RegisterClass, so the class is registered on the new layer.
    platform_test::startHeadless();
    platform_test::resetLayer();
    received().clear();
    handler() = nullptr;
    WNDCLASS windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = &LayerTest::procedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "LayerTestWindow";
    ASSERT_TRUE(RegisterClass(&windowClass));
  }
  void TearDown() override {
    // A handler may capture locals of the finished test, so it is dropped before the reset.
    handler() = nullptr;
    platform_test::resetLayer();
  }

  // Answers a message for the test; return true when handled, with the result in *result.
  using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
  static Handler& handler() {
    static Handler current;
    return current;
  }
  static std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
  }
  static std::vector<Received> receivedOf(UINT message) {
    std::vector<Received> found;
    for (const Received& entry : received()) {
      if (entry.message == message) found.push_back(entry);
    }
    return found;
  }

  static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so handled messages appear too.
    received().push_back(Received{window, message, wParam, lParam});
    LRESULT result = 0;
    if (handler() && handler()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProc(window, message, wParam, lParam);
  }

  HWND createShown(int width = 400, int height = 300, HMENU menu = nullptr) {
    HWND window = CreateWindow("LayerTestWindow", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               width, height, nullptr, menu, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // Delivers pending events before the test continues.
    platform_test::pumpEvents();
    return window;
  }
};
