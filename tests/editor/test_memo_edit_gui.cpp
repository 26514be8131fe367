// The editing primitives: fill for virtual space, line-break pairs, veto
// events, undo records and groups, read-only styles, and how stored
// positions follow changes of the text.
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntManager.h"
#include <QCoreApplication>
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntTextSource.h"

using namespace zn;
using namespace zn::test;

namespace {

// Answers a read-only style over [From, To).
class TReadOnlyRange : public TComponent, public IStyleProvider
{
public:
  TReadOnlyRange(int from, int to) : From(from), To(to)
  {
    Style.SetReadOnly(true);
  }
  // Besides filling the list, the result tells how far the answer holds: To inside the range, From
  // before it, and -1 when nothing follows. With the range 3 to 6, position 4 adds the style and
  // returns 6, position 0 adds nothing and returns 3, and position 6 returns -1.
  int GetStyleEntries(int Pos, TStyleEntries& List) override
  {
    if (Pos >= From && Pos < To) {
      List.push_back({&Style, From, To, 0});
      return To;
    }
    return Pos < From ? From : -1;
  }
  void PrepareUpTo(int) override {}

  int From, To;
  TSyntaxFormat Style;
};

} // namespace

using MemoEdit = MemoTest;

TEST_F(MemoEdit, TypingInVirtualSpaceFillsFirst)
{
  SetText(QStringLiteral("abc"));
  // Column 6 is three past the end of the line, so three spaces go in before the x and the caret
  // ends at 7.
  Memo->SetCaretPos({6, 0});
  char16_t x = u'x';
  Memo->ExecCommand(smChar, &x);
  EXPECT_EQ(Text(), QStringLiteral("abc   x"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{7, 0}));

  AddOptionsEx(soVirtualCaretPos);
  SetText(QStringLiteral("abc"));
  // The text has only row 0, so reaching row 2, column 1 takes two line breaks and one space
  // before the x.
  Memo->SetCaretPos({1, 2});
  Memo->ExecCommand(smChar, &x);
  EXPECT_EQ(Text(), QStringLiteral("abc\r\n\r\n x"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 2}));
}

TEST_F(MemoEdit, LineBreakPairsAreNeverSplit)
{
  SetText(QStringLiteral("ab\r\ncd"));
  Memo->SetCaretPos({0, 1});
  // The caret is right after the LF at offset 3. Backspace removes CR and LF together, which joins
  // the lines and puts the caret at column 2.
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_EQ(Text(), QStringLiteral("abcd"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 0}));
  // A deletion ending between CR and LF takes the LF too.
  SetText(QStringLiteral("ab\r\ncd"));
  Memo->SetCaretPos({1, 0});
  // From offset 1, two characters are b and the CR at 2. The deletion grows to three, since a lone
  // LF would otherwise stay behind.
  Memo->DeleteText(2);
  EXPECT_EQ(Text(), QStringLiteral("acd"));
  // Replacing the CR alone replaces the whole break; text put between CR
  // and LF goes after the pair, and undo finds it there.
  SetText(QStringLiteral("ab\r\ncd"));
  Memo->ReplaceText(2, 1, QStringLiteral("-"));
  EXPECT_EQ(Text(), QStringLiteral("ab-cd"));
  SetText(QStringLiteral("ab\r\ncd"));
  // Offset 3 is between CR and LF, so the X lands at 4. The undo record must hold 4 as well: with
  // 3, undo would take out the LF and leave the X.
  Memo->ReplaceText(3, 0, QStringLiteral("X"));
  EXPECT_EQ(Text(), QStringLiteral("ab\r\nXcd"));
  Memo->Undo();
  EXPECT_EQ(Text(), QStringLiteral("ab\r\ncd"));
}

TEST_F(MemoEdit, VetoEventsMayChangeOrRefuse)
{
  SetText(QStringLiteral("hello"));
  // Position and text come by reference, and what the handler writes is what gets inserted: x at 5
  // goes in as X at 0. Clearing accept drops the insertion, whatever was written to the other two.
  Memo->OnBeforeInsert = [](TCustomSyntaxMemo*, int& pos, QString& s, bool& accept) {
    EXPECT_TRUE(accept);
    if (s == QStringLiteral("!"))
      accept = false;
    s = s.toUpper();
    pos = 0;
  };
  Memo->SetCaretPos({5, 0});
  Memo->InsertText(QStringLiteral("x"));
  EXPECT_EQ(Text(), QStringLiteral("Xhello"));
  Memo->InsertText(QStringLiteral("!"));
  EXPECT_EQ(Text(), QStringLiteral("Xhello"));

  int asked = 0;
  Memo->OnBeforeDelete = [&](TCustomSyntaxMemo*, int& pos, int& count, bool& accept) {
    ++asked;
    // Backspace with the caret at 6 is announced as one character starting at 5, not as a negative
    // count from the caret.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(count, 1);
    accept = false;
  };
  Memo->SetCaretPos({6, 0});
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Text(), QStringLiteral("Xhello"));
}

TEST_F(MemoEdit, PrimitivesLeaveUndoRecords)
{
  SetText(QStringLiteral("hello world"));
  TSyntMemoStrings& lines = Memo->Lines();
  Memo->SetCaretPos({5, 0});
  Memo->InsertText(QStringLiteral(","));
  // Exactly one record also means that SetText left none. The check is an ASSERT because the next
  // lines index the record.
  ASSERT_EQ(lines.UndoCount(), 1);
  EXPECT_EQ(lines.UndoRec(0).Kind, 0);
  EXPECT_EQ(lines.UndoRec(0).Position, 5);
  EXPECT_EQ(lines.UndoRec(0).InsertedText, QStringLiteral(","));
  EXPECT_TRUE(lines.UndoRec(0).CaretAfter);

  Memo->ExecCommand(smDeleteLastChar);
  ASSERT_EQ(lines.UndoCount(), 2);
  // Kind tells a deletion (1) from the insertion above (0), and the text is kept in the field that
  // matches.
  EXPECT_EQ(lines.UndoRec(1).Kind, 1);
  EXPECT_EQ(lines.UndoRec(1).RemovedText, QStringLiteral(","));
  EXPECT_TRUE(lines.UndoRec(1).CaretAfter);

  EXPECT_TRUE(Memo->ReplaceText(0, 5, QStringLiteral("HOWDY")));
  // A replacement is a single record with both texts, which is why one Undo below brings back
  // hello and one Redo HOWDY.
  ASSERT_EQ(lines.UndoCount(), 3);
  EXPECT_EQ(lines.UndoRec(2).InsertedText, QStringLiteral("HOWDY"));
  EXPECT_EQ(lines.UndoRec(2).RemovedText, QStringLiteral("hello"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{5, 0})); // replace does not move the caret

  Memo->Undo();
  EXPECT_EQ(Text(), QStringLiteral("hello world"));
  Memo->Redo();
  EXPECT_EQ(Text(), QStringLiteral("HOWDY world"));
}

TEST_F(MemoEdit, OneBracketIsOneUndoGroup)
{
  SetText(QStringLiteral("abc"));
  Memo->BeginUpdate();
  Memo->SetCaretPos({3, 0});
  Memo->InsertText(QStringLiteral("1"));
  Memo->SetCaretPos({0, 0});
  Memo->InsertText(QStringLiteral("2"));
  // The nested pair must not open or close a group of its own; the deletion inside it has to join
  // the outer group, or the single Undo below would not restore abc.
  Memo->BeginUpdate();
  // The caret is at 1 after the 2 was inserted, so this removes the a: 2abc1 becomes 2bc1.
  Memo->DeleteText(1);
  Memo->EndUpdate();
  Memo->EndUpdate();
  EXPECT_EQ(Text(), QStringLiteral("2bc1"));
  EXPECT_TRUE(Memo->Undo());
  EXPECT_EQ(Text(), QStringLiteral("abc"));
  EXPECT_FALSE(Memo->CanUndo());
}

TEST_F(MemoEdit, GroupedUndoTakesConsecutiveTyping)
{
  SetText(QString());
  for (char16_t c : u"abc") {
    // Iterating over the literal also visits its terminating zero, which must not be sent as a
    // typed character.
    if (c)
      Memo->ExecCommand(smChar, &c);
  }
  Memo->SetCaretPos({0, 0});
  char16_t z = u'z';
  Memo->ExecCommand(smChar, &z);
  EXPECT_EQ(Text(), QStringLiteral("zabc"));
  Memo->Undo(); // the typing at another place is its own step
  EXPECT_EQ(Text(), QStringLiteral("abc"));
  Memo->Undo();
  EXPECT_EQ(Text(), QString());
  RemoveOptions(soGroupUndo);
  Memo->Redo();
  EXPECT_EQ(Text(), QStringLiteral("a")); // redo is not grouped by default
  // The first Redo brought back only the a, so b and c take one call each. The z typed at the
  // start is still waiting to be redone.
  Memo->Redo();
  Memo->Redo();
  EXPECT_EQ(Text(), QStringLiteral("abc"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
}

TEST_F(MemoEdit, ReadOnlyStylesGuardTheirText)
{
  SetText(QStringLiteral("abcdefgh"));
  TReadOnlyRange range(3, 6); // "def"
  Memo->AddPlugin(&range);
  struct Case { int Pos; bool Insert; };
  // Inserting at 3 or 6 only touches an edge of the guarded range and is allowed; at 4 and 5 there
  // is guarded text on both sides.
  const Case inserts[] = {{0, true}, {3, true}, {4, false}, {5, false}, {6, true}, {8, true}};
  for (const Case& c : inserts)
    EXPECT_EQ(Memo->CanInsert(c.Pos), c.Insert) << c.Pos;
  EXPECT_TRUE(Memo->CanDelete(0, 3));
  // Characters 2 and 3 would go, and 3 is guarded. One guarded character refuses the whole
  // deletion, while 0 to 2 and 6 to 7 just miss the range.
  EXPECT_FALSE(Memo->CanDelete(2, 2));
  EXPECT_FALSE(Memo->CanDelete(5, 3));
  EXPECT_TRUE(Memo->CanDelete(6, 2));
  // A stream selection over the range cannot be cleared; a column block
  // loses only its writable parts.
  Memo->SetSelection(1, 6);
  Memo->ClearSelection();
  EXPECT_EQ(Text(), QStringLiteral("abcdefgh"));
  // Columns 1 up to 7 hold b to g. Only b, c and g are writable, so def stays between a and h.
  Memo->SetSelRect({1, 0, 7, 0});
  Memo->ClearSelection();
  EXPECT_EQ(Text(), QStringLiteral("adefh"));
  AddOptionsEx(soNoReadOnly);
  EXPECT_TRUE(Memo->CanInsert(4));
  // The option lifts the guard of styles, but not the editor's own read-only state, which refuses
  // even a deletion of zero characters.
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Memo->CanInsert(0));
  EXPECT_FALSE(Memo->CanDelete(0, 1));
  EXPECT_FALSE(Memo->CanDelete(0, 0));
  // The plugin is a local and goes before the fixture's editor, so it is detached first.
  Memo->RemovePlugin(&range);
}

// The read-only question is answered from the styles and ranges that can
// give a read-only style; each of them still guards its text, and a text
// none of them covers is free however much of it is selected.
TEST_F(MemoEdit, ReadOnlyStylesOfEachSourceGuardTheirText)
{
  enum TSource { rsNone, rsToken, rsUserRange, rsSubLexer };
  for (TSource source : {rsNone, rsToken, rsUserRange, rsSubLexer}) {
    SCOPED_TRACE(int(source));
    TSyntAnalyzer lexer, sub;
    TSyntStyles userStyles;
    for (TSyntAnalyzer* l : {&lexer, &sub}) {
      TSyntaxFormat* locked = l->Formats()->Add();
      locked->SetDisplayName(QStringLiteral("Locked"));
      // For rsSubLexer only the sub-lexer's style is locked, for rsToken and rsUserRange only the
      // main lexer's, and for rsNone neither.
      locked->SetReadOnly(source != rsNone && (l == &sub) == (source == rsSubLexer));
      TTokenRule* rule = l->TokenRules()->Add();
      rule->SetExpression(QStringLiteral("@\\w+"));
      // With rsUserRange the rule names no style, so the locked style is unused and the guard can
      // come only from the user range.
      rule->SetStyleName(source == rsToken || source == rsSubLexer ? QStringLiteral("Locked") : QString());
    }
    if (source == rsSubLexer) {
      TSubAnalyzerRule* rule = lexer.SubAnalyzers()->Add();
      rule->SetStartExpression(QStringLiteral("<"));
      rule->SetEndExpression(QStringLiteral(">"));
      rule->SetSyntAnalyzer(&sub);
    }
    Memo->SetSyntaxAnalyzer(&lexer);
    // Both texts have nine characters with @cd at 3 to 5, so the same offsets serve all sources
    // below.
    SetText(source == rsSubLexer ? QStringLiteral("ab<@cd>ef") : QStringLiteral("ab @cd ef"));
    // The token styles depend on the analysis, so it is run to its end and pending events are
    // delivered before the editor is asked.
    Memo->Source().SyntClient()->CompleteAnalysis();
    Memo->Source().SyntClient()->WaitForFinish();
    QCoreApplication::processEvents();
    if (source == rsUserRange) {
      TSyntaxFormat* style = userStyles.Styles()->Add();
      style->SetDisplayName(QStringLiteral("Guard"));
      style->SetReadOnly(true);
      Memo->SetUserStyles(&userStyles);
      Memo->UserRanges()->AddUserRange(3, 6, {}, QStringLiteral("Guard"), false);
    }
    const bool guarded = source != rsNone;
    // Position 5 is between c and d, inside the guarded token. The deletions below overlap it from
    // 2 to 4 and over the whole text, while 0 to 1 and 7 to 8 stay clear of it.
    EXPECT_EQ(Memo->CanInsert(5), !guarded);
    EXPECT_EQ(Memo->CanDelete(2, 3), !guarded);
    EXPECT_EQ(Memo->CanDelete(0, 9), !guarded);
    EXPECT_TRUE(Memo->CanDelete(0, 2));
    EXPECT_TRUE(Memo->CanDelete(7, 2));
    Memo->SetSelRect({0, 0, 9, 0});
    Memo->ClearSelection();
    EXPECT_EQ(Text(), guarded ? QStringLiteral("@cd") : QString());
    // The styles and lexers are locals of this pass and the editor lives on, so it lets go of them
    // before the next pass.
    Memo->UserRanges()->Clear();
    Memo->SetUserStyles(nullptr);
    Memo->SetSyntaxAnalyzer(nullptr);
  }
}

TEST_F(MemoEdit, ClearingAColumnBlockSkipsShortRows)
{
  SetText(QStringLiteral("abcdef\nab\nabcdef"));
  // The block spans columns 2 up to 4. Row 1 ends at column 2 and has nothing inside it, so it
  // must stay as it is, without being padded.
  Memo->SetSelRect({2, 0, 4, 2});
  Memo->ClearSelection();
  EXPECT_EQ(Text(), QStringLiteral("abef\nab\nabef"));
  EXPECT_FALSE(Memo->HaveSelection());
}

TEST_F(MemoEdit, SelectionFollowsEditsOnlyWhenPersistent)
{
  SetText(QStringLiteral("0123456789"));
  // Selects 456, inserts two characters at 1, ahead of the selection, and returns where the
  // selection is afterwards.
  auto editBefore = [&](bool persistent) {
    persistent ? AddOptions(soPersistentBlocks) : RemoveOptions(soPersistentBlocks);
    SetText(QStringLiteral("0123456789"));
    Memo->SetSelection(4, 3, true);
    Memo->ReplaceText(1, 0, QStringLiteral("ab"));
    return std::pair(Memo->SelStart(), Memo->SelLength());
  };
  // The start moves by the two inserted characters, from 4 to 6, and the length stays 3.
  EXPECT_EQ(editBefore(true), std::pair(6, 3));
  EXPECT_EQ(editBefore(false).second, 0);
  // A deletion over the start pulls it back to the change position.
  AddOptions(soPersistentBlocks);
  SetText(QStringLiteral("0123456789"));
  Memo->SetSelection(4, 3, true);
  // Characters 2, 3 and 4 go, and with them the first of the selected 456. What is left, 56, now
  // starts at 2.
  Memo->ReplaceText(2, 3, QString());
  EXPECT_EQ(Memo->SelStart(), 2);
  EXPECT_EQ(Memo->SelLength(), 2);
}

TEST_F(MemoEdit, EventsReportEveryChange)
{
  SetText(QStringLiteral("ab\ncd"));
  std::vector<std::tuple<int, int, int>> changes;
  int onChange = 0;
  Memo->OnTextChanged = [&](TCustomSyntaxMemo*, int pos, int count, int lines) { changes.emplace_back(pos, count, lines); };
  Memo->OnChange = [&](TCustomSyntaxMemo*) { ++onChange; };
  Memo->SetCaretPos({1, 0});
  Memo->InsertText(QStringLiteral("X\r\nY"));
  // The inserted break made cd row 2, so deleting backwards from its start takes the single LF
  // before it.
  Memo->SetCaretPos({0, 2});
  Memo->DeleteText(-1);
  ASSERT_EQ(changes.size(), 2u);
  // Position 1, four characters counting both CR and LF, and one line added.
  EXPECT_EQ(changes[0], std::make_tuple(1, 4, 1));
  // A deletion is reported with a negative count.
  EXPECT_EQ(std::get<1>(changes[1]), -1);
  EXPECT_EQ(onChange, 2);
}

TEST_F(MemoEdit, TwoEditorsOnOneSourceKeepTheirOwnCarets)
{
  TSyntTextSource source;
  source.Lines().SetTextStr(QStringLiteral("shared text"));
  // Declared after the source it links to, so it is destroyed first, while the source still
  // exists.
  TSyntaxMemo other;
  Memo->SetTextSource(&source);
  other.SetTextSource(&source);
  other.SetCaretPos({6, 0});
  Memo->SetCaretPos({0, 0});
  Memo->InsertText(QStringLiteral(">> "));
  EXPECT_EQ(other.Text(), QStringLiteral(">> shared text"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
  // The other caret keeps its column although three characters went in ahead of it; only the
  // editor that made the change moves its caret.
  EXPECT_EQ(other.CaretPos(), (TPoint{6, 0}));
  source.SetReadOnly(true);
  EXPECT_TRUE(other.ReadOnly());
  // Destroying the source returns the editors to their own buffers.
  Memo->SetTextSource(nullptr);
  EXPECT_EQ(Text(), QString());
}

TEST_F(MemoEdit, OverwriteModeReplacesInsideTheLine)
{
  SetText(QStringLiteral("abc"));
  Memo->SetReplaceMode(true);
  char16_t c = u'X';
  Memo->ExecCommand(smChar, &c);
  Memo->ExecCommand(smChar, &c);
  // At the end of the line there is nothing to overwrite, so the third X is appended instead of
  // replacing c.
  Memo->SetCaretPos({3, 0});
  Memo->ExecCommand(smChar, &c);
  EXPECT_EQ(Text(), QStringLiteral("XXcX"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{4, 0}));
}

TEST_F(MemoEdit, BackspaceUnindentsToTheLineAbove)
{
  SetText(QStringLiteral("a\n  b\n      c"));
  Memo->SetCaretPos({6, 2});
  // The caret is at the first character after the indent, so Backspace removes four spaces at
  // once, from column 6 to the indent of 2 above.
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_EQ(Line(2), QStringLiteral("  c"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 2}));
}

TEST_F(MemoEdit, NewLineIndentsLikeTheLineAbove)
{
  SetText(QStringLiteral("    abc"));
  Memo->SetCaretPos({7, 0});
  // The new line takes over the four leading spaces, and the caret goes behind them.
  Memo->ExecCommand(smLineBreak);
  EXPECT_EQ(Text(), QStringLiteral("    abc\r\n    "));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{4, 1}));
}

TEST_F(MemoEdit, ModifiedHandlerFollowsTheBufferInUse)
{
  SetText(QStringLiteral("abc"));
  // Clears the flag first, so that the insertion below really changes it and the handler is
  // called.
  Memo->SetModified(false);
  int told = 0;
  Memo->SetOnModifiedChanged([&](TCustomSyntaxMemo* sender) {
    EXPECT_EQ(sender, Memo.get());
    ++told;
  });
  Memo->InsertText(QStringLiteral("x"));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(Memo->Modified());
  // A linked source without a handler of its own gets the editor's.
  TSyntTextSource source;
  Memo->SetTextSource(&source);
  // Counted after linking, so a report caused by the switch itself cannot pass for one caused by
  // the insertion.
  const int before = told;
  Memo->InsertText(QStringLiteral("y"));
  EXPECT_GT(told, before);
  // The shared buffer outlives the editor without calling into it.
  Memo.reset();
  source.Lines().InsertText(QStringLiteral("z"), 0);
  // The source would otherwise keep a handler whose editor is gone.
  EXPECT_FALSE(source.Lines().OnModifiedChanged);
}
