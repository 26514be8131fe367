#include "platform/znSafeFile.h"
#include "platform/znCodePages.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {

namespace {

constexpr qsizetype kBlockSize = 1 << 20;

[[noreturn]] void Fail(const QString& fileName, int error, const QString& more = {})
{
  QString message = QStringLiteral("Cannot save file \"%1\". %2").arg(fileName, SystemErrorMessage(error));
  if (!more.isEmpty())
    message += u' ' + more;
  throw EFileError(message);
}

// Closes a descriptor when it goes out of scope.
class TFd
{
public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  int Get() const { return FFd; }
  void Reset()
  {
    if (FFd >= 0)
      ::close(FFd);
    FFd = -1;
  }
  // Closes and reports the result, which can carry a late write error.
  int Close()
  {
    const int result = ::close(FFd);
    FFd = -1;
    return result;
  }

private:
  int FFd;
};

// Resolves a symbolic link chain so the new bytes go to the real file; a
// name that does not resolve (a new file) is used as it is.
QByteArray ResolveTarget(const QByteArray& path)
{
  char resolved[PATH_MAX];
  if (::realpath(path.constData(), resolved))
    return QByteArray(resolved);
  return path;
}

QByteArray FolderOf(const QByteArray& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray BaseNameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

void WriteAll(int fd, const char* data, qsizetype size, const QString& name)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      Fail(name, errno);
    }
    data += n;
    size -= n;
  }
}

// Appends the rest of an open file to out, read to its end whatever size
// the file reports, straight into out's storage.
bool ReadAll(int fd, QByteArray& out)
{
  qsizetype used = out.size();
  for (;;) {
    if (out.size() - used < (1 << 16))
      out.resize(std::max(out.capacity(), used + std::max<qsizetype>(used, 1 << 16)));
    const ssize_t n = ::read(fd, out.data() + used, size_t(out.size() - used));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      out.resize(used);
      return n == 0;
    }
    used += n;
  }
}

// Streams the new contents into fd, flushed.
void WriteThrough(int fd, const QString& name, const std::function<void(TStream&)>& write)
{
  TSafeFileStream stream(fd, name);
  write(stream);
  stream.Flush();
}

// Writes bytes to a new file in folder through a temporary file there;
// mode 0600, since a backup may hold what only its owner may read.
bool WritePrivateCopy(const QByteArray& folder, const QByteArray& name, const QByteArray& bytes, int& error)
{
  QByteArray temp = folder + "/.zn-XXXXXX";
  TFd fd(::mkstemp(temp.data()));
  if (fd.Get() < 0) {
    error = errno;
    return false;
  }
  const ssize_t n = bytes.isEmpty() ? 0 : ::write(fd.Get(), bytes.constData(), size_t(bytes.size()));
  const bool ok = n == bytes.size() && ::fsync(fd.Get()) == 0 && fd.Close() == 0
    && ::rename(temp.constData(), (folder + '/' + name).constData()) == 0;
  if (!ok) {
    error = errno ? errno : EIO;
    ::unlink(temp.constData());
  }
  return ok;
}

// The backup's name: a digest of the full path keeps copies of files with
// the same name apart, and the file name (shortened to fit the system's
// limit) tells the user what it is.
QByteArray BackupNameOf(const QByteArray& target)
{
  const QByteArray digest = QCryptographicHash::hash(target, QCryptographicHash::Sha1).toHex().left(16);
  return digest + '-' + BaseNameOf(target).left(200) + '~';
}

// Writes the new contents into the existing file itself, so its inode, its
// hard links, its owner and its group stay. The contents are rendered in
// memory first, so a failing writer never touches the file; the old bytes
// are copied to the backup folder before the first byte is overwritten.
void SaveInPlace(const QByteArray& target, const QString& name, const std::function<void(TStream&)>& write)
{
  TMemoryStream contents;
  write(contents);

  TFd fd(::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (fd.Get() < 0)
    Fail(name, errno);
  QByteArray old;
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0)
    old.reserve(info.st_size + (1 << 16));
  if (!ReadAll(fd.Get(), old))
    Fail(name, errno);

  const QByteArray folder = FileNameToBytes(BackupFolder());
  const QByteArray backupName = BackupNameOf(target);
  const QString backupPath = FileNameFromBytes(folder + '/' + backupName);
  int error = 0;
  if (!QDir().mkpath(BackupFolder()) || !WritePrivateCopy(folder, backupName, old, error))
    Fail(name, error ? error : EACCES, QStringLiteral("No backup copy could be made in \"%1\".").arg(BackupFolder()));

  auto restore = [&](int cause) {
    const bool restored = ::pwrite(fd.Get(), old.constData(), size_t(old.size()), 0) == old.size()
      && ::ftruncate(fd.Get(), old.size()) == 0;
    Fail(name, cause,
         restored ? QStringLiteral("The old contents were restored; a copy is in \"%1\".").arg(backupPath)
                  : QStringLiteral("A copy of the old contents is in \"%1\".").arg(backupPath));
  };
  const QByteArray& bytes = contents.Data();
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd.Get(), bytes.constData() + done, size_t(bytes.size() - done), done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      restore(n < 0 ? errno : EIO);
    done += n;
  }
  if (::ftruncate(fd.Get(), bytes.size()) != 0 || ::fsync(fd.Get()) != 0)
    restore(errno);
  if (fd.Close() != 0)
    Fail(name, errno, QStringLiteral("A copy of the old contents is in \"%1\".").arg(backupPath));
  ::unlink((folder + '/' + backupName).constData());
}

enum TTempResult : uint8_t { trCommitted, trInPlace };

// The usual path: a temporary file beside the target, renamed over it.
// Answers trInPlace, having touched nothing, when the rename would lose the
// old file's links or ownership or the folder takes no new file.
TTempResult SaveThroughTemp(const QByteArray& target, const struct stat* old, const QString& name,
                            const std::function<void(TStream&)>& write, TSaveDurability durability)
{
  if (old && old->st_nlink > 1)
    return trInPlace;
  // A short fixed prefix: a name derived from the target's could pass the
  // system's limit on name length when the target's own name is near it.
  QByteArray temp = FolderOf(target) + "/.zn-XXXXXX";
  TFd fd(::mkstemp(temp.data()));
  if (fd.Get() < 0) {
    const int error = errno;
    if (old && (error == EACCES || error == EPERM || error == EROFS))
      return trInPlace;
    Fail(name, error);
  }
  bool committed = false;
  struct TRemoveTemp
  {
    const QByteArray& Path;
    const bool& Committed;
    ~TRemoveTemp()
    {
      if (!Committed)
        ::unlink(Path.constData());
    }
  } removeTemp{temp, committed};

  if (old) {
    // Keep the owner where allowed (root), else at least the group; if
    // either still differs the file is written in place instead.
    if (::fchown(fd.Get(), old->st_uid, old->st_gid) != 0)
      (void)::fchown(fd.Get(), uid_t(-1), old->st_gid);
    struct stat now {};
    if (::fstat(fd.Get(), &now) != 0)
      Fail(name, errno);
    if (now.st_uid != old->st_uid || now.st_gid != old->st_gid)
      return trInPlace;
    // After fchown, which may clear the set-id bits.
    if (::fchmod(fd.Get(), old->st_mode & 07777) != 0)
      Fail(name, errno);
  } else {
    // mkstemp creates 0600; a new file gets the usual mode under the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.Get(), 0666 & ~mask) != 0)
      Fail(name, errno);
  }

  WriteThrough(fd.Get(), name, write);
  if ((durability == sdSynced && ::fsync(fd.Get()) != 0) || fd.Close() != 0)
    Fail(name, errno);
  if (::rename(temp.constData(), target.constData()) != 0)
    Fail(name, errno);
  committed = true;
  return trCommitted;
}

// Saves a regular file or a new one; refuses everything else. streams
// lets pipes and character devices be written into directly.
void Save(const QString& fileName, const std::function<void(TStream&)>& write, bool streams,
          TSaveDurability durability)
{
  const QByteArray target = ResolveTarget(FileNameToBytes(fileName));
  struct stat old {};
  const bool hadOld = ::stat(target.constData(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) {
    if (S_ISDIR(old.st_mode))
      Fail(fileName, EISDIR);
    if (!streams || !(S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode)))
      throw EFileError(QStringLiteral("Cannot save file \"%1\". It is not a regular file.").arg(fileName));
    // No O_TRUNC, no O_CREAT: a pipe or a device is used as it is.
    TFd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0)
      Fail(fileName, errno);
    WriteThrough(fd.Get(), fileName, write);
    return;
  }
  // Written in place, the old bytes are gone once the write begins: that
  // path always waits for the disk.
  if (SaveThroughTemp(target, hadOld ? &old : nullptr, fileName, write, durability) == trInPlace)
    SaveInPlace(target, fileName, write);
}

} // namespace

QString SystemErrorMessage(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray FileNameToBytes(const QString& fileName) { return WideToUtf8Lossless(fileName); }

QString FileNameFromBytes(const QByteArray& bytes) { return Utf8ToWideLossless(bytes); }

QString ResolveDecodedFileName(const QString& fileName)
{
  if (fileName.isEmpty() || FileMode(fileName) >= 0)
    return fileName;
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const QString folder = slash > 0 ? fileName.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral(".");
  const QString leaf = fileName.mid(slash + 1);
  DIR* dir = ::opendir(FileNameToBytes(folder).constData());
  if (!dir)
    return fileName;
  QByteArray found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray bytes(entry->d_name);
    if (QFile::decodeName(bytes) == leaf) {
      found = bytes;
      ++matches;
    }
  }
  ::closedir(dir);
  if (matches != 1)
    return fileName;
  return FileNameFromBytes(FileNameToBytes(folder) + (folder.endsWith(u'/') ? "" : "/") + found);
}

int FileMode(const QString& fileName)
{
  struct stat st{};
  if (::stat(FileNameToBytes(fileName).constData(), &st) != 0)
    return -1;
  return int(st.st_mode & 07777);
}

bool SetFileMode(const QString& fileName, int mode)
{
  return ::chmod(FileNameToBytes(fileName).constData(), mode_t(mode)) == 0;
}

QByteArray ReadFileBytes(const QString& fileName)
{
  auto fail = [&](const QString& reason) {
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
  };
  // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
  TFd fd(::open(FileNameToBytes(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0)
    fail(SystemErrorMessage(errno));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    fail(SystemErrorMessage(errno));
  if (S_ISDIR(info.st_mode))
    fail(SystemErrorMessage(EISDIR));
  if (!S_ISREG(info.st_mode))
    fail(QStringLiteral("It is not a regular file."));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  QByteArray bytes;
  if (info.st_size > 0)
    bytes.reserve(info.st_size + (1 << 16)); // room to see the end without growing
  if (!ReadAll(fd.Get(), bytes))
    throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, SystemErrorMessage(errno)));
  return bytes;
}

QString KeepBackupCopy(const QString& fileName)
{
  const QByteArray bytes = ReadFileBytes(fileName);
  const QString backup = fileName + QStringLiteral(".bak");
  SaveFileSafely(backup, [&](TStream& stream) { stream.WriteBytes(bytes); });
  return backup;
}

QString BackupFolder()
{
  QByteArray state = qgetenv("XDG_STATE_HOME");
  if (state.isEmpty() || state[0] != '/')
    state = qgetenv("HOME") + "/.local/state";
  return FileNameFromBytes(state) + QStringLiteral("/zn_edit/backup");
}

qint64 TSafeFileStream::Write(const void* buffer, qint64 count)
{
  if (count <= 0)
    return 0;
  FWritten += count;
  if (count >= kBlockSize) {
    Flush();
    WriteAll(FFd, static_cast<const char*>(buffer), count, FName);
    return count;
  }
  FBuffer.append(static_cast<const char*>(buffer), count);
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
  WriteAll(FFd, FBuffer.constData(), FBuffer.size(), FName);
  FBuffer.clear();
}

void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write)
{
  Save(fileName, write, false, sdSynced);
}

void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write,
                    TSaveDurability durability)
{
  Save(fileName, write, false, durability);
}

void SaveFileOrStream(const QString& fileName, const std::function<void(TStream&)>& write)
{
  Save(fileName, write, true, sdSynced);
}

void SaveFileOrStream(const QString& fileName, const std::function<void(TStream&)>& write,
                      TSaveDurability durability)
{
  Save(fileName, write, true, durability);
}

void WriteToDescriptor(int fd, const QString& name, const std::function<void(TStream&)>& write)
{
  WriteThrough(fd, name, write);
}

} // namespace zn
