/*
 * Saves a file in a fixed sequence: resolve the target, create a temporary file beside it, set its
 * mode, let the callback fill a buffered stream, flush, sync, close, rename. The stream only
 * borrows the descriptor; SaveFileSafely closes it and unlinks the temporary file when a later
 * step fails. Failed system calls end in Fail, which turns an errno value into an EFileError.
 */
#include "platform/znSafeFile.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {

namespace {

constexpr qsizetype kBlockSize = 1 << 20;

[[noreturn]] void Fail(const QString& fileName, int error)
{
  throw EFileError(QStringLiteral("Cannot save file \"%1\". %2").arg(fileName, SystemErrorMessage(error)));
}

// Resolves a symbolic link chain so the rename replaces the real file.
QString ResolveTarget(const QString& fileName)
{
  QFileInfo info(fileName);
  if (info.isSymLink()) {
    // canonicalFilePath is empty when the link leads to nothing; the link's own path is used then.
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
      return target;
  }
  return info.absoluteFilePath();
}

} // namespace

QString SystemErrorMessage(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

qint64 TSafeFileStream::Write(const void* buffer, qint64 count)
{
  if (count <= 0)
    return 0;
  FBuffer.append(static_cast<const char*>(buffer), count);
  // Counts bytes still in the buffer too, so a position query is right between flushes.
  FWritten += count;
  if (FBuffer.size() >= kBlockSize)
    Flush();
  return count;
}

qint64 TSafeFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
  // Only position queries are meaningful on a sequential writer.
  if (offset == 0 && origin != soFromBeginning)
    return FWritten;
  throw EStreamError(QStringLiteral("Stream seek not supported while saving"));
}

void TSafeFileStream::Flush()
{
  const char* data = FBuffer.constData();
  qsizetype left = FBuffer.size();
  // write may take fewer bytes than asked, so the loop advances by n until nothing is left; an
  // interrupted call is simply repeated.
  while (left > 0) {
    const ssize_t n = ::write(FFd, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      Fail(FName, errno);
    }
    data += n;
    left -= n;
  }
  FBuffer.clear();
}

void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write)
{
  const QString target = ResolveTarget(fileName);
  const QByteArray targetPath = QFile::encodeName(target);
  const QFileInfo info(target);
  // The same folder means the same file system, which rename needs. mkstemp overwrites the X's in
  // place, so tempPath then holds the real name.
  QByteArray tempPath = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));

  struct stat old {};
  const bool hadOld = ::stat(targetPath.constData(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode))
    Fail(fileName, EISDIR);

  const int fd = ::mkstemp(tempPath.data());
  if (fd < 0)
    Fail(fileName, errno);
  // The errno value arrives as an argument, so close and unlink cannot overwrite it before it is
  // reported.
  auto discard = [&](int error) {
    ::close(fd);
    ::unlink(tempPath.constData());
    Fail(fileName, error);
  };

  // mkstemp creates 0600; a new file gets the usual mode under the umask,
  // an existing one keeps its mode and, where allowed, its owner.
  if (hadOld) {
    if (::fchmod(fd, old.st_mode & 07777) != 0)
      discard(errno);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; keeping our ownership is fine.
    }
  } else {
    // The umask can only be read by setting it, hence the second call to restore it. A mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0)
      discard(errno);
  }

  TSafeFileStream stream(fd, fileName);
  try {
    write(stream);
    // The destructor does not flush, so the last partial block must go out here, inside the try.
    stream.Flush();
  } catch (...) {
    ::close(fd);
    ::unlink(tempPath.constData());
    throw;
  }
  if (::fsync(fd) != 0)
    discard(errno);
  // discard is not used from here on, because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tempPath.constData());
    Fail(fileName, error);
  }
  if (::rename(tempPath.constData(), targetPath.constData()) != 0) {
    const int error = errno;
    ::unlink(tempPath.constData());
    Fail(fileName, error);
  }
}

} // namespace zn
