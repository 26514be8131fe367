/*
 * Searches a text view held in two parts, either for a few given code units or for a pattern whose
 * equality the locale decides. The contiguous finders test eight units at a time under SSE2, and
 * the piece walkers run them over both parts and turn results into view indices. TPlainScan::Find
 * clamps the range and hands a simple pattern to FindForward or FindBackward, which switch between
 * ScanSimple in stretches of simple units and LocaleEqual for windows holding another unit. Those
 * loops share the stretch caches filled by NextOther and PrevOther, so a search changes the
 * object.
 */
#include "search/znSyntDlgScan.h"
#include "text/znStrUtils.h"
#include <QLocale>
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zn {

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The first index in p[0, n) holding a or b; -1 when none.
int FindUnitForward(const char16_t* p, int n, char16_t a, char16_t b)
{
  int i = 0;
#ifdef __SSE2__
  const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b));
  for (; i + 8 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // movemask yields two bits for each 16-bit lane, so a bit number is halved to get a lane: a
    // first hit in lane 3 sets bits 6 and 7, and 6 >> 1 is 3.
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)));
    if (mask)
      return i + (__builtin_ctz(unsigned(mask)) >> 1);
  }
#endif
  // Handles the last units, fewer than eight, or the whole run when SSE2 is not compiled in.
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b)
      return i;
  return -1;
}

// The last index in p[0, n) holding a or b; -1 when none.
int FindUnitBackward(const char16_t* p, int n, char16_t a, char16_t b)
{
  int i = n;
#ifdef __SSE2__
  const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b));
  for (; i >= 8; i -= 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)));
    // The highest set bit marks the last hit: with lane 3 the last to match, 31 - clz is 7, and 7
    // >> 1 gives 3, counted from i - 8.
    if (mask)
      return i - 8 + ((31 - __builtin_clz(unsigned(mask))) >> 1);
  }
#endif
  while (--i >= 0)
    if (p[i] == a || p[i] == b)
      return i;
  return -1;
}

#ifdef __SSE2__
// 0xFFFF in each lane whose unit is simple (TAB..CR or printable ASCII).
inline __m128i SimpleLanes(__m128i x)
{
  const __m128i zero = _mm_setzero_si128();
  // SSE2 has no unsigned 16-bit compare, so a range test is a wrapping subtraction followed by a
  // saturating one that leaves zero only inside the range. 0x41 gives 0x21 and then 0; 0x7F gives
  // 0x5F and then 1; units below 0x20 wrap to large values and stay non-zero.
  const __m128i printable = _mm_subs_epu16(_mm_sub_epi16(x, _mm_set1_epi16(0x20)), _mm_set1_epi16(0x5E));
  const __m128i controls = _mm_subs_epu16(_mm_sub_epi16(x, _mm_set1_epi16(9)), _mm_set1_epi16(4));
  return _mm_or_si128(_mm_cmpeq_epi16(printable, zero), _mm_cmpeq_epi16(controls, zero));
}
#endif

int FindOtherForward(const char16_t* p, int n)
{
  int i = 0;
#ifdef __SSE2__
  for (; i + 8 <= n; i += 8) {
    // The xor turns the mask of simple lanes into one of the lanes being sought.
    const int mask = _mm_movemask_epi8(SimpleLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)))) ^ 0xFFFF;
    if (mask)
      return i + (__builtin_ctz(unsigned(mask)) >> 1);
  }
#endif
  for (; i < n; ++i)
    if (!TPlainScan::IsSimple(p[i]))
      return i;
  return -1;
}

int FindOtherBackward(const char16_t* p, int n)
{
  int i = n;
#ifdef __SSE2__
  for (; i >= 8; i -= 8) {
    const int mask =
      _mm_movemask_epi8(SimpleLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8)))) ^ 0xFFFF;
    if (mask)
      return i - 8 + ((31 - __builtin_clz(unsigned(mask))) >> 1);
  }
#endif
  while (--i >= 0)
    if (!TPlainScan::IsSimple(p[i]))
      return i;
  return -1;
}

// Runs scan(pointer, count) over the contiguous pieces of [from, to] of the
// view, first to last; answers the view index it found, or -1.
template <class F>
int ScanPiecesForward(const TTextView& v, int from, int to, F scan)
{
  if (from > to)
    return -1;
  // Indices below Len1 lie in Part1, the others in Part2 at index - Len1. With Len1 = 10, the
  // range 7 to 12 is scanned as three units from Part1 + 7 and then three from Part2.
  if (from < v.Len1) {
    const int end = std::min(to, v.Len1 - 1);
    if (const int r = scan(v.Part1 + from, end - from + 1); r >= 0)
      return from + r;
    from = v.Len1;
  }
  if (from <= to)
    if (const int r = scan(v.Part2 + (from - v.Len1), to - from + 1); r >= 0)
      return from + r;
  return -1;
}

template <class F>
int ScanPiecesBackward(const TTextView& v, int from, int to, F scan)
{
  if (from > to)
    return -1;
  // The later piece goes first, so that the first hit reported is the last one in the view.
  if (to >= v.Len1) {
    const int lo = std::max(from, v.Len1);
    if (const int r = scan(v.Part2 + (lo - v.Len1), to - lo + 1); r >= 0)
      return lo + r;
    to = v.Len1 - 1;
  }
  if (from <= to)
    if (const int r = scan(v.Part1 + from, to - from + 1); r >= 0)
      return from + r;
  return -1;
}

// The candidate lanes of x: one of units, or above 255 when high.
struct TUnitSet
{
  // Borrowed, not copied; the array must outlive the set.
  const char16_t* Units;
  int Count;
  bool High;
  bool Has(char16_t c) const
  {
    if (High && c > 255)
      return true;
    for (int k = 0; k < Count; ++k)
      if (Units[k] == c)
        return true;
    return false;
  }
#ifdef __SSE2__
  int Mask(__m128i x) const
  {
    __m128i hit = _mm_setzero_si128();
    for (int k = 0; k < Count; ++k)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi16(x, _mm_set1_epi16(short(Units[k]))));
    if (High) {
      // Units above 255 have a non-zero high byte.
      const __m128i highByte = _mm_srli_epi16(x, 8);
      // The compare marks lanes whose high byte is zero, so the xor inverts it: U+00FF is no hit,
      // U+0100 is one.
      hit = _mm_or_si128(hit, _mm_xor_si128(_mm_cmpeq_epi16(highByte, _mm_setzero_si128()), _mm_set1_epi16(-1)));
    }
    return _mm_movemask_epi8(hit);
  }
#endif
};

int FindSetForward(const char16_t* p, int n, const TUnitSet& set)
{
  int i = 0;
#ifdef __SSE2__
  for (; i + 8 <= n; i += 8)
    if (const int mask = set.Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))))
      return i + (__builtin_ctz(unsigned(mask)) >> 1);
#endif
  for (; i < n; ++i)
    if (set.Has(p[i]))
      return i;
  return -1;
}

int FindSetBackward(const char16_t* p, int n, const TUnitSet& set)
{
  int i = n;
#ifdef __SSE2__
  for (; i >= 8; i -= 8)
    if (const int mask = set.Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8))))
      return i - 8 + ((31 - __builtin_clz(unsigned(mask))) >> 1);
#endif
  while (--i >= 0)
    if (set.Has(p[i]))
      return i;
  return -1;
}

} // namespace

int FindAnyUnit(const TTextView& Text, int From, int To, const char16_t* Units, int Count, bool High, bool Backward)
{
  Q_ASSERT(Count <= kMaxScanUnits);
  // An empty text makes To -1, and the piece walkers answer -1 for a reversed range.
  From = std::max(From, 0);
  To = std::min(To, Text.Length() - 1);
  const TUnitSet set{Units, Count, High};
  if (Backward)
    return ScanPiecesBackward(Text, From, To, [&set](const char16_t* p, int n) { return FindSetBackward(p, n, set); });
  return ScanPiecesForward(Text, From, To, [&set](const char16_t* p, int n) { return FindSetForward(p, n, set); });
}

TPlainScan::TPlainScan(const TTextView& Text, QStringView Pattern, bool IgnoreCase)
  : FText(Text), FOriginal(Pattern.toString()), FIgnoreCase(IgnoreCase)
{
  FPattern = FOriginal;
  // A stretch of at least twice the pattern's length guarantees progress: if it holds only simple
  // units, the window at its start fits in it and ScanSimple can run.
  FNextChunk = FPrevChunk = std::max(kMinChunk, 2 * int(FPattern.size()));
  for (QChar& c : FPattern) {
    FPatternSimple = FPatternSimple && IsSimple(c.unicode());
    if (IgnoreCase)
      c = QChar(FoldAscii(c.unicode()));
  }
}

bool TPlainScan::LocaleEqual(int Start) const
{
  // The collator is fetched at the first comparison and kept by address. It receives the pattern
  // unfolded, because case handling is chosen by the flag passed here.
  if (!FCollator)
    const_cast<TPlainScan*>(this)->FCollator = &SharedCollator(QLocale::system().name(), !FIgnoreCase);
  return FCollator->compare(FText.Mid(Start, int(FOriginal.size())), FOriginal) == 0;
}

bool TPlainScan::SimpleEqual(int Start) const
{
  const int m = int(FPattern.size());
  const char16_t* pattern = reinterpret_cast<const char16_t*>(FPattern.utf16());
  // Starts at 1 because ScanSimple has already matched the first unit. The pattern was folded in
  // the constructor, so only the text needs folding here.
  for (int k = 1; k < m; ++k) {
    const char16_t c = FText.At(Start + k);
    if ((FIgnoreCase ? FoldAscii(c) : c) != pattern[k])
      return false;
  }
  return true;
}

int TPlainScan::NextOther(int Index)
{
  // No other unit lies between FNextFrom and FNextAt, so each index in that span has the same
  // answer.
  if (FNextFrom >= 0 && Index >= FNextFrom && Index <= FNextAt)
    return FNextAt;
  // The stretch scanned grows with each scan, so that a search costs in
  // proportion to the distance it covers, not to the rest of the text.
  const int L = FText.Length();
  // Summed in 64 bits, as Index + FNextChunk could exceed int. From index 100 with a chunk of 64,
  // units 100 to 163 are scanned, and a miss answers 164.
  const int end = int(std::min<qint64>(L, qint64(Index) + FNextChunk));
  FNextChunk = std::min(FNextChunk * 2, std::max(L, 1));
  const int at = ScanPiecesForward(FText, Index, end - 1, FindOtherForward);
  FNextFrom = Index;
  // Reaching the end of the text makes the answer final even without a hit.
  FNextReal = at >= 0 || end == L;
  FNextAt = at >= 0 ? at : end;
  return FNextAt;
}

int TPlainScan::PrevOther(int Index)
{
  if (FPrevFrom >= 0 && Index <= FPrevFrom && Index >= FPrevAt)
    return FPrevAt;
  // From index 99 with a chunk of 64, units 36 to 99 are scanned, and a miss answers 35. A miss
  // that began at 0 answers -1 and is final.
  const int begin = int(std::max<qint64>(0, qint64(Index) - FPrevChunk + 1));
  FPrevChunk = std::min(FPrevChunk * 2, std::max(FText.Length(), 1));
  const int at = ScanPiecesBackward(FText, begin, Index, FindOtherBackward);
  FPrevFrom = Index;
  FPrevReal = at >= 0 || begin == 0;
  FPrevAt = at >= 0 ? at : begin - 1;
  return FPrevAt;
}

int TPlainScan::ScanSimple(int From, int To, bool Backward) const
{
  const char16_t first = FPattern[0].unicode();
  // The other case of a folded letter, 'A' for 'a'; for any other first unit both search values
  // are equal. The pattern must not be empty, which Find ensures.
  const char16_t other = FIgnoreCase && first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
  auto forward = [first, other](const char16_t* p, int n) { return FindUnitForward(p, n, first, other); };
  auto backward = [first, other](const char16_t* p, int n) { return FindUnitBackward(p, n, first, other); };
  while (From <= To) {
    const int i = Backward ? ScanPiecesBackward(FText, From, To, backward) : ScanPiecesForward(FText, From, To, forward);
    if (i < 0)
      return -1;
    if (SimpleEqual(i))
      return i;
    if (Backward)
      To = i - 1;
    else
      From = i + 1;
  }
  return -1;
}

int TPlainScan::FindForward(int From, int To)
{
  const int m = int(FPattern.size());
  int i = From;
  while (i <= To) {
    const int other = NextOther(i);
    // Windows starting up to safeLast hold simple units only.
    const int safeLast = other - m;
    // With a pattern of 3 and the other unit at 10, safeLast is 7, since window 7 covers 7 to 9.
    if (i <= safeLast) {
      const int lim = std::min(To, safeLast);
      if (const int found = ScanSimple(i, lim, false); found >= 0)
        return found;
      i = lim + 1;
      continue;
    }
    // Dropping the cache makes the next NextOther scan afresh from i, far enough to cover its
    // window.
    if (!FNextReal) {
      // The window reaches past the stretch scanned so far.
      FNextFrom = -1;
      continue;
    }
    // These windows all contain the unit at other: starts 8, 9 and 10 in the case above. The scan
    // then resumes just past it.
    for (const int lim = std::min(To, other); i <= lim; ++i)
      if (LocaleEqual(i))
        return i;
  }
  return -1;
}

int TPlainScan::FindBackward(int From, int To)
{
  const int m = int(FPattern.size());
  int i = To;
  while (i >= From) {
    // Asks from the last unit of window i. With a pattern of 3, i = 12 and the other unit at 10,
    // starts 12 and 11 are simple, while 10, 9 and 8 go to the locale.
    const int other = PrevOther(i + m - 1);
    const int safeFirst = other + 1;
    if (i >= safeFirst) {
      const int lim = std::max(From, safeFirst);
      if (const int found = ScanSimple(lim, i, true); found >= 0)
        return found;
      i = lim - 1;
      continue;
    }
    if (!FPrevReal) {
      FPrevFrom = -1;
      continue;
    }
    for (const int lim = std::max(From, other - m + 1); i >= lim; --i)
      if (LocaleEqual(i))
        return i;
  }
  return -1;
}

int TPlainScan::Find(int From, int To, bool Backward)
{
  const int m = int(FPattern.size());
  From = std::max(From, 0);
  // The last start whose window still fits: 7 for a text of 10 and a pattern of 3. A pattern
  // longer than the text makes To negative, and the answer is -1.
  To = std::min(To, FText.Length() - m);
  if (m == 0 || From > To)
    return -1;
  if (!FPatternSimple) {
    for (int k = 0; k <= To - From; ++k) {
      const int i = Backward ? To - k : From + k;
      if (LocaleEqual(i))
        return i;
    }
    return -1;
  }
  return Backward ? FindBackward(From, To) : FindForward(From, To);
}

} // namespace zn
