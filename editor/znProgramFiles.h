#pragma once
// Where the program's files live. Settings files share the program's base
// name and sit beside the program when its folder is writable, else under
// the same names in $XDG_CONFIG_HOME/zn_edit/. The lexer library and the
// other shipped files are read from the settings folder when a copy was
// saved there, else from the program folder, else from the data folder of
// an installed program (<prefix>/share/zn_edit beside <prefix>/bin).
#include <QString>

namespace zn {

class TProgramFiles
{
public:
  // programPath: the program file; empty means the running program.
  explicit TProgramFiles(const QString& programPath = {});

  const QString& ProgramFolder() const { return FProgramFolder; }
  const QString& SettingsFolder() const { return FSettingsFolder; }
  const QString& DataFolder() const { return FDataFolder; }
  // base + extension in the settings folder (".ini", ".zns", ...).
  QString Settings(const QString& extension) const;
  // A shipped file ("LexLib.LXL"): the settings folder's copy when it
  // exists, else the program folder's, else the installed data folder's;
  // the program folder's name when none exists.
  QString Shipped(const QString& name) const;
  // Where a changed shipped file is written.
  QString ShippedTarget(const QString& name) const;
  // Creates the settings folder when it is missing.
  void EnsureSettingsFolder() const;

private:
  QString FProgramFolder;
  QString FDataFolder;
  QString FBaseName;
  QString FSettingsFolder;
};

} // namespace zn
