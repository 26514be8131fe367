// User ranges: lines, the derived lists, edits, styles and the painting
// and folding queries.
#include "znMemoFixture.h"
#include "editor/znSyncEdit.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include <QTemporaryDir>

using namespace zn;
using namespace zn::test;

namespace {

class UserRanges : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    SetText(QStringLiteral("line0\nline1\nline2\nline3\nline4\nline5\nline6\nline7\nline8"));
    Ranges = Memo->UserRanges();
  }
  // Asks the editor anew on each call, so after an edit the same line number can yield a different
  // offset; take the value once the text is in place.
  int LineStart(int line) const { return Memo->CaretPosToStrPos({0, line}); }
  TSyntaxFormat* AddStyle(const QString& name)
  {
    auto* f = static_cast<TSyntaxFormat*>(Styles.Styles()->Add());
    f->SetDisplayName(name);
    return f;
  }

  TUserRanges* Ranges = nullptr;
  TSyntStyles Styles;
};

} // namespace

TEST_F(UserRanges, LinesFollowPositionsAndBack)
{
  TUserRange* r = Ranges->AddUserRange(LineStart(2), LineStart(5), {}, QString(), false);
  EXPECT_EQ(r->StartLine(), 2);
  EXPECT_EQ(r->EndLine(), 4);
  r->SetEndLine(6);
  EXPECT_EQ(r->EndPos(), LineStart(7));
  // Nine lines are numbered 0 to 8, so both 9 here and -1 below are out of range and leave the end
  // where it was.
  r->SetEndLine(Memo->LineCount());
  EXPECT_EQ(r->EndPos(), LineStart(7));
  r->SetEndLine(-1);
  EXPECT_EQ(r->EndPos(), LineStart(7));
  r->SetStartLine(1);
  EXPECT_EQ(r->StartPos(), LineStart(1));
  r->SetEndPos(LineStart(3) + 2);
  EXPECT_EQ(r->EndLine(), 3);
}

TEST_F(UserRanges, DerivedListsFollowTheProperties)
{
  TUserRange* a = Ranges->AddUserRange(0, 3, {}, QStringLiteral("S"), true);
  TUserRange* b = Ranges->AddUserRange(4, 8, lbbBottom, QString(), false);
  b->SetStyle(QStringLiteral("T"));
  EXPECT_EQ(Ranges->StyledRanges(), (std::vector<TUserRange*>{a, b}));
  EXPECT_EQ(Ranges->CollapsibleRanges(), (std::vector<TUserRange*>{a}));
  EXPECT_EQ(Ranges->LineBreakRanges(), (std::vector<TUserRange*>{b}));
  // Losing the style takes a out of the list and regaining it appends a at the back, so the order
  // becomes b, a although a starts earlier in the text.
  a->SetStyle(QString());
  a->SetStyle(QStringLiteral("S"));
  EXPECT_EQ(Ranges->StyledRanges(), (std::vector<TUserRange*>{b, a}));
  // Deleting a range directly is enough to take it out of the derived lists as well.
  delete b;
  EXPECT_EQ(Ranges->StyledRanges(), (std::vector<TUserRange*>{a}));
  EXPECT_TRUE(Ranges->LineBreakRanges().empty());
  a->SetCollapsable(false);
  EXPECT_TRUE(Ranges->CollapsibleRanges().empty());
  Ranges->Clear();
  EXPECT_TRUE(Ranges->StyledRanges().empty());
}

TEST_F(UserRanges, RangesMoveWithEditsAndGoWhenEmpty)
{
  const struct
  {
    // Each case starts with the range [10, 20). With {8, 4} characters 8 to 11 go: the start falls
    // back to 8 and the end shifts by 4 to 16. With {15, 10} the end lies in the deleted part and
    // drops to 15. A deletion from 20 on touches nothing because the end is exclusive.
    int DeleteFrom, DeleteCount, Start, End; // range [Start, End) afterwards; -1: gone
  } cases[] = {
    {0, 2, 8, 18},  // before: shifts
    {20, 5, 10, 20}, // after: stays
    {8, 20, -1, -1}, // covers it: destroyed
    {8, 4, 8, 16},  // overlaps the start: start moves to the deletion point
    {15, 10, 10, 15}, // overlaps the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DeleteFrom);
    SetText(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"));
    Ranges->Clear();
    Ranges->AddUserRange(10, 20, {}, QString(), false);
    Memo->ReplaceText(c.DeleteFrom, c.DeleteCount, QString());
    if (c.Start < 0) {
      EXPECT_EQ(Ranges->Count(), 0);
      continue;
    }
    ASSERT_EQ(Ranges->Count(), 1);
    EXPECT_EQ(Ranges->Items(0)->StartPos(), c.Start);
    EXPECT_EQ(Ranges->Items(0)->EndPos(), c.End);
  }
  // Inserting a line before moves the lines too.
  SetText(QStringLiteral("a\nb\nc\nd"));
  Ranges->Clear();
  TUserRange* r = Ranges->AddUserRange(LineStart(1), LineStart(3), {}, QString(), false);
  Memo->ReplaceText(0, 0, QStringLiteral("new\n"));
  EXPECT_EQ(r->StartLine(), 2);
  EXPECT_EQ(r->EndLine(), 3);
}

TEST_F(UserRanges, NestedStyledRangesBothColourAndTheInnerOneIsFound)
{
  TSyntaxFormat* outer = AddStyle(QStringLiteral("Outer"));
  TSyntaxFormat* inner = AddStyle(QStringLiteral("Inner"));
  Memo->SetUserStyles(&Styles);
  TUserRange* o = Ranges->AddUserRange(2, 20, {}, QStringLiteral("Outer"), false);
  TUserRange* i = Ranges->AddUserRange(5, 9, {}, QStringLiteral("Inner"), false);
  // Covers position 6 as well, but its style name resolves to nothing: it adds no entry, and its
  // end at 7 does not shorten the run reported below.
  Ranges->AddUserRange(6, 7, {}, QStringLiteral("Unknown"), false);
  TStyleEntries list;
  const int next = Ranges->GetStyleEntries(6, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Style, inner);
  EXPECT_EQ(list[1].Style, outer);
  // The return value is the next position where the styling changes, here the end of the inner
  // range; asked before the outer range, it is that range's start, 2.
  EXPECT_EQ(next, 9);
  list.clear();
  EXPECT_EQ(Ranges->GetStyleEntries(0, list), 2);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Ranges->UserRangeAt(8), i);
  EXPECT_EQ(Ranges->UserRangeAt(12), o);
  // The second argument is a length, so 5 and 4 match the range from 5 to 9.
  EXPECT_EQ(Ranges->UserRangeExact(5, 4), i);
  EXPECT_EQ(Ranges->UserRangeExact(5, 3), nullptr);

  Ranges->SetActive(false);
  list.clear();
  EXPECT_EQ(Ranges->GetStyleEntries(6, list), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Ranges->UserRangeAt(6), nullptr);
}

TEST_F(UserRanges, StylesComeFromUserStylesThenTheLexer)
{
  TSyntAnalyzer lexer;
  auto* lexerStyle = static_cast<TSyntaxFormat*>(lexer.Formats()->Add());
  lexerStyle->SetDisplayName(QStringLiteral("Shared"));
  Memo->SetSyntaxAnalyzer(&lexer);
  // No user styles are set yet, so the name is found among the lexer's formats; once both sides
  // have it, the user style wins.
  EXPECT_EQ(Ranges->FindStyle(QStringLiteral("Shared")), lexerStyle);
  TSyntaxFormat* mine = AddStyle(QStringLiteral("Shared"));
  Memo->SetUserStyles(&Styles);
  EXPECT_EQ(Ranges->FindStyle(QStringLiteral("Shared")), mine);
  EXPECT_EQ(Ranges->FindStyle(QStringLiteral("shared")), nullptr);
  // The lexer is a local that dies with this test body while the editor lives on in the fixture,
  // so it has to be detached first.
  Memo->SetSyntaxAnalyzer(nullptr);
}

TEST_F(UserRanges, SeparatorsHighlightsAndFolding)
{
  TSyntaxFormat* style = AddStyle(QStringLiteral("Mark"));
  style->SetFormatType(ftColor);
  style->SetBgColor(0x00FF00);
  TFont font = style->Font();
  font.SetColor(0x0000FF);
  style->SetFont(font);
  Memo->SetUserStyles(&Styles);
  TUserRange* r = Ranges->AddUserRange(LineStart(2), LineStart(5), lbbTop | lbbBottom, QStringLiteral("Mark"), true);
  r->SetLineBreakColor(123);
  EXPECT_EQ(Ranges->LineBreakColorAbove(2), 123);
  EXPECT_EQ(Ranges->LineBreakColorAbove(5), 123);
  EXPECT_EQ(Ranges->LineBreakColorAbove(3), clNone);

  TLineHighlightAttr attr;
  EXPECT_FALSE(Ranges->LineHighlight(3, attr));
  r->SetHighlightLines(true);
  EXPECT_TRUE(Ranges->LineHighlight(3, attr));
  EXPECT_EQ(attr.BgColor, 0x00FF00);
  EXPECT_EQ(attr.TextColor, 0x0000FF);
  style->SetFormatType(ftBackGround);
  // Clears the text colour left by the query above, so the clNone check sees only what a
  // background style fills in.
  attr = {};
  EXPECT_TRUE(Ranges->LineHighlight(4, attr));
  EXPECT_EQ(attr.TextColor, clNone);
  EXPECT_FALSE(Ranges->LineHighlight(5, attr));

  EXPECT_EQ(Ranges->CollapsibleAt(2), r);
  EXPECT_EQ(Ranges->CollapsibleAt(3), nullptr);
  const int states[] = {-3, -3, 0, -2, -1, -3};
  for (int line = 0; line < 6; ++line)
    EXPECT_EQ(Ranges->FoldingState(line), states[line]) << line;
}

TEST_F(UserRanges, SelectionAndCaretOperations)
{
  EXPECT_EQ(Memo->AddUserRangeFromSelection(false, QStringLiteral("S"), {}), nullptr);
  Memo->SetSelection(3, 6);
  TUserRange* r = Memo->AddUserRangeFromSelection(true, QStringLiteral("S"), lbbTop);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->StartPos(), 3);
  EXPECT_EQ(r->EndPos(), 9);
  EXPECT_TRUE(r->Collapsable());
  EXPECT_EQ(Memo->UserRangeAtCaret(), r);
  Memo->ResetSelection();
  Memo->SetCaretStrPos(5);
  EXPECT_EQ(Memo->UserRangeAtCaret(), r);
  Memo->SetCaretStrPos(10);
  EXPECT_EQ(Memo->UserRangeAtCaret(), nullptr);
}

TEST_F(UserRanges, FileRoundTripAndAssign)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("r.esi"));
  // The semicolon belongs to the style name and must not split it when the file is read back.
  Ranges->AddUserRange(1, 4, lbbBottom, QStringLiteral("A;B"), true)->SetTag(5);
  Ranges->AddUserRange(6, 12, {}, QString(), false)->SetHighlightLines(true);
  Ranges->SaveUserRanges(name);
  Ranges->Clear();
  Ranges->LoadUserRanges(name);
  ASSERT_EQ(Ranges->Count(), 2);
  EXPECT_EQ(Ranges->Items(0)->Style(), QStringLiteral("A;B"));
  EXPECT_EQ(Ranges->Items(0)->Tag(), 5);
  EXPECT_TRUE(Ranges->Items(1)->HighlightLines());

  TUserRange* copy = Ranges->Add();
  copy->Assign(*Ranges->Items(0));
  EXPECT_EQ(copy->StartPos(), 1);
  EXPECT_EQ(copy->EndPos(), 4);
  EXPECT_EQ(copy->Style(), QStringLiteral("A;B"));
  EXPECT_TRUE(copy->Collapsable());
  // Assign copies positions, style and the collapse flag but not the tag, which stays 0 although
  // the source has 5.
  EXPECT_EQ(copy->Tag(), 0);
}

TEST_F(UserRanges, TheEditorsStylesShowUserRangesSyncRangesAndSearchMarks)
{
  TSyntaxFormat* style = AddStyle(QStringLiteral("Mark"));
  Memo->SetUserStyles(&Styles);
  SetText(QStringLiteral("ab ab cd"));
  Ranges->AddUserRange(0, 2, {}, QStringLiteral("Mark"), false);
  ASSERT_TRUE(Memo->SyncEditing()->AddSyncRange(0, 5));
  Memo->AddSearchMark(1, 3, false);
  TStyleEntries list;
  Memo->Styles().GetStyleEntries(1, list);
  auto has = [&](const TSyntaxFormat* s, int priority) {
    return std::any_of(list.begin(), list.end(), [&](const TStyleEntry& e) { return e.Style == s && e.Priority == priority; });
  };
  EXPECT_TRUE(has(style, 0));
  EXPECT_TRUE(has(Memo->SyncEditing()->SyncRangeStyle(), 0));
  // The search mark is recognised by its priority, above the 0 that the user range and the sync
  // range have.
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const TStyleEntry& e) { return e.Priority > 0 && e.Style; }));
  list.clear();
  Memo->Styles().GetStyleEntries(6, list);
  EXPECT_FALSE(has(style, 0));
  EXPECT_FALSE(has(Memo->SyncEditing()->SyncRangeStyle(), 0));
}
