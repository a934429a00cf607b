// The windowing layer's own costs on the offscreen platform: drawing a screen of text cells,
// a one-line scroll with the new line painted, and a full repaint of the client area.
#include <benchmark/benchmark.h>

#include <string>

#include "app/platform/test_hooks.h"
#include "app/platform/windowing.h"

namespace {

constexpr int clientWidth = 1000;
constexpr int clientHeight = 700;
constexpr int cellsPerLine = 12;

int lineHeight = 16;
int topLine = 0;

void drawLine(HDC dc, int row) {
  for (int cell = 0; cell < cellsPerLine; ++cell) {
    const std::string text = std::string("r")
                                 .append(std::to_string(topLine + row))
                                 .append("c")
                                 .append(std::to_string(cell))
                                 .append("      ");
    TextOut(dc, 4 + cell * 80, row * lineHeight, text.data(), static_cast<int>(text.size()));
  }
}

LRESULT benchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  for (int row = paint.rcPaint.top / lineHeight; row <= (paint.rcPaint.bottom - 1) / lineHeight; ++row) {
    drawLine(dc, row);
  }
  EndPaint(window, &paint);
  return 0;
}

HWND benchWindow() {
  static HWND window = [] {
    platform_test::startHeadless();
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = benchProcedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "LayerBench";
    RegisterClass(&windowClass);
    HWND created = CreateWindow("LayerBench", "", WS_OVERLAPPEDWINDOW, 0, 0, clientWidth, clientHeight,
                                nullptr, nullptr, nullptr, nullptr);
    ShowWindow(created, SW_SHOWNORMAL);
    platform_test::resizeClient(created, clientWidth, clientHeight);
    HDC dc = GetDC(created);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    ReleaseDC(created, dc);
    lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    return created;
  }();
  return window;
}

void BM_FullRepaint(benchmark::State& run) {
  HWND window = benchWindow();
  for (auto _ : run) {
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
  }
  run.counters["lines"] = clientHeight / lineHeight;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollOneLine(benchmark::State& run) {
  HWND window = benchWindow();
  InvalidateRect(window, nullptr, 1);
  UpdateWindow(window);
  for (auto _ : run) {
    ++topLine;
    ScrollWindow(window, 0, -lineHeight, nullptr, nullptr);
    UpdateWindow(window);
  }
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMicrosecond);

void BM_TextOut(benchmark::State& run) {
  HWND window = benchWindow();
  HDC dc = GetDC(window);
  for (auto _ : run) drawLine(dc, 3);
  ReleaseDC(window, dc);
  run.SetItemsProcessed(run.iterations() * cellsPerLine);
}
BENCHMARK(BM_TextOut)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
