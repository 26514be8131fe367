#pragma once
// Where the program's files live. Settings files share the program's base
// name and sit beside the program when its folder is writable, else under
// the same names in $XDG_CONFIG_HOME/zn_edit/. The lexer library and the
// other shipped files are read from the settings folder when a copy was
// saved there, else from the program folder, else from the data folder of
// an installed program (<prefix>/share/zn_edit beside <prefix>/bin).
#include <QByteArray>
#include <QString>
#include <functional>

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

// How one of the program's own files (the styles, the lexer library) came
// in at start-up. A file that failed to load is not replaced at shut-down
// by the little that was read from it: only when the user changed what it
// holds, and then the old file is kept beside it as name + ".bak".
class TLoadableComponent;
class TSyntMemoStrings;

// Whether saving the text in its format would lose characters: narrow
// text holding a character its code page cannot write. Under a UTF-8 code
// page every character fits, so the question to save as Unicode does not
// arise there.
bool NeedsUnicodeFormat(const TSyntMemoStrings& lines);

class TLoadedFile
{
public:
  using TSnapshot = std::function<QByteArray()>;

  // Runs load. A failure is raised again with a message that names the
  // file; snapshot then records what the component holds. A load that
  // skipped errors (partial answers true afterwards) counts as failed too,
  // without an error of its own: the user saw each one.
  void Load(const QString& fileName, const std::function<void()>& load, const TSnapshot& snapshot,
            const std::function<bool()>& partial = {});
  // Called before the contents are written to target: false when the file
  // failed to load and the contents are unchanged; otherwise true, after a
  // backup copy of target when the load had failed.
  bool PrepareSave(const QString& target, const TSnapshot& snapshot);
  bool Failed() const { return FFailed; }

  // The snapshot of a component: what it would write.
  static TSnapshot StreamOf(TLoadableComponent* component);
  // Whether the component's last load skipped errors.
  static std::function<bool()> PartialOf(TLoadableComponent* component);

private:
  QString FFileName;
  bool FFailed = false;
  QByteArray FLoaded; // snapshot right after a failed load
};

} // namespace zn
