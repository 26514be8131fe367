#pragma once
// Failures are exceptions carrying a message text; the application's error
// display (znErrors.h) shows them. Each family has a class so callers can
// catch what they can handle and let the rest reach the user.
#include <QString>
#include <QByteArray>
#include <exception>

namespace zn {

class Exception : public std::exception
{
public:
  explicit Exception(QString message) : FMessage(std::move(message)), FWhat(FMessage.toUtf8()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.constData(); }

  // printf-style message, as the format strings of the system's texts.
  template <typename... Args>
  static QString Fmt(const char* format, Args... args) { return QString::asprintf(format, args...); }

private:
  QString FMessage;
  QByteArray FWhat;
};

#define ZN_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base { public: using Base::Base; };

ZN_DECLARE_EXCEPTION(EListError, Exception)        // index and list-state errors
ZN_DECLARE_EXCEPTION(EStringListError, EListError) // string-list specific errors
ZN_DECLARE_EXCEPTION(EConvertError, Exception)     // malformed literals and values
ZN_DECLARE_EXCEPTION(EStreamError, Exception)      // reading or writing a stream
ZN_DECLARE_EXCEPTION(EFOpenError, EStreamError)    // a file could not be opened
ZN_DECLARE_EXCEPTION(EFileError, EStreamError)     // a file could not be read or written
ZN_DECLARE_EXCEPTION(EEncodingError, EStreamError) // bytes are not valid in their encoding

} // namespace zn
