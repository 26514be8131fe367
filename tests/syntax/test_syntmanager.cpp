/*
 * Exercises a library of lexers: finding one by file name, building the file dialog filter and the
 * lexer menu, tracking the current lexer, and saving and loading the library as text. The fixture
 * creates a manager on a form, and the tests fill it through Add and read the effects back.
 * Library contents travel as bytes from SaveBytes to LoadBytes, so that a second manager can be
 * compared with the first. Message and error providers are global hooks: each setter returns the
 * previous provider, which has to be put back before the next test.
 */
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntManager.h"
#include "text/znMemoStrings.h"
#include "text/znWideStringList.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

// Answers every message box with one result and keeps the requests.
class TAnswer
{
public:
  // The installed function captures this object, so a TAnswer must stay where it was built. Nested
  // ones have to end in reverse order, since each restores the provider it found.
  explicit TAnswer(int answer)
  {
    FPrevious = SetMessageProvider([this, answer](const TMessageRequest& r) {
      Requests.push_back(r);
      return answer;
    });
  }
  ~TAnswer() { SetMessageProvider(FPrevious); }
  std::vector<TMessageRequest> Requests;

private:
  TMessageProvider FPrevious;
};

class SyntaxManager : public ::testing::Test
{
protected:
  // The name becomes part of the saved text, and the library files in the tests begin with it.
  SyntaxManager() { manager->SetName(QStringLiteral("SyntaxManager1")); }

  // Extensions are separated by spaces. Text before "::" in the lexer name is a menu group, and an
  // internal lexer appears in neither the menu nor the filter.
  TLibSyntAnalyzer* Add(const char* lexerName, const char* extentions, bool internal = false)
  {
    TLibSyntAnalyzer* lexer = manager->AddAnalyzer();
    lexer->SetLexerName(QString::fromUtf8(lexerName));
    lexer->SetExtentions(QString::fromUtf8(extentions));
    lexer->SetInternal(internal);
    return lexer;
  }

  QByteArray SaveBytes(TSyntaxManager& m)
  {
    TMemoryStream stream;
    m.SaveToStream(stream);
    // Writing leaves the position at the end, where ReadRemaining would find nothing.
    stream.Seek(0, soFromBeginning);
    return stream.ReadRemaining();
  }

  // Goes through a real file because LoadFromFile is the path under test. Every call overwrites
  // the same file.
  void LoadBytes(TSyntaxManager& m, const QByteArray& bytes)
  {
    const QString file = dir.filePath(QStringLiteral("lib.lxl"));
    SaveFileSafely(file, [&](TStream& s) { s.WriteBytes(bytes); });
    m.LoadFromFile(file);
  }

  QTemporaryDir dir;
  // Declared before the manager, whose initialiser takes its address.
  TComponent form;
  TSyntaxManager* manager = new TSyntaxManager(&form);
};

// Filter positions count only lexers that are not internal and have extensions: A is 1 and Lang::C
// is 2. Position 2 therefore yields C even for "x.pas", while 0 searches by extension alone,
// ignoring case, and gives A for "x.H". A dot in a directory name is no extension, so "d.c/x"
// finds nothing.
TEST_F(SyntaxManager, FindAnalyzerAndFilterFollowTheEligibleLexers)
{
  TLibSyntAnalyzer* a = Add("A", "c h");
  TLibSyntAnalyzer* b = Add("B", "h", true);
  TLibSyntAnalyzer* c = Add("Lang::C", "cpp  h");
  Add("NoExt", "");
  struct TCase
  {
    const char* File;
    int FilterIndex;
    TSyntAnalyzer* Expected;
  } cases[] = {
    {"x.H", 0, a},        {"x.h", 2, c},      {"x.cpp", 2, c},   {"x.pas", 2, c},
    {"x.cpp", 0, c},      {"x.c", 1, a},      {"x.h", 1, a},     {"x.h", 7, c},
    {"x", 1, nullptr},    {"d.c/x", 0, nullptr}, {"x.pas", 0, nullptr}, {"/p/q.CPP", 0, c},
  };
  for (const TCase& t : cases)
    EXPECT_EQ(manager->FindAnalyzer(QString::fromLatin1(t.File), t.FilterIndex), t.Expected)
      << t.File << " " << t.FilterIndex;
  EXPECT_EQ(manager->GetFilter(), QStringLiteral("All files (*.*)|*.*|A (*.c;*.h)|*.c;*.h|C (*.cpp;*.h)|*.cpp;*.h"));
  EXPECT_EQ(manager->GetFilterIndex(a), 1);
  EXPECT_EQ(manager->GetFilterIndex(c), 2);
  // A lexer without a filter entry, like a null one, gets the number after the last entry: two
  // entries, so 3.
  EXPECT_EQ(manager->GetFilterIndex(b), 3);
  EXPECT_EQ(manager->GetFilterIndex(nullptr), 3);
}

TEST_F(SyntaxManager, AddClearMoveAndCurrentLexer)
{
  (new TComponent(&form))->SetName(QStringLiteral("SyntAnal1"));
  TLibSyntAnalyzer* first = manager->AddAnalyzer();
  // The form already has a SyntAnal1, so numbering goes on with the first free name among the
  // form's components.
  EXPECT_EQ(first->Name(), QStringLiteral("SyntAnal2"));
  EXPECT_EQ(first->Owner(), &form);
  EXPECT_EQ(first->Manager(), manager);
  EXPECT_TRUE(manager->Modified());
  TLibSyntAnalyzer* second = manager->AddAnalyzer();
  manager->SetModified(false);
  manager->Move(1, 0);
  EXPECT_EQ(manager->Items(0), second);
  EXPECT_TRUE(manager->Modified());

  manager->SetCurrentLexer(first);
  TSyntAnalyzer stranger;
  manager->SetCurrentLexer(&stranger);
  EXPECT_EQ(manager->CurrentLexer(), first) << "a lexer outside the library is ignored";
  // Deleting a lexer directly must also take it out of the manager, or the list and the current
  // lexer would keep a dangling pointer.
  delete first;
  EXPECT_EQ(manager->CurrentLexer(), nullptr);
  EXPECT_EQ(manager->Count(), 1);

  int changes = 0;
  manager->OnChange = [&](TSyntaxManager*) { ++changes; };
  manager->Clear();
  EXPECT_EQ(manager->Count(), 0);
  // Clearing reports one change for the whole operation, not one for each lexer.
  EXPECT_EQ(changes, 1);
  // SyntAnal3 was the name of the second lexer; it is gone from the form too, so Clear destroys
  // lexers and does not just unlist them.
  EXPECT_EQ(form.FindComponent(QStringLiteral("SyntAnal3")), nullptr);
}

// A generated item's Tag is the lexer's index in the manager. The internal lexer has index 2 but
// no item, so Pascal carries 3, the number later passed to MenuItemClick; -1 selects plain text.
TEST_F(SyntaxManager, MenuGroupsLevelsAndKeepsForeignItems)
{
  TLexerMenu menu;
  menu.Items.push_back({QStringLiteral("Open..."), 0, false, false, {}, {}});
  Add("Web::PHP", "php");
  Add("web::HTML", "htm");
  Add("Hidden", "x", true);
  TLibSyntAnalyzer* pascal = Add("Pascal", "");
  int renders = 0;
  menu.OnChanged = [&] { ++renders; };
  manager->SetLexersMenu(&menu);
  manager->Changed(); // a second build must not add anything twice

  ASSERT_EQ(menu.Items.size(), 5u);
  EXPECT_EQ(menu.Items[0].Caption, QStringLiteral("Open..."));
  EXPECT_TRUE(menu.Items[1].IsSeparator());
  EXPECT_EQ(menu.Items[2].Caption, QStringLiteral("Plain Text"));
  EXPECT_EQ(menu.Items[2].Tag, -1);
  EXPECT_TRUE(menu.Items[2].Checked);
  // Refers into the menu's vector, so it must not be used once a click or change may have rebuilt
  // the items.
  const TLexerMenuItem& web = menu.Items[3];
  // The group takes the spelling of its first lexer; "web::HTML" joins "Web" because group names
  // ignore case.
  EXPECT_EQ(web.Caption, QStringLiteral("Web"));
  ASSERT_EQ(web.Items.size(), 2u);
  EXPECT_EQ(web.Items[0].Caption, QStringLiteral("PHP"));
  EXPECT_EQ(web.Items[1].Caption, QStringLiteral("HTML"));
  EXPECT_EQ(web.Items[1].Tag, 1);
  EXPECT_EQ(menu.Items[4].Caption, QStringLiteral("Pascal"));
  EXPECT_GE(renders, 2);

  int lexerChanges = 0;
  manager->OnLexerChanged = [&](TSyntaxManager*) { ++lexerChanges; };
  manager->MenuItemClick(3);
  EXPECT_EQ(manager->CurrentLexer(), pascal);
  EXPECT_TRUE(menu.Items[4].Checked);
  EXPECT_FALSE(menu.Items[2].Checked);
  manager->MenuItemClick(-1);
  EXPECT_EQ(manager->CurrentLexer(), nullptr);
  EXPECT_TRUE(menu.Items[2].Checked);
  EXPECT_EQ(lexerChanges, 2);

  // An empty caption removes the plain text entry, which would otherwise outlive the lexers.
  manager->SetMenuPlainText(QString());
  manager->Clear();
  ASSERT_EQ(menu.Items.size(), 1u) << "nothing generated is left, not even the separator";
}

TEST_F(SyntaxManager, LibraryRoundTripKeepsEveryLexerProperty)
{
  TLibSyntAnalyzer* sub = Add("Sub", "", true);
  TLibSyntAnalyzer* lexer = Add("Lang::Main", "main mn");
  TSyntaxFormat* style = lexer->Formats()->Add();
  style->SetDisplayName(QStringLiteral("Keyword"));
  // Changes are made to a copy, so they reach the style only through SetFont.
  TFont font = style->Font();
  font.SetStyle(fsBold | fsItalic);
  font.SetColor(clNavy);
  style->SetFont(font);
  style->SetBgColor(RGB(1, 2, 3));
  TTokenRule* rule = lexer->TokenRules()->Add();
  // Holds a letter outside Latin-1 and the quote character that also delimits strings in the file,
  // so both the encoding and the quoting have to survive.
  rule->SetExpression(QStringLiteral("\u0414\\w+|'[^']*'"));
  rule->SetStyleName(QStringLiteral("Keyword"));
  TTagBlockCondition* block = lexer->BlockRules()->Add();
  block->SetBlockType(btRangeStart);
  TSingleTagCondition* cond = block->ConditionList()->Add();
  cond->TagList()->Add(QStringLiteral("begin"));
  cond->SetCondType(tcNotEqual);
  TCodeTemplate* tpl = lexer->CodeTemplates()->Add();
  tpl->SetName(QStringLiteral("for"));
  tpl->Code()->Add(QStringLiteral("f\u00FCr i := 1 to n \u2192"));
  TSubAnalyzerRule* subRule = lexer->SubAnalyzers()->Add();
  subRule->SetStartExpression(QStringLiteral("<\\?"));
  subRule->SetSyntAnalyzer(sub);
  lexer->SetLineComment(QStringLiteral("\u2014"));

  const QByteArray saved = SaveBytes(*manager);
  EXPECT_TRUE(saved.startsWith("object SyntaxManager1: TSyntaxManager\r\n  object SyntAnal1: TLibSyntAnalyzer\r\n"))
    << "the file holds no manager properties";

  // A form of its own keeps the loaded component names from clashing with those of the first
  // library.
  TComponent otherForm;
  auto* other = new TSyntaxManager(&otherForm);
  other->SetName(QStringLiteral("SyntaxManager1"));
  LoadBytes(*other, saved);
  EXPECT_FALSE(other->Modified());
  ASSERT_EQ(other->Count(), 2);
  // Equal bytes prove only that whatever was written is read back. A property missing from both
  // files would go unnoticed, which is why values are also compared with the original objects
  // below.
  EXPECT_EQ(SaveBytes(*other), saved);
  TLibSyntAnalyzer* back = other->Items(1);
  EXPECT_EQ(back->TokenRules()->Items(0)->Expression(), rule->Expression());
  EXPECT_EQ(back->CodeTemplates()->Items(0)->Code()->Strings(0), tpl->Code()->Strings(0));
  // The reference must lead to the loaded copy of the sub-lexer, not to the one in the first
  // library.
  EXPECT_EQ(back->SubAnalyzers()->Items(0)->SyntAnalyzer(), other->Items(0));
  EXPECT_EQ(back->LineComment(), QStringLiteral("\u2014"));
  EXPECT_EQ(back->Formats()->ItemByName(QStringLiteral("Keyword"))->Font().Style(), fsBold | fsItalic);
}

TEST_F(SyntaxManager, DuplicateNamesAndReadErrorsInALibraryFile)
{
  const QByteArray file =
    "object SyntaxManager1: TSyntaxManager\r\n"
    "  object SyntAnal7: TLibSyntAnalyzer\r\n"
    "    LexerName = 'One'\r\n"
    "  end\r\n"
    "  object SyntAnal7: TLibSyntAnalyzer\r\n"
    "    LexerName = 'Two'\r\n"
    "    NoSuchProperty = 1\r\n"
    "    Extentions = 'two'\r\n"
    "  end\r\n"
    "end\r\n";
  {
    // The inner block ends the life of this answer, so the second load below runs without it.
    TAnswer yes(mrYes);
    LoadBytes(*manager, file);
    // The repeated name raises no question: the second lexer just gets a new name made from its
    // class. Only the unknown property asks, and after "yes" reading goes on with the next
    // property.
    ASSERT_EQ(yes.Requests.size(), 1u);
    EXPECT_TRUE(yes.Requests[0].Text.startsWith(
      QStringLiteral("Error in lexer: LibSyntAnalyzer1. Error reading LibSyntAnalyzer1.NoSuchProperty: "
                     "Property NoSuchProperty does not exist on line 7")))
      << yes.Requests[0].Text.toStdString();
    EXPECT_TRUE(yes.Requests[0].Text.endsWith(QStringLiteral("\nIgnore this error?")));
  }
  ASSERT_EQ(manager->Count(), 2);
  EXPECT_EQ(manager->Items(0)->Name(), QStringLiteral("SyntAnal7"));
  EXPECT_EQ(manager->Items(1)->Name(), QStringLiteral("LibSyntAnalyzer1"));
  EXPECT_EQ(manager->Items(1)->Extentions(), QStringLiteral("two"));

  // Without anyone to ask the error ends the load; the lexers read so far
  // stay and the library is not marked modified.
  EXPECT_THROW(LoadBytes(*manager, file), EReadError);
  // Two and not four: loading replaces the lexers that were there.
  EXPECT_EQ(manager->Count(), 2);
  EXPECT_FALSE(manager->Modified());
}

// LoadFromStream shows the error itself and does not throw. Column 15 is the opening quote of the
// unclosed string, and since that value was never assigned the message still names "Broken".
TEST_F(SyntaxManager, ALibraryLexerReportsItsOwnLoadingError)
{
  TLibSyntAnalyzer* lexer = Add("Broken", "b");
  TAnswer ok(mrOk);
  TMemoryStream stream;
  stream.WriteBytes("object X: TLibSyntAnalyzer\r\n  Extentions = 'new'\r\n  LexerName = 'open\r\nend\r\n");
  stream.Seek(0, soFromBeginning);
  lexer->LoadFromStream(stream);
  ASSERT_EQ(ok.Requests.size(), 1u);
  EXPECT_EQ(ok.Requests[0].Caption, QStringLiteral("Lexer loading error"));
  EXPECT_EQ(ok.Requests[0].Text, QStringLiteral("Error occurs during loading lexer \"Broken\". Error:\r\n"
                                                "Invalid string constant on line 3, column 15"));
  EXPECT_EQ(lexer->Extentions(), QStringLiteral("new")) << "what was read stays";
}

TEST_F(SyntaxManager, ExpressionsOfALoadedLibraryCompileAtFirstUse)
{
  TLibSyntAnalyzer* lexer = Add("L", "l");
  lexer->TokenRules()->Add()->SetExpression(QStringLiteral("\\w+"));
  // Setting a broken expression directly reports it at once, so the report is swallowed here.
  // Despite its name, the variable holds the provider that was in place before.
  TErrorProvider quiet = SetErrorProvider([](const QString&) {});
  lexer->TokenRules()->Add()->SetExpression(QStringLiteral("(a"));
  SetErrorProvider(quiet);
  const QByteArray bytes = SaveBytes(*manager);

  TComponent owner;
  auto* loaded = new TSyntaxManager(&owner);
  QStringList shown;
  const TErrorProvider previous = SetErrorProvider([&shown](const QString& m) { shown << m; });
  LoadBytes(*loaded, bytes);
  SetErrorProvider(previous);
  EXPECT_TRUE(shown.isEmpty()) << "a file's expressions are not compiled while it is read";
  ASSERT_EQ(loaded->Count(), 1);
  TTokenRule* word = loaded->Items(0)->TokenRules()->Items(0);
  TTokenRule* broken = loaded->Items(0)->TokenRules()->Items(1);
  // Positions count from 1. The first match attempt compiles the expression; a broken one then
  // matches nothing and is marked invalid.
  EXPECT_EQ(word->MatchLength(QStringLiteral("abc def"), 1), 3);
  EXPECT_EQ(broken->MatchLength(QStringLiteral("a"), 1), 0);
  EXPECT_TRUE(broken->IsInvalid());
}

TEST_F(SyntaxManager, StyleFileHoldsItsStyles)
{
  TSyntStyles styles;
  styles.SetName(QStringLiteral("Styles"));
  styles.Styles()->Add()->SetDisplayName(QStringLiteral("Comment"));
  const QString file = dir.filePath(QStringLiteral("s.zns"));
  styles.SaveToFile(file);
  // A separate object reads the file, so the style found in it can only have come from there.
  TSyntStyles back;
  back.LoadFromFile(file);
  ASSERT_EQ(back.Styles()->Count(), 1);
  EXPECT_EQ(back.Styles()->Items(0)->DisplayName(), QStringLiteral("Comment"));
}

} // namespace
} // namespace zn
