#include "editor/znUserRanges.h"
#include "editor/znStateFile.h"
#include "editor/znSyntMemo.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QWidget>
#include <algorithm>

namespace zn {

namespace {

const QString kSection = QStringLiteral("USER_RANGES");

// Positions at or before the change stay, later ones move but never to before pos. Deleting 5
// characters at 10 turns 12 into 10 and 20 into 15. Text inserted exactly at a range's start
// therefore joins the range, while text inserted at its end stays outside.
int ShiftPos(int p, int pos, int delta) { return p <= pos ? p : std::max(pos, p + delta); }

TSyntaxFormat* FindIn(const TCollection* styles, const QString& name)
{
  if (!styles)
    return nullptr;
  for (int i = 0; i < styles->Count(); ++i)
    if (auto* f = qobject_cast<TSyntaxFormat*>(styles->Items(i)); f && f->DisplayName() == name)
      return f;
  return nullptr;
}

} // namespace

// -- TUserRange

TUserRange::TUserRange(TCollection* collection) : TCollectionItem(collection)
{
  UpdateLines();
}

TUserRange::~TUserRange()
{
  // The lists hold plain pointers, so the item must leave them before its memory goes. Layouts are
  // dropped only for a styled range, from its first line down.
  if (TUserRanges* ranges = Ranges()) {
    if (!FStyle.isEmpty())
      ranges->DropLayoutsFrom(FStartLine);
    TUserRanges::Track(ranges->FStyled, this, false);
    TUserRanges::Track(ranges->FCollapsible, this, false);
    TUserRanges::Track(ranges->FLineBreak, this, false);
  }
}

TUserRanges* TUserRange::Ranges() const { return qobject_cast<TUserRanges*>(Collection()); }

void TUserRange::UpdateLines()
{
  TUserRanges* ranges = Ranges();
  TCustomSyntaxMemo* memo = ranges ? ranges->Editor() : nullptr;
  if (!memo)
    return;
  FStartLine = memo->StrPosToCaretPos(FStartPos).Y;
  const TPoint end = memo->StrPosToCaretPos(FEndPos);
  FEndLine = end.X == 0 && end.Y > 0 ? end.Y - 1 : end.Y;
}

void TUserRange::PropertyChanged() { Changed(false); }

void TUserRange::SetStartPos(int value)
{
  // The new value is not compared with EndPos, so a range may be empty or reversed while its two
  // ends are being set one after the other.
  FStartPos = value;
  UpdateLines();
  PropertyChanged();
}

void TUserRange::SetEndPos(int value)
{
  FEndPos = value;
  UpdateLines();
  PropertyChanged();
}

void TUserRange::SetStartLine(int value)
{
  TUserRanges* ranges = Ranges();
  TCustomSyntaxMemo* memo = ranges ? ranges->Editor() : nullptr;
  if (!memo)
    return;
  SetStartPos(memo->CaretPosToStrPos({0, std::max(0, value)}));
}

void TUserRange::SetEndLine(int value)
{
  TUserRanges* ranges = Ranges();
  TCustomSyntaxMemo* memo = ranges ? ranges->Editor() : nullptr;
  if (!memo || value < 0 || value >= memo->LineCount())
    return;
  SetEndPos(memo->CaretPosToStrPos({0, value + 1}));
}

void TUserRange::SetStyle(const QString& value)
{
  if (value == FStyle)
    return;
  FStyle = value;
  if (TUserRanges* ranges = Ranges()) {
    // Changing from one style name to another keeps the item's place in FStyled; only clearing the
    // style and setting it again moves it to the end. That order decides which range prevails in
    // GetStyleEntries and LineHighlight.
    TUserRanges::Track(ranges->FStyled, this, !FStyle.isEmpty());
    ranges->DropLayoutsFrom(FStartLine);
  }
  PropertyChanged();
}

void TUserRange::SetLineBreaks(TLineBreakBound value)
{
  if (value == FLineBreaks)
    return;
  FLineBreaks = value;
  if (TUserRanges* ranges = Ranges())
    TUserRanges::Track(ranges->FLineBreak, this, bool(FLineBreaks));
  PropertyChanged();
}

void TUserRange::SetLineBreakColor(TColor value)
{
  if (value == FLineBreakColor)
    return;
  FLineBreakColor = value;
  PropertyChanged();
}

void TUserRange::SetCollapsable(bool value)
{
  if (value == FCollapsable)
    return;
  FCollapsable = value;
  if (TUserRanges* ranges = Ranges())
    TUserRanges::Track(ranges->FCollapsible, this, FCollapsable);
  PropertyChanged();
}

void TUserRange::SetHighlightLines(bool value)
{
  if (value == FHighlightLines)
    return;
  FHighlightLines = value;
  PropertyChanged();
}

void TUserRange::SetCollapseIcon(const QString& value)
{
  if (value == FCollapseIcon)
    return;
  FCollapseIcon = value;
  PropertyChanged();
}

void TUserRange::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TUserRange*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  // Values go through the setters so that the lists of the receiving collection follow.
  SetLineBreaks(other->FLineBreaks);
  SetCollapsable(other->FCollapsable);
  SetStyle(other->FStyle);
  SetStartPos(other->FStartPos);
  SetEndPos(other->FEndPos);
}

// -- TUserRanges

TUserRanges::TUserRanges(TCustomSyntaxMemo* editor)
  : TCollection(TUserRange::staticMetaObject, editor), FEditor(editor)
{
}

TUserRanges::~TUserRanges()
{
  // Clearing happens here, while the three lists still exist for the item destructors to use. The
  // editor pointer is reset first so that neither DropLayoutsFrom nor Update reaches the editor
  // during teardown.
  FEditor = nullptr;
  Clear();
}

void TUserRanges::Track(std::vector<TUserRange*>& list, TUserRange* item, bool has)
{
  // Repeated calls with the same state change nothing, so an item occurs at most once and the
  // others keep their order.
  const auto it = std::find(list.begin(), list.end(), item);
  if (has && it == list.end())
    list.push_back(item);
  else if (!has && it != list.end())
    list.erase(it);
}

void TUserRanges::DropLayoutsFrom(int Line) const
{
  if (FEditor)
    FEditor->Layout().InvalidateLines(true, std::max(0, Line), -1);
}

void TUserRanges::Update(TCollectionItem*)
{
  if (FEditor)
    FEditor->viewport()->update();
}

void TUserRanges::Notify(TCollectionItem* item, TCollectionNotification action)
{
  TCollection::Notify(item, action);
  // An item leaving the collection (also from its destructor, when it is
  // no TUserRange any more) leaves the derived lists with it.
  if (action != cnAdded) {
    // Compared by address: an item in destruction may no longer be cast
    // down (the base is the first and only one).
    for (std::vector<TUserRange*>* list : {&FStyled, &FCollapsible, &FLineBreak})
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [item](TUserRange* r) { return static_cast<const void*>(r) == static_cast<const void*>(item); }),
                  list->end());
  }
}

TUserRange* TUserRanges::AddUserRange(int StartPos, int EndPos, TLineBreakBound LineBreaks, const QString& Style,
                                      bool Collapsable)
{
  TUserRange* r = Add();
  // Positions come before the style because SetStyle drops layouts from FStartLine, which must
  // already be the line of the new start.
  r->SetStartPos(StartPos);
  r->SetEndPos(EndPos);
  r->SetCollapsable(Collapsable);
  r->SetLineBreaks(LineBreaks);
  r->SetStyle(Style);
  return r;
}

void TUserRanges::SetActive(bool value)
{
  if (value == FActive)
    return;
  FActive = value;
  // Without ranges the switch changes nothing visible, so the editor is left alone.
  if (FEditor && Count() > 0)
    FEditor->FormatChangedInternal();
}

TSyntaxFormat* TUserRanges::FindStyle(const QString& Name) const
{
  if (!FEditor)
    return nullptr;
  if (TSyntStyles* styles = FEditor->UserStyles())
    if (TSyntaxFormat* f = FindIn(styles->Styles(), Name))
      return f;
  TSyntAnalyzer* lexer = FEditor->SyntaxAnalyzer();
  return lexer ? FindIn(lexer->Formats(), Name) : nullptr;
}

TUserRange* TUserRanges::UserRangeAt(int Pos) const
{
  if (!FActive)
    return nullptr;
  TUserRange* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TUserRange* r = Items(i);
    // The end is exclusive and the strict comparison keeps the first range on equal starts. With
    // ranges 0..50 and 10..20, position 15 gives the second and position 20 the first. For ranges
    // that merely overlap, the later start wins.
    if (r->StartPos() <= Pos && Pos < r->EndPos() && (!best || r->StartPos() > best->StartPos()))
      best = r;
  }
  return best;
}

TUserRange* TUserRanges::UserRangeExact(int Start, int Length) const
{
  if (!FActive)
    return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TUserRange* r = Items(i); r->StartPos() == Start && r->EndPos() == Start + Length)
      return r;
  return nullptr;
}

int TUserRanges::GetStyleEntries(int Pos, TStyleEntries& List) const
{
  if (!FActive)
    return -1;
  int next = -1;
  auto propose = [&](int p) {
    if (next < 0 || p < next)
      next = p;
  };
  // Walks backwards, so the most recently styled range is appended first. With 5..20 styled before
  // 10..30, position 12 appends the second range, then the first, and returns 20, the nearest end.
  // Entries are added to List without clearing it.
  for (auto it = FStyled.rbegin(); it != FStyled.rend(); ++it) {
    const TUserRange* r = *it;
    if (r->StartPos() > Pos) {
      propose(r->StartPos());
    } else if (Pos < r->EndPos()) {
      // A range whose style name finds no format adds no entry, so its end is no change of style
      // either.
      if (TSyntaxFormat* style = FindStyle(r->Style())) {
        List.push_back({style, r->StartPos(), r->EndPos(), 0});
        propose(r->EndPos());
      }
    }
  }
  return next;
}

TColor TUserRanges::LineBreakColorAbove(int Line) const
{
  if (!FActive)
    return clNone;
  for (const TUserRange* r : FLineBreak)
    if ((Line == r->StartLine() && r->LineBreaks().testFlag(lbbTop)) ||
        (Line == r->EndLine() + 1 && r->LineBreaks().testFlag(lbbBottom)))
      return r->LineBreakColor();
  return clNone;
}

bool TUserRanges::LineHighlight(int Line, TLineHighlightAttr& Attr) const
{
  if (!FActive)
    return false;
  bool set = false;
  // The loop runs through all styled ranges, so a later one overrides the colours of an earlier
  // one. A colour of clNone leaves in Attr what was there before. A range without a style never
  // highlights, as it is not in FStyled.
  for (const TUserRange* r : FStyled) {
    if (!r->HighlightLines() || Line < r->StartLine() || Line > r->EndLine())
      continue;
    const TSyntaxFormat* style = FindStyle(r->Style());
    if (!style || !style->Enabled())
      continue;
    if (style->BgColor() != clNone)
      Attr.BgColor = style->BgColor();
    if (style->FormatType() != ftBackGround && style->Font().Color() != clNone)
      Attr.TextColor = style->Font().Color();
    set = true;
  }
  return set;
}

TUserRange* TUserRanges::CollapsibleAt(int Line) const
{
  if (!FActive)
    return nullptr;
  // A range within a single line has nothing to fold and is passed over, so a later one starting
  // on the same line can still be found.
  for (TUserRange* r : FCollapsible)
    if (r->StartLine() == Line && r->StartLine() < r->EndLine())
      return r;
  return nullptr;
}

int TUserRanges::FoldingState(int Line) const
{
  int state = -3;
  if (!FActive)
    return state;
  for (const TUserRange* r : FCollapsible) {
    if (r->StartLine() >= r->EndLine())
      continue;
    int s = -3;
    if (Line == r->StartLine())
      s = 0;
    else if (Line == r->EndLine())
      s = -1;
    else if (Line > r->StartLine() && Line < r->EndLine())
      s = -2;
    state = std::max(state, s);
  }
  return state;
}

std::vector<TFoldableUserRange> TUserRanges::FoldableRanges() const
{
  std::vector<TFoldableUserRange> result;
  if (!FActive)
    return result;
  // Ranges within a single line are included here, unlike in CollapsibleAt and FoldingState.
  for (const TUserRange* r : FCollapsible)
    result.push_back({r->StartPos(), r->EndPos(), r->StartLine(), r->EndLine(), r->Collapsable(), r->CollapseIcon()});
  return result;
}

void TUserRanges::TextChanged(int Pos, int Delta)
{
  if (Count() == 0 || Delta == 0)
    return;
  TUpdateScope update(*this);
  for (int i = Count() - 1; i >= 0; --i) {
    TUserRange* r = Items(i);
    const int start = ShiftPos(r->StartPos(), Pos, Delta);
    const int end = ShiftPos(r->EndPos(), Pos, Delta);
    if (start >= end) {
      delete r;
      continue;
    }
    r->FStartPos = start;
    r->FEndPos = end;
    r->UpdateLines();
  }
}

void TUserRanges::UpdateAllLines()
{
  for (int i = 0; i < Count(); ++i)
    Items(i)->UpdateLines();
}

void TUserRanges::LoadUserRanges(const QString& FileName)
{
  const TIniFile ini(FileName);
  std::vector<TUserRangeRecord> records;
  for (const QString& key : ini.ReadSection(kSection))
    records.push_back(DecodeUserRange(ini.ReadString(kSection, key, QString())));
  ApplyRecords(records);
}

void TUserRanges::SaveUserRanges(const QString& FileName) const
{
  TIniFile ini(FileName);
  TUpdateScope update(ini);
  ini.EraseSection(kSection);
  const std::vector<TUserRangeRecord> records = Records();
  for (size_t i = 0; i < records.size(); ++i)
    ini.WriteString(kSection, QString::number(i), EncodeUserRange(records[i]));
}

std::vector<TUserRangeRecord> TUserRanges::Records() const
{
  std::vector<TUserRangeRecord> records;
  for (int i = 0; i < Count(); ++i) {
    const TUserRange* r = Items(i);
    TUserRangeRecord rec;
    rec.StartPos = r->StartPos();
    rec.EndPos = r->EndPos();
    rec.Flags = (r->LineBreaks().testFlag(lbbTop) ? TUserRangeRecord::kTop : 0) |
                (r->LineBreaks().testFlag(lbbBottom) ? TUserRangeRecord::kBottom : 0) |
                (r->Collapsable() ? TUserRangeRecord::kCollapsable : 0) |
                (r->HighlightLines() ? TUserRangeRecord::kHighlightLines : 0);
    rec.Style = r->Style();
    rec.LineBreakColor = r->LineBreakColor();
    rec.Tag = r->Tag();
    records.push_back(rec);
  }
  return records;
}

void TUserRanges::ApplyRecords(const std::vector<TUserRangeRecord>& records)
{
  TUpdateScope update(*this);
  Clear();
  // Positions from a file may lie beyond this text: they are held to it,
  // and a range that is empty then is not kept.
  const int length = FEditor ? FEditor->TextLength() : 0;
  for (const TUserRangeRecord& rec : records) {
    TUserRange* r = Add();
    const int n = rec.FieldCount;
    if (n > 0)
      r->SetStartPos(std::clamp(rec.StartPos, 0, length));
    if (n > 1)
      r->SetEndPos(std::clamp(rec.EndPos, 0, length));
    if (n > 2) {
      TLineBreakBound breaks;
      breaks.setFlag(lbbTop, rec.Flags & TUserRangeRecord::kTop);
      breaks.setFlag(lbbBottom, rec.Flags & TUserRangeRecord::kBottom);
      r->SetLineBreaks(breaks);
      r->SetCollapsable(rec.Flags & TUserRangeRecord::kCollapsable);
      r->SetHighlightLines(rec.Flags & TUserRangeRecord::kHighlightLines);
    }
    if (n > 3)
      r->SetStyle(rec.Style);
    if (n > 4)
      r->SetLineBreakColor(rec.LineBreakColor);
    if (n > 5)
      r->SetTag(rec.Tag);
    if (r->StartPos() >= r->EndPos())
      delete r;
  }
}

} // namespace zn
