/*
 * Builds message boxes through CreateMessageBox and CreateErrorBox and inspects them without ever
 * showing them on screen. MessageBoxResult translates the state of a box into a TModalResult, so
 * the tests either leave a box alone or click its buttons in code and then ask for the answer. The
 * last test also checks that InstallDialogProviders registers both a message and an error
 * provider.
 */
#include "platform/gui/znDialogs.h"
#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Dialogs, BoxOffersTheRequestedButtonsAndTheSafestEscape)
{
  using SB = QMessageBox;
  // An empty button set still has to offer Ok, so the last row expects the same box as mbOK.
  const struct {
    TMsgDlgButtons Buttons;
    QMessageBox::StandardButtons Offered;
    SB::StandardButton Default, Escape;
    TModalResult Closed;
  } cases[] = {
    {mbYes | mbNo | mbCancel, SB::Yes | SB::No | SB::Cancel, SB::Yes, SB::Cancel, mrCancel},
    {mbYes | mbNo | mbAll | mbCancel, SB::Yes | SB::No | SB::YesToAll | SB::Cancel, SB::Yes, SB::Cancel, mrCancel},
    {mbYes | mbNo, SB::Yes | SB::No, SB::Yes, SB::No, mrNo},
    {mbYes | mbAll, SB::Yes | SB::YesToAll, SB::Yes, SB::NoButton, mrCancel},
    {mbOK | mbCancel, SB::Ok | SB::Cancel, SB::Ok, SB::Cancel, mrCancel},
    {mbOK, SB::Ok, SB::Ok, SB::Ok, mrOk},
    {{}, SB::Ok, SB::Ok, SB::Ok, mrOk},
  };
  for (const auto& c : cases) {
    const auto box = CreateMessageBox({QStringLiteral("Save?"), QStringLiteral("Confirmation"), mtConfirmation, c.Buttons});
    EXPECT_EQ(box->standardButtons(), c.Offered) << int(c.Buttons);
    // defaultButton returns a QPushButton and button a QAbstractButton; the upcast gives both
    // sides one pointer type.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(c.Default)) << int(c.Buttons);
    // button(NoButton) is null, so the Yes and All row expects no escape button, yet closing that
    // box must still answer mrCancel.
    EXPECT_EQ(box->escapeButton(), box->button(c.Escape)) << int(c.Buttons);
    // Closed without a click.
    EXPECT_EQ(MessageBoxResult(*box), c.Closed) << int(c.Buttons);
  }
}

TEST(Dialogs, EveryButtonAnswersWithItsModalResult)
{
  const struct { QMessageBox::StandardButton Button; TModalResult Result; } cases[] = {
    {QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}, {QMessageBox::Ok, mrOk},
    {QMessageBox::Cancel, mrCancel}, {QMessageBox::YesToAll, mrAll},
  };
  const auto box = CreateMessageBox({QStringLiteral("Replace?"), {}, mtConfirmation, mbYes | mbNo | mbOK | mbCancel | mbAll});
  // Before the first click the answer is that of the escape button.
  EXPECT_EQ(MessageBoxResult(*box), mrCancel);
  for (const auto& c : cases) {
    ASSERT_NE(box->button(c.Button), nullptr);
    // The same box serves all rows, so each click must replace the answer of the one before.
    box->button(c.Button)->click();
    EXPECT_EQ(MessageBoxResult(*box), c.Result) << int(c.Button);
  }
  EXPECT_EQ(box->button(QMessageBox::YesToAll)->text().remove(u'&'), QStringLiteral("Yes to All"));
}

TEST(Dialogs, IconAndCaptionFollowTheType)
{
  const struct { TMsgDlgType Type; QMessageBox::Icon Icon; const char* Caption; } cases[] = {
    {mtWarning, QMessageBox::Warning, "Warning"}, {mtError, QMessageBox::Critical, "Error"},
    {mtInformation, QMessageBox::Information, "Information"},
    {mtConfirmation, QMessageBox::Question, "Confirmation"}, {mtCustom, QMessageBox::NoIcon, ""},
  };
  for (const auto& c : cases) {
    // The caption is empty here, so the title has to come from the type.
    const auto box = CreateMessageBox({QStringLiteral("<b>not bold</b>"), {}, c.Type, mbOK});
    EXPECT_EQ(box->icon(), c.Icon) << int(c.Type);
    EXPECT_EQ(box->windowTitle(), QString::fromLatin1(c.Caption)) << int(c.Type);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
  }
  EXPECT_EQ(CreateMessageBox({{}, QStringLiteral("Mine"), mtWarning, mbOK})->windowTitle(), QStringLiteral("Mine"));
}

TEST(Dialogs, ErrorBoxAndProviders)
{
  const auto box = CreateErrorBox(QStringLiteral("Disk full"));
  EXPECT_EQ(box->text(), QStringLiteral("Disk full"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());

  InstallDialogProviders();
  // Passing an empty provider removes the installed one and returns it, which is how the test sees
  // what was registered. Both providers are empty afterwards.
  const TMessageProvider message = SetMessageProvider({});
  const TErrorProvider error = SetErrorProvider({});
  EXPECT_TRUE(bool(message));
  EXPECT_TRUE(bool(error));
}

} // namespace
} // namespace zn
