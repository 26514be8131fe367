/*
 * Routes questions and errors to replaceable providers kept in two process-wide statics, with a
 * fixed answer or stderr as the fallback when a provider is empty.
 */
#include "platform/znErrors.h"
#include "platform/znException.h"
#include <cstdio>

namespace zn {

namespace {
// A function-local static is built on first use, so a provider can be set even during static
// initialisation.
TMessageProvider& MessageProvider() { static TMessageProvider provider; return provider; }
TErrorProvider& ErrorProvider() { static TErrorProvider provider; return provider; }
} // namespace

QString DefaultCaption(TMsgDlgType type)
{
  switch (type) {
  case mtWarning: return QStringLiteral("Warning");
  case mtError: return QStringLiteral("Error");
  case mtConfirmation: return QStringLiteral("Confirmation");
  case mtInformation: return QStringLiteral("Information");
  case mtCustom: break;
  }
  return {};
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QString& caption)
{
  // The caption is settled before the provider runs; for mtCustom without a caption it stays
  // empty.
  TMessageRequest request{text, caption.isEmpty() ? DefaultCaption(type) : caption, type, buttons};
  if (MessageProvider())
    return MessageProvider()(request);
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

void ShowError(const QString& message)
{
  if (ErrorProvider()) {
    ErrorProvider()(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void ShowException(const std::exception& error)
{
  // Message() is already a QString, whereas what() of these classes is UTF-8 and fromLocal8Bit
  // could misread it.
  if (auto* own = dynamic_cast<const Exception*>(&error))
    ShowError(own->Message());
  else
    ShowError(QString::fromLocal8Bit(error.what()));
}

TMessageProvider SetMessageProvider(TMessageProvider provider)
{
  // After the swap the parameter holds the previous provider; passing an empty one brings the
  // fallback back.
  std::swap(MessageProvider(), provider);
  return provider;
}

TErrorProvider SetErrorProvider(TErrorProvider provider)
{
  std::swap(ErrorProvider(), provider);
  return provider;
}

} // namespace zn
