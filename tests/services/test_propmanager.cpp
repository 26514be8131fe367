/*
 * Saves, loads and copies published Qt properties through TPropsManager and checks what reaches
 * the other side. The classes up front carry properties of many kinds, and TFixture puts two
 * editors and a manager under one owner. A file test sets the ini name and the property list,
 * calls SaveProps on one fixture and LoadProps on a fresh one, so equal values can only have come
 * through the store. The template tests rely on RegisterComponent, SetProperties and SetTemplate,
 * which copy from the template to the registered objects at once. The last tests do both with real
 * widgets and TSyntaxMemo.
 */
#include "services/znPropManager.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntAnal.h"
#include "editor/znTabList.h"
#include "platform/znFont.h"
#include "platform/znIniFile.h"
#include "platform/znPersistent.h"
#include "text/znWideStringList.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace zn {
namespace proptest {
// Gives the namespace a meta-object. Without it the enums below could not be registered, and
// values would have no names such as mdReplace to be stored under.
Q_NAMESPACE
enum TMode : uint8_t { mdInsert, mdOverwrite, mdReplace };
Q_ENUM_NS(TMode)
enum TOpt : uint16_t { opA = 1, opB = 2, opC = 4 };
// The enumerators are single bits, so a set is their sum: opB | opC is 6 and is stored as
// "opB,opC".
Q_DECLARE_FLAGS(TOpts, TOpt)
Q_FLAG_NS(TOpts)
} // namespace proptest
using namespace proptest;
// Without these operators opB | opC would be a plain int, which TOpts does not accept implicitly.
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpts)

class TTestGutter : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)

public:
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TFont Font() const { return FFont; }
  void SetFont(const TFont& v) { FFont = v; }
  void Assign(const TPersistent& source) override
  {
    // The cast is unchecked, so the caller must pass another TTestGutter.
    const auto& other = static_cast<const TTestGutter&>(source);
    FWidth = other.FWidth;
    FVisible = other.FVisible;
    FFont = other.FFont;
  }

private:
  int FWidth = 30;
  bool FVisible = true;
  TFont FFont;
};

class TTestItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED true)
  Q_PROPERTY(int Size READ Size WRITE SetSize STORED true)

public:
  // Q_INVOKABLE lets the meta-object construct items. TTestCollection hands its base nothing but
  // that meta-object, so Add() depends on it.
  Q_INVOKABLE explicit TTestItem(zn::TCollection* collection = nullptr) : TCollectionItem(collection) {}
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  // The caption is also the text by which a quoted index such as Items["second.x"] names an item
  // in the path tests.
  QString DisplayName() const override { return FCaption; }

private:
  QString FCaption;
  int FSize = 0;
};

class TTestCollection : public TCollection
{
  Q_OBJECT
public:
  TTestCollection() : TCollection(TTestItem::staticMetaObject) {}
};

// An editor-like component with a property of every kind the settings
// store.
class TTestEditor : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_PROPERTY(zn::TMode ReplaceMode READ ReplaceMode WRITE SetReplaceMode STORED true)
  Q_PROPERTY(zn::TOpts Options READ Options WRITE SetOptions STORED true)
  Q_PROPERTY(int UndoLimit READ UndoLimit WRITE SetUndoLimit STORED true)
  Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator STORED true)
  Q_PROPERTY(double Zoom READ Zoom WRITE SetZoom STORED true)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED true)
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(zn::TTestGutter* Gutter READ Gutter STORED true)
  Q_PROPERTY(zn::TWideStringList* MRU READ MRU STORED true)
  Q_PROPERTY(QStringList History READ History WRITE SetHistory STORED true)
  Q_PROPERTY(zn::TTestCollection* Items READ Items STORED true)
  Q_PROPERTY(qint64 Big READ Big WRITE SetBig STORED true)
  Q_PROPERTY(zn::TTestEditor* Partner READ Partner WRITE SetPartner STORED true)
  Q_PROPERTY(int Fixed READ Fixed STORED true)

public:
  // The gutter, the string list and the collection are created here and never replaced, so their
  // getters do not return null. Their properties have no WRITE accessor: copying or loading must
  // change the contents of the existing objects.
  Q_INVOKABLE explicit TTestEditor(zn::TComponent* owner = nullptr)
      : TComponent(owner), FGutter(std::make_unique<TTestGutter>()), FMRU(std::make_unique<TWideStringList>()),
        FItems(std::make_unique<TTestCollection>())
  {
  }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TMode ReplaceMode() const { return FMode; }
  void SetReplaceMode(TMode v) { FMode = v; }
  TOpts Options() const { return FOptions; }
  void SetOptions(TOpts v) { FOptions = v; }
  int UndoLimit() const { return FUndoLimit; }
  // The write is counted before the hook runs and the value is stored after it. A hook that throws
  // therefore leaves the old limit in place while the counter has already risen.
  void SetUndoLimit(int v)
  {
    ++UndoLimitWrites;
    if (OnSetUndoLimit)
      OnSetUndoLimit();
    FUndoLimit = v;
  }
  QChar Separator() const { return FSeparator; }
  void SetSeparator(QChar v) { FSeparator = v; }
  double Zoom() const { return FZoom; }
  void SetZoom(double v) { FZoom = v; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  TFont Font() const { return FFont; }
  void SetFont(const TFont& v) { FFont = v; }
  TTestGutter* Gutter() const { return FGutter.get(); }
  TWideStringList* MRU() const { return FMRU.get(); }
  QStringList History() const { return FHistory; }
  void SetHistory(const QStringList& v) { FHistory = v; }
  TTestCollection* Items() const { return FItems.get(); }
  qint64 Big() const { return FBig; }
  void SetBig(qint64 v) { FBig = v; }
  TTestEditor* Partner() const { return FPartner; }
  void SetPartner(TTestEditor* v) { FPartner = v; }
  // The property has no WRITE accessor, which makes it the read-only case: it can be found by
  // path, but writing "7" to it must fail.
  int Fixed() const { return 5; }

  // Counts calls, not changes, so a second copy of the same value would still be noticed.
  int UndoLimitWrites = 0;
  std::function<void()> OnSetUndoLimit;

private:
  // These defaults are part of the tests: a value that could not be loaded is recognised by
  // clWindow, mdInsert, opA or 100 still being there.
  TColor FColor = clWindow;
  TMode FMode = mdInsert;
  TOpts FOptions = opA;
  int FUndoLimit = 100;
  QChar FSeparator = u',';
  double FZoom = 1.0;
  QString FCaption;
  TFont FFont;
  std::unique_ptr<TTestGutter> FGutter;
  std::unique_ptr<TWideStringList> FMRU;
  QStringList FHistory;
  std::unique_ptr<TTestCollection> FItems;
  qint64 FBig = 0;
  // Not owned, unlike the three objects held by unique_ptr above, and not reset when the partner
  // is destroyed.
  TTestEditor* FPartner = nullptr;
};

// Another class with a property named like one of the editor's but of
// another type.
class TOtherEditor : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString UndoLimit READ UndoLimit WRITE SetUndoLimit STORED true)
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)

public:
  explicit TOtherEditor(zn::TComponent* owner = nullptr) : TComponent(owner) {}
  QString UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(const QString& v) { FUndoLimit = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }

private:
  // Not a number, so an integer limit copied in as text would show.
  QString FUndoLimit = QStringLiteral("none");
  TColor FColor = clWindow;
};

namespace {

// A window that owns a template editor, another tool and a manager.
struct TFixture
{
  // Must stay the first member, because the initialisers below pass its address to constructors
  // and members are initialised in declaration order. It owns the three objects, so the fixture
  // deletes none of them.
  TComponent Main;
  TTestEditor* Editor = new TTestEditor(&Main);
  TTestEditor* Tool = new TTestEditor(&Main);
  TPropsManager* Manager = new TPropsManager(&Main);

  TFixture()
  {
    // The names matter: with no section set, the template's name becomes the ini section
    // [TemplateEditor], and "Tool1" is looked up as the first segment of a path.
    Editor->SetName(QStringLiteral("TemplateEditor"));
    Tool->SetName(QStringLiteral("Tool1"));
    Main.SetName(QStringLiteral("Main"));
    for (const char* caption : {"first", "second.x", "third"}) {
      auto* item = static_cast<TTestItem*>(Editor->Items()->Add());
      item->SetCaption(QLatin1String(caption));
      // Count() already includes the item just added, so the sizes are 10, 20 and 30.
      item->SetSize(Editor->Items()->Count() * 10);
    }
    // Selects the ini file as the store. Tests that save or load must still set its name first.
    Manager->SetUseRegistry(false);
    Manager->SetTemplate(Editor);
  }
};

TEST(PropPaths, SegmentsResolveInOrder)
{
  TFixture f;
  struct TCase
  {
    const char* Path;
    std::function<QObject*()> Object; // the holder reached; null: no property
    const char* Property;
  };
  // The cases show that names ignore case, that the editor's siblings are found by name, that
  // numeric indexes start at 0, and that quotes keep the dot in "second.x" from splitting the
  // path. Font is a value, not an object, so for Font.Height the holder stays the editor. Color
  // has no members, so Color.Red leads nowhere.
  const TCase cases[] = {
      {"Color", [&] { return f.Editor; }, "Color"},
      {"gutter.width", [&] { return f.Editor->Gutter(); }, "Width"},
      {"Owner.Tool1.Caption", [&] { return f.Tool; }, "Caption"},
      {"Tool1.UndoLimit", [&] { return f.Tool; }, "UndoLimit"},
      {"Items[1].Size", [&] { return f.Editor->Items()->Items(1); }, "Size"},
      {"Items[\"second.x\"].Caption", [&] { return f.Editor->Items()->Items(1); }, "Caption"},
      {"Font.Height", [&] { return f.Editor; }, "Height"},
      {"Gutter.Font.Name", [&] { return f.Editor->Gutter(); }, "Name"},
      {"Items[7].Size", nullptr, nullptr},
      {"Items[\"missing\"].Size", nullptr, nullptr},
      {"Nothing.Width", nullptr, nullptr},
      {"Gutter.Nothing.Width", nullptr, nullptr},
      {"Color.Red", nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    // Resolving walks to the last object that can be reached and keeps what is left of the path.
    // FindPathProperty then matches that rest to a property, or returns nothing.
    const TResolvedPath resolved = ResolvePropPath(f.Editor, &f.Main, QLatin1String(c.Path));
    const std::optional<TPropRef> ref = FindPathProperty(resolved);
    if (!c.Object) {
      EXPECT_FALSE(ref.has_value());
      continue;
    }
    ASSERT_TRUE(ref.has_value());
    // Compares identity, since the editor and the tool both have a Caption and a hit on the wrong
    // one would otherwise pass.
    EXPECT_EQ(ref->Holder.Object, c.Object());
    EXPECT_STREQ(ref->Prop.name(), c.Property);
  }
  // A path that ends in a component names the component itself.
  const TResolvedPath whole = ResolvePropPath(f.Editor, &f.Main, QStringLiteral("Tool1"));
  EXPECT_EQ(whole.Holder.Object, f.Tool);
  EXPECT_TRUE(whole.Rest.isEmpty());
}

TEST(PropPaths, ValueMembersAreWrittenBackThroughTheirOwner)
{
  TFixture f;
  // Font() returns a copy, so setting Style must change that copy and pass it back through the
  // gutter's SetFont. Otherwise the new style would be lost with the temporary.
  const auto ref = FindPathProperty(ResolvePropPath(f.Editor, nullptr, QStringLiteral("Gutter.Font.Style")));
  ASSERT_TRUE(ref.has_value());
  ASSERT_TRUE(SetPropValueText(*ref, QStringLiteral("fsBold, fsUnderline")));
  EXPECT_EQ(f.Editor->Gutter()->Font().Style(), TFontStyles(fsBold | fsUnderline));
  // The blank after the comma is accepted on input but not written on output.
  EXPECT_EQ(PropValueText(*ref), QStringLiteral("fsBold,fsUnderline"));
}

TEST(PropPaths, TextThatDoesNotFitLeavesThePropertyUnchanged)
{
  TFixture f;
  // Each text fails for its own reason: 99999999999 exceeds the 32-bit maximum of 2147483647,
  // "opA,opZ" has one unknown name and so the whole set is refused, and an empty text holds no
  // character for Separator.
  const struct
  {
    const char* Path;
    const char* Text;
  } cases[] = {
      {"UndoLimit", "abc"}, {"UndoLimit", "99999999999"}, {"ReplaceMode", "mdNowhere"},
      {"Options", "opA,opZ"}, {"Zoom", "wide"}, {"Separator", ""}, {"Fixed", "7"},
      {"Font.Charset", "300"}, {"Gutter.Visible", "maybe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto ref = FindPathProperty(ResolvePropPath(f.Editor, nullptr, QLatin1String(c.Path)));
    ASSERT_TRUE(ref.has_value());
    // Reading the old value as text lets one comparison serve properties of every type in the
    // table.
    const std::optional<QString> before = PropValueText(*ref);
    EXPECT_FALSE(SetPropValueText(*ref, QLatin1String(c.Text)));
    EXPECT_EQ(PropValueText(*ref), before);
  }
}

// googletest builds a new fixture object for each test, so every test gets an empty folder that is
// removed afterwards, and no ini file carries over.
class PropsManagerFiles : public ::testing::Test
{
protected:
  QString IniPath() const { return FDir.filePath(QStringLiteral("zn_edit.ini")); }
  // Reads raw bytes, so the checks see the encoding as it stands on disk. A file that cannot be
  // opened gives an empty array.
  QByteArray IniText() const
  {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteIni(const QByteArray& bytes) const
  {
    QFile file(IniPath());
    // A failed ASSERT leaves only this function; the calling test goes on. The file is not opened
    // in text mode, so line ends and stray bytes are written unchanged.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  QTemporaryDir FDir;
};

// Non-default values of every kind, with the characters the encoding must
// carry.
void FillEditor(TTestEditor& e)
{
  e.SetColor(0x123456);
  e.SetReplaceMode(mdReplace);
  e.SetOptions(opB | opC);
  e.SetUndoLimit(-7);
  // '#' is the mark that starts an escape, so it must be escaped itself: its code is hexadecimal
  // 23 and the file holds "#23".
  e.SetSeparator(u'#');
  e.SetZoom(1.25);
  // Combines blanks at both ends, a line break, a tab, the escape mark and characters outside
  // ASCII, each of which an ini line could lose or alter if written plainly.
  e.SetCaption(QStringLiteral("  50% #1 $2 \u00e9\u4e2d\r\nnext\tline  "));
  TFont font;
  font.SetName(QStringLiteral("Liberation Mono"));
  font.SetHeight(-17);
  font.SetStyle(fsItalic);
  e.SetFont(font);
  e.Gutter()->SetWidth(44);
  e.Gutter()->SetVisible(false);
  e.MRU()->SetText(QStringLiteral("/tmp/a b.txt\r\n/home/\u00fcser/#x$.c\r\n"));
  // The empty entry in the middle would vanish in an encoding that skips empty parts, leaving two
  // entries instead of three.
  e.SetHistory({QStringLiteral("one"), QString(), QStringLiteral("three")});
  // 2^40 does not fit into 32 bits, so a detour through int would show.
  e.SetBig(Q_INT64_C(1) << 40);
}

// Compares what kAllPaths lists, apart from the gutter's font. Exact comparison of Zoom works
// because 1.25 has an exact binary form.
void ExpectSameSettings(const TTestEditor& a, const TTestEditor& b)
{
  EXPECT_EQ(a.Color(), b.Color());
  EXPECT_EQ(a.ReplaceMode(), b.ReplaceMode());
  EXPECT_EQ(a.Options(), b.Options());
  EXPECT_EQ(a.UndoLimit(), b.UndoLimit());
  EXPECT_EQ(a.Separator(), b.Separator());
  EXPECT_EQ(a.Zoom(), b.Zoom());
  EXPECT_EQ(a.Caption(), b.Caption());
  EXPECT_TRUE(a.Font() == b.Font());
  EXPECT_EQ(a.Gutter()->Width(), b.Gutter()->Width());
  EXPECT_EQ(a.Gutter()->Visible(), b.Gutter()->Visible());
  EXPECT_EQ(a.MRU()->ToStringList(), b.MRU()->ToStringList());
  EXPECT_EQ(a.History(), b.History());
  EXPECT_EQ(a.Big(), b.Big());
}

// Font and Gutter each stand for several keys, such as Font.Name and Gutter.Font.Height. Items,
// Partner and Fixed are left out.
const QStringList kAllPaths{QStringLiteral("Color"),   QStringLiteral("ReplaceMode"), QStringLiteral("Options"),
                            QStringLiteral("UndoLimit"), QStringLiteral("Separator"), QStringLiteral("Zoom"),
                            QStringLiteral("Caption"), QStringLiteral("Font"),        QStringLiteral("Gutter"),
                            QStringLiteral("MRU"),     QStringLiteral("History"),     QStringLiteral("Big")};

TEST_F(PropsManagerFiles, EveryKindRoundTripsThroughTheIniFile)
{
  TFixture saved;
  FillEditor(*saved.Editor);
  // No section is set, so the values go under the template's name, as the check for
  // [TemplateEditor] confirms.
  saved.Manager->SetIniFileName(IniPath());
  saved.Manager->SetProperties(kAllPaths);
  saved.Manager->SaveProps();

  const QByteArray text = IniText();
  EXPECT_TRUE(text.contains("[TemplateEditor]"));
  EXPECT_TRUE(text.contains("Options=opB,opC"));
  EXPECT_TRUE(text.contains("ReplaceMode=mdReplace"));
  EXPECT_TRUE(text.contains("Font.Name=Liberation Mono"));
  EXPECT_TRUE(text.contains("Gutter.Font.Height="));
  EXPECT_TRUE(text.contains("Separator=#23"));

  // A second fixture starts from the defaults, so a value that was not loaded cannot look right by
  // accident.
  TFixture loaded;
  loaded.Manager->SetIniFileName(IniPath());
  loaded.Manager->SetProperties(kAllPaths);
  loaded.Manager->LoadProps();
  ExpectSameSettings(*saved.Editor, *loaded.Editor);
}

TEST_F(PropsManagerFiles, ObjectsStandForTheirStoredPropertiesOnly)
{
  TFixture f;
  // Partner must be set, or its key might be absent only because the pointer is null.
  f.Tool->SetPartner(f.Editor);
  f.Manager->SetIniFileName(IniPath());
  f.Manager->SetProperties({QStringLiteral("Tool1")});
  f.Manager->SaveProps();
  // The path Tool1 is expanded into one key per stored property, but the section is still named
  // after the template, not after the tool.
  const QStringList keys = TIniFile(IniPath()).ReadSection(QStringLiteral("TemplateEditor"));
  EXPECT_TRUE(keys.contains(QStringLiteral("Tool1.Gutter.Width")));
  EXPECT_TRUE(keys.contains(QStringLiteral("Tool1.Font.Charset")));
  EXPECT_TRUE(keys.contains(QStringLiteral("Tool1.MRU")));
  // References to components, 64-bit integers and objectName are not settings.
  EXPECT_FALSE(keys.contains(QStringLiteral("Tool1.Partner")));
  // Big is left out only when its object is expanded; named directly, as in kAllPaths, it is
  // stored.
  EXPECT_FALSE(keys.contains(QStringLiteral("Tool1.Big")));
  EXPECT_FALSE(keys.contains(QStringLiteral("Tool1.objectName")));
}

TEST_F(PropsManagerFiles, LongValuesAreChunked)
{
  TFixture f;
  QString caption;
  // The 450 characters make chunks of 200, 200 and 50. The letters repeat every 26 places, so
  // swapped or shifted chunks would not match.
  for (int i = 0; i < 450; ++i)
    caption += QChar(u'a' + i % 26);
  // Blanks at the edges of a chunk must survive the file layout.
  caption[199] = u' ';
  // Index 199 ends the first chunk and index 200 begins the second, so both blanks lie where an
  // ini reader may trim them.
  caption[200] = u' ';
  f.Editor->Items()->ItemAs<TTestItem>(0)->SetCaption(caption);
  f.Manager->SetIniFileName(IniPath());
  f.Manager->SetIniSection(QStringLiteral("Sect"));
  f.Manager->SetProperties({QStringLiteral("Items[0].Caption")});
  f.Manager->SaveProps();

  // The chunk section is the section name, two underscores and the path with its brackets
  // replaced: Items[0].Caption becomes Items_0_.Caption.
  const QString chunks = QStringLiteral("Sect__Items_0_.Caption");
  {
    TIniFile ini(IniPath());
    // The ordinary key holds only a marker, which tells the loader to collect the chunks from the
    // other section.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sect"), QStringLiteral("Items[0].Caption"), {}), QStringLiteral("LARGE_DATA"));
    EXPECT_EQ(ini.ReadInteger(chunks, QStringLiteral("COUNT"), 0), 3);
    // The value is cut first and encoded afterwards: 200 characters of the caption become 199 plus
    // "#20", so a stored chunk can be longer than 200.
    EXPECT_EQ(ini.ReadString(chunks, QStringLiteral("DATA0"), {}), caption.left(199) + QStringLiteral("#20"));
    EXPECT_EQ(ini.ReadString(chunks, QStringLiteral("DATA1"), {}), QStringLiteral("#20") + caption.mid(201, 199));
    EXPECT_EQ(ini.ReadString(chunks, QStringLiteral("DATA2"), {}), caption.mid(400));
  }
  f.Editor->Items()->ItemAs<TTestItem>(0)->SetCaption(QString());
  f.Manager->LoadProps();
  EXPECT_EQ(f.Editor->Items()->ItemAs<TTestItem>(0)->Caption(), caption);

  // A value that became short takes its chunks with it.
  f.Editor->Items()->ItemAs<TTestItem>(0)->SetCaption(QStringLiteral("LARGE_DATA"));
  // The short value happens to equal the marker. The old chunk section must be gone by now, or the
  // next load would bring back the long caption instead of this text.
  f.Manager->SaveProps();
  EXPECT_FALSE(TIniFile(IniPath()).SectionExists(chunks));
  f.Editor->Items()->ItemAs<TTestItem>(0)->SetCaption(QString());
  f.Manager->LoadProps();
  EXPECT_EQ(f.Editor->Items()->ItemAs<TTestItem>(0)->Caption(), QStringLiteral("LARGE_DATA"));
}

TEST_F(PropsManagerFiles, BrokenFilesLoadWhatTheyCan)
{
  // The bytes include zeros, so the length must be taken from sizeof, less the terminator. Reading
  // it as a C string would stop after two bytes.
  static const char kNoise[] = "\xff\xfe\x00\x01[Template\n\x80\x81=\x00\n[TemplateEditor]\nZoom=2.5\n=x\n\x01\x02";
  // Each text has one good setting, Zoom=2.5, among broken ones. In the first, COUNT promises
  // three chunks and only two exist, so the caption must stay as it was and not become "aaabbb".
  const struct
  {
    const char* Name;
    QByteArray Text;
  } cases[] = {
      {"incomplete chunks", "[TemplateEditor]\nCaption=LARGE_DATA\nZoom=2.5\n[TemplateEditor__Caption]\nCOUNT=3\nDATA0=aaa\nDATA1=bbb\n"},
      {"count is no number", "[TemplateEditor]\nCaption=LARGE_DATA\nZoom=2.5\n[TemplateEditor__Caption]\nCOUNT=x\nDATA0=aaa\n"},
      {"bad values", "[TemplateEditor]\nUndoLimit=12abc\nReplaceMode=mdNowhere\nOptions=opA,opQ\nZoom=2.5\nColor=\n"},
      {"binary noise", QByteArray(kNoise, sizeof(kNoise) - 1)},
      {"cut off", "[TemplateEditor]\nZoom=2.5\nUndoLim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteIni(c.Text);
    TFixture f;
    f.Manager->SetIniFileName(IniPath());
    f.Manager->SetProperties(kAllPaths);
    EXPECT_NO_THROW(f.Manager->LoadProps());
    // 2.5 differs from the default 1.0, which proves that loading went on past the broken entries.
    EXPECT_EQ(f.Editor->Zoom(), 2.5);
    EXPECT_EQ(f.Editor->Caption(), QString());
    // "12abc" is refused as a whole; its leading 12 is not used.
    EXPECT_EQ(f.Editor->UndoLimit(), 100);
    EXPECT_EQ(f.Editor->ReplaceMode(), mdInsert);
    EXPECT_EQ(f.Editor->Options(), TOpts(opA));
    EXPECT_EQ(f.Editor->Color(), clWindow);
  }
}

TEST_F(PropsManagerFiles, FileThatFailedToLoadIsOnlyReplacedWhenChangedAndThenKept)
{
  // The second text also holds a comment and a section of another owner, so the byte comparison
  // shows that these survive too.
  const QByteArray cases[] = {
      "[TemplateEditor]\nUndoLimit=12abc\nZoom=2.5\n",
      "; mine\n[TemplateEditor]\nReplaceMode=mdNowhere\nOptions=opA,opQ\n[Other]\nKeep=1\n",
  };
  const QString backup = IniPath() + QStringLiteral(".bak");
  for (const QByteArray& text : cases) {
    SCOPED_TRACE(text.constData());
    // The second round must not find the copy left by the first, since it checks that none exists
    // before a change.
    QFile::remove(backup);
    WriteIni(text);
    TFixture f;
    f.Manager->SetIniFileName(IniPath());
    f.Manager->SetProperties(kAllPaths);
    f.Manager->LoadProps();
    // A single value that does not fit counts as a failed load, even though the other values were
    // taken over.
    EXPECT_TRUE(f.Manager->LoadFailed());
    // After a failed load the manager writes only if a value differs from what it had then, and
    // nothing has been changed yet.
    f.Manager->SaveProps();
    EXPECT_EQ(IniText(), text) << "nothing changed: the file stays as the user wrote it";
    EXPECT_FALSE(QFileInfo::exists(backup));

    f.Editor->SetCaption(QStringLiteral("changed"));
    f.Manager->SaveProps();
    EXPECT_TRUE(IniText().contains("Caption=changed"));
    QFile old(backup);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The copy must match byte for byte, because the rewritten file no longer holds the entries
    // that could not be read.
    EXPECT_EQ(old.readAll(), text);
  }
  // Two managers that failed on one file and both changed: the copy is the
  // file as the user had it, not the first manager's rewrite.
  {
    QFile::remove(backup);
    const QByteArray text = "[TemplateEditor]\nUndoLimit=12abc\n[Second]\nUndoLimit=x\n";
    WriteIni(text);
    TFixture a, b;
    for (TFixture* fixture : {&a, &b}) {
      fixture->Manager->SetIniFileName(IniPath());
      fixture->Manager->SetProperties(kAllPaths);
    }
    // The managers share the file but not the section: the first keeps [TemplateEditor], the
    // second uses [Second], so each fails on an entry of its own.
    b.Manager->SetIniSection(QStringLiteral("Second"));
    a.Manager->LoadProps();
    b.Manager->LoadProps();
    ASSERT_TRUE(a.Manager->LoadFailed() && b.Manager->LoadFailed());
    a.Editor->SetCaption(QStringLiteral("one"));
    b.Editor->SetCaption(QStringLiteral("two"));
    a.Manager->SaveProps();
    // The first save has already made the backup and rewritten the file. This one must leave that
    // backup alone and also keep the first manager's section.
    b.Manager->SaveProps();
    QFile old(backup);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), text);
    EXPECT_TRUE(IniText().contains("Caption=one") && IniText().contains("Caption=two"));
  }
  // A file that loads cleanly is written as usual, without a backup.
  QFile::remove(backup);
  WriteIni("[TemplateEditor]\nZoom=2.5\n");
  TFixture f;
  f.Manager->SetIniFileName(IniPath());
  f.Manager->SetProperties(kAllPaths);
  f.Manager->LoadProps();
  EXPECT_FALSE(f.Manager->LoadFailed());
  f.Manager->SaveProps();
  // UndoLimit was not in the file. After a clean load SaveProps writes the whole list, although
  // nothing was changed.
  EXPECT_TRUE(IniText().contains("UndoLimit=100"));
  EXPECT_FALSE(QFileInfo::exists(backup));
}

TEST_F(PropsManagerFiles, UnreadableOrUnwritableFileIsReportedNotLost)
{
  // A folder where the file should be cannot be read or replaced.
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("zn_edit.ini")));
  TFixture f;
  f.Manager->SetIniFileName(IniPath());
  f.Manager->SetProperties(kAllPaths);
  EXPECT_NO_THROW(f.Manager->LoadProps());
  EXPECT_TRUE(f.Manager->LoadFailed());
  // Nothing changed: nothing to write. A change cannot be written, and says so.
  EXPECT_NO_THROW(f.Manager->SaveProps());
  f.Editor->SetZoom(3);
  // The failure reaches the caller as an exception, so a changed setting is not dropped silently.
  EXPECT_THROW(f.Manager->SaveProps(), EStreamError);
  EXPECT_TRUE(QFileInfo(IniPath()).isDir());
}

TEST_F(PropsManagerFiles, RegistryStoresWholeValuesUnderTheKeyPath)
{
  // Sends the user's native settings into the temporary folder. It must come before the first
  // QSettings is created, as existing objects keep their path.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
  // These names are global to the process and are put back at the end so that later tests see the
  // old ones. The checks between use EXPECT, which does not leave the function early.
  const QString organization = QCoreApplication::organizationName();
  const QString application = QCoreApplication::applicationName();
  QCoreApplication::setOrganizationName(QStringLiteral("ZnPropsTest"));
  QCoreApplication::setApplicationName(QStringLiteral("registry"));

  TFixture saved;
  FillEditor(*saved.Editor);
  const QString longCaption(450, u'x');
  saved.Editor->SetCaption(longCaption);
  saved.Manager->SetUseRegistry(true);
  saved.Manager->SetIniSection(QStringLiteral("Software\\Zn\\Editor"));
  saved.Manager->SetProperties(kAllPaths);
  saved.Manager->SaveProps();
  {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZnPropsTest"), QStringLiteral("registry"));
    EXPECT_TRUE(raw.fileName().startsWith(FDir.path()));
    // The backslashes of the section become nested groups, and the 450 characters stay in one
    // value; chunks are used only in the ini file.
    EXPECT_EQ(raw.value(QStringLiteral("Software/Zn/Editor/Caption")).toString(), longCaption);
    EXPECT_EQ(raw.value(QStringLiteral("Software/Zn/Editor/Separator")).toString(), QStringLiteral("#23"));
  }
  TFixture loaded;
  loaded.Manager->SetUseRegistry(true);
  loaded.Manager->SetIniSection(QStringLiteral("Software\\Zn\\Editor"));
  loaded.Manager->SetProperties(kAllPaths);
  loaded.Manager->LoadProps();
  ExpectSameSettings(*saved.Editor, *loaded.Editor);

  QCoreApplication::setOrganizationName(organization);
  QCoreApplication::setApplicationName(application);
}

TEST(PropsManagerTemplate, RegisteredObjectsReceiveTheListedProperties)
{
  TFixture f;
  FillEditor(*f.Editor);
  // Two paths are there to be skipped: Nothing.Width does not exist, and Tool1.Zoom leads to the
  // same object from the template and from the registered editor.
  f.Manager->SetProperties({QStringLiteral("UndoLimit"), QStringLiteral("Font"), QStringLiteral("Gutter"),
                            QStringLiteral("MRU"), QStringLiteral("Nothing.Width"), QStringLiteral("Tool1.Zoom")});
  // Declared after the fixture, so it is destroyed first and leaves both its owner and the manager
  // while they still exist.
  TTestEditor doc(&f.Main);
  f.Manager->RegisterComponent(&doc);
  f.Manager->RegisterComponent(&doc);
  EXPECT_EQ(f.Manager->RegisteredCount(), 1);
  // One write for two registrations: the repeated call neither adds the object nor copies to it
  // again.
  EXPECT_EQ(doc.UndoLimitWrites, 1);
  EXPECT_EQ(doc.UndoLimit(), -7);
  EXPECT_TRUE(doc.Font() == f.Editor->Font());
  EXPECT_EQ(doc.Gutter()->Width(), 44);
  EXPECT_EQ(doc.MRU()->ToStringList(), f.Editor->MRU()->ToStringList());
  // Not listed.
  EXPECT_EQ(doc.Caption(), QString());
  // The same object on both sides is left alone.
  EXPECT_EQ(f.Tool->Zoom(), 1.0);

  // Changing the list or the template applies it again.
  f.Editor->SetUndoLimit(3);
  // Setting the list copies again by itself; no call to ApplyTemplate is needed.
  f.Manager->SetProperties({QStringLiteral("UndoLimit")});
  EXPECT_EQ(doc.UndoLimit(), 3);
  TTestEditor other;
  other.SetUndoLimit(9);
  f.Manager->SetTemplate(&other);
  EXPECT_EQ(doc.UndoLimit(), 9);
}

TEST(PropsManagerTemplate, MismatchesAndFailuresSkipOnlyTheirPath)
{
  TFixture f;
  f.Editor->SetUndoLimit(1);
  f.Editor->SetColor(clRed);
  f.Editor->SetZoom(3.0);
  f.Manager->SetProperties({QStringLiteral("UndoLimit"), QStringLiteral("Color"), QStringLiteral("Zoom")});
  TOtherEditor other;
  f.Manager->RegisterComponent(&other);
  // The template's limit is an int and this one a string. The value is not converted to "1"; the
  // path is skipped and Color, which has the same type, is still copied.
  EXPECT_EQ(other.UndoLimit(), QStringLiteral("none"));
  EXPECT_EQ(other.Color(), clRed);

  TTestEditor failing;
  // Throws before the limit is stored. UndoLimit comes first in the list, so the copied Color and
  // Zoom show that the exception stayed inside the manager and ended only its own path.
  failing.OnSetUndoLimit = [] { throw EConvertError(QStringLiteral("no")); };
  f.Manager->RegisterComponent(&failing);
  EXPECT_EQ(failing.Color(), clRed);
  EXPECT_EQ(failing.Zoom(), 3.0);
}

TEST(PropsManagerTemplate, DestroyedObjectsLeaveTheManager)
{
  TFixture f;
  f.Manager->SetProperties({QStringLiteral("UndoLimit")});
  // Created without an owner so that the test itself can delete it while it is registered.
  auto* doc = new TTestEditor;
  f.Manager->RegisterComponent(doc);
  TTestEditor kept;
  f.Manager->RegisterComponent(&kept);
  delete doc;
  ASSERT_EQ(f.Manager->RegisteredCount(), 1);
  // The remaining object moves up from index 1 to index 0.
  EXPECT_EQ(f.Manager->Registered(0), &kept);
  f.Editor->SetUndoLimit(55);
  f.Manager->ApplyTemplate();
  EXPECT_EQ(kept.UndoLimit(), 55);
  // The manager forgets a destroyed template, after which ApplyTemplate has no source and leaves
  // the registered objects as they are.
  delete f.Editor;
  EXPECT_EQ(f.Manager->Template(), nullptr);
  f.Manager->ApplyTemplate();
  EXPECT_EQ(kept.UndoLimit(), 55);
}

// The program's window settings on a window where only some of the tools
// exist: the paths of the missing ones are skipped, the rest round-trips.
class TTestAutoReplace : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled STORED true)
  Q_PROPERTY(bool IgnoreCase READ IgnoreCase WRITE SetIgnoreCase STORED true)

public:
  // The parent is a QWidget and not a TComponent, so it is set through QObject instead of being
  // passed to the base constructor.
  explicit TTestAutoReplace(QObject* parent) { setParent(parent); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool v) { FIgnoreCase = v; }

private:
  bool FEnabled = true;
  bool FIgnoreCase = false;
};

class TTestMainWindow : public QWidget
{
  Q_OBJECT
  Q_PROPERTY(bool MDIView READ MDIView WRITE SetMDIView STORED true)
  Q_PROPERTY(QStringList MRU READ MRU WRITE SetMRU STORED true)

public:
  bool MDIView() const { return FMDIView; }
  void SetMDIView(bool v) { FMDIView = v; }
  QStringList MRU() const { return FMRU; }
  void SetMRU(const QStringList& v) { FMRU = v; }

private:
  bool FMDIView = false;
  QStringList FMRU;
};

TEST_F(PropsManagerFiles, WindowSettingsOfAPartlyBuiltWindow)
{
  const TPropsManagerSetup setup = WindowSettingsSetup();
  // Builds the same window for saving and for loading. The tools belong to the window and outlive
  // the call, while the manager is local and ends before it returns.
  auto run = [&](bool save, TTestMainWindow& window, TTestAutoReplace*& autoReplace, QWidget*& toolBar) {
    autoReplace = new TTestAutoReplace(&window);
    // The manager gets no section of its own, so this name decides it and must equal
    // setup.Section, where the keys are read later.
    autoReplace->setObjectName(QStringLiteral("SyntAutoReplace1"));
    auto* bar = new QWidget(&window);
    // The tool bar is a grandchild of the window, so the search by name has to go deeper than
    // direct children.
    toolBar = new QWidget(bar);
    toolBar->setObjectName(QStringLiteral("ToolBar3"));
    TPropsManager manager(&window);
    manager.SetUseRegistry(false);
    manager.SetIniFileName(IniPath());
    manager.SetTemplate(autoReplace);
    manager.SetProperties(setup.Paths);
    if (save)
      manager.SaveProps();
    else
      manager.LoadProps();
  };
  TTestMainWindow first;
  first.SetMDIView(true);
  first.SetMRU({QStringLiteral("/a.txt"), QStringLiteral("/b.txt")});
  TTestAutoReplace* autoReplace = nullptr;
  QWidget* toolBar = nullptr;
  run(true, first, autoReplace, toolBar);
  const QStringList keys = TIniFile(IniPath()).ReadSection(setup.Section);
  EXPECT_TRUE(keys.contains(QStringLiteral("Owner.MRU")));
  EXPECT_TRUE(keys.contains(QStringLiteral("ToolBar3.Visible")));
  EXPECT_FALSE(keys.contains(QStringLiteral("SyntFindDialog1.FindText")));
  EXPECT_FALSE(keys.contains(QStringLiteral("ToolBar1.Visible")));

  {
    // Both values are edited by hand because they must differ from the new window's defaults:
    // Enabled starts as true and a widget that was never shown starts hidden.
    TIniFile ini(IniPath());
    ini.WriteString(setup.Section, QStringLiteral("Enabled"), QStringLiteral("False"));
    ini.WriteString(setup.Section, QStringLiteral("ToolBar3.Visible"), QStringLiteral("True"));
  }
  TTestMainWindow second;
  TTestAutoReplace* secondAuto = nullptr;
  QWidget* secondBar = nullptr;
  run(false, second, secondAuto, secondBar);
  EXPECT_TRUE(second.MDIView());
  EXPECT_EQ(second.MRU(), first.MRU());
  EXPECT_FALSE(secondAuto->Enabled());
  // A new widget stays hidden until it is shown.
  EXPECT_FALSE(secondBar->isHidden());
}

// The program's editor options on real editors: the paths of parts that do
// not exist are skipped, the rest is copied to every document editor and
// survives the settings file.
TEST_F(PropsManagerFiles, EditorOptionsOnRealEditors)
{
  const TPropsManagerSetup setup = EditorOptionsSetup();
  auto configure = [&](TPropsManager& manager, TSyntaxMemo& templ) {
    templ.setObjectName(setup.Section);
    manager.SetUseRegistry(false);
    manager.SetIniFileName(IniPath());
    manager.SetIniSection(setup.Section);
    manager.SetProperties(setup.Paths);
    manager.SetTemplate(&templ);
  };
  // The window comes before its stack-allocated children so that they are destroyed first. In the
  // other order it would delete objects that live on the stack.
  QWidget window;
  TSyntaxMemo templ(&window);
  TPropsManager manager(&window);
  configure(manager, templ);
  // The template is changed after it was assigned, so the registration below must read its values
  // at that moment and not an earlier copy.
  templ.SetUndoLimit(77);
  templ.SetReplaceMode(true);
  templ.SetTabMode(tmTabChar);
  templ.SetBlockIndent(4);
  const TSyntaxMemoOptions options = TSyntaxMemoOptions(soGroupUndo) | soUnindentKeepAlign | soSmartCaret;
  templ.SetOptions(options);
  templ.TabList()->SetAsString(QStringLiteral("4 8 12"));

  TSyntaxMemo document(&window);
  manager.RegisterComponent(&document);
  EXPECT_EQ(document.UndoLimit(), 77);
  EXPECT_TRUE(document.ReplaceMode());
  EXPECT_EQ(document.TabMode(), tmTabChar);
  EXPECT_EQ(document.Options(), options);
  EXPECT_EQ(document.TabList()->AsString(), QStringLiteral("4 8 12"));

  manager.SaveProps();
  EXPECT_TRUE(IniText().contains("soUnindentKeepAlign"));
  // A separate window keeps the loading editor apart from the first template, so its values can
  // only come from the file.
  QWidget otherWindow;
  TSyntaxMemo loaded(&otherWindow);
  TPropsManager loader(&otherWindow);
  configure(loader, loaded);
  loader.LoadProps();
  EXPECT_EQ(loaded.UndoLimit(), 77);
  EXPECT_TRUE(loaded.ReplaceMode());
  EXPECT_EQ(loaded.TabMode(), tmTabChar);
  EXPECT_EQ(loaded.BlockIndent(), 4);
  EXPECT_EQ(loaded.Options(), options);
  EXPECT_EQ(loaded.TabList()->AsString(), QStringLiteral("4 8 12"));
}


// User ranges and synchronized editing are reached by path from the
// editor: their settings copy to registered editors and survive the file.
TEST_F(PropsManagerFiles, UserRangesAndSyncEditingByPath)
{
  auto configure = [&](TPropsManager& manager, TSyntaxMemo& templ) {
    templ.setObjectName(QStringLiteral("TemplateEditor"));
    manager.SetUseRegistry(false);
    manager.SetIniFileName(IniPath());
    // One path names a single property, the other a whole object that is expanded into its nested
    // styles.
    manager.SetProperties({QStringLiteral("UserRanges.Active"), QStringLiteral("SyncEditing")});
    manager.SetTemplate(&templ);
  };
  QWidget window;
  TSyntaxMemo templ(&window);
  TPropsManager manager(&window);
  configure(manager, templ);
  templ.UserRanges()->SetActive(false);
  templ.SyncEditing()->SetEnabled(false);
  templ.SyncEditing()->SyncRangeStyle()->SetBgColor(0x123456);
  templ.SyncEditing()->ActiveWordsStyle()->SetBorderTypeLeft(blDot);

  // Used for the registered editor and again for the loaded one, so both routes are held to the
  // same values.
  auto expectCopied = [](const TSyntaxMemo& e) {
    EXPECT_FALSE(e.UserRanges()->Active());
    EXPECT_FALSE(e.SyncEditing()->Enabled());
    EXPECT_EQ(e.SyncEditing()->SyncRangeStyle()->BgColor(), 0x123456);
    EXPECT_EQ(e.SyncEditing()->ActiveWordsStyle()->BorderTypeLeft(), blDot);
  };
  TSyntaxMemo document(&window);
  manager.RegisterComponent(&document);
  expectCopied(document);

  manager.SaveProps();
  const QByteArray ini = IniText();
  EXPECT_TRUE(ini.contains("UserRanges.Active=False")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("SyncEditing.SyncRangeStyle.BgColor=")) << ini.toStdString();
  QWidget otherWindow;
  TSyntaxMemo loaded(&otherWindow);
  TPropsManager loader(&otherWindow);
  configure(loader, loaded);
  loader.LoadProps();
  expectCopied(loaded);
}

} // namespace
} // namespace zn

#include "test_propmanager.moc"
