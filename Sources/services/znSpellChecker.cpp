/*
 * Cuts the editor's text into words, has the dictionary judge them and marks the ranges of the
 * invalid ones. A checker registers with its dictionary, whose Changed then clears the marks and
 * restarts the timer. Adding a word to a list removes just the marks over that word.
 */
#include "editor/znSyntMemo.h"
#include "services/znSpell.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"

namespace zn {

TznSpellChecker::TznSpellChecker(TComponent* owner) : TCustomHighlighter(owner)
{
  TSyntaxFormat* style = Style();
  style->SetFormatType(ftBackGround);
  style->SetBgColor(clNone);
  style->SetBorderType(TSyntaxFormat::bsBottom, blWavyLine);
  style->SetBorderColor(TSyntaxFormat::bsBottom, clRed);
}

// The dictionary holds a plain pointer to the checker and would call through it in Changed.
TznSpellChecker::~TznSpellChecker()
{
  if (TznDictionary* dictionary = FDictionary.Get())
    dictionary->RemoveChecker(this);
}

void TznSpellChecker::SetDictionary(TznDictionary* value)
{
  if (value == FDictionary.Get())
    return;
  if (TznDictionary* old = FDictionary.Get())
    old->RemoveChecker(this);
  FDictionary.Set(value);
  if (value)
    value->AddChecker(this);
  ClearResults();
  RestartTimer();
}

// A handler has the last word and starts from the dictionary's answer, or from false without a
// dictionary. With neither, all words are valid.
bool TznSpellChecker::IsWordValid(const QString& word, int pos) const
{
  if (word.isEmpty() || IsDigitChar(word[0].unicode()))
    return true;
  TznDictionary* dictionary = FDictionary.Get();
  bool valid = dictionary ? dictionary->CheckWord(word) : false;
  if (OnCheckWord)
    OnCheckWord(const_cast<TznSpellChecker*>(this), word, pos, valid);
  else if (!dictionary)
    valid = true;
  return valid;
}

int TznSpellChecker::CheckText(const TTextView& Text, int Start, int End)
{
  const int length = Text.Length();
  if (Start > length)
    return End - 1;
  const int b = std::min(End, length + 1);
  if (OnCheckText) {
    OnCheckText(this, Text, Start, b);
    return End - 1;
  }
  // 0-based from here on.
  int p = Start - 1;
  const int stop = b - 1;
  // The rest of a word that began before Start was examined with it.
  if (p > 0 && IsSpellWordChar(Text.At(p - 1)))
    while (p < length && IsSpellWordChar(Text.At(p)))
      ++p;
  QString word;
  for (;;) {
    while (p < stop && !IsSpellWordChar(Text.At(p)))
      ++p;
    if (p >= stop)
      return p;
    const int start = p;
    // Runs to the end of the text, not to stop, so a word crossing End is judged whole. For "ab
    // cdef" with Start 1 and End 6, stop is 5, yet "cdef" is read to 7 and 7 is returned.
    while (p < length && IsSpellWordChar(Text.At(p)))
      ++p;
    word = Text.Mid(start, p - start);
    if (!IsWordValid(word, start))
      AddFoundRange(start, p, -1);
  }
}

bool TznSpellChecker::AddWord(const QString& word, int kind)
{
  TznDictionary* dictionary = FDictionary.Get();
  if (!dictionary)
    return false;
  TznDictionaryWords* list = kind == awSkipped ? dictionary->SkipList() : dictionary->UserList();
  if (!list->Active() || !list->AddWord(word))
    return false;
  RemoveMarks(word);
  return true;
}

int TznSpellChecker::RemoveMarks(const QString& word)
{
  TCustomSyntaxMemo* editor = Editor();
  if (!editor)
    return 0;
  const TSyntMemoStrings& lines = editor->Lines();
  int removed = 0;
  // Goes backwards because deleting a range shifts the ones behind it.
  for (int i = FoundRangeCount() - 1; i >= 0; --i) {
    const THltRange* range = FoundRanges(i);
    if (range->StartPos >= lines.TextLength() || range->EndPos - range->StartPos != word.size())
      continue;
    // Ranges count from 0 and SubText from 1, hence the added 1.
    if (lines.SubText(range->StartPos + 1, range->EndPos - range->StartPos) == word) {
      DeleteFoundRange(i);
      ++removed;
    }
  }
  return removed;
}

void TznSpellChecker::Finished()
{
  if (Active())
    RestartTimer();
}

} // namespace zn
