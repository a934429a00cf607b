// Scroll bars beside a window's client area. The program alone sets the position: whatever
// the user does to a bar arrives as a scroll code, and the thumb goes back to the program's
// position afterwards.
#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "app/platform/layer_internal.h"

namespace {

bool validBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

UINT messageOf(int bar) { return bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL; }

void showProgramPosition(HWND window, int bar) {
  ScrollBarState& state = window->bars[bar];
  if (state.widget == nullptr) return;
  const QSignalBlocker block(state.widget);
  state.widget->setRange(state.minimum, state.maximum);
  state.widget->setValue(state.position);
  state.widget->setSliderPosition(state.position);
}

void sendScroll(HWND window, int bar, WPARAM code, int position) {
  if (!isLive(window)) return;
  // The whole position: a bar over a million records has positions beyond a word.
  SendMessage(window, messageOf(bar), code, static_cast<LPARAM>(position));
  if (isLive(window)) showProgramPosition(window, bar);
}

}  // namespace

void attachScrollBar(HWND window, int bar) {
  ScrollBarState& state = window->bars[bar];
  if (state.widget != nullptr || window->frame == nullptr) return;
  auto* widget = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, window->frame);
  widget->setTracking(false);
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setSingleStep(1);
  widget->setPageStep(1);
  widget->hide();
  state.widget = widget;
  QObject::connect(widget, &QAbstractSlider::actionTriggered, [window, bar](int action) {
    if (!isLive(window)) return;
    QScrollBar* slider = window->bars[bar].widget;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub:
        sendScroll(window, bar, SB_LINEUP, 0);
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        sendScroll(window, bar, SB_LINEDOWN, 0);
        break;
      case QAbstractSlider::SliderPageStepSub:
        sendScroll(window, bar, SB_PAGEUP, 0);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        sendScroll(window, bar, SB_PAGEDOWN, 0);
        break;
      case QAbstractSlider::SliderToMinimum:
        sendScroll(window, bar, SB_TOP, 0);
        break;
      case QAbstractSlider::SliderToMaximum:
        sendScroll(window, bar, SB_BOTTOM, 0);
        break;
      case QAbstractSlider::SliderMove:
        if (slider != nullptr && slider->isSliderDown()) {
          SendMessage(window, messageOf(bar), SB_THUMBTRACK, static_cast<LPARAM>(slider->sliderPosition()));
        }
        return;
      default:
        return;
    }
    if (isLive(window)) SendMessage(window, messageOf(bar), SB_ENDSCROLL, 0);
  });
  QObject::connect(widget, &QAbstractSlider::sliderReleased, [window, bar]() {
    if (!isLive(window)) return;
    QScrollBar* slider = window->bars[bar].widget;
    if (slider == nullptr) return;
    sendScroll(window, bar, SB_THUMBPOSITION, slider->sliderPosition());
    if (isLive(window)) SendMessage(window, messageOf(bar), SB_ENDSCROLL, 0);
  });
  // Qt moves the value itself after an action; put the program's position back.
  QObject::connect(widget, &QAbstractSlider::valueChanged, [window, bar](int) {
    if (isLive(window)) showProgramPosition(window, bar);
  });
}

void scrollByWheel(HWND window, QWheelEvent* event) {
  event->accept();
  constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
  QPoint delta = event->angleDelta();
  // Shift turns the wheel sideways.
  if ((event->modifiers() & Qt::ShiftModifier) != 0 && delta.x() == 0) delta = QPoint(delta.y(), 0);
  window->wheelRest += delta;
  const struct {
    int bar;
    int notches;
    int linesPerNotch;
  } turns[] = {
      {SB_VERT, window->wheelRest.y() / notch, QApplication::wheelScrollLines()},
      {SB_HORZ, window->wheelRest.x() / notch, 1},
  };
  window->wheelRest = QPoint(window->wheelRest.x() % notch, window->wheelRest.y() % notch);
  for (const auto& turn : turns) {
    const ScrollBarState& bar = window->bars[turn.bar];
    if (turn.notches == 0 || bar.widget == nullptr || bar.widget->isHidden()) continue;
    // A turn away from the user (positive) moves up or to the left.
    const WPARAM code = turn.notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    const int lines = std::abs(turn.notches) * std::max(1, turn.linesPerNotch);
    for (int line = 0; line < lines && isLive(window); ++line) sendScroll(window, turn.bar, code, 0);
    if (isLive(window)) SendMessage(window, messageOf(turn.bar), SB_ENDSCROLL, 0);
  }
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
  if (!isLive(window) || !validBar(bar)) return 0;
  ScrollBarState& state = window->bars[bar];
  const int previous = state.position;
  state.position = position;
  showProgramPosition(window, bar);
  return previous;
}

void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
  if (!isLive(window) || !validBar(bar) || window->kind == WindowKind::control) return;
  attachScrollBar(window, bar);
  ScrollBarState& state = window->bars[bar];
  state.minimum = minimum;
  state.maximum = maximum;
  showProgramPosition(window, bar);
  const bool show = minimum < maximum;
  if (state.widget == nullptr || state.widget->isHidden() != show) return;
  state.widget->setVisible(show);
  // The client area changes with the bar: WM_SIZE comes at once.
  layoutFrame(window);
}

