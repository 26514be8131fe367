#pragma once
// Byte streams with a position, the common currency of every loader and
// saver: documents, libraries, settings. A short read is not an error here;
// ReadBuffer/WriteBuffer raise EStreamError when the full count cannot move.
#include "platform/znException.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

namespace zn {

enum TSeekOrigin : uint8_t { soFromBeginning, soFromCurrent, soFromEnd };

class TStream
{
public:
  virtual ~TStream() = default;
  virtual qint64 Read(void* buffer, qint64 count) = 0;
  virtual qint64 Write(const void* buffer, qint64 count) = 0;
  virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
  virtual qint64 Size();

  qint64 Position() { return Seek(0, soFromCurrent); }
  void SetPosition(qint64 position) { Seek(position, soFromBeginning); }
  qint64 Remaining() { return Size() - Position(); }
  void ReadBuffer(void* buffer, qint64 count);
  void WriteBuffer(const void* buffer, qint64 count);
  void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
  // Everything from the current position to the end.
  QByteArray ReadRemaining();
};

class TMemoryStream : public TStream
{
public:
  TMemoryStream() = default;
  explicit TMemoryStream(QByteArray data) : FData(std::move(data)) {}
  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return FData.size(); }
  const QByteArray& Data() const { return FData; }
  void Clear() { FData.clear(); FPosition = 0; }

private:
  QByteArray FData;
  qint64 FPosition = 0;
};

enum TFileStreamMode : uint8_t { fmOpenRead, fmCreate, fmOpenReadWrite };

// A file opened for reading (shared) or created/truncated for writing.
// Errors carry the operating system's message.
class TFileStream : public TStream
{
public:
  TFileStream(const QString& fileName, TFileStreamMode mode);
  qint64 Read(void* buffer, qint64 count) override;
  qint64 Write(const void* buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return FFile.size(); }
  const QString& FileName() const { return FName; }

private:
  QFile FFile;
  QString FName;
};

} // namespace zn
