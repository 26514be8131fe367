#pragma once
// Every file the program writes goes through here: the bytes land in a
// temporary file in the target's folder, are flushed to disk and renamed over
// the target, which keeps the old file's permissions. Any failure removes the
// temporary file, leaves the old file untouched and raises EFileError with
// the operating system's message.
#include "platform/znStream.h"
#include <functional>

namespace zn {

// A write-only stream on an open file descriptor, buffered in large blocks.
class TSafeFileStream : public TStream
{
public:
  qint64 Read(void*, qint64) override { return -1; }
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;

private:
  friend void SaveFileSafely(const QString&, const std::function<void(TStream&)>&);
  TSafeFileStream(int fd, QString name) : FFd(fd), FName(std::move(name)) {}
  void Flush();
  int FFd;
  QString FName;
  QByteArray FBuffer;
  qint64 FWritten = 0;
};

// Calls write with a stream on the temporary file, then commits it. The
// target may be a symbolic link: the file it points to is replaced.
void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write);

// The operating system's message for an error number.
QString SystemErrorMessage(int error);

} // namespace zn
