/*
 * Copies chosen property values from a template object to registered objects, and loads and saves
 * the template's values through an INI file or QSettings. The list of property paths drives both:
 * a change of the list or a new template copies the values out, and loading and saving resolve the
 * same paths on the template. Values pass as encoded text through a small store interface, which
 * also lets a save be recorded in memory for comparison. A load that fails is remembered, so that
 * a later save neither rewrites the user's file needlessly nor replaces it without a copy.
 */
#include "services/znPropManager.h"
#include "platform/znCodePages.h"
#include "platform/znIniFile.h"
#include "platform/znSafeFile.h"
#include "text/znStrUtils.h"
#include "platform/znUpdateScope.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace zn {

namespace {

// Written in place of a long value; the text itself then lies in a section of its own, with the
// number of pieces under COUNT and the pieces under DATA0, DATA1 and so on.
const QString kLargeData = QStringLiteral("LARGE_DATA");
const QString kCount = QStringLiteral("COUNT");

QString ChunkKey(int index) { return QStringLiteral("DATA") + QString::number(index); }

// The INI layout drops blanks around a value; an edge blank is written as
// its settings code, which reads back as the blank.
QString KeepEdgeBlanks(QString piece)
{
  auto code = [](QChar c) { return QStringLiteral("#%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper(); };
  // The end is handled before the start, so a value of a single blank becomes #20 once and is not
  // coded again: by then it starts with the number sign. Only the outermost blank needs a code, as
  // those inside it are no longer at the edge.
  if (!piece.isEmpty() && piece.back().isSpace() && piece.back().unicode() <= 0xFF) {
    const QChar c = piece.back();
    piece.chop(1);
    piece += code(c);
  }
  // The code has two hexadecimal digits, so a space character above FF is left as it is.
  if (!piece.isEmpty() && piece.front().isSpace() && piece.front().unicode() <= 0xFF) {
    const QChar c = piece.front();
    piece = code(c) + piece.mid(1);
  }
  return piece;
}

// Settings text as the store keeps it, and back.
QString EncodeStored(const QString& value) { return NarrowToWide(EncodeSetting(value), CP_ACP); }
// Undoes the steps in reverse order: back to bytes in the ANSI code page first, then the setting
// codes.
QString DecodeStored(const QString& stored) { return DecodeSetting(WideToNarrow(stored, CP_ACP)); }

QSettings::Scope ScopeOf(TznRegKey key)
{
  // Only the current user's settings have a per-user place here; every
  // other root is the system-wide one.
  return key == rkCurrentUser ? QSettings::UserScope : QSettings::SystemScope;
}

} // namespace

// ---- INI store

QString TIniPropsStore::ChunkSection(const QString& section, const QString& name)
{
  QString key = name;
  // Brackets delimit section names in an INI file, so they are replaced: section Main with name
  // A[1] gives Main__A_1_. Read and Write must both take the name from here.
  key.replace(u'[', u'_').replace(u']', u'_');
  return section + QLatin1String("__") + key;
}

std::optional<QString> TIniPropsStore::Read(const QString& name) const
{
  if (!FIni.ValueExists(FSection, name))
    return std::nullopt;
  const QString value = FIni.ReadString(FSection, name, QString());
  const QString chunks = ChunkSection(FSection, name);
  // A value that merely happens to be the marker word, with no section of pieces, is returned as
  // ordinary text.
  if (value != kLargeData || !FIni.SectionExists(chunks))
    return value;
  const int count = FIni.ReadInteger(chunks, kCount, -1);
  // A COUNT that is missing, not positive or larger than the section's number of keys marks the
  // pieces as damaged; the limit also keeps a wild number from driving the loop.
  if (count <= 0 || count > FIni.ReadSection(chunks).size())
    return std::nullopt;
  QString joined;
  for (int i = 0; i < count; ++i) {
    // One missing piece makes the whole value count as absent, so a text with a hole in it is
    // never returned.
    if (!FIni.ValueExists(chunks, ChunkKey(i)))
      return std::nullopt;
    joined += FIni.ReadString(chunks, ChunkKey(i), QString());
  }
  return joined;
}

void TIniPropsStore::Write(const QString& name, const QString& text)
{
  const QString chunks = ChunkSection(FSection, name);
  // Chunks of an earlier, longer value would otherwise outlive it.
  if (FIni.SectionExists(chunks))
    FIni.EraseSection(chunks);
  if (text.size() <= kLargeDataChunk) {
    FIni.WriteString(FSection, name, KeepEdgeBlanks(text));
    return;
  }
  // Rounds up, so a remainder gets a piece of its own: if a chunk were 1000 characters, 2500 would
  // make 3 pieces. A text of exactly one chunk is still written directly above.
  const int count = int((text.size() + kLargeDataChunk - 1) / kLargeDataChunk);
  FIni.WriteString(FSection, name, kLargeData);
  FIni.WriteInteger(chunks, kCount, count);
  // Each piece is protected separately, because a cut can fall next to a blank. A cut through a
  // setting code does no harm, since the pieces are joined before the text is decoded.
  for (int i = 0; i < count; ++i)
    FIni.WriteString(chunks, ChunkKey(i), KeepEdgeBlanks(text.mid(qsizetype(i) * kLargeDataChunk, kLargeDataChunk)));
}

// ---- registry store

TRegistryPropsStore::TRegistryPropsStore(QSettings& settings, const QString& keyPath) : FSettings(settings)
{
  QString path = keyPath;
  path.replace(u'\\', u'/');
  // Empty levels are skipped, so a leading or doubled separator opens no group without a name. The
  // count is what the destructor needs to close them.
  for (const QString& level : path.split(u'/', Qt::SkipEmptyParts)) {
    FSettings.beginGroup(level);
    ++FGroups;
  }
}

TRegistryPropsStore::~TRegistryPropsStore()
{
  // Closes just the groups opened here and leaves the caller's QSettings at the group it was in.
  // The settings object must therefore outlive the store.
  for (int i = 0; i < FGroups; ++i)
    FSettings.endGroup();
}

std::optional<QString> TRegistryPropsStore::Read(const QString& name) const
{
  if (!FSettings.contains(name))
    return std::nullopt;
  return FSettings.value(name).toString();
}

void TRegistryPropsStore::Write(const QString& name, const QString& text) { FSettings.setValue(name, text); }

// ---- manager

TCustomPropsManager::TCustomPropsManager(QObject* owner)
    : TComponent(qobject_cast<TComponent*>(owner)), FProperties(std::make_unique<TWideStringList>())
{
  // An owner that is a QObject but no TComponent still becomes the parent, which ties the
  // manager's lifetime to it.
  if (!Owner() && owner)
    setParent(owner);
  // Any change of the path list copies the template's values to the registered objects again.
  FProperties->OnChange = [this](TWideStringList*) { ApplyTemplate(); };
}

// The handler captures this, so it is cut off before the members are destroyed.
TCustomPropsManager::~TCustomPropsManager() { FProperties->OnChange = nullptr; }

QObject* TCustomPropsManager::LookupOwner() const { return OwnerOf(const_cast<TCustomPropsManager*>(this)); }

void TCustomPropsManager::SetTemplate(QObject* templ)
{
  // Setting the same template again copies nothing; clearing it leaves the registered objects with
  // the values they have.
  if (templ == FTemplate)
    return;
  FTemplate = templ;
  if (templ)
    ApplyTemplate();
}

void TCustomPropsManager::SetProperties(const QStringList& paths)
{
  TUpdateScope update(*FProperties);
  FProperties->Clear();
  for (const QString& path : paths)
    FProperties->Add(path);
}

void TCustomPropsManager::RegisterComponent(QObject* component)
{
  // A second registration is ignored, which also avoids a second connection to the destroyed
  // signal.
  if (!component || std::find(FRegistered.begin(), FRegistered.end(), component) != FRegistered.end())
    return;
  FRegistered.push_back(component);
  // When the signal arrives the object is already half destroyed, so the pointer is only compared
  // and never followed. With this as context, the connection ends with the manager.
  connect(component, &QObject::destroyed, this, [this, component] { Unregister(component); });
  // Comes after the registration, so an object that dies while its values are set is still removed
  // from the list.
  ApplyTo(component);
}

void TCustomPropsManager::Unregister(QObject* component)
{
  FRegistered.erase(std::remove(FRegistered.begin(), FRegistered.end(), component), FRegistered.end());
}

void TCustomPropsManager::ApplyTemplate()
{
  if (!FTemplate)
    return;
  // A setter may destroy a registered object; walk a copy and skip the gone.
  const std::vector<QObject*> targets = FRegistered;
  for (QObject* target : targets)
    if (std::find(FRegistered.begin(), FRegistered.end(), target) != FRegistered.end())
      ApplyTo(target);
}

void TCustomPropsManager::ApplyTo(QObject* component)
{
  if (!FTemplate || !component)
    return;
  // A setter may delete the target or the template, so both are tested again before each path.
  QPointer<QObject> target(component);
  for (int i = 0; i < FProperties->Count() && target && FTemplate; ++i)
    CopyPath(target, FProperties->Strings(i));
}

void TCustomPropsManager::CopyPath(QObject* target, const QString& path) const
{
  try {
    const TResolvedPath from = ResolvePropPath(FTemplate, LookupOwner(), path);
    const TResolvedPath to = ResolvePropPath(target, LookupOwner(), path);
    // Nothing is copied if the path names an object on one side and a property on the other, or if
    // both sides lead to the same object, which would be copied onto itself.
    if (from.Rest.isEmpty() != to.Rest.isEmpty() || from.Holder == to.Holder)
      return;
    if (from.Rest.isEmpty()) {
      // The path names an object on both sides: copy each of its stored
      // properties to the same-named one.
      const QMetaObject* meta = from.Holder.Meta();
      // Starts behind the properties of QObject itself, so objectName is not copied and the
      // objects keep their own names.
      for (int i = QObject::staticMetaObject.propertyCount(); meta && i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        // Properties are matched by name, so objects of different classes share what both of them
        // have.
        const std::optional<QMetaProperty> other = FindHolderProperty(to.Holder, QLatin1String(prop.name()));
        if (!prop.isStored() || !other)
          continue;
        try {
          CopyPropValue(TPropRef{from.Holder, prop}, TPropRef{to.Holder, *other});
        } catch (const std::exception&) {
          // The next property is copied all the same.
        }
      }
      return;
    }
    const std::optional<TPropRef> source = FindPathProperty(from);
    const std::optional<TPropRef> dest = FindPathProperty(to);
    if (source && dest)
      CopyPropValue(*source, *dest);
  } catch (const std::exception&) {
    // One path that fails to copy does not keep the others from it.
  }
}

std::vector<TNamedProp> TCustomPropsManager::StoredValues(const QString& path) const
{
  const TResolvedPath resolved = ResolvePropPath(FTemplate, LookupOwner(), path);
  // A path that names an object yields a value for each of its expanded properties, one that names
  // a property yields that property's values, and one whose property is not found yields an empty
  // list.
  if (resolved.Rest.isEmpty())
    return ExpandHolder(resolved.Holder, path);
  if (const std::optional<TPropRef> ref = FindPathProperty(resolved))
    return ExpandStoredProps(*ref, path);
  return {};
}

QString TCustomPropsManager::EffectiveSection() const
{
  if (!FIniSection.isEmpty())
    return FIniSection;
  if (!FTemplate)
    return QString();
  if (!FTemplate->objectName().isEmpty())
    return FTemplate->objectName();
  // The last resort is the class name without its namespace: zn::TFoo gives TFoo. Without a colon
  // lastIndexOf returns -1 and the whole name is kept.
  QString name = QString::fromLatin1(FTemplate->metaObject()->className());
  return name.mid(name.lastIndexOf(u':') + 1);
}

QString TCustomPropsManager::EffectiveIniFileName() const
{
  return FIniFileName.isEmpty() ? ProgramSettingsFile(QStringLiteral(".ini")) : FIniFileName;
}

// ---- loading and saving

namespace {

// Records what a save would write, without writing it anywhere.
// A file's bytes; empty when it cannot be read.
QByteArray FileBytes(const QString& fileName)
{
  try {
    return ReadFileBytes(fileName);
  } catch (const std::exception&) {
    return {};
  }
}

class TRecordingStore : public TPropsStore
{
public:
  // Reading finds nothing, so this store is of use only for saving.
  std::optional<QString> Read(const QString&) const override { return std::nullopt; }
  // Entries keep the order of the writes, so two recordings can be compared as lists.
  void Write(const QString& name, const QString& text) override { Values.append(name + u'=' + text); }
  QStringList Values;
};

} // namespace

QStringList TCustomPropsManager::CurrentValues()
{
  // Runs the real save code, so the comparison in SaveProps sees exactly the names and encoded
  // texts that a file would get.
  TRecordingStore store;
  SaveProps(store);
  return store.Values;
}

void TCustomPropsManager::LoadProps()
{
  if (!FTemplate)
    return;
  // Cleared for each load; the store overload below sets it again for a value that cannot be used.
  FLoadFailed = false;
  try {
    if (FUseRegistry) {
      QSettings registry(QSettings::NativeFormat, ScopeOf(FRootKey), QCoreApplication::organizationName(),
                         QCoreApplication::applicationName());
      LoadProps(registry);
    } else {
      TIniFile ini(EffectiveIniFileName());
      LoadProps(ini);
    }
  } catch (const std::exception&) {
    // A settings file that cannot be read holds nothing: the program
    // starts with its defaults.
    FLoadFailed = true;
  }
  // What the user's file held but could not be used stays in the file as
  // long as the user changes nothing.
  FLoadedValues = FLoadFailed ? CurrentValues() : QStringList();
  // The bytes are kept only after a failed load from a file, as SaveProps needs them to tell
  // whether the file is still the one that was loaded.
  FLoadedFile = FLoadFailed && !FUseRegistry ? FileBytes(EffectiveIniFileName()) : QByteArray();
}

void TCustomPropsManager::LoadProps(TIniFile& ini)
{
  TIniPropsStore store(ini, EffectiveSection());
  LoadProps(store);
}

void TCustomPropsManager::LoadProps(QSettings& registry)
{
  TRegistryPropsStore store(registry, EffectiveSection());
  LoadProps(store);
}

void TCustomPropsManager::LoadProps(TPropsStore& store)
{
  // The template is tested in each round, because setting a value may destroy it.
  for (int i = 0; i < FProperties->Count() && FTemplate; ++i) {
    try {
      for (const TNamedProp& value : StoredValues(FProperties->Strings(i))) {
        const std::optional<QString> stored = store.Read(value.Name);
        // A value missing from the store keeps what the template already has, so defaults hold for
        // settings that were never saved.
        if (!stored)
          continue;
        // A stored value that cannot be set leaves its property as it was,
        // and the file holds something worth keeping.
        if (!SetPropValueText(value.Ref, DecodeStored(*stored)))
          FLoadFailed = true;
      }
    } catch (const std::exception&) {
      // A path the template does not have is skipped.
    }
  }
}

void TCustomPropsManager::SaveProps()
{
  if (!FTemplate)
    return;
  if (FUseRegistry) {
    QSettings registry(QSettings::NativeFormat, ScopeOf(FRootKey), QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    SaveProps(registry);
    return;
  }
  const QString fileName = EffectiveIniFileName();
  if (FLoadFailed) {
    // Returns with the flag still set, so a later save compares again and the file stays untouched
    // until some value really changes.
    if (CurrentValues() == FLoadedValues)
      return;
    // Managers share one file: only the file as the user had it is worth
    // the copy, so a manager after the first that rewrote it keeps the
    // first one's copy.
    if (QFileInfo::exists(fileName) && FileBytes(fileName) == FLoadedFile)
      KeepBackupCopy(fileName);
  }
  // The default file may lie in a settings folder that nobody has created yet.
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  TIniFile ini(fileName);
  SaveProps(ini);
  // Reached only when the save did not throw, so after a failed write the next save goes through
  // the comparison and the copy again.
  FLoadFailed = false;
}

void TCustomPropsManager::SaveProps(TIniFile& ini)
{
  TIniPropsStore store(ini, EffectiveSection());
  // One safe write of the whole file when the scope ends.
  TUpdateScope update(ini);
  SaveProps(store);
}

void TCustomPropsManager::SaveProps(QSettings& registry)
{
  {
    // The inner block ends the store, which closes its groups before the settings are
    // synchronised.
    TRegistryPropsStore store(registry, EffectiveSection());
    SaveProps(store);
  }
  // Setting a value reports no error by itself; the sync writes now, so that status can tell
  // whether it worked.
  registry.sync();
  if (registry.status() != QSettings::NoError)
    throw EFileError(QStringLiteral("Cannot write the settings to \"%1\"").arg(registry.fileName()));
}

void TCustomPropsManager::SaveProps(TPropsStore& store)
{
  for (int i = 0; i < FProperties->Count() && FTemplate; ++i) {
    const QString path = FProperties->Strings(i);
    for (const TNamedProp& value : StoredValues(path)) {
      // The try block sits inside the loop, so the values after a failing one are still written.
      try {
        // A property that has no text form is not written at all.
        if (const std::optional<QString> text = PropValueText(value.Ref))
          store.Write(value.Name, EncodeStored(*text));
      } catch (const std::exception&) {
        // A name the file layout cannot hold, or a getter that fails, skips
        // that value only.
      }
    }
  }
}

// ---- the program's settings

QString ProgramSettingsFile(const QString& extension)
{
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // Only the last extension is replaced: a program edit.x64.exe with .ini gives edit.x64.ini.
  const QString name = program.completeBaseName() + extension;
  const QFileInfo folder(program.absolutePath());
  // The settings stay beside the program where its folder can be written to, and otherwise go to
  // the user's configuration folder. That folder is not created here; SaveProps does it before
  // writing.
  if (folder.isDir() && folder.isWritable())
    return QDir(program.absolutePath()).filePath(name);
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("zn_edit/") + name);
}

TPropsManagerSetup EditorOptionsSetup()
{
  // The template's name comes first, then the paths. LoadProps goes through the paths in list
  // order, so a later one is set after those before it.
  return {QStringLiteral("TemplateEditor"),
          {QStringLiteral("LineNumbers.NumberingStyle"), QStringLiteral("Color"), QStringLiteral("ReplaceMode"),
           QStringLiteral("UndoLimit"), QStringLiteral("TabMode"), QStringLiteral("ShowRightMargin"),
           QStringLiteral("RightMarginColor"), QStringLiteral("RightMargin"), QStringLiteral("BlockIndent"),
           QStringLiteral("CollapseLevel"), QStringLiteral("Options"), QStringLiteral("Gutter.Color"),
           QStringLiteral("Gutter.Visible"), QStringLiteral("Gutter.Width"), QStringLiteral("TabList.AsString"),
           QStringLiteral("LineNumbers.Visible"), QStringLiteral("Font"), QStringLiteral("LineNumbers.NumberingStyle"),
           QStringLiteral("LineNumbers.Font")}};
}

TPropsManagerSetup WindowSettingsSetup()
{
  QStringList paths{QStringLiteral("SyntKeyMapping1.AsString")};
  // Each name is put behind the prefix, so the first path is Owner.Language.
  for (const char* p : {"Language", "MDIView", "HyperlinkHlt", "WindowState", "Top", "Left", "Width", "Height", "MRU", "HotExit"})
    paths.append(QStringLiteral("Owner.") + QLatin1String(p));
  paths.append(QStringLiteral("SyntaxTreeView1.Width"));
  paths.append({QStringLiteral("SyntFindDialog1.EncHistory"), QStringLiteral("SyntFindDialog1.FindText"),
                QStringLiteral("SyntReplaceDialog1.EncHistory"), QStringLiteral("SyntReplaceDialog1.EncReplaceHistory"),
                QStringLiteral("SyntReplaceDialog1.FindText")});
  // Gives ToolBar1.Visible to ToolBar6.Visible.
  for (int i = 1; i <= 6; ++i)
    paths.append(QStringLiteral("ToolBar%1.Visible").arg(i));
  // The positions follow in a loop of their own, so on loading every bar has its visibility before
  // the first one is moved.
  for (int i = 1; i <= 6; ++i)
    paths.append({QStringLiteral("ToolBar%1.Top").arg(i), QStringLiteral("ToolBar%1.Left").arg(i)});
  paths.append({QStringLiteral("Enabled"), QStringLiteral("IgnoreCase"), QStringLiteral("MaintainCase"),
                QStringLiteral("CaseConsistancy")});
  // These become paths such as znSyntPrinter1.Units; a new printer setting is saved only once its
  // name is added here.
  for (const char* p : {"Units", "MarginLeft", "MarginRight", "MarginTop", "MarginBottom", "Orientation", "FontHeader",
                        "FontFooter", "Header", "Footer", "ColorMode", "Options", "PrintSelection", "LineNumbersPos"})
    paths.append(QStringLiteral("znSyntPrinter1.") + QLatin1String(p));
  return {QStringLiteral("SyntAutoReplace1"), paths};
}

} // namespace zn
