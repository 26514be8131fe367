/*
 * Moves bytes between callers and either a growing memory block or an open file, behind one read,
 * write and seek interface. The base class builds its size query and exact-length transfers on
 * those three calls, so a stream gains them by supplying the three. The memory stream keeps its
 * own position, while the file stream leaves it to QFile. A short count becomes EStreamError in
 * the exact-length helpers; a failure that QFile reports while reading or writing becomes
 * EFileError.
 */
#include "platform/znStream.h"
#include "platform/znSafeFile.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

namespace zn {

qint64 TStream::Size()
{
  const qint64 here = Position();
  const qint64 end = Seek(0, soFromEnd);
  Seek(here, soFromBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, qint64 count)
{
  if (count > 0 && Read(buffer, count) != count)
    throw EStreamError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
  if (count > 0 && Write(buffer, count) != count)
    throw EStreamError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadRemaining()
{
  // A position beyond the end makes the remainder negative: 10 bytes at position 15 gives -5,
  // taken as 0.
  const qint64 count = std::max<qint64>(0, Remaining());
  QByteArray bytes(count, Qt::Uninitialized);
  const qint64 got = count ? Read(bytes.data(), count) : 0;
  if (got < 0)
    throw EStreamError(QStringLiteral("Stream read error"));
  bytes.truncate(got);
  return bytes;
}

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
  // Limits the count to what is left: 10 bytes at position 8 yield 2 of 5 asked for, and a
  // position past the end or a negative count yields 0.
  const qint64 n = std::clamp<qint64>(FData.size() - FPosition, 0, std::max<qint64>(count, 0));
  if (n > 0)
    std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
  if (count <= 0)
    return 0;
  if (FPosition + count > FData.size())
    FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, size_t(count));
  FPosition += count;
  return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
  const qint64 base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? FPosition : FData.size();
  // Stops at 0 but has no upper limit; a later write past the end grows the data.
  FPosition = std::max<qint64>(0, base + offset);
  return FPosition;
}

// The file is opened under the name's own bytes (a name that is not UTF-8
// is found too), then handed to QFile for the reading and writing.
TFileStream::TFileStream(const QString& fileName, TFileStreamMode mode) : FFile(fileName), FName(fileName)
{
  const QIODevice::OpenMode qtMode = mode == fmOpenRead ? QIODevice::ReadOnly
    : mode == fmCreate ? (QIODevice::WriteOnly | QIODevice::Truncate)
    : QIODevice::ReadWrite;
  const int flags = mode == fmOpenRead ? O_RDONLY : mode == fmCreate ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDWR;
  const auto fail = [&](int error) {
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SystemErrorMessage(error)));
  };
  const int fd = ::open(FileNameToBytes(fileName).constData(), flags | O_CLOEXEC, 0666);
  if (fd < 0)
    fail(errno);
  struct stat st{};
  // A folder can be opened read-only, so it is refused here. The descriptor has no owner yet and
  // must be closed before fail throws.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(EISDIR);
  }
  // From a successful open on, QFile owns the descriptor and closes it.
  if (!FFile.open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, FFile.errorString()));
  }
}

qint64 TFileStream::Read(void* buffer, qint64 count)
{
  const qint64 n = FFile.read(static_cast<char*>(buffer), count);
  if (n < 0)
    throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(FName, FFile.errorString()));
  return n;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
  const qint64 n = FFile.write(static_cast<const char*>(buffer), count);
  if (n < 0)
    throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(FName, FFile.errorString()));
  return n;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
  const qint64 base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? FFile.pos() : FFile.size();
  FFile.seek(std::max<qint64>(0, base + offset));
  return FFile.pos();
}

} // namespace zn
