/*
 * Tests reading and writing components as text, using a tree of small classes with many kinds of
 * property. Text goes through LoadText into the setters of a TTestRoot, and Save or
 * WriteComponentText turns the state back into text for comparison. The class infos beside the
 * properties steer the writer: one gives the default at which a property is left out, another
 * whether strings are narrow or wide. The fixture must be constructed before a load, since it
 * registers the classes, and its root keeps the name Main whatever the text calls it.
 */
#include "platform/znComponentStream.h"
#include "platform/znErrors.h"
#include "platform/znFont.h"
#include "platform/znLoadable.h"
#include "text/znMemoStrings.h"
#include "text/znWideStringList.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zn {
namespace streamtest {
// The enums sit in a namespace with its own meta-object, so their value names can be looked up at
// run time; the using directive below makes them reachable as zn::TShape and zn::TMarks.
Q_NAMESPACE
enum TShape : uint8_t { shNone, shCircle, shSquare };
Q_ENUM_NS(TShape)
enum TMark : uint8_t { mkA = 1, mkB = 2, mkC = 4 };
Q_DECLARE_FLAGS(TMarks, TMark)
Q_FLAG_NS(TMarks)
} // namespace streamtest
using namespace streamtest;

class TTestCollection;

// An item that holds a collection of its own kind, for nested lists. Pattern is marked wide, so an
// é in it is written as #233, where the root's Title has the byte E9. Tags is marked narrow and
// appears as Tags.Strings, unlike the root's Notes.WideStrings.
class TTestItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED true)
  Q_PROPERTY(QString Pattern READ Pattern WRITE SetPattern STORED true)
  Q_CLASSINFO("kind:Pattern", "wide")
  Q_PROPERTY(zn::TShape Shape READ Shape WRITE SetShape STORED true)
  Q_CLASSINFO("default:Shape", "shCircle")
  Q_PROPERTY(zn::TMarks Marks READ Marks WRITE SetMarks STORED true)
  Q_CLASSINFO("default:Marks", "[mkA]")
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(zn::TWideStrings* Tags READ Tags STORED true)
  Q_CLASSINFO("kind:Tags", "narrow")
  Q_PROPERTY(zn::TTestCollection* Children READ Children STORED true)

public:
  Q_INVOKABLE explicit TTestItem(zn::TCollection* collection = nullptr);
  // Defined after TTestCollection, because destroying the unique_ptr member needs the complete
  // type.
  ~TTestItem() override;
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  QString Pattern() const { return FPattern; }
  void SetPattern(const QString& v) { FPattern = v; }
  TShape Shape() const { return FShape; }
  void SetShape(TShape v) { FShape = v; }
  TMarks Marks() const { return FMarks; }
  void SetMarks(TMarks v) { FMarks = v; }
  TFont Font() const { return FFont; }
  void SetFont(const TFont& v) { FFont = v; }
  TWideStrings* Tags() const { return FTags.get(); }
  TTestCollection* Children() const { return FChildren.get(); }

private:
  QString FCaption;
  QString FPattern;
  // Shape and Marks start at the defaults in their class infos. A value equal to its default is
  // not written, so a reader must already hold it from construction; change both together.
  TShape FShape = shCircle;
  TMarks FMarks = mkA;
  TFont FFont;
  std::unique_ptr<TWideStringList> FTags = std::make_unique<TWideStringList>();
  std::unique_ptr<TTestCollection> FChildren;
};

class TTestCollection : public TCollection
{
  Q_OBJECT
public:
  TTestCollection() : TCollection(TTestItem::staticMetaObject) {}
};

TTestItem::TTestItem(TCollection* collection) : TCollectionItem(collection), FChildren(std::make_unique<TTestCollection>()) {}
TTestItem::~TTestItem() = default;

// A nested object whose properties appear in the owner's text as Options.Width and
// Options.BackColor. BackColor declares no default, so it is written even while it is still
// clWindow.
class TTestOptions : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_CLASSINFO("default:Width", "1")
  Q_PROPERTY(zn::TColor BackColor READ BackColor WRITE SetBackColor STORED true)

public:
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor v) { FBackColor = v; }

private:
  int FWidth = 1;
  TColor FBackColor = clWindow;
};

// A root with every kind of property; its children are the components whose
// parent it was made while reading.
class TTestRoot : public TLoadableComponent
{
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle STORED true)
  Q_CLASSINFO("default:Title", "'Untitled'")
  Q_PROPERTY(bool Active READ Active WRITE SetActive STORED true)
  Q_CLASSINFO("default:Active", "True")
  Q_PROPERTY(uint32_t Delay READ Delay WRITE SetDelay STORED true)
  Q_CLASSINFO("default:Delay", "200")
  Q_PROPERTY(int Offset READ Offset WRITE SetOffset STORED true)
  Q_PROPERTY(zn::TColor BgColor READ BgColor WRITE SetBgColor STORED true)
  Q_CLASSINFO("default:BgColor", "clNone")
  Q_PROPERTY(zn::TFontCharset Charset READ Charset WRITE SetCharset STORED true)
  Q_PROPERTY(zn::TTestCollection* Items READ Items STORED true)
  Q_PROPERTY(zn::TWideStrings* Notes READ Notes STORED true)
  Q_PROPERTY(zn::TSyntMemoStrings* Code READ Code STORED true)
  Q_PROPERTY(zn::TTestOptions* Options READ Options STORED true)
  Q_PROPERTY(zn::TTestRoot* Partner READ Partner WRITE SetPartner STORED true)
  Q_PROPERTY(QString Secret READ Secret WRITE SetSecret STORED false)

public:
  Q_INVOKABLE explicit TTestRoot(zn::TComponent* owner = nullptr) : TLoadableComponent(owner) {}

  QString Title() const { return FTitle; }
  void SetTitle(const QString& v)
  {
    FTitle = v;
    // Notes the loading flags at the moment the value arrives, since they are already cleared when
    // a load has returned.
    LoadingSeen = Loading();
    AnyLoadingSeen = AnyLoading();
  }
  bool Active() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  uint32_t Delay() const { return FDelay; }
  void SetDelay(uint32_t v) { FDelay = v; }
  int Offset() const { return FOffset; }
  void SetOffset(int v) { FOffset = v; }
  TColor BgColor() const { return FBgColor; }
  void SetBgColor(TColor v) { FBgColor = v; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v) { FCharset = v; }
  TTestCollection* Items() const { return FItems.get(); }
  TWideStrings* Notes() const { return FNotes.get(); }
  TSyntMemoStrings* Code() const { return FCode.get(); }
  TTestOptions* Options() const { return FOptions.get(); }
  TTestRoot* Partner() const { return FPartner.Get(); }
  void SetPartner(TTestRoot* v) { FPartner.Set(v); }
  QString Secret() const { return FSecret; }
  void SetSecret(const QString& v) { FSecret = v; }

  bool HasParent() const override { return bool(FParent); }
  TComponent* GetParentComponent() const override { return FParent.Get(); }
  void SetParentComponent(TComponent* parent) override
  {
    // A parent of another class casts to null and leaves this component without one. Otherwise the
    // parent's list gains a reference, not ownership, and GetChildren visits the children in the
    // order they were attached.
    FParent.Set(qobject_cast<TTestRoot*>(parent));
    if (FParent)
      FParent->FKids.push_back(std::make_unique<TComponentRef<TTestRoot>>(this));
  }
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const override
  {
    // A reference reads null once its component is destroyed, so dead children are passed over.
    for (const auto& kid : FKids)
      if (kid->Get())
        proc(kid->Get());
  }

  bool LoadingSeen = false;
  bool AnyLoadingSeen = false;
  int LoadedCalls = 0;

protected:
  void Loaded() override { ++LoadedCalls; }

private:
  QString FTitle = QStringLiteral("Untitled");
  bool FActive = true;
  uint32_t FDelay = 200;
  int FOffset = 0;
  TColor FBgColor = clNone;
  TFontCharset FCharset = DEFAULT_CHARSET;
  std::unique_ptr<TTestCollection> FItems = std::make_unique<TTestCollection>();
  std::unique_ptr<TWideStringList> FNotes = std::make_unique<TWideStringList>();
  std::unique_ptr<TSyntMemoStrings> FCode = std::make_unique<TSyntMemoStrings>();
  std::unique_ptr<TTestOptions> FOptions = std::make_unique<TTestOptions>();
  TComponentRef<TTestRoot> FPartner;
  TComponentRef<TTestRoot> FParent;
  std::vector<std::unique_ptr<TComponentRef<TTestRoot>>> FKids;
  QString FSecret;
};

namespace {

// Makes the list classes and TTestRoot known to the reader. Object lines name a class as text, and
// an unregistered one such as TNoSuchClass is reported as not found.
struct TRegistration
{
  TRegistration()
  {
    RegisterStringListClass<TWideStrings>();
    RegisterStringListClass<TSyntMemoStrings>();
    RegisterComponentClass<TTestRoot>();
  }
};

// Lines joined with CR LF, each followed by one.
QByteArray Lines(std::initializer_list<const char*> lines)
{
  QByteArray out;
  for (const char* line : lines)
    out += QByteArray(line) + "\r\n";
  return out;
}

void LoadText(TLoadableComponent& c, const QByteArray& text)
{
  TMemoryStream stream;
  stream.WriteBytes(text);
  // Writing left the position at the end; without going back the reader would find no text.
  stream.Seek(0, soFromBeginning);
  c.LoadFromStream(stream);
}

// Gives each test a root under an owner. Components read from the text end up in that owner, where
// FindComponent finds them; a root made without an owner, as in the syntax error test, holds them
// itself.
class ComponentStream : public ::testing::Test
{
protected:
  ComponentStream()
  {
    static TRegistration registration;
    root.SetStreamCodePage(CP_LATIN1);
    root.SetName(QStringLiteral("Main"));
  }

  void Load(const QByteArray& text) { LoadText(root, text); }

  QByteArray Save()
  {
    TMemoryStream stream;
    root.SaveToStream(stream);
    stream.Seek(0, soFromBeginning);
    return stream.ReadRemaining();
  }

  TComponent owner;
  TTestRoot& root = *new TTestRoot(&owner);
};

// Answers every message box with the given result and counts the boxes.
class TAnswer
{
public:
  explicit TAnswer(int answer)
  {
    // The callback writes to this object's Texts, so the destructor must put the previous provider
    // back before the object goes.
    FPrevious = SetMessageProvider([this, answer](const TMessageRequest& r) {
      Texts << r.Text;
      return answer;
    });
  }
  ~TAnswer() { SetMessageProvider(FPrevious); }
  QStringList Texts;

private:
  TMessageProvider FPrevious;
};

TEST_F(ComponentStream, CanonicalStreamRoundTripsByteForByte)
{
  // Each line is in the form the writer itself uses. A quote is #39 and a tab #9 between quoted
  // pieces; the 100-character caption breaks after 64 characters, leaving 36 for the next line.
  // Code holds é as the two UTF-8 bytes C3 A9, unlike the single byte E9 in Title. Empty
  // collections are written as <>, but empty string lists, such as the Tags of the inner item,
  // leave no line.
  const QByteArray text = Lines({
    "object Main: TTestRoot",
    "  Title = 'It'#39's a \xE9t\xE9 with a tab'#9'and a quote'",
    "  Active = False",
    "  Delay = 4294967295",
    "  Offset = -17",
    "  BgColor = clHighlight",
    "  Charset = RUSSIAN_CHARSET",
    "  Items = <",
    "    item",
    "      Caption = ",
    "        '0123456789012345678901234567890123456789012345678901234567890123' +",
    "        '456789012345678901234567890123456789'",
    "      Pattern = 'wide '#1044#1083#1103' and '#233",
    "      Shape = shSquare",
    "      Marks = [mkB, mkC]",
    "      Font.Charset = DEFAULT_CHARSET",
    "      Font.Color = 1193046",
    "      Font.Height = -13",
    "      Font.Name = 'Courier New'",
    "      Font.Orientation = 900",
    "      Font.Pitch = fpFixed",
    "      Font.Style = [fsBold, fsStrikeOut]",
    "      Tags.Strings = (",
    "        'begin'",
    "        'end')",
    "      Children = <",
    "        item",
    "          Caption = 'inner'",
    "          Shape = shNone",
    "          Marks = []",
    "          Font.Charset = DEFAULT_CHARSET",
    "          Font.Color = clWindowText",
    "          Font.Height = -13",
    "          Font.Name = 'DejaVu Sans Mono'",
    "          Font.Style = []",
    "          Children = <>",
    "        end>",
    "    end>",
    "  Notes.WideStrings = (",
    "    'first'",
    "    #1044#1083#1103)",
    "  Code.Strings = (",
    "    'int a; // '#9'caf\xC3\xA9'",
    "    'b')",
    "  Options.Width = 3",
    "  Options.BackColor = clCream",
    "  Partner = Second",
    "  object Second: TTestRoot",
    "    Offset = 0",
    "    Charset = DEFAULT_CHARSET",
    "    Items = <>",
    "    Options.BackColor = clWindow",
    "  end",
    "end",
  });
  Load(text);
  EXPECT_EQ(Save(), text);

  // The values really arrived: spot checks of each kind.
  EXPECT_EQ(root.Title(), QStringLiteral("It's a \u00E9t\u00E9 with a tab\tand a quote"));
  EXPECT_EQ(root.Delay(), 4294967295u);
  EXPECT_EQ(root.BgColor(), clHighlight);
  EXPECT_EQ(root.Charset(), RUSSIAN_CHARSET);
  ASSERT_EQ(root.Items()->Count(), 1);
  auto* item = root.Items()->ItemAs<TTestItem>(0);
  EXPECT_EQ(item->Caption().size(), 100);
  EXPECT_EQ(item->Pattern(), QStringLiteral("wide \u0414\u043B\u044F and \u00E9"));
  EXPECT_EQ(item->Marks(), TMarks(mkB | mkC));
  EXPECT_EQ(item->Font().Style(), TFontStyles(fsBold | fsStrikeOut));
  EXPECT_EQ(item->Font().Pitch(), fpFixed);
  EXPECT_EQ(item->Tags()->Count(), 2);
  EXPECT_EQ(item->Children()->ItemAs<TTestItem>(0)->Shape(), shNone);
  EXPECT_EQ(root.Notes()->Strings(1), QStringLiteral("\u0414\u043B\u044F"));
  EXPECT_EQ(root.Code()->Strings(0), QStringLiteral("int a; // \tcaf\u00E9"));
  EXPECT_EQ(root.Options()->BackColor(), clCream);
  // Partner = Second stands before object Second, so the name can be resolved only once that child
  // has been read.
  ASSERT_NE(root.Partner(), nullptr);
  EXPECT_EQ(root.Partner()->Name(), QStringLiteral("Second"));
  EXPECT_EQ(root.Partner()->GetParentComponent(), &root);
  EXPECT_EQ(root.LoadedCalls, 1);
  EXPECT_EQ(root.Partner()->LoadedCalls, 1);
}

TEST_F(ComponentStream, DefaultsAreOmittedAndStoredFalseNeverWritten)
{
  root.SetName(QStringLiteral("R"));
  root.SetSecret(QStringLiteral("x"));
  // What an otherwise untouched root writes: Offset, Charset and Options.BackColor declare no
  // default, and an empty collection still gets its line. Secret holds a value but is STORED
  // false.
  const QByteArray bare = Lines({"object R: TTestRoot", "  Offset = 0", "  Charset = DEFAULT_CHARSET", "  Items = <>",
                                 "  Options.BackColor = clWindow", "end"});
  EXPECT_EQ(Save(), bare);
  root.SetTitle(QStringLiteral("Untitled"));
  root.Options()->SetWidth(1);
  EXPECT_EQ(Save(), bare);
  root.SetDelay(201);
  root.SetTitle(QString());
  EXPECT_EQ(Save(), Lines({"object R: TTestRoot", "  Delay = 201", "  Offset = 0", "  Charset = DEFAULT_CHARSET",
                           "  Items = <>", "  Options.BackColor = clWindow", "end"}))
    << "an empty string without a default is not written";
}

// Forms a reader accepts besides the canonical ones, and the canonical line
// the writer makes of them.
TEST_F(ComponentStream, ReaderAcceptsEquivalentForms)
{
  // Numbers may be hexadecimal with $, so -$10 is -16. Charset 204 comes back as its constant,
  // whereas 7 has no name and stays a number. In strings a doubled quote stands for one quote, +
  // joins pieces even across lines, and # takes decimal or $ codes: #$41#66 is 65 and 66, giving
  // AB.
  struct TCase
  {
    const char* Input;
    const char* Written;
  } cases[] = {
    {"Offset = $FF", "  Offset = 255"},
    {"Offset = -$10", "  Offset = -16"},
    {"BgColor = $FF00000D", "  BgColor = clHighlight"},
    {"BgColor = 255", "  BgColor = clRed"},
    {"bgcolor = CLRED", "  BgColor = clRed"},
    {"Charset = 204", "  Charset = RUSSIAN_CHARSET"},
    {"Charset = 7", "  Charset = 7"},
    {"Title = 'a''b'", "  Title = 'a'#39'b'"},
    {"Title = 'a' +\r\n 'b' + #65", "  Title = 'abA'"},
    {"Title = #$41#66", "  Title = 'AB'"},
    {"Active = false", "  Active = False"},
  };
  for (const TCase& c : cases) {
    TTestRoot fresh;
    fresh.SetStreamCodePage(CP_LATIN1);
    LoadText(fresh, "object X: TTestRoot\r\n" + QByteArray(c.Input) + "\r\nend\r\n");
    const QByteArray out = WriteComponentText(fresh, {CP_LATIN1});
    EXPECT_TRUE(out.contains(QByteArray(c.Written) + "\r\n")) << c.Input << "\n" << out.constData();
  }
}

TEST_F(ComponentStream, WideTextThatTheCodePageCannotHoldIsWrittenWide)
{
  // Latin-1 has no place for U+0414, so the writer gives its code, 1044 in decimal, and returns to
  // a quoted piece for the a.
  root.SetTitle(QStringLiteral("\u0414a"));
  EXPECT_TRUE(Save().contains("  Title = #1044'a'\r\n"));
}

TEST_F(ComponentStream, SyntaxErrorsNameLineAndColumnAndKeepWhatWasRead)
{
  struct TCase
  {
    const char* Text;
    const char* Message;
  } cases[] = {
    {"object R: TTestRoot\r\n  Title = 'open\r\nend\r\n", "Invalid string constant on line 2, column 11"},
    {"object R: TTestRoot\r\n  Offset = 12x\r\nend\r\n", "Invalid numeric value on line 2, column 12"},
    {"object R: TTestRoot\r\n  Offset 12\r\nend\r\n", "'=' expected on line 2, column 10"},
    {"object R: TTestRoot\r\n  Title = 'a' + 3\r\nend\r\n", "String expected on line 2, column 17"},
    {"object R: TTestRoot\r\n  Title = ?\r\nend\r\n", "Invalid property value on line 2, column 11"},
    {"object R: TTestRoot\r\n  Items = <\r\n  itme\r\n", "'item' expected on line 3, column 3"},
    {"object R: TTestRoot\r\n  Title = 'x'\r\n", "'end' expected on line 3, column 1"},
    {"TPF0 binary", "Invalid stream format on line 1, column 1"},
    {"object R: TTestRoot\r\n  Title = #70000\r\nend", "Invalid string constant on line 2, column 11"},
    {"object R: TTestRoot\r\n  Items = <item Tags.Strings = ('a' end>\r\nend", "Invalid property value on line 2, column 40"},
  };
  for (const TCase& c : cases) {
    TTestRoot fresh;
    try {
      LoadText(fresh, c.Text);
      ADD_FAILURE() << "no error for " << c.Text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
    EXPECT_FALSE(fresh.Loading());
  }
  // What came before the error stays, resolved and loaded.
  TTestRoot partial;
  EXPECT_THROW(LoadText(partial, "object R: TTestRoot\r\n  Offset = 5\r\n  object K: TTestRoot\r\n  end\r\n  Title = 'x\r\n"),
               EParserError);
  EXPECT_EQ(partial.Offset(), 5);
  EXPECT_EQ(partial.LoadedCalls, 1);
  ASSERT_EQ(partial.ComponentCount(), 1);
  EXPECT_EQ(partial.Components(0)->Name(), QStringLiteral("K"));
}

TEST_F(ComponentStream, DuplicateChildNamesGetTheClassNameAndAFreeNumber)
{
  (new TTestRoot(&owner))->SetName(QStringLiteral("TestRoot1"));
  // Names are compared without case, so kid and KID clash with Kid. The new name is the class name
  // without its T plus the first free number; TestRoot1 is already taken in the owner, which
  // leaves 2 and 3.
  Load(Lines({"object R: TTestRoot", "  object Kid: TTestRoot", "  end", "  object kid: TTestRoot", "  end",
              "  object KID: TTestRoot", "  end", "end"}));
  QStringList names;
  root.GetChildren([&](TComponent* c) { names << c->Name(); }, &root);
  EXPECT_EQ(names, (QStringList{"Kid", "TestRoot2", "TestRoot3"}));
}

TEST_F(ComponentStream, PropertyErrorsAskAndFollowTheAnswer)
{
  // Three bad entries in order: an unknown property, a number for a string, and an unknown class.
  // Delay comes after the first two, so its value shows whether reading went on.
  const QByteArray text = Lines({"object R: TTestRoot", "  Offset = 1", "  Bogus = 2", "  Title = 3",
                                 "  Delay = 7", "  object K: TNoSuchClass", "    Offset = 4", "  end", "end"});
  {
    // Yes skips one error and asks again at the next, so three boxes appear. The messages name
    // Main, the root's own name, not the R of the text.
    TAnswer yes(mrYes);
    Load(text);
    ASSERT_EQ(yes.Texts.size(), 3);
    EXPECT_EQ(yes.Texts[0], QStringLiteral("Error reading Main.Bogus: Property Bogus does not exist on line 3, column 3"
                                           "\nIgnore this error?"));
    EXPECT_TRUE(yes.Texts[1].startsWith(QStringLiteral("Error reading Main.Title: Invalid property value on line 4")));
    EXPECT_TRUE(yes.Texts[2].startsWith(QStringLiteral("Class TNoSuchClass not found on line 6")));
    EXPECT_EQ(root.Delay(), 7u);
    EXPECT_EQ(root.ComponentCount(), 0);
  }
  {
    // All covers the rest of the load: one box, and Delay is still reached.
    TAnswer all(mrAll);
    // Clears the 7 left by the previous load, which would hide a read that stopped early.
    root.SetDelay(0);
    Load(text);
    EXPECT_EQ(all.Texts.size(), 1);
    EXPECT_EQ(root.Delay(), 7u);
  }
  // Here -1 stands for no provider at all; an unanswered question must end the load just as No
  // does, at Bogus and before Delay.
  for (int answer : {int(mrNo), -1}) {
    std::unique_ptr<TAnswer> no;
    if (answer >= 0)
      no = std::make_unique<TAnswer>(answer); // else: no provider, nobody answers
    root.SetDelay(0);
    root.SetOffset(0);
    EXPECT_THROW(Load(text), EReadError);
    EXPECT_EQ(root.Offset(), 1) << "what was read before the error stays";
    EXPECT_EQ(root.Delay(), 0u);
    EXPECT_FALSE(root.Loading());
  }
}

TEST_F(ComponentStream, LoadAndSaveFlagsAndFileName)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.txt"));
  root.SetTitle(QStringLiteral("T"));
  root.SaveToFile(file);
  EXPECT_EQ(root.FileName(), file);
  EXPECT_FALSE(root.Saving());
  TTestRoot other;
  other.LoadFromFile(file);
  EXPECT_EQ(other.FileName(), file);
  EXPECT_EQ(other.Title(), QStringLiteral("T"));
  EXPECT_EQ(other.Name(), QString()) << "a loading component keeps its own name";
  // Recorded inside SetTitle while the file was being read; the checks after these two show that
  // the flags fall again.
  EXPECT_TRUE(other.LoadingSeen);
  EXPECT_TRUE(other.AnyLoadingSeen);
  EXPECT_FALSE(other.Loading());
  EXPECT_FALSE(TLoadableComponent::AnyLoading());
  EXPECT_THROW(other.LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
}

TEST_F(ComponentStream, ReferencesResolveAfterReadingAndClearWhenTheTargetGoes)
{
  // A names B before B exists, and Nobody never appears. The first is resolved after reading; the
  // second leaves Partner null without an exception.
  Load(Lines({"object R: TTestRoot", "  object A: TTestRoot", "    Partner = B", "  end", "  object B: TTestRoot",
              "    Partner = Nobody", "  end", "end"}));
  auto* a = qobject_cast<TTestRoot*>(owner.FindComponent(QStringLiteral("A")));
  auto* b = qobject_cast<TTestRoot*>(owner.FindComponent(QStringLiteral("B")));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Partner(), b);
  EXPECT_EQ(b->Partner(), nullptr);
  // Deleting the target must clear the reference held in A, which would otherwise dangle.
  delete b;
  EXPECT_EQ(a->Partner(), nullptr);
}

} // namespace
} // namespace zn

#include "test_componentstream.moc"
