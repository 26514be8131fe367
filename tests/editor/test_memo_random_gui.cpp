// Random edits through every primitive and command path, checking after
// each step what must always hold: stored positions inside the text, the
// selection consistent with its mode, and undo leading back to the start.
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include <random>

using namespace zn;
using namespace zn::test;

namespace {

// What is wrong with the editor's state; empty when nothing is.
std::string Problem(TCustomSyntaxMemo& m)
{
  const int length = m.TextLength();
  if (m.SelStart() < 0 || m.SelLength() < 0 || m.SelStart() + m.SelLength() > length)
    return "selection outside the text";
  if (m.SelectMode() == msColumn && m.SelLength() != 0)
    return "stream length in column mode";
  if (m.CaretPos().X < 0 || m.CaretPos().Y < 0 || m.CaretPos().Y > std::max(0, m.LineCount() - 1))
    return "caret outside the lines";
  if (m.CaretStrPos() > length)
    return "caret beyond the text";
  if (m.TopLine() > std::max(0, m.LineCount() - 1))
    return "top line beyond the text";
  // No edit tears a CR from its LF.
  const QString text = m.Text();
  // Only an LF without a CR before it counts; a CR on its own passes. The test for i == 0 comes
  // first so that text[i - 1] is never read before the start.
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
      return "lone LF at " + std::to_string(i);
  return {};
}

} // namespace

using MemoRandom = MemoTest;

TEST_F(MemoRandom, EditsKeepPositionsValidAndUndoRestoresTheText)
{
  const QString start = QStringLiteral("alpha\tbeta\r\n  gamma delta\r\n\r\nepsilon");
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // A fixed seed gives the same numbers on each run, so the seed and step in a failure message
    // are enough to replay it.
    std::mt19937 random(seed);
    // Returns 0 to n - 1; an n below 1 counts as 1, which avoids a modulo by zero.
    auto pick = [&](int n) { return int(random() % unsigned(std::max(1, n))); };
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(300, 200);
    Memo->show();
    TSyntaxMemoOptions opt = Memo->Options();
    // The seeds mix the options: 1 adds only persistent blocks, 3 adds caret-in-text to them, and
    // 12 has caret-in-text and greedy selection without persistent blocks.
    if (seed % 2)
      opt |= soPersistentBlocks;
    if (seed % 3 == 0)
      opt |= soKeepCaretInText;
    if (seed % 4 == 0)
      opt |= soGreedySelect;
    Memo->SetOptions(opt);
    SetText(start);
    const char16_t chars[] = {u'x', u' ', u'\t', u'{', u'\u00e9'};
    for (int step = 0; step < 300; ++step) {
      const int lines = std::max(1, Memo->LineCount());
      const QString before = Text();
      const TPoint caret = Memo->CaretPos();
      const int op = pick(14);
      switch (op) {
      // The line can be one past the last, and the column can lie beyond the line's end.
      case 0: Memo->SetCaretPos({pick(14), pick(lines + 1)}); break;
      case 1: { char16_t c = chars[pick(5)]; Memo->ExecCommand(smChar, &c); break; }
      case 2: Memo->ExecCommand(smDeleteLastChar); break;
      case 3: Memo->ExecCommand(smDeleteChar); break;
      case 4: Memo->ExecCommand(smLineBreak); break;
      case 5: Memo->ExecCommand(smSelection + 1 + pick(6)); break;
      case 6: Memo->ExecCommand(smColumnSelection + 1 + pick(4)); break;
      case 7: Memo->ExecCommand(1 + pick(8)); break;
      case 8: Memo->ClearSelection(); break;
      case 9: Memo->SetSelRect({pick(10), pick(lines), pick(10), pick(lines)}); break;
      // The range may run past the end of the text or begin between a CR and its LF.
      case 10: Memo->ReplaceText(pick(Memo->TextLength() + 1), pick(4), QStringLiteral("r\r\nr")); break;
      case 11: Memo->InsertText(QStringLiteral("in\r\nserted")); break;
      case 12: Memo->Undo(); break;
      case 13: Memo->Redo(); break;
      }
      const std::string problem = Problem(*Memo);
      if (!problem.empty()) {
        ADD_FAILURE() << problem << " after step " << step << " (seed " << seed << ", operation " << op << ", caret "
                      << caret << ")\nbefore: " << before.toStdString() << "\nafter: " << Text().toStdString();
        return;
      }
    }
    // Undo returns false once nothing is left to undo, which ends the loop.
    while (Memo->Undo()) {
    }
    EXPECT_EQ(Text(), start) << "seed " << seed;
  }
}
