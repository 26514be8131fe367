/*
 * Moves a component between its properties and component text held in a file, stream or Qt
 * resource. The loading methods meet in LoadFromBytes, which raises the loading flag, resets the
 * error state and runs the reader with a callback into OnReadError. Saving runs from SaveToFile
 * through SaveToStream to the writer. Both directions use FCodePage, so set it first.
 */
#include "platform/znLoadable.h"
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include <QFile>

namespace zn {

namespace {

int gLoadingCount = 0;

// Sets a flag (and counts a process-wide load) for one scope.
class TFlagScope
{
public:
  TFlagScope(bool& flag, int* counter = nullptr) : FFlag(flag), FCounter(counter)
  {
    FFlag = true;
    if (FCounter)
      ++*FCounter;
  }
  // Runs on an exception too, so an aborted load leaves neither the flag nor the process count
  // raised.
  ~TFlagScope()
  {
    FFlag = false;
    if (FCounter)
      --*FCounter;
  }

private:
  bool& FFlag;
  int* FCounter;
};

} // namespace

TLoadableComponent::TLoadableComponent(TComponent* owner) : TComponent(owner) {}

bool TLoadableComponent::AnyLoading() { return gLoadingCount > 0; }

void TLoadableComponent::SetName(const QString& name)
{
  if (!FLoading)
    TComponent::SetName(name);
}

void TLoadableComponent::OnReadError(const QString& error, bool& handled)
{
  if (FIgnoreAll) {
    handled = true;
    return;
  }
  const int answer = MessageDlg(error + QStringLiteral("\nIgnore this error?"), mtError, mbYes | mbNo | mbAll);
  handled = answer == mrYes || answer == mrAll;
  if (answer == mrAll)
    FIgnoreAll = true;
}

void TLoadableComponent::SaveToFile(const QString& fileName)
{
  SaveFileSafely(fileName, [this](TStream& stream) { SaveToStream(stream); });
  // Reached only when the save did not throw, so a failed save keeps the earlier name.
  FFileName = fileName;
}

void TLoadableComponent::SaveToStream(TStream& stream)
{
  TFlagScope saving(FSaving);
  TStreamOptions options;
  options.CodePage = FCodePage;
  stream.WriteBytes(WriteComponentText(*this, options));
}

void TLoadableComponent::LoadFromFile(const QString& fileName)
{
  // Set before the open, so the new name stays even when opening throws.
  FFileName = fileName;
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TLoadableComponent::LoadFromResourceID(int id, const QString& type)
{
  LoadFromResourceName(QString::number(id), type);
}

void TLoadableComponent::LoadFromResourceName(const QString& name, const QString& type)
{
  const QString path = type.isEmpty() ? QStringLiteral(":/") + name : QStringLiteral(":/%1/%2").arg(type, name);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Resource %1 not found").arg(name));
  LoadFromBytes(file.readAll());
}

void TLoadableComponent::LoadFromStream(TStream& stream) { LoadFromBytes(stream.ReadRemaining()); }

void TLoadableComponent::LoadFromBytes(const QByteArray& bytes)
{
  TFlagScope loading(FLoading, &gLoadingCount);
  // Drops a value given through SetIgnoreAll before the load; BeforeRead runs later and can set it
  // again.
  FIgnoreAll = false;
  FSkippedErrors = false;
  TReadOptions options;
  options.CodePage = FCodePage;
  options.OnError = [this](const Exception& error) {
    bool handled = false;
    OnReadError(error.Message(), handled);
    // Once true it stays true for this load, whatever later errors bring.
    FSkippedErrors = FSkippedErrors || handled;
    return handled;
  };
  BeforeRead(options);
  ReadComponentText(bytes, *this, Owner() ? Owner() : this, options);
}

} // namespace zn
