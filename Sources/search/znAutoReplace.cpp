/*
 * Replaces words in an editor from a lookup table, either just after they are typed or on command.
 * While typing, TextChanged only records the insertion in FPending. CorrectPending, reached after
 * the command or from a zero-delay timer, takes that record and corrects through CorrectWordAt and
 * ReplaceWord. The two commands reach ReplaceWord without a pending record, so the OnAutoReplace
 * question and the FCorrecting guard apply to them too. Offsets are 0-based, while CharAt and
 * SubText count from 1, hence the + 1 in their calls.
 */
#include "search/znAutoReplace.h"
#include "editor/znSyntMemo.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include "regex/znZRegExpr.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <QScopedValueRollback>
#include <QTimer>

namespace zn {

namespace {

// Built on first use, so installing a dialog does not depend on the order of static
// initialisation. The function is empty until then, which Customize tests.
TAutoReplaceDialog& DialogSlot()
{
  static TAutoReplaceDialog dialog;
  return dialog;
}

bool IsBreakChar(char16_t c)
{
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool IsBlankOrBreak(char16_t c) { return c == u' ' || c == u'\t' || IsBreakChar(c); }

} // namespace

void SetAutoReplaceDialog(TAutoReplaceDialog dialog) { DialogSlot() = std::move(dialog); }

TSyntAutoReplace::TSyntAutoReplace(TComponent* owner) : TSyntMemoPlugin(owner) {}

TSyntAutoReplace::~TSyntAutoReplace() = default;

void TSyntAutoReplace::SetSeparator(QChar value)
{
  // While loading, lines already set keep their text: going from '=' to '|', renaming would turn
  // x|a=b into x|a|b and spoil its replacement.
  FTable.SetSeparator(value, !ComponentState().testFlag(csLoading));
}

void TSyntAutoReplace::SetActivateExpression(const QString& value)
{
  if (value == FActivateExpression)
    return;
  FActivateExpression = value;
  // Compiled on first use; an invalid expression then never matches.
  FActivateRegExpr.reset();
  if (!value.isEmpty())
    FActivateRegExpr = std::make_unique<TznRegExpr>(value);
}

void TSyntAutoReplace::SetSyntMemo(TCustomSyntaxMemo* value)
{
  // The recorded offset belongs to the old editor's text. Clearing it makes a timer still queued
  // do nothing.
  FPending = {};
  TSyntMemoPlugin::SetSyntMemo(value);
}

bool TSyntAutoReplace::IsWordChar(QChar C)
{
  // The qualifier selects the free function; without it this method would call itself.
  bool word = zn::IsWordChar(C.unicode());
  if (OnCheckChar)
    OnCheckChar(this, C, word);
  return word;
}

bool TSyntAutoReplace::FindWordBounds(int Offset, int& Start, int& End)
{
  Start = End = Offset;
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo)
    return false;
  const TSyntMemoStrings& lines = memo->Lines();
  const int length = lines.TextLength();
  // In "ab cd", offset 2 gives 0 to 2 and offset 3 gives 3 to 5: a word is found from either of
  // its edges as well as from inside.
  Start = End = std::clamp(Offset, 0, length);
  // CharAt is 1-based: the character before offset p is CharAt(p).
  while (Start > 0 && IsWordChar(QChar(lines.CharAt(Start))))
    --Start;
  while (End < length && IsWordChar(QChar(lines.CharAt(End + 1))))
    ++End;
  return Start < End;
}

// Replacement is taken by value so that the handler can change it. Delta is written only on
// success.
bool TSyntAutoReplace::ReplaceWord(int Start, int Length, QString Replacement, int& Delta)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const QString word = memo->Lines().SubText(Start + 1, Length);
  bool accept = true;
  if (OnAutoReplace)
    OnAutoReplace(this, Start, word, Replacement, accept);
  // Replacing a word by itself would only add an undo step.
  if (!accept || Replacement == word)
    return false;
  // Keeps TextChanged from treating the replacement itself as typed text and queuing another
  // correction. The old value returns on every way out.
  const QScopedValueRollback<bool> correcting(FCorrecting, true);
  if (!memo->ReplaceText(Start, Length, Replacement))
    return false;
  Delta = int(Replacement.size()) - Length;
  return true;
}

bool TSyntAutoReplace::CorrectWordAt(int Offset, int& Delta)
{
  Delta = 0;
  int start, end;
  if (!FindWordBounds(Offset, start, end))
    return false;
  const QString word = SyntMemo()->Lines().SubText(start + 1, end - start);
  QString replacement;
  // With FSmartReplace and only "teh" in the table, "xteh" fails at skip 0 and matches at skip 1,
  // so three characters from start + 1 are replaced. If ReplaceWord then refuses, shorter endings
  // are not tried.
  if (!FSmartReplace)
    return FTable.Lookup(word, replacement) && ReplaceWord(start, end - start, replacement, Delta);
  // The longest ending of the word that the table knows is replaced.
  for (int skip = 0; skip < word.size(); ++skip)
    if (FTable.Lookup(word.mid(skip), replacement))
      return ReplaceWord(start + skip, end - start - skip, replacement, Delta);
  return false;
}

bool TSyntAutoReplace::CorrectCurrent()
{
  if (!SyntMemo())
    return false;
  int delta;
  return CorrectWordAt(SyntMemo()->CaretStrPos(), delta);
}

int TSyntAutoReplace::CorrectAll()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo)
    return 0;
  // From the end back: a replacement never moves the runs still to visit,
  // so the offsets in this copy of the text stay valid.
  const QString text = memo->Text();
  int count = 0;
  TUpdateScope update(*memo);
  int end = int(text.size());
  while (end > 0) {
    if (!IsWordChar(text[end - 1])) {
      --end;
      continue;
    }
    // In "a teh b" the runs found are 6 to 7, 2 to 5 and 0 to 1. Whole runs are looked up;
    // FSmartReplace plays no part here.
    int start = end - 1;
    while (start > 0 && IsWordChar(text[start - 1]))
      --start;
    QString replacement;
    int delta;
    if (FTable.Lookup(text.mid(start, end - start), replacement) && ReplaceWord(start, end - start, replacement, delta))
      ++count;
    end = start;
  }
  return count;
}

bool TSyntAutoReplace::Customize()
{
  const TAutoReplaceDialog& dialog = DialogSlot();
  if (!dialog)
    return false;
  // The dialog works on a temporary, so cancelling leaves this component untouched.
  TSyntAutoReplace copy;
  copy.Assign(*this);
  if (!dialog(copy))
    return false;
  Assign(copy);
  return true;
}

// ---------------------------------------------------------------- typing

bool TSyntAutoReplace::Activates(int Pos, int Count)
{
  const TSyntMemoStrings& lines = SyntMemo()->Lines();
  if (FActivateRegExpr) {
    // Match moves the position it is given, so it gets a local one, starting at the first inserted
    // character.
    int at = Pos + 1;
    return Count > 0 && FActivateRegExpr->Match(lines.TextView(), at);
  }
  const char16_t first = lines.CharAt(Pos + 1);
  if (Count == 1)
    return IsBlankOrBreak(first);
  // A longer insertion counts only if it starts with a break, such as a line break followed by
  // indentation; two spaces do not.
  if (Count < 2 || !IsBreakChar(first))
    return false;
  for (int i = 2; i <= Count; ++i)
    if (!IsBlankOrBreak(lines.CharAt(Pos + i)))
      return false;
  return true;
}

void TSyntAutoReplace::TextChanged(QObject*, int Pos, int Count, int)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || !FEnabled || FCorrecting || Count <= 0 || Pos <= 0)
    return;
  // With a space typed after "teh", Pos is 3: CharAt(3) is the "h" before the insertion and
  // CharAt(4) the space.
  if (!IsWordChar(QChar(memo->Lines().CharAt(Pos))) || !Activates(Pos, Count))
    return;
  // Corrected when the command is done (AfterExecuteCommand); an insertion
  // that no command made is corrected from the event loop.
  FPending = {Pos, Count};
  // If AfterExecuteCommand has run first, the timer finds nothing pending. Having this as context
  // drops the call when the plug-in is destroyed.
  QTimer::singleShot(0, this, [this] { CorrectPending(); });
}

void TSyntAutoReplace::CorrectPending()
{
  const TPending pending = FPending;
  // Cleared before the edit, so that a nested call cannot apply the same correction twice.
  FPending = {};
  TCustomSyntaxMemo* memo = SyntMemo();
  // The text may have shrunk since the insertion was recorded.
  if (pending.Pos < 0 || !memo || pending.Pos + pending.Count > memo->TextLength())
    return;
  int delta;
  // For "dont" finished by a space and corrected to "don't", the caret goes to 4 + 1 + 1 = 6,
  // behind the space.
  if (CorrectWordAt(pending.Pos, delta))
    memo->SetCaretStrPos(pending.Pos + pending.Count + delta);
}

// ---------------------------------------------------------------- commands

void TSyntAutoReplace::ExecuteCommand(int Command, void*, bool& Handled)
{
  if (!SyntMemo())
    return;
  // A command that corrects nothing is answered as not handled.
  if (Command == FCorrCurCmd)
    Handled = CorrectCurrent();
  else if (Command == FCorrAllCmd)
    Handled = CorrectAll() > 0;
}

void TSyntAutoReplace::AfterExecuteCommand(int, void*, bool&) { CorrectPending(); }

void TSyntAutoReplace::IsCommandEnabled(int Command, void*, bool& Enabled)
{
  // FEnabled is not asked: it governs corrections while typing, not the commands. Other commands
  // keep the answer they came with.
  if (SyntMemo() && (Command == FCorrCurCmd || Command == FCorrAllCmd))
    Enabled = true;
}

// ---------------------------------------------------------------- files

void TSyntAutoReplace::LoadFromFile(const QString& FileName)
{
  TFileStream stream(FileName, fmOpenRead);
  QByteArray bytes(qsizetype(stream.Size()), Qt::Uninitialized);
  stream.ReadBuffer(bytes.data(), bytes.size());
  // Set last, so an exception while opening or reading leaves the old table in place.
  SetItems(TAutoReplaceTable::DecodeLines(bytes));
}

void TSyntAutoReplace::SaveToFile(const QString& FileName) const
{
  const QByteArray bytes = TAutoReplaceTable::EncodeLines(Items());
  SaveFileSafely(FileName, [&](TStream& stream) { stream.WriteBytes(bytes); });
}

void TSyntAutoReplace::Assign(const TPersistent& Source)
{
  const auto* other = qobject_cast<const TSyntAutoReplace*>(&Source);
  if (!other) {
    TSyntMemoPlugin::Assign(Source);
    return;
  }
  // No renaming is needed, as the lines set below already use this separator. The event handlers
  // are not copied.
  FTable.SetSeparator(other->Separator(), false);
  FTable.SetIgnoreCase(other->IgnoreCase());
  FTable.MaintainCase = other->MaintainCase();
  FTable.CaseConsistancy = other->CaseConsistancy();
  FTable.SetItems(other->Items());
  FEnabled = other->FEnabled;
  FSmartReplace = other->FSmartReplace;
  SetActivateExpression(other->FActivateExpression);
  FCorrCurCmd = other->FCorrCurCmd;
  FCorrAllCmd = other->FCorrAllCmd;
}

} // namespace zn
