#pragma once
// A component that loads and saves itself as a component stream in text
// form: the lexer library, single lexers and style lists share this.
#include "platform/znComponentStream.h"
#include "platform/znPersistent.h"
#include "platform/znStream.h"

namespace zn {

class TLoadableComponent : public TComponent
{
  Q_OBJECT
public:
  Q_INVOKABLE explicit TLoadableComponent(zn::TComponent* owner = nullptr);

  // Asks the user whether to skip a reading error: Yes skips it, All skips
  // it and every later one of this load, No ends the load. Without an
  // answer (no GUI) the error ends the load.
  virtual void OnReadError(const QString& error, bool& handled);
  // Writes through SaveFileSafely, then remembers the file name.
  virtual void SaveToFile(const QString& fileName);
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromFile(const QString& fileName);
  // Resources are Qt resources: LoadFromResourceName reads ":/<name>";
  // the id form reads ":/<id>". type names a resource folder when given.
  virtual void LoadFromResourceID(int id, const QString& type = {});
  virtual void LoadFromResourceName(const QString& name, const QString& type = {});
  virtual void LoadFromStream(TStream& stream);

  // While this component is being loaded its name stays as it is.
  void SetName(const QString& name) override;

  const QString& FileName() const { return FFileName; }
  bool Loading() const { return FLoading; }
  bool Saving() const { return FSaving; }
  bool IgnoreAll() const { return FIgnoreAll; }
  // The last load skipped an error the reader met (the user chose to go
  // on), so the component holds less than its file.
  bool SkippedErrors() const { return FSkippedErrors; }
  void SetIgnoreAll(bool value) { FIgnoreAll = value; }
  // True while any loadable component of the process is loading.
  static bool AnyLoading();

  // Code page of narrow strings in this component's files.
  int StreamCodePage() const { return FCodePage; }
  void SetStreamCodePage(int codePage) { FCodePage = codePage; }

protected:
  // Hooks for descendants around the generic reader.
  virtual void BeforeRead(TReadOptions&) {}

private:
  void LoadFromBytes(const QByteArray& bytes);

  QString FFileName;
  bool FLoading = false;
  bool FSaving = false;
  bool FIgnoreAll = false;
  bool FSkippedErrors = false;
  int FCodePage = CP_ACP;
};

} // namespace zn
