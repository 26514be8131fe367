/*
 * Works out where the program's files are and keeps a badly loaded one from being overwritten. The
 * constructor fixes the folders once, so a later change of permissions is not noticed, while
 * Shipped tests for the files again on each call. Load and PrepareSave share the state of one
 * TLoadedFile: a failed Load stores a snapshot of what the component holds, and PrepareSave
 * compares a fresh one with it to tell whether anything changed since.
 */
#include "znProgramFiles.h"
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include "platform/znLoadable.h"
#include "platform/znSafeFile.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zn {

TProgramFiles::TProgramFiles(const QString& programPath)
{
  const QFileInfo program(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath);
  FProgramFolder = program.absolutePath();
  // Only the last suffix is dropped: a program file zn.test.bin gives the base name zn.test, and
  // Settings(".ini") then names zn.test.ini.
  FBaseName = program.completeBaseName();
  FDataFolder = QDir(FProgramFolder).filePath(QStringLiteral("../share/zn_edit"));
  const QFileInfo folder(FProgramFolder);
  if (folder.isDir() && folder.isWritable())
    FSettingsFolder = FProgramFolder;
  else
    FSettingsFolder =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("zn_edit"));
}

QString TProgramFiles::Settings(const QString& extension) const
{
  return QDir(FSettingsFolder).filePath(FBaseName + extension);
}

QString TProgramFiles::Shipped(const QString& name) const
{
  for (const QString& candidate : {ShippedTarget(name), QDir(FProgramFolder).filePath(name)})
    if (QFileInfo::exists(candidate))
      return candidate;
  const QString installed = QDir::cleanPath(QDir(FDataFolder).filePath(name));
  return QFileInfo::exists(installed) ? installed : QDir(FProgramFolder).filePath(name);
}

QString TProgramFiles::ShippedTarget(const QString& name) const { return QDir(FSettingsFolder).filePath(name); }

void TProgramFiles::EnsureSettingsFolder() const { QDir().mkpath(FSettingsFolder); }

void TLoadedFile::Load(const QString& fileName, const std::function<void()>& load, const TSnapshot& snapshot,
                       const std::function<bool()>& partial)
{
  FFileName = fileName;
  FFailed = false;
  try {
    load();
    if (partial && partial()) {
      FFailed = true;
      FLoaded = snapshot();
    }
  } catch (const std::exception& e) {
    FFailed = true;
    FLoaded = snapshot();
    const QString message = QString::fromUtf8(e.what());
    // A message that already names the file goes on unchanged, so the name does not appear twice.
    if (message.contains(fileName))
      throw;
    throw EFileError(QStringLiteral("Cannot load file \"%1\". %2").arg(fileName, message));
  }
}

bool NeedsUnicodeFormat(const TSyntMemoStrings& lines)
{
  if (lines.TextFormat() != tfAnsi || !lines.HasNonAscii())
    return false;
  QByteArray narrow;
  return !WideToNarrowStrict(lines.Text(), lines.NarrowCodePage(), narrow);
}

std::function<bool()> TLoadedFile::PartialOf(TLoadableComponent* component)
{
  // The raw pointer is captured, so the component must outlive the returned function.
  return [component] { return component->SkippedErrors(); };
}

TLoadedFile::TSnapshot TLoadedFile::StreamOf(TLoadableComponent* component)
{
  return [component] {
    TMemoryStream stream;
    component->SaveToStream(stream);
    return stream.Data();
  };
}

bool TLoadedFile::PrepareSave(const QString& target, const TSnapshot& snapshot)
{
  if (!FFailed)
    return true;
  if (snapshot() == FLoaded)
    return false;
  if (QFileInfo::exists(target))
    KeepBackupCopy(target);
  // Cleared, so later saves return at the top and make no second backup.
  FFailed = false;
  return true;
}

} // namespace zn
