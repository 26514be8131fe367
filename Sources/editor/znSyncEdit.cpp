/*
 * Keeps spans of text in which equal words are edited together. AddSyncRange splits a span into
 * word groups, and TakeOverEdit repeats an offered change at each occurrence through the editor's
 * text buffer. TextChanged follows changes of the buffer by resizing, moving or dropping what is
 * stored, and UpdateFinished discards groups whose words have drifted apart in length. The active
 * range and group are indexes into the same lists, which CaretMoved works out again from the
 * caret.
 */
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "syntax/znSyntAnal.h"
#include "text/znMemoStrings.h"
#include <QWidget>
#include <map>

namespace zn {

namespace {

std::unique_ptr<TSyntaxFormat> MakeBackGroundStyle()
{
  auto style = std::make_unique<TSyntaxFormat>();
  style->SetFormatType(ftBackGround);
  return style;
}

// The cast holds because FRanges is filled only in AddSyncRange, and only with TSyncRecord
// objects.
TSyncRecord& RecordOf(TRange* r) { return *static_cast<TSyncRecord*>(r); }

// The word of group g holding Pos, else the first one after it; null for none.
TRange* WordAtOrAfter(const TRangeList& group, int Pos, int* index = nullptr)
{
  const int i = group.NextAt(Pos);
  // Written before the test, so the caller gets a negative index together with the null.
  if (index)
    *index = i;
  return i < 0 ? nullptr : group.Items(i);
}

void ShiftRange(TRange& r, int delta)
{
  r.StartPos += delta;
  r.EndPos += delta;
}

void ShiftWordsFrom(TRangeList& group, int first, int delta)
{
  for (int k = first; k < group.Count(); ++k)
    ShiftRange(*group.Items(k), delta);
}

} // namespace

TSyntSyncEdit::TSyntSyncEdit(TCustomSyntaxMemo* editor) : FEditor(editor)
{
  // All three formats must exist before the accessors below are used, as those return them
  // unchecked.
  for (auto& style : FStyles)
    style = MakeBackGroundStyle();
  SyncRangeStyle()->SetBgColor(14745568);
  for (int side = 0; side < 4; ++side) {
    ActiveWordsStyle()->SetBorderType(TSyntaxFormat::TBorderSide(side), blSolid);
    ActiveWordsStyle()->SetBorderColor(TSyntaxFormat::TBorderSide(side), 16711680);
  }
  InactiveWordsStyle()->SetBorderType(TSyntaxFormat::bsBottom, blSolid);
  InactiveWordsStyle()->SetBorderColor(TSyntaxFormat::bsBottom, clBtnFace);
}

TSyntSyncEdit::~TSyntSyncEdit() = default;

void TSyntSyncEdit::Changed()
{
  // FEditor is null once DetachEditor has run.
  if (FEditor)
    FEditor->viewport()->update();
}

void TSyntSyncEdit::SetEnabled(bool value)
{
  if (value == FEnabled)
    return;
  FEnabled = value;
  if (!value)
    ClearSyncRanges();
}

void TSyntSyncEdit::SetSyncRangeStyle(const TSyntaxFormat& value) { SyncRangeStyle()->Assign(value); Changed(); }
void TSyntSyncEdit::SetActiveWordsStyle(const TSyntaxFormat& value) { ActiveWordsStyle()->Assign(value); Changed(); }
void TSyntSyncEdit::SetInactiveWordsStyle(const TSyntaxFormat& value) { InactiveWordsStyle()->Assign(value); Changed(); }

void TSyntSyncEdit::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TSyntSyncEdit*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Ranges are positions in one editor's text, so the source's are not copied and the own ones go.
  ClearSyncRanges();
  for (int i = 0; i < 3; ++i)
    FStyles[i]->Assign(*other->FStyles[i]);
  FEnabled = other->FEnabled;
  Changed();
}

bool TSyntSyncEdit::IsWordAt(int Pos) const
{
  // Pos counts from 0, CharAt from 1. FEditor is not tested here, so the caller must have done it.
  return FEditor->IsWordChar(QChar(FEditor->Lines().CharAt(Pos + 1)));
}

bool TSyntSyncEdit::AddSyncRange(int Start, int End)
{
  if (!FEnabled || !FEditor || Start >= End)
    return false;
  const int length = FEditor->TextLength();
  End = std::min(End, length);
  Start = std::max(Start, 0);
  int p = Start;
  // A word cut by the start of the range is not used.
  if (p > 0 && IsWordAt(p - 1))
    while (p < length && IsWordAt(p))
      ++p;
  while (p < length && !IsWordAt(p))
    ++p;
  // The map is sorted, which puts the groups in case-sensitive word order; the places of a word
  // are collected in text order.
  std::map<QString, std::vector<std::pair<int, int>>> words;
  while (p < End) {
    int q = p;
    while (q < length && IsWordAt(q))
      ++q;
    // The scan ran on to the real end of the word, so q beyond End means that the span cuts it.
    // Such a word is dropped, and no later one can fit.
    if (q > End)
      break;
    // SubText counts from 1, hence p + 1. In "foo bar foo" the word foo is stored as [0, 4) and
    // [8, 12).
    words[FEditor->Lines().SubText(p + 1, q - p)].emplace_back(p, q + 1);
    p = q;
    while (p < length && !IsWordAt(p))
      ++p;
  }
  auto record = std::make_unique<TSyncRecord>(Start, End);
  for (const auto& [word, places] : words) {
    if (places.size() < 2)
      continue;
    auto group = std::make_unique<TRangeList>(false);
    for (const auto& [s, e] : places)
      group->Add(std::make_unique<TSyncWord>(s, e));
    record->Groups.push_back(std::move(group));
  }
  // The handler may refuse single groups. Going backward keeps the remaining indexes right after
  // an erase.
  if (FEditor->OnCanSyncEdit)
    for (int g = int(record->Groups.size()) - 1; g >= 0; --g) {
      bool can = true;
      FEditor->OnCanSyncEdit(FEditor, *record->Groups[size_t(g)], can);
      if (!can)
        record->Groups.erase(record->Groups.begin() + g);
    }
  // So far only the local record was built, so a refusal leaves the existing ranges as they were.
  if (record->Groups.empty())
    return false;
  if (!FRanges)
    FRanges = std::make_unique<TRangeList>(false);
  // Lookups by position need disjoint ranges, so older ones in the way go first.
  FRanges->DeleteFromOverlap(Start, End);
  FRanges->Add(std::move(record));
  CaretMoved();
  Changed();
  return true;
}

bool TSyntSyncEdit::StartSyncEdit()
{
  if (!FEditor || FEditor->SelLength() <= 0)
    return false;
  // On failure the selection stays, so it is reset only after this call.
  if (!AddSyncRange(FEditor->SelStart(), FEditor->SelStart() + FEditor->SelLength()))
    return false;
  FEditor->ResetSelection();
  Changed();
  return true;
}

TSyncRecord* TSyntSyncEdit::SyncRanges(int Index) const
{
  // The list is created with the first range; before that every index is out of bounds.
  if (!FRanges)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return &RecordOf(FRanges->Items(Index));
}

int TSyntSyncEdit::SyncRangeAt(int Pos) const { return FRanges ? FRanges->RangeAt(Pos) : -1; }

void TSyntSyncEdit::RemoveSyncRange(int Index)
{
  if (!FRanges)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  FRanges->Delete(Index);
  CaretMoved();
  Changed();
}

void TSyntSyncEdit::ClearSyncRanges()
{
  if (!FRanges || FRanges->Count() == 0)
    return;
  FRanges->Clear();
  FActiveRange = FActiveGroup = -1;
  Changed();
}

int TSyntSyncEdit::SyncRangeEndingOnLine(int Line) const
{
  if (!FRanges || !FEditor || Line < 0 || Line >= FEditor->LineCount())
    return -1;
  const int start = FEditor->CaretPosToStrPos({0, Line});
  // The line's break belongs to it: a range that ends right behind the
  // break (a selection of whole lines) ends on this line, not on none.
  const int end = Line + 1 < FEditor->LineCount() ? FEditor->CaretPosToStrPos({0, Line + 1}) : FEditor->TextLength();
  for (int i = 0; i < FRanges->Count(); ++i) {
    const int e = FRanges->Items(i)->EndPos;
    // A range ending exactly at the start of this line covers the break of the line before and is
    // reported for that one.
    if (e > start && e <= end)
      return i;
  }
  return -1;
}

int TSyntSyncEdit::GetStyleEntries(int Pos, TStyleEntries& List) const
{
  if (!FRanges)
    return -1;
  const int ri = FRanges->NextAt(Pos);
  if (ri < 0)
    return -1;
  const TSyncRecord& r = RecordOf(FRanges->Items(ri));
  if (Pos < r.StartPos)
    return r.StartPos;
  List.push_back({SyncRangeStyle(), r.StartPos, r.EndPos, 0});
  // The end of the range is the furthest possible answer; each group can only pull it nearer.
  int next = r.EndPos;
  for (size_t g = 0; g < r.Groups.size(); ++g) {
    const TRangeList& group = *r.Groups[g];
    int wi = -1;
    const TRange* w = WordAtOrAfter(group, Pos, &wi);
    if (!w)
      continue;
    // The characters stop at EndPos - 1. The extra position counts for typing but not for
    // painting, so from there on the following word of the group decides: with foo at [0, 4), this
    // happens at Pos 3.
    if (Pos >= w->EndPos - 1) {
      if (wi + 1 >= group.Count())
        continue;
      w = group.Items(wi + 1);
    }
    if (Pos < w->StartPos) {
      next = std::min(next, w->StartPos);
      continue;
    }
    const bool active = ri == FActiveRange && int(g) == FActiveGroup;
    List.push_back({active ? ActiveWordsStyle() : InactiveWordsStyle(), w->StartPos, w->EndPos - 1, 0});
    next = std::min(next, w->EndPos - 1);
  }
  return next;
}

bool TSyntSyncEdit::CaretMoved()
{
  const int oldRange = FActiveRange, oldGroup = FActiveGroup;
  FActiveRange = FActiveGroup = -1;
  if (FEditor && FRanges) {
    const int pos = FEditor->CaretStrPos();
    FActiveRange = FRanges->RangeAt(pos);
    if (FActiveRange >= 0) {
      const TSyncRecord& r = RecordOf(FRanges->Items(FActiveRange));
      for (size_t g = 0; g < r.Groups.size(); ++g)
        if (r.Groups[g]->RangeAt(pos) >= 0) {
          FActiveGroup = int(g);
          break;
        }
    }
  }
  return oldRange != FActiveRange || oldGroup != FActiveGroup;
}

// Finds the word at Pos, turns Pos into an offset in it and replays the change at that offset in
// every word of the group. With words starting at 0 and 8, typing at 10 gives the targets 2 and
// 10.
bool TSyntSyncEdit::TakeOverEdit(int& Pos, int Count, const QString& S)
{
  if (!FRanges || !FEditor || Count == 0)
    return false;
  const int ri = FRanges->NextAt(Pos);
  // NextAt also answers a range that only begins after Pos; the edit is not inside that one.
  if (ri < 0 || FRanges->Items(ri)->StartPos > Pos)
    return false;
  const TSyncRecord& r = RecordOf(FRanges->Items(ri));
  std::vector<int> targets;
  for (int g = int(r.Groups.size()) - 1; g >= 0 && targets.empty(); --g) {
    const TRangeList& group = *r.Groups[size_t(g)];
    int wi = -1;
    const TRange* w = WordAtOrAfter(group, Pos, &wi);
    if (!w || w->StartPos > Pos)
      continue;
    if (Count < 0) {
      const int charsEnd = w->EndPos - 1;
      const int deletedEnd = Pos - Count;
      const bool crossesEnd = Pos < charsEnd && charsEnd < deletedEnd;
      const bool reachesNext = wi + 1 < group.Count() && deletedEnd >= group.Items(wi + 1)->StartPos;
      // A deletion that leaves the word or reaches its next occurrence cannot be repeated word by
      // word. It stays a plain edit, and TextChanged, which makes the same tests, drops the group.
      if (crossesEnd || reachesNext)
        return false;
    }
    for (int k = 0; k < group.Count(); ++k)
      targets.push_back(group.Items(k)->StartPos + (Pos - w->StartPos));
  }
  if (targets.empty())
    return false;
  TSyntMemoStrings& lines = FEditor->Lines();
  const int deleted = Count < 0 ? -Count : 0;
  const int net = int(S.size()) - deleted;
  // From the last target to the first, so that no change moves a target still to be done.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const int t = *it;
    // In the example, one character inserted at 2 moves Pos from 10 to 11.
    if (t < Pos)
      Pos += net;
    if (deleted > 0 && FEditor->CanDelete(t, deleted)) {
      int p = t, c = deleted;
      bool accept = true;
      if (FEditor->OnBeforeDelete)
        FEditor->OnBeforeDelete(FEditor, p, c, accept);
      if (accept) {
        // The undo entry needs the text that is about to go, so it is made before the deletion.
        lines.AddUndo(1, QString(), false, t, lines.SubText(t + 1, deleted));
        lines.DeleteText(t, deleted);
      }
    }
    if (!S.isEmpty() && FEditor->CanInsert(t)) {
      int p = t;
      QString s = S;
      bool accept = true;
      if (FEditor->OnBeforeInsert)
        FEditor->OnBeforeInsert(FEditor, p, s, accept);
      if (accept) {
        lines.AddUndo(0, S, true, t);
        lines.InsertText(S, t);
      }
    }
  }
  return true;
}

void TSyntSyncEdit::TextChanged(int Pos, int Count)
{
  if (!FRanges)
    return;
  if (Pos < 0) {
    ClearSyncRanges();
    // ClearSyncRanges returns early on an empty list without touching the indexes.
    FActiveRange = FActiveGroup = -1;
    return;
  }
  if (Count == 0)
    return;
  int c = FRanges->NextAt(Pos);
  if (c < 0)
    return;
  if (Pos >= FRanges->Items(c)->StartPos) {
    TSyncRecord& r = RecordOf(FRanges->Items(c));
    const int deletedEnd = Pos - Count;
    if (Count < 0 && r.EndPos < deletedEnd) {
      // Delete pulls the next range to index c, so c itself does not advance.
      while (c < FRanges->Count() && FRanges->Items(c)->StartPos < deletedEnd)
        FRanges->Delete(c);
    } else {
      r.EndPos += Count;
      for (int g = int(r.Groups.size()) - 1; g >= 0; --g) {
        TRangeList& group = *r.Groups[size_t(g)];
        int wi = -1;
        TRange* w = WordAtOrAfter(group, Pos, &wi);
        if (!w)
          continue;
        if (Count < 0) {
          const bool crossesEnd = Pos < w->EndPos - 1 && w->EndPos - 1 < deletedEnd;
          const bool reachesNext = wi + 1 < group.Count() && deletedEnd >= group.Items(wi + 1)->StartPos;
          const bool crossesStart = Pos < w->StartPos && w->StartPos < deletedEnd;
          if (crossesEnd || reachesNext || crossesStart) {
            r.Groups.erase(r.Groups.begin() + g);
            continue;
          }
        }
        // A change inside the word resizes it and moves the later ones; a change in front moves it
        // too. One character typed at 3 turns [0, 4) and [8, 12) into [0, 5) and [9, 13).
        if (Pos >= w->StartPos) {
          w->EndPos += Count;
          ShiftWordsFrom(group, wi + 1, Count);
        } else {
          ShiftWordsFrom(group, wi, Count);
        }
      }
      // Either way c then names the next range, from which the loop below goes on shifting.
      if (r.Groups.empty())
        FRanges->Delete(c);
      else
        ++c;
    }
  }
  for (int k = c; k < FRanges->Count(); ++k) {
    TSyncRecord& r = RecordOf(FRanges->Items(k));
    ShiftRange(r, Count);
    for (auto& group : r.Groups)
      ShiftWordsFrom(*group, 0, Count);
  }
}

void TSyntSyncEdit::UpdateFinished()
{
  if (!FRanges)
    return;
  bool changed = false;
  for (int i = FRanges->Count() - 1; i >= 0; --i) {
    TSyncRecord& r = RecordOf(FRanges->Items(i));
    for (int g = int(r.Groups.size()) - 1; g >= 0; --g) {
      const TRangeList& group = *r.Groups[size_t(g)];
      // The extra position is part of each length and does not disturb the comparison. [0, 5) and
      // [9, 13) measure 5 and 4, so an edit that reached only one of them ends the group.
      const int length = group.Items(0)->EndPos - group.Items(0)->StartPos;
      bool same = true;
      for (int k = 1; k < group.Count() && same; ++k)
        same = group.Items(k)->EndPos - group.Items(k)->StartPos == length;
      if (!same) {
        r.Groups.erase(r.Groups.begin() + g);
        changed = true;
      }
    }
    if (r.Groups.empty()) {
      FRanges->Delete(i);
      changed = true;
    }
  }
  if (changed) {
    // The active indexes may point to other entries after the removals.
    CaretMoved();
    Changed();
  }
}

} // namespace zn
