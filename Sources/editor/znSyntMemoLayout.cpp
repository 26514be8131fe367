/*
 * Caches one measured layout per text line and converts between text lines, screen lines and
 * pixels. GetLineInfo measures a line when it is first needed and books the change in its sub-line
 * count into running totals, so the size of the whole text needs no walk. Conversions that plain
 * arithmetic cannot answer walk from a remembered anchor, a line whose first screen line is known.
 * A change to a cached count or to the slot order therefore has to keep totals and anchor in step.
 * Pixel look-ups build on these conversions and may measure lines on the way.
 */
#include "editor/znSyntMemoLayout.h"
#include "platform/znException.h"
#include <algorithm>

namespace zn {

// ------------------------------------------------------------ TLineInfo

int TLineInfo::WordBreak(int index) const
{
  if (FWordBreaks.empty())
    return -1;
  // A negative index on a wrapped line ends here too; an unwrapped line was answered above,
  // whatever the index.
  if (index < 0 || index >= int(FWordBreaks.size()))
    return INT_MAX;
  return FWordBreaks[size_t(index)];
}

void TLineInfo::SetWordBreak(int index, int pos)
{
  if (index < 0 || index > int(FWordBreaks.size()))
    throw Exception(QStringLiteral("Invalid wordbreak setting"));
  if (index == int(FWordBreaks.size()))
    FWordBreaks.push_back(pos);
  else
    FWordBreaks[size_t(index)] = pos;
}

void TLineInfo::TruncateBreaks(int count)
{
  count = std::max(0, count);
  if (count < int(FWordBreaks.size()))
    FWordBreaks.resize(size_t(count));
  // The breaks bound one sub-line more than their number, so a count of 2 keeps up to 3 heights
  // and widths. The rest must go because LineWidth looks at every stored width.
  const size_t subs = size_t(count) + 1;
  if (FHeights.size() > subs)
    FHeights.resize(subs);
  if (FWidths.size() > subs)
    FWidths.resize(subs);
}

int TLineInfo::SubLineOf(int charIndex) const
{
  // The first sub-line whose start lies beyond the index, minus one.
  const auto it = std::upper_bound(FWordBreaks.begin(), FWordBreaks.end(), charIndex);
  // A break belongs to the sub-line it starts: with breaks 10 and 20, index 9 gives 0, 10 gives 1
  // and 25 gives 2. The binary search needs the breaks in ascending order.
  return int(it - FWordBreaks.begin());
}

void TLineInfo::SetHeight(int sub, int value)
{
  // Skipped sub-lines are filled with 0, so heights may arrive in any order; sub must not be
  // negative.
  if (sub >= int(FHeights.size()))
    FHeights.resize(size_t(sub) + 1, 0);
  FHeights[size_t(sub)] = value;
}

void TLineInfo::SetWidth(int sub, int value)
{
  if (sub >= int(FWidths.size()))
    FWidths.resize(size_t(sub) + 1, 0);
  FWidths[size_t(sub)] = value;
}

int TLineInfo::LineHeight() const
{
  int h = 0;
  for (int sub = 0; sub < SubLineCount(); ++sub)
    h += Height(sub);
  return h;
}

int TLineInfo::LineWidth() const
{
  int w = 0;
  for (int v : FWidths)
    w = std::max(w, v);
  return w;
}

void TLineInfo::Reset()
{
  FWordBreaks.clear();
  FHeights.clear();
  FWidths.clear();
  Hidden = false;
  Dirty = true;
}

TScrollBarState TScrollBarState::Scaled(int max, int page, int pos)
{
  TScrollBarState s;
  const long long m = std::max(0, max);
  // Rounds up so that the scaled maximum fits: 32767 gives divisor 1, 32768 gives 2, and 100000
  // gives 4 with a Max of 25000. The 64-bit sum cannot overflow for a maximum near the integer
  // limit.
  s.Divisor = int(std::max(1LL, (m + 32766) / 32767));
  const auto scale = [&](long long v) { return int((v + s.Divisor / 2) / s.Divisor); };
  s.Max = scale(m);
  s.Page = std::max(1, scale(std::max(0, page)));
  s.Pos = scale(std::max(0, pos));
  // The bar shows only while the scaled range exceeds the page: with Max 10, a Page of 9 shows it
  // and a Page of 10 hides it.
  s.Visible = s.Max - 1 > 0 && s.Page > 0 && s.Max - 1 >= s.Page;
  return s;
}

// ---------------------------------------------------------- TMemoLayout

TMemoLayout::TMemoLayout(ILayoutHost& host) : FHost(host) {}

TMemoLayout::~TMemoLayout() = default;

void TMemoLayout::SetLineSpacing(int v)
{
  if (FLineSpacing == v)
    return;
  FLineSpacing = v;
  // Without recompute the old breaks stay, so the screen line totals remain valid until each line
  // is measured again.
  InvalidateLines(false);
}

void TMemoLayout::SetLineSpacingBefore(int v)
{
  if (FLineSpacingBefore == v)
    return;
  FLineSpacingBefore = v;
  InvalidateLines(false);
}

void TMemoLayout::SetLineSpacingAfter(int v)
{
  if (FLineSpacingAfter == v)
    return;
  FLineSpacingAfter = v;
  InvalidateLines(false);
}

int TMemoLayout::DefaultLineHeight() const
{
  return FHost.LayoutCell().height() + FLineSpacing + 2 * FLineSpacingAfter;
}

int TMemoLayout::CountOf(const TLineInfo* info, int line) const
{
  // Folding is tested first, so a folded line counts 0 even when it has a wrapped layout cached.
  if (FHost.HasFoldedLines() && FHost.LineFolded(line))
    return 0;
  if (!info)
    return 1;
  return info->Hidden ? 0 : info->SubLineCount();
}

int TMemoLayout::ScreenLinesOfLine(int line) const
{
  if (line < 0 || line >= FHost.LayoutLineCount())
    return 1;
  return CountOf(line < int(FSlots.size()) ? FSlots[size_t(line)].get() : nullptr, line);
}

void TMemoLayout::Account(int line, int oldCount, int newCount)
{
  if (oldCount == newCount)
    return;
  // A line going from 1 to 3 sub-lines adds 2 to FExtra and 1 to FNonUnit; going from 3 to hidden
  // takes 3 off FExtra and leaves FNonUnit alone.
  FExtra += newCount - oldCount;
  FNonUnit += int(newCount != 1) - int(oldCount != 1);
  // Only lines before the anchor move its first screen line; a change in the anchor line itself
  // does not.
  if (line < FAnchorLine)
    FAnchorScreen += newCount - oldCount;
}

void TMemoLayout::Recount()
{
  FExtra = 0;
  FNonUnit = 0;
  const bool folds = FHost.HasFoldedLines();
  // Folded lines are left out because TotalScreenLines subtracts them separately; counting -1 for
  // them here would remove them twice.
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (FSlots[i] && !(folds && FHost.LineFolded(int(i)))) {
      const int c = CountOf(FSlots[i].get(), int(i));
      FExtra += c - 1;
      FNonUnit += int(c != 1);
    }
  ResetAnchor();
}

// The table reaches only as far as the lines laid out so far: a slot
// beyond its end is a line without a layout. It grows by doubling (capped
// at the line count), so scrolling through the text recounts only a
// logarithmic number of times, and a large file shown at its top keeps a
// table of a few pages instead of a pointer for every line.
void TMemoLayout::GrowTo(int line, int count)
{
  Q_ASSERT(line >= 0 && line < count);
  const int size = int(FSlots.size());
  if (size > line)
    return;
  const int grown = std::min(count, std::max({line + 1, 2 * size, kMinSlots}));
  FSlots.resize(size_t(grown));
  Recount();
}

TLineInfo& TMemoLayout::GetLineInfo(int line)
{
  const int count = FHost.LayoutLineCount();
  if (line < 0 || line >= count) {
    // Rebuilt on every call, so nothing a caller wrote into the shared record carries over to the
    // next.
    FOutside.Reset();
    FOutside.Dirty = false;
    FOutside.SetHeight(0, DefaultLineHeight());
    FOutside.SetWidth(0, 0);
    return FOutside;
  }
  GrowTo(line, count);
  std::unique_ptr<TLineInfo>& slot = FSlots[size_t(line)];
  if (!slot)
    slot = std::make_unique<TLineInfo>();
  // The record lives on the heap, so this reference survives growth of the table, but not deletion
  // of the line or Clear.
  TLineInfo& info = *slot;
  if (!info.Dirty)
    return info;
  // A dirty layout still stands in the totals with its old breaks, so its count must be taken
  // before measuring replaces them.
  const int oldCount = CountOf(&info, line);
  FHost.MeasureLine(line, info);
  // Cleared before the handler runs, so a handler asking for this line again gets the cached
  // record instead of another measurement.
  info.Dirty = false;
  FHost.AfterCalcLineInfo(info, line);
  // Counted after the handler, which may have hidden the line or changed its breaks.
  const int newCount = CountOf(&info, line);
  if (newCount != oldCount) {
    Account(line, oldCount, newCount);
    FHost.ScreenLinesChanged();
  }
  if (line == FHost.LayoutCaretLine())
    FHost.CaretLineMeasured();
  return info;
}

const TLineInfo* TMemoLayout::CachedLineInfo(int line) const
{
  if (line < 0 || line >= int(FSlots.size()))
    return nullptr;
  return FSlots[size_t(line)].get();
}

void TMemoLayout::InvalidateLines(bool recompute, int first, int last)
{
  if (recompute)
    ++FGeneration;
  first = std::max(0, first);
  const int end = last < 0 ? int(FSlots.size()) : std::min(int(FSlots.size()), last + 1);
  for (int i = first; i < end; ++i)
    if (TLineInfo* info = FSlots[size_t(i)].get()) {
      if (recompute)
        info->Reset();
      info->Dirty = true;
    }
  if (recompute) {
    // Cleared layouts fall back to one sub-line each, so totals and anchor no longer match and are
    // rebuilt before the host is told.
    Recount();
    FHost.ScreenLinesChanged();
  }
}

void TMemoLayout::LinesChanged(int line, int lineDelta)
{
  if (line < 0)
    return;
  // Lines after the changed one may shift, which makes an anchor beyond it worthless; one at or
  // before it still holds.
  if (line < FAnchorLine)
    ResetAnchor();
  if (line < int(FSlots.size()) && FSlots[size_t(line)]) {
    TLineInfo& info = *FSlots[size_t(line)];
    const int old = CountOf(&info, line);
    info.Reset();
    Account(line, old, CountOf(&info, line));
  }
  const int at = line + 1;
  if (at > int(FSlots.size()))
    return;
  if (lineDelta > 0) {
    // The new empty slots go in right after the changed line. They are moved in from a temporary
    // vector because unique_ptr cannot be copied.
    std::vector<std::unique_ptr<TLineInfo>> fresh(static_cast<size_t>(lineDelta));
    FSlots.insert(FSlots.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  } else if (lineDelta < 0) {
    const int end = std::min(int(FSlots.size()), at - lineDelta);
    for (int i = at; i < end; ++i)
      if (FSlots[size_t(i)]) {
        // Removed lines leave the totals; fold state cannot be asked of
        // lines that are gone, so their stored count decides.
        const TLineInfo& info = *FSlots[size_t(i)];
        const int c = info.Hidden ? 0 : info.SubLineCount();
        FExtra -= c - 1;
        FNonUnit -= int(c != 1);
      }
    FSlots.erase(FSlots.begin() + at, FSlots.begin() + end);
  }
}

void TMemoLayout::Clear()
{
  ++FGeneration;
  FSlots.clear();
  FExtra = 0;
  FNonUnit = 0;
  ResetAnchor();
}

int TMemoLayout::TotalScreenLines() const
{
  const int count = FHost.LayoutLineCount();
  const int folded = FHost.HasFoldedLines() ? FHost.FoldedTotal() : 0;
  // With 100 lines, 10 of them folded, one wrapped into 3 and one hidden, FExtra is 2 - 1 and the
  // total is 91.
  return int(std::max(0LL, count - folded + FExtra));
}

int TMemoLayout::ScreenLineOf(int line, int sub) const
{
  const int count = FHost.LayoutLineCount();
  const int own = ScreenLinesOfLine(line);
  const int s = sub >= 0 && sub < own ? sub : 0;
  // With every unfolded line counting one, the answer is a subtraction and no walk is needed.
  if (FNonUnit == 0)
    return FHost.HasFoldedLines() ? line - FHost.FoldedBefore(std::clamp(line, 0, count)) + s : line + s;
  const int target = std::clamp(line, 0, count);
  if (target < FAnchorLine / 2)
    ResetAnchor();
  int screen = FAnchorScreen;
  if (target >= FAnchorLine)
    for (int l = FAnchorLine; l < target; ++l)
      screen += ScreenLinesOfLine(l);
  else
    for (int l = target; l < FAnchorLine; ++l)
      screen -= ScreenLinesOfLine(l);
  FAnchorLine = target;
  FAnchorScreen = screen;
  // Lines past the end of the text add one screen line each.
  return screen + (line - target) + s;
}

void TMemoLayout::LineOfScreenLine(int screenLine, int& line, int& sub) const
{
  const int count = FHost.LayoutLineCount();
  screenLine = std::max(0, screenLine);
  sub = 0;
  if (FNonUnit == 0) {
    if (!FHost.HasFoldedLines()) {
      line = screenLine;
      return;
    }
    // Beyond the shown lines each screen line is one more (virtual) line.
    const int shown = count - FHost.FoldedTotal();
    line = screenLine < shown ? FHost.UnfoldedLine(screenLine) : count + (screenLine - shown);
    return;
  }
  // The walk below only goes forward, so it must not start beyond the wanted screen line.
  if (screenLine < FAnchorScreen)
    ResetAnchor();
  int l = FAnchorLine, s = FAnchorScreen;
  for (; l < count; ++l) {
    const int c = ScreenLinesOfLine(l);
    if (screenLine < s + c) {
      FAnchorLine = l;
      FAnchorScreen = s;
      line = l;
      sub = screenLine - s;
      return;
    }
    s += c;
  }
  // Beyond the text every screen line is one more (virtual) line.
  line = count + (screenLine - s);
}

// ---------------------------------------------------------- view position

int TMemoLayout::SubLineHeight(int line, int sub, bool compute)
{
  if (line < 0 || line >= FHost.LayoutLineCount())
    return DefaultLineHeight();
  const TLineInfo* info = compute ? &GetLineInfo(line) : CachedLineInfo(line);
  if (!info || info->Dirty)
    return DefaultLineHeight();
  return info->Height(sub);
}

// ---------------------------------------------------------- pixels

namespace {
// Beyond this many lines from the view, pixel walks use the cached
// layouts (or the default height) instead of measuring every line.
constexpr int kMeasuredWalk = 512;
} // namespace

int TMemoLayout::LineTopPixel(int line)
{
  int y = 0;
  if (TopLine() >= FHost.LayoutLineCount()) {
    y -= TopSubLine() * DefaultLineHeight();
  } else if (TopSubLine() > 0) {
    // One look-up for the sub-lines above the view's top: a wrapped long
    // line has tens of thousands.
    const TLineInfo& top = GetLineInfo(TopLine());
    for (int b = 0; b < TopSubLine(); ++b)
      y -= top.Dirty ? DefaultLineHeight() : top.Height(b);
  }
  const int from = std::min(line, TopLine()), to = std::max(line, TopLine());
  int sum = 0;
  for (int l = from; l < to; ++l) {
    const int c = ScreenLinesOfLine(l);
    // Long walks measure only near their two ends; lines in between take cached heights or the
    // default, so the result there is an estimate.
    const bool compute = l - from < kMeasuredWalk || to - l < kMeasuredWalk;
    if (c == 0)
      continue;
    if (l >= FHost.LayoutLineCount()) {
      sum += DefaultLineHeight();
      continue;
    }
    const TLineInfo* info = compute ? &GetLineInfo(l) : CachedLineInfo(l);
    // Measuring may just have hidden the line, after c was taken, so Hidden is tested again.
    sum += info && !info->Dirty && !info->Hidden ? info->LineHeight() : (info && info->Hidden ? 0 : DefaultLineHeight());
  }
  return line >= TopLine() ? y + sum : y - sum;
}

void TMemoLayout::LineAtPixel(int y, int& line, int& sub, bool virtualLines)
{
  const int count = FHost.LayoutLineCount();
  int screen = ScrollPosY();
  if (y >= 0) {
    while (true) {
      // Looked up anew on each step, because measuring the previous line may have given it more
      // sub-lines or hidden it.
      LineOfScreenLine(screen, line, sub);
      if (line >= count) {
        if (virtualLines) {
          // What is left of y is spent in default heights: 45 pixels at a height of 20 go 2 lines
          // further. The lower bound of 1 prevents division by zero.
          line += y / std::max(1, DefaultLineHeight());
          sub = 0;
          return;
        }
        // Below the text: its last screen line.
        if (count == 0) {
          line = 0;
          sub = 0;
          return;
        }
        LineOfScreenLine(std::max(0, screen - 1), line, sub);
        return;
      }
      const int h = SubLineHeight(line, sub, true);
      if (y < h)
        return;
      y -= h;
      ++screen;
    }
  }
  while (screen > 0) {
    --screen;
    LineOfScreenLine(screen, line, sub);
    // Going up, each height is added until y is no longer negative: -20 with heights of 15 becomes
    // -5, then 10, and stops at the second screen line above.
    y += SubLineHeight(line, sub, true);
    if (y >= 0)
      return;
  }
  // Above the start of the text the answer stays at the first screen line.
  LineOfScreenLine(0, line, sub);
}

} // namespace zn
