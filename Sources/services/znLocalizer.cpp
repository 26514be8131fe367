/*
 * Translates the user interface of a running program from entries parsed out of a language file.
 * Text reaches FParsed through LoadLanguage, SetProperties and Reparse, and LocalizeForm applies
 * it to a window and the objects below it. LocalizeAllForms feeds it the windows that exist when a
 * localizer is switched on, and an application-wide event filter feeds it the others after their
 * first show. Localizers share one list, in which they enter and leave themselves. While a
 * localizer is being loaded its setters only store values; Loaded then reads the file first and
 * applies it second.
 */
#include "services/znLocalizer.h"
#include "platform/znErrors.h"
#include "platform/znPersistent.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include "editor/znSyntMemo.h"
#include "services/znPropPaths.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMetaProperty>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace zn {

namespace {

std::vector<TznLocalizer*>& LocalizerList()
{
  static std::vector<TznLocalizer*> list;
  return list;
}

// Hands every window shown for the first time to the localizers once the
// event that showed it has been handled, so the window is complete.
// Invariant: FQueue holds each waiting window once; a window that is gone
// leaves only a null pointer, which the flush skips.
class TNewWindowWatch : public QObject
{
public:
  static TNewWindowWatch& Instance()
  {
    // Never deleted, so the filter stays in place for the rest of the run.
    static auto* watch = new TNewWindowWatch();
    return *watch;
  }
  int Pending() const
  {
    return int(std::count_if(FQueue.begin(), FQueue.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); }));
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      Notice(static_cast<QWidget*>(watched));
    // False lets the event go on to its receiver; the filter only observes.
    return false;
  }

private:
  TNewWindowWatch()
  {
    // The filter is installed here and nowhere else, so the application object has to exist before
    // the first localizer is created.
    if (QCoreApplication* app = QCoreApplication::instance())
      app->installEventFilter(this);
  }

  void Notice(QWidget* widget)
  {
    // Popup menus count: one made while the program runs is new, and one
    // of a translated window finds nothing left to translate.
    if (!widget->isWindow() || widget->windowType() == Qt::ToolTip)
      return;
    static const char* const kSeen = "znLocalizerSeen";
    if (widget->property(kSeen).toBool())
      return;
    // The mark lives on the widget itself, so a window that is hidden and shown again is not
    // queued a second time, even if no localizer was enabled at its first show.
    widget->setProperty(kSeen, true);
    FQueue.emplace_back(widget);
    // Several windows shown before control returns to the event loop share one queued Flush.
    if (!FFlushPosted) {
      FFlushPosted = true;
      QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
    }
  }

  void Flush()
  {
    // The flag is cleared and the queue taken over before any window is handled. A window that
    // appears during the loop then goes into the new queue and posts a flush of its own, and
    // FQueue does not change under the iteration.
    FFlushPosted = false;
    const std::vector<QPointer<QWidget>> queue = std::exchange(FQueue, {});
    for (const QPointer<QWidget>& window : queue)
      for (TznLocalizer* localizer : std::vector<TznLocalizer*>(LocalizerList()))
        if (window && localizer->Enabled() && !localizer->Options().testFlag(loSingleClass))
          localizer->LocalizeForm(window);
  }

  std::vector<QPointer<QWidget>> FQueue;
  bool FFlushPosted = false;
};

// The dictionary rewrites the texts of the user interface only: the data
// components a window owns (lexers and their styles, settings) and the
// documents in its editors keep their strings even when one equals a
// dictionary entry.
bool IsInterfaceObject(const QObject* object)
{
  // The editor is a widget too, so it has to be ruled out before the general test below.
  if (qobject_cast<const TCustomSyntaxMemo*>(object))
    return false;
  return object->isWidgetType() || qobject_cast<const QAction*>(object) || qobject_cast<const QActionGroup*>(object);
}

// The design's property names for the ones Qt gives the same meaning.
QStringList PropertyAliases(const QString& name)
{
  if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("text"), QStringLiteral("title"), QStringLiteral("windowTitle")};
  if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("toolTip")};
  return {};
}

// A translation reaches only the user interface: a path that leads into a
// data component (a settings manager's file name, a lexer, a document's
// editor) names nothing, so a translation file cannot redirect where the
// program reads or writes.
std::optional<TPropRef> FindItemProperty(QObject* window, const QString& path)
{
  const TResolvedPath resolved = ResolvePropPath(window, window, path);
  if (!resolved.Holder.Object || !IsInterfaceObject(resolved.Holder.Object))
    return std::nullopt;
  // The name as written goes before its aliases, so an object with a Caption property of its own
  // gets the value there.
  if (std::optional<TPropRef> ref = FindPathProperty(resolved))
    return ref;
  // Aliases replace only a last name; a remainder that still contains a dot is a path that could
  // not be followed to its end.
  if (resolved.Rest.contains(u'.'))
    return std::nullopt;
  for (const QString& alias : PropertyAliases(resolved.Rest))
    if (std::optional<QMetaProperty> prop = FindHolderProperty(resolved.Holder, alias))
      return TPropRef{resolved.Holder, *prop};
  return std::nullopt;
}

// A picture value: a length byte, that many characters of a picture class
// name, then the image data.
bool ApplyPicture(const TPropRef& ref, const QByteArray& bytes)
{
  if (bytes.isEmpty())
    return false;
  // Read as unsigned, since a length above 127 would turn negative as a signed char. For "TBitmap"
  // the byte is 7 and the image data begins at index 8.
  const int length = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() < 1 + length)
    return false;
  const QByteArray className = bytes.mid(1, length);
  // The class name only decides whether the value is accepted; the image format is recognized from
  // the data itself.
  static const QByteArray kPictureClasses[] = {"TBitmap", "TPicture", "TIcon", "TPngImage", "TJPEGImage"};
  if (std::find(std::begin(kPictureClasses), std::end(kPictureClasses), className) == std::end(kPictureClasses))
    return false;
  QPixmap pixmap;
  if (!pixmap.loadFromData(bytes.mid(1 + length)))
    return false;
  const int type = ref.Prop.metaType().id();
  if (type == QMetaType::QPixmap)
    return ref.Write(QVariant::fromValue(pixmap));
  if (type == QMetaType::QIcon)
    return ref.Write(QVariant::fromValue(QIcon(pixmap)));
  return false;
}

bool WriteIfChanged(const TPropRef& ref, const QString& text)
{
  const std::optional<QString> before = PropValueText(ref);
  if (!SetPropValueText(ref, text))
    return false;
  // Compares what the property reads back, so a write that leaves the value as it was does not
  // count as a change.
  return PropValueText(ref) != before;
}

} // namespace

QString LocalizerClassName(const QMetaObject* meta)
{
  // Entries are looked up without the namespace: "zn::TMemo" becomes "TMemo".
  const QString name = QString::fromLatin1(meta->className());
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

TznLocalizer::TznLocalizer(QObject* owner) : TComponent(qobject_cast<TComponent*>(owner))
{
  // An owner that is no TComponent still becomes the QObject parent, so the localizer is deleted
  // along with it.
  if (owner && !qobject_cast<TComponent*>(owner))
    setParent(owner);
  LocalizerList().push_back(this);
  TNewWindowWatch::Instance();
}

TznLocalizer::~TznLocalizer()
{
  auto& list = LocalizerList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<TznLocalizer*>& TznLocalizer::Localizers() { return LocalizerList(); }

int TznLocalizer::PendingWindows() { return TNewWindowWatch::Instance().Pending(); }

void TznLocalizer::SetEnabled(bool value)
{
  if (FEnabled == value)
    return;
  // Switching off only stops further translation; texts already replaced stay as they are.
  FEnabled = value;
  if (value && !ComponentState().testFlag(csLoading) && !ComponentState().testFlag(csDesigning))
    ApplyEnabled();
}

void TznLocalizer::ApplyEnabled()
{
  if (!FOptions.testFlag(loAutoLocalize))
    return;
  // Sets the field directly rather than through SetEnabled. Afterwards this localizer is the only
  // enabled one, so LocalizeAllForms applies no other's entries.
  for (TznLocalizer* other : LocalizerList())
    if (other != this)
      other->FEnabled = false;
  LocalizeAllForms();
}

void TznLocalizer::SetOptions(TznLocalizerOptions value)
{
  // Only loSingleClass changes how the lines are parsed; the other options are consulted when the
  // result is used.
  const bool reparse = value.testFlag(loSingleClass) != FOptions.testFlag(loSingleClass);
  FOptions = value;
  if (reparse)
    Reparse();
}

void TznLocalizer::SetProperties(const QStringList& value)
{
  FProperties = value;
  Reparse();
}

void TznLocalizer::Reparse()
{
  // Replaces the whole parsed result. Windows already translated keep their texts until they are
  // localized again.
  FParsed = ParseLocalization(FProperties, FOptions.testFlag(loSingleClass),
                              [](const QString& message) { ShowError(message); });
}

void TznLocalizer::SetFileName(const QString& value)
{
  FFileName = value;
  if (!value.isEmpty() && !ComponentState().testFlag(csLoading))
    LoadLanguage(value);
}

QString TznLocalizer::ProgramLanguageFile()
{
  const QFileInfo program(QCoreApplication::applicationFilePath());
  // Only the last suffix is cut off: "editor.v2.exe" gives "editor.v2.lng".
  return program.dir().filePath(program.completeBaseName() + QStringLiteral(".lng"));
}

void TznLocalizer::Loaded()
{
  // Here the stored name serves only as a sign that a file is wanted: the program's own language
  // file takes its place, and is passed over quietly when it does not exist.
  if (FOptions.testFlag(loAutoLoadFile) && !FFileName.isEmpty()) {
    FFileName = ProgramLanguageFile();
    if (QFileInfo::exists(FFileName))
      LoadLanguage(FFileName);
  } else if (!FFileName.isEmpty()) {
    LoadLanguage(FFileName);
  }
  if (FEnabled)
    ApplyEnabled();
}

void TznLocalizer::LoadLanguage(const QString& fileName)
{
  TFileStream stream(fileName, fmOpenRead);
  // The current charset goes into the decoding and the one it answers is kept, so SaveLanguage
  // writes the file in the charset it was read with.
  const TLanguageFile file = DecodeLanguageFile(stream.ReadRemaining(), FCharset);
  FCharset = file.Charset;
  SetProperties(file.Lines);
}

void TznLocalizer::SaveLanguage(const QString& fileName) const
{
  // Written from the parsed entries, not from the lines in FProperties.
  const QByteArray bytes = EncodeLanguageFile(FParsed, FCharset, FOptions.testFlag(loSingleClass));
  SaveFileSafely(fileName, [&bytes](TStream& stream) { stream.WriteBytes(bytes); });
}

bool TznLocalizer::LocalizeForm(QObject* window, const QString& className)
{
  if (!FEnabled || !window)
    return false;
  QWidget* widget = window->isWidgetType() ? static_cast<QWidget*>(window) : nullptr;
  // Updates are switched back on only if they were on before. A child handled in a nested call
  // finds them already off through its parent and leaves them so, and painting resumes when the
  // outermost call ends.
  const bool updates = widget && widget->updatesEnabled();
  if (updates)
    widget->setUpdatesEnabled(false);
  bool changed = false;
  // The order settles conflicts: objects below the window come first, then the dictionary, then
  // the class entries, whose paths may reach into those objects and overwrite what they received.
  if (!FOptions.testFlag(loSingleClass))
    changed = LocalizeOwned(window);
  // The call stands before "|| changed" here and below; the other way round, the first change
  // would keep all later steps from running.
  changed = TranslateStrings(window) || changed;
  if (FOptions.testFlag(loSingleClass)) {
    if (auto it = FParsed.Classes.find(QString()); it != FParsed.Classes.end())
      changed = ApplyClassList(window, it->second) || changed;
  } else if (!className.isEmpty()) {
    if (auto it = FParsed.Classes.find(className); it != FParsed.Classes.end())
      changed = ApplyClassList(window, it->second) || changed;
  } else {
    // Walks from the window's own class up through its bases, so a property listed for both
    // receives the base's entry last.
    for (const QMetaObject* meta = window->metaObject(); meta; meta = meta->superClass())
      if (auto it = FParsed.Classes.find(LocalizerClassName(meta)); it != FParsed.Classes.end())
        changed = ApplyClassList(window, it->second) || changed;
  }
  if (updates)
    widget->setUpdatesEnabled(true);
  return changed;
}

bool TznLocalizer::LocalizeOwned(QObject* parent)
{
  bool changed = false;
  for (QObject* child : parent->children()) {
    // A window of its own is localized when it is shown.
    if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow() && !qobject_cast<QMenu*>(child))
      continue;
    const QString className = LocalizerClassName(child->metaObject());
    // Only the exact class counts for a child, not its bases. LocalizeForm then goes on to the
    // child's own children, so both branches descend; an object that is neither listed nor part of
    // the interface is skipped with everything below it.
    if (FParsed.Classes.count(className)) {
      changed = LocalizeForm(child, className) || changed;
    } else if (IsInterfaceObject(child)) {
      changed = TranslateStrings(child) || changed;
      changed = LocalizeOwned(child) || changed;
    }
  }
  return changed;
}

bool TznLocalizer::ApplyClassList(QObject* window, const std::vector<TPropItem>& items) const
{
  // Values to keep are read before the first write and put back after the last, so it does not
  // matter where their entries stand in the list, and a setter that changes another property as a
  // side effect cannot disturb them.
  std::vector<std::pair<TPropRef, QVariant>> kept;
  for (const TPropItem& item : items)
    if (item.Kind == pikKeep)
      if (std::optional<TPropRef> ref = FindItemProperty(window, item.Path))
        kept.emplace_back(*ref, ref->Read());
  bool changed = false;
  for (const TPropItem& item : items)
    if (item.Kind != pikKeep)
      changed = ApplyItem(window, item) || changed;
  for (const auto& [ref, value] : kept)
    ref.Write(value);
  return changed;
}

bool TznLocalizer::ApplyItem(QObject* window, const TPropItem& item) const
{
  const std::optional<TPropRef> ref = FindItemProperty(window, item.Path);
  if (!ref || !ref->Writable())
    return false;
  if (item.Kind == pikPicture)
    return ApplyPicture(*ref, item.Picture);
  if (ref->Kind() == pvkStringList) {
    // A plain value separates the lines with bars: "One|Two|Three" becomes three lines. Other
    // kinds are passed on unchanged, so a bar in them stays a character.
    const QString text = item.Kind == pikPlain ? item.Value.split(u'|').join(u'\n') : item.Value;
    return WriteIfChanged(*ref, text);
  }
  return WriteIfChanged(*ref, item.Value);
}

bool TznLocalizer::TranslateStrings(QObject* object) const
{
  if (!FOptions.testFlag(loUseDictionary) || FParsed.Dictionary.Count() == 0 || !object)
    return false;
  std::vector<const QObject*> visiting;
  return TranslateObject(object, visiting);
}

// The string properties of object, then the objects its properties hold
// that are no components (and each item of a collection). visiting holds
// the objects on the way down, so an object that refers back to one of
// them is not entered again.
bool TznLocalizer::TranslateObject(QObject* object, std::vector<const QObject*>& visiting) const
{
  // A second limit besides the check for cycles: a chain of ever new objects ends after 16 levels.
  constexpr size_t kMaxDepth = 16;
  if (visiting.size() >= kMaxDepth || std::find(visiting.begin(), visiting.end(), object) != visiting.end())
    return false;
  visiting.push_back(object);
  bool changed = false;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty prop = meta->property(i);
    if (prop.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
      QObject* value = prop.read(object).value<QObject*>();
      // Components and widgets are not entered through a property, since it may refer to something
      // outside the window being translated; those below the window are reached by LocalizeOwned.
      if (value && !qobject_cast<TComponent*>(value) && !value->isWidgetType())
        changed = TranslateObject(value, visiting) || changed;
      if (auto* collection = qobject_cast<TCollection*>(value))
        for (int item = 0; item < collection->Count(); ++item)
          changed = TranslateObject(collection->Items(item), visiting) || changed;
      continue;
    }
    // Names are left out, so a dictionary entry that happens to equal an object's name does not
    // rename the object.
    if (prop.metaType().id() != QMetaType::QString || !prop.isWritable() ||
        qstrcmp(prop.name(), "objectName") == 0 || qstrcmp(prop.name(), "Name") == 0)
      continue;
    const QString value = prop.read(object).toString();
    if (value.isEmpty())
      continue;
    if (const QString* translation = FParsed.Dictionary.Find(value))
      changed = prop.write(object, *translation) || changed;
  }
  // Taken off again on the way up, so visiting holds just the current path and an object referred
  // to from two places is not mistaken for a cycle.
  visiting.pop_back();
  return changed;
}

QString TznLocalizer::Translate(const QString& text) const
{
  if (!FEnabled || !FOptions.testFlag(loUseDictionary))
    return text;
  const QString* translation = FParsed.Dictionary.Find(text);
  return translation ? *translation : text;
}

QString TznLocalizer::TranslateText(const QString& text)
{
  // The first enabled localizer in order of creation decides alone: if its dictionary has no
  // entry, the text comes back unchanged and no later one is asked.
  for (const TznLocalizer* localizer : LocalizerList())
    if (localizer->Enabled())
      return localizer->Translate(text);
  return text;
}

void TznLocalizer::LocalizeAllForms()
{
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (TznLocalizer* localizer : std::vector<TznLocalizer*>(LocalizerList())) {
    if (!localizer->Enabled() || localizer->Options().testFlag(loSingleClass))
      continue;
    for (QWidget* window : windows)
      if (!qobject_cast<QMenu*>(window))
        localizer->LocalizeForm(window);
  }
}

} // namespace zn
