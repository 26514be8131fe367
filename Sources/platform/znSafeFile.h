#pragma once
// Every file the program writes goes through here. A regular file is
// written to a short-named temporary file in the target's folder, flushed
// to disk and renamed over the target, keeping the old file's permissions,
// owner and group. Where a rename would change the file in a way the user
// did not ask for (it has other hard links, its owner or group cannot be
// given to the new file, or its folder takes no new files) the new bytes
// are written into the file itself, after a copy of the old bytes has been
// put in the state folder; the copy is removed once the write succeeded and
// named in the error otherwise. Any other failure leaves the old file
// untouched and raises EFileError with the operating system's message.
//
// File names are bytes on this platform. A QString file name holds them as
// UTF-8, with each byte that is not part of valid UTF-8 kept as the lone
// surrogate U+DC00 + byte, so every name the system hands over survives the
// trip into a QString and back (FileNameFromBytes / FileNameToBytes).
#include "platform/znStream.h"
#include <functional>

namespace zn {

// A write-only stream on an open file descriptor, buffered in large blocks;
// a write of a whole block or more goes out at once, without a copy.
class TSafeFileStream : public TStream
{
public:
  TSafeFileStream(int fd, QString name) : FFd(fd), FName(std::move(name)) {}
  qint64 Read(void*, qint64) override { return -1; }
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  // Writes what is buffered; raises EFileError on failure.
  void Flush();

private:
  int FFd;
  QString FName;
  QByteArray FBuffer;
  qint64 FWritten = 0;
};

// Whether the new contents reach the disk before they replace the old
// ones. A file that can be made again (an export) may skip the wait; the
// temporary file and the rename stay, so a reader never sees half a file.
enum TSaveDurability : uint8_t { sdSynced, sdUnsynced };

// Calls write with a stream on the new contents, then commits them. The
// target may be a symbolic link: the file it points to is replaced. An
// existing target that is not a regular file (a folder, a pipe, a device)
// is refused and left alone.
void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write);
void SaveFileSafely(const QString& fileName, const std::function<void(TStream&)>& write,
                    TSaveDurability durability);

// As SaveFileSafely, but an existing pipe or character device ("/dev/stdout")
// is written into directly, which is what a user naming one as an output
// means. Other non-regular files are refused.
void SaveFileOrStream(const QString& fileName, const std::function<void(TStream&)>& write);
void SaveFileOrStream(const QString& fileName, const std::function<void(TStream&)>& write,
                      TSaveDurability durability);

// Writes straight into an open descriptor (standard output); name is used
// in errors only.
void WriteToDescriptor(int fd, const QString& name, const std::function<void(TStream&)>& write);

// The whole contents of a regular file, read to its end (files of /proc
// report a size of 0). A pipe, a device, a socket or a folder is refused
// with EFOpenError without being waited on; other failures carry the
// operating system's message.
QByteArray ReadFileBytes(const QString& fileName);

// Copies a file's current bytes to fileName + ".bak" (written safely) and
// answers the copy's name; used before a file that did not load is
// replaced with what the user changed.
QString KeepBackupCopy(const QString& fileName);

// Where backup copies of files written in place go:
// $XDG_STATE_HOME/zn_edit/backup, by default ~/.local/state/zn_edit/backup.
QString BackupFolder();

QByteArray FileNameToBytes(const QString& fileName);
QString FileNameFromBytes(const QByteArray& bytes);

// A name that came through Qt's own decoding (a file dialog) has lost the
// bytes of a name that is not UTF-8. When no file carries the name, the
// one entry of its folder whose name Qt decodes to the same text is taken,
// under its real bytes; otherwise the name comes back as it is.
QString ResolveDecodedFileName(const QString& fileName);

// The permission bits of an existing file (links followed), or -1 when
// there is none; both take the name's bytes as they are.
int FileMode(const QString& fileName);
bool SetFileMode(const QString& fileName, int mode);

// The operating system's message for an error number.
QString SystemErrorMessage(int error);

} // namespace zn
