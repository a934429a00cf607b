// Message boxes and the program's fatal end.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "app/platform/layer_internal.h"

namespace {

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int id;
};

std::vector<ButtonChoice> buttonsOf(UINT style) {
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon iconOf(UINT style) {
  switch (style & 0xF0) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  if (QApplication::instance() == nullptr) return 0;
  const std::string shownCaption = caption != nullptr ? caption : "Error";
  const std::string shownText = text != nullptr ? text : "";
  int answer = 0;
  LayerHooks* hooks = layer().hooks;
  if (hooks != nullptr && hooks->answerModal(nullptr, true, std::string(), shownCaption, shownText, style,
                                             isLive(owner) ? owner : nullptr, &answer)) {
    return answer;
  }
  QWidget* parent = isLive(owner) && owner->frame != nullptr ? owner->frame.data() : nullptr;
  const QString shown =
      (style & MB_FILENAMES) != 0 ? decodeFileName(shownText.c_str()) : decodeText(shownText.c_str());
  QMessageBox box(iconOf(style), decodeText(shownCaption.c_str()), shown, QMessageBox::NoButton, parent);
  // A system-modal box is modal to the whole program, the widest a program can ask for here.
  box.setWindowModality(Qt::ApplicationModal);
  const std::vector<ButtonChoice> choices = buttonsOf(style);
  for (const ButtonChoice& choice : choices) box.addButton(choice.button);
  box.setDefaultButton((style & MB_DEFBUTTON2) != 0 && choices.size() > 1 ? choices[1].button
                                                                       : choices.front().button);
  if (choices.size() > 1) box.setEscapeButton(choices.back().button);
  ++layer().procedureDepth;
  box.exec();
  --layer().procedureDepth;
  const QAbstractButton* clicked = box.clickedButton();
  for (const ButtonChoice& choice : choices) {
    if (clicked == box.button(choice.button)) return choice.id;
  }
  return choices.size() > 1 ? choices.back().id : choices.front().id;
}

void FatalAppExit(UINT, const char* text) {
  const char* shown = text != nullptr ? text : "";
  MessageBox(nullptr, shown, "Vantorix", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
  std::fflush(nullptr);
  std::_Exit(3);
}
