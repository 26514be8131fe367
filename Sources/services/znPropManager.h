#pragma once
// Settings managers: a list of property paths (znPropPaths) whose values
// are stored in one section of an INI file, or under one key of the
// registry (QSettings native storage), and copied from a template object
// to any number of registered objects.
//
// Values are stored as settings text (EncodeSetting), named by the paths
// exactly as listed; a path that ends in an object or a value type stands
// for its stored properties ("Font" stores "Font.Height", "Font.Name", ...).
// In an INI file a value longer than kLargeDataChunk characters is stored
// as "LARGE_DATA" and its text in a section of its own, in chunks:
//   [Section]               [Section__Key]
//   Key=LARGE_DATA          COUNT=3
//                           DATA0=<200 characters>  DATA1=...  DATA2=<rest>
// Every path is handled on its own: one that names nothing, a missing
// property, a type mismatch or a value that does not convert is skipped.
#include "platform/znPersistent.h"
#include "services/znPropPaths.h"
#include "text/znWideStringList.h"
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace zn {

class TIniFile;

namespace PropManagerTypes {
Q_NAMESPACE
enum TznRegKey : uint8_t { rkCurrentUser, rkLocalMachine, rkCurrentConfig, rkClassesRoot, rkUsers, rkDynData };
Q_ENUM_NS(TznRegKey)
} // namespace PropManagerTypes
using namespace PropManagerTypes;

// Where a manager's values live. Read answers the stored text (still
// encoded), nullopt when nothing is stored under that name.
class TPropsStore
{
public:
  virtual ~TPropsStore() = default;
  virtual std::optional<QString> Read(const QString& name) const = 0;
  virtual void Write(const QString& name, const QString& text) = 0;
};

// One section of an INI file, with chunking of long values. A stored piece
// keeps a leading or trailing blank as "#20", since the file layout drops
// blanks around a value.
class TIniPropsStore : public TPropsStore
{
public:
  static constexpr int kLargeDataChunk = 200;

  TIniPropsStore(TIniFile& ini, QString section) : FIni(ini), FSection(std::move(section)) {}
  // A chunked value whose chunk section is missing or incomplete reads as
  // nothing stored: half a value is no value.
  std::optional<QString> Read(const QString& name) const override;
  // Writing a short value removes the chunk section a longer one left.
  void Write(const QString& name, const QString& text) override;

  // section + "__" + name with "[" and "]" turned into "_".
  static QString ChunkSection(const QString& section, const QString& name);

private:
  TIniFile& FIni;
  QString FSection;
};

// One key of the registry: every value a string value named by its path.
class TRegistryPropsStore : public TPropsStore
{
public:
  // keyPath is entered as a group of settings ("\" separates levels too).
  TRegistryPropsStore(QSettings& settings, const QString& keyPath);
  ~TRegistryPropsStore() override;
  std::optional<QString> Read(const QString& name) const override;
  void Write(const QString& name, const QString& text) override;

private:
  QSettings& FSettings;
  int FGroups = 0;
};

class TCustomPropsManager : public TComponent
{
  Q_OBJECT
public:
  // owner: a TComponent owns the manager; any other object is its parent.
  // Either is the lookup owner of the first path segment.
  explicit TCustomPropsManager(QObject* owner = nullptr);
  ~TCustomPropsManager() override;

  QObject* Template() const { return FTemplate; }
  // A new, non-null template is applied to every registered object.
  void SetTemplate(QObject* templ);
  const QString& IniSection() const { return FIniSection; }
  void SetIniSection(const QString& section) { FIniSection = section; }
  const QString& IniFileName() const { return FIniFileName; }
  void SetIniFileName(const QString& fileName) { FIniFileName = fileName; }
  bool UseRegistry() const { return FUseRegistry; }
  void SetUseRegistry(bool value) { FUseRegistry = value; }
  TznRegKey RootKey() const { return FRootKey; }
  void SetRootKey(TznRegKey key) { FRootKey = key; }
  // The property paths, one per line; every change applies the template.
  TWideStringList* Properties() const { return FProperties.get(); }
  void SetProperties(const QStringList& paths);

  // Adds an object (once) and copies the template's listed properties to
  // it at once; a destroyed object leaves the list by itself.
  void RegisterComponent(QObject* component);
  int RegisteredCount() const { return int(FRegistered.size()); }
  QObject* Registered(int index) const { return FRegistered.at(size_t(index)); }
  // Copies the listed properties to every registered object, in
  // registration order.
  void ApplyTemplate();
  // Copies the listed properties from the template to one object.
  void ApplyTo(QObject* component);

  // Reads every listed property of the template from the configured store
  // (or from ini / registry, already open). Never raises: what cannot be
  // read leaves its property unchanged, and the load counts as failed.
  void LoadProps();
  void LoadProps(TIniFile& ini);
  void LoadProps(QSettings& registry);
  void LoadProps(TPropsStore& store);
  // Writes every listed property of the template. The configured INI file
  // is written once, safely; EFileError (or EFOpenError) when it cannot be,
  // the old file left as it was. After a failed load nothing is written
  // unless a value differs from what the load left, and then the old file
  // is first copied to its name + ".bak".
  void SaveProps();
  // The last LoadProps() could not read the store or set some value.
  bool LoadFailed() const { return FLoadFailed; }
  void SaveProps(TIniFile& ini);
  void SaveProps(QSettings& registry);
  void SaveProps(TPropsStore& store);

  // The section or registry key in use: IniSection, else the template's
  // name, else its class name.
  QString EffectiveSection() const;
  // The INI file in use: IniFileName, else the program's settings file
  // ProgramSettingsFile(".ini").
  QString EffectiveIniFileName() const;

private:
  QObject* LookupOwner() const;
  void Unregister(QObject* component);
  // The values one path stands for on the template.
  std::vector<TNamedProp> StoredValues(const QString& path) const;
  void CopyPath(QObject* target, const QString& path) const;
  // Every value SaveProps would write, as "name=text" lines.
  QStringList CurrentValues();

  QPointer<QObject> FTemplate; // cleared when the template is destroyed
  QString FIniSection;
  QString FIniFileName;
  bool FUseRegistry = true;
  TznRegKey FRootKey = rkCurrentUser;
  std::unique_ptr<TWideStringList> FProperties;
  std::vector<QObject*> FRegistered;
  bool FLoadFailed = false;
  QStringList FLoadedValues; // CurrentValues() right after a failed load
  QByteArray FLoadedFile;    // the file's bytes at that failed load
};

class TPropsManager : public TCustomPropsManager
{
  Q_OBJECT
  Q_PROPERTY(QObject* Template READ Template WRITE SetTemplate STORED false)
  Q_PROPERTY(QString IniSection READ IniSection WRITE SetIniSection STORED true)
  Q_PROPERTY(QString IniFileName READ IniFileName WRITE SetIniFileName STORED true)
  Q_PROPERTY(bool UseRegistry READ UseRegistry WRITE SetUseRegistry STORED true)
  Q_CLASSINFO("default:UseRegistry", "True")
  Q_PROPERTY(zn::TznRegKey RootKey READ RootKey WRITE SetRootKey STORED true)
  Q_CLASSINFO("default:RootKey", "rkCurrentUser")
  Q_PROPERTY(zn::TWideStringList* Properties READ Properties STORED true)

public:
  Q_INVOKABLE explicit TPropsManager(QObject* owner = nullptr) : TCustomPropsManager(owner) {}
};

// A settings file of the program: the program's path with its extension
// replaced by extension (".ini") when the program's folder is writable,
// else the same name in $XDG_CONFIG_HOME/zn_edit/.
QString ProgramSettingsFile(const QString& extension);

// The program's two managers: section and paths.
struct TPropsManagerSetup
{
  QString Section;
  QStringList Paths;
};
// PropsManager1: editor options on the hidden template editor, copied to
// every document editor.
TPropsManagerSetup EditorOptionsSetup();
// PropsManager2: the main window's settings and those of its tools, with
// the auto-replace component as template.
TPropsManagerSetup WindowSettingsSetup();

} // namespace zn
