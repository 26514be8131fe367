#pragma once
// The application's error display and its message boxes, as one seam. Core
// code asks questions and reports errors through these functions; the GUI
// installs the providers that show real boxes (znDialogs), and tests install
// providers that record the text and answer.
#include <QFlags>
#include <QString>
#include <exception>
#include <functional>

namespace zn {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : uint16_t {
  mbYes = 0x01, mbNo = 0x02, mbOK = 0x04, mbCancel = 0x08, mbAll = 0x10,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results; All answers "Yes to all".
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7, mrAll = 8 };

struct TMessageRequest
{
  QString Text;
  QString Caption;
  TMsgDlgType Type = mtInformation;
  TMsgDlgButtons Buttons = mbOK;
};

using TMessageProvider = std::function<int(const TMessageRequest&)>;
using TErrorProvider = std::function<void(const QString&)>;

// The caption a box of this type carries when none is given:
// "Warning", "Error", "Information" or "Confirmation".
QString DefaultCaption(TMsgDlgType type);

// Shows a message box and returns the button chosen as a TModalResult.
// Without a provider (no GUI, no test) it answers Cancel when offered, else
// No, else OK, which never confirms anything destructive.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QString& caption = {});

// The application's standard error box.
void ShowError(const QString& message);
void ShowException(const std::exception& error);

// Installing a provider returns the previous one so a scope can restore it.
TMessageProvider SetMessageProvider(TMessageProvider provider);
TErrorProvider SetErrorProvider(TErrorProvider provider);

} // namespace zn
