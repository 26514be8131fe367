#include "znProgramFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zn {

TProgramFiles::TProgramFiles(const QString& programPath)
{
  const QFileInfo program(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath);
  FProgramFolder = program.absolutePath();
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

} // namespace zn
