/*
 * Builds Qt message boxes from requests and turns the way they were closed into a result. The
 * kButtons table serves both directions: CreateMessageBox walks it to add buttons and pick the
 * default, and ResultOf looks the answer up in it. InstallDialogProviders registers functions that
 * build a box over the active window and block in exec until it closes.
 */
#include "platform/gui/znDialogs.h"
#include <QAbstractButton>
#include <QApplication>

namespace zn {

namespace {

// Ties a requested button to the Qt button shown and to the result it gives. A requested flag
// without a row in the table adds no button.
struct TButtonMap
{
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Standard;
  TModalResult Result;
};

// In the order the buttons are offered.
constexpr TButtonMap kButtons[] = {
  {mbYes, QMessageBox::Yes, mrYes},
  {mbNo, QMessageBox::No, mrNo},
  {mbOK, QMessageBox::Ok, mrOk},
  {mbCancel, QMessageBox::Cancel, mrCancel},
  {mbAll, QMessageBox::YesToAll, mrAll},
};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
  switch (type) {
  case mtWarning: return QMessageBox::Warning;
  case mtError: return QMessageBox::Critical;
  case mtInformation: return QMessageBox::Information;
  case mtConfirmation: return QMessageBox::Question;
  case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

TModalResult ResultOf(QMessageBox::StandardButton button)
{
  for (const auto& entry : kButtons)
    if (entry.Standard == button)
      return entry.Result;
  // Also reached with NoButton, which Qt gives for a null button, so a box left without an answer
  // counts as cancelled.
  return mrCancel;
}

// The button that never confirms anything: Cancel, else No, else OK.
QAbstractButton* SafestButton(const QMessageBox& box)
{
  for (auto standard : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
    if (QAbstractButton* button = box.button(standard))
      return button;
  // Reached when the box offers just Yes, Yes to All or both.
  return nullptr;
}

// Asked when a box is about to be shown, so it belongs to the window in use at that moment; with
// no active window the box has no parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const TMessageRequest& request, QWidget* parent)
{
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(IconOf(request.Type));
  box->setWindowTitle(request.Caption.isEmpty() ? DefaultCaption(request.Type) : request.Caption);
  box->setText(request.Text);
  // Text such as "<b>" in a message is shown as written; by default Qt would guess whether it is
  // rich text.
  box->setTextFormat(Qt::PlainText);
  const TMsgDlgButtons buttons = request.Buttons ? request.Buttons : TMsgDlgButtons(mbOK);
  for (const auto& entry : kButtons)
    if (buttons.testFlag(entry.Button))
      box->addButton(entry.Standard);
  // Enter takes the first button offered (Yes or OK).
  for (const auto& entry : kButtons)
    if (box->button(entry.Standard)) {
      // Table order decides, not the order of the request: No and Cancel give No.
      box->setDefaultButton(entry.Standard);
      break;
    }
  // Has to follow the addButton calls, because SafestButton finds only buttons the box already
  // has.
  box->setEscapeButton(SafestButton(*box));
  return box;
}

TModalResult MessageBoxResult(const QMessageBox& box)
{
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked)
    clicked = SafestButton(box);
  return ResultOf(box.standardButton(clicked));
}

std::unique_ptr<QMessageBox> CreateErrorBox(const QString& message, QWidget* parent)
{
  QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty())
    title = DefaultCaption(mtError);
  return CreateMessageBox(TMessageRequest{message, title, mtError, mbOK}, parent);
}

void InstallDialogProviders()
{
  SetMessageProvider([](const TMessageRequest& request) {
    // The box is kept in a variable because its answer is read after exec returns.
    const auto box = CreateMessageBox(request, DialogParent());
    box->exec();
    return int(MessageBoxResult(*box));
  });
  SetErrorProvider([](const QString& message) { CreateErrorBox(message, DialogParent())->exec(); });
}

} // namespace zn
