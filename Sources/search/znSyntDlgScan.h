#pragma once
// The plain-text scan of the finder. A piece of text matches the search
// text when the locale-aware comparison (ignoring case or not) calls the
// two equal. Asking the locale at every position is far too slow for large
// texts, so the scan splits the work:
// - "simple" code units are TAB..CR and the printable ASCII range; for two
//   strings made only of them, the locale's equality is exactly ASCII
//   equality (ignoring ASCII case when asked), since each has one collation
//   element whose primary weight no other simple unit shares and letters
//   differ from their other case only at the case level;
// - a search text of simple units is found with a vectorised scan for its
//   first unit (both cases) in stretches of simple units, and every window
//   that holds a non-simple unit is asked of the locale, so widths, accents,
//   ignorable characters and compatibility forms answer as before;
// - a search text with other units is asked of the locale at every position.
// The tests prove the scan against the per-position locale comparison.
#include "text/znTextView.h"
#include <QCollator>
#include <QString>

namespace zn {

// The first (forward) or last (backward) 0-based index in [From, To] whose
// unit is one of Units (at most kMaxScanUnits) or, with High, above 255;
// -1 when none. A vectorised scan of the text view.
constexpr int kMaxScanUnits = 4;
int FindAnyUnit(const TTextView& Text, int From, int To, const char16_t* Units, int Count, bool High, bool Backward);

class TPlainScan
{
public:
  TPlainScan(const TTextView& Text, QStringView Pattern, bool IgnoreCase);

  // The 0-based start of the first (forward) or last (backward) window in
  // [From, To] (0-based starts, each window Pattern-long and inside the
  // text) that equals the pattern; -1 when none.
  int Find(int From, int To, bool Backward);

  static bool IsSimple(char16_t c) { return char16_t(c - 0x20) <= 0x5E || char16_t(c - 9) <= 4; }

private:
  bool LocaleEqual(int Start) const;
  bool SimpleEqual(int Start) const;
  int FindForward(int From, int To);
  int FindBackward(int From, int To);
  // The first (last) window start in [From, To], all of whose windows are
  // simple, that equals the pattern.
  int ScanSimple(int From, int To, bool Backward) const;
  // The first non-simple unit at or after Index, and the last one at or
  // before Index, looked for in a stretch that doubles with every scan;
  // when the stretch holds none, the answer is the first index past it and
  // FNextReal (FPrevReal) is false. Both are cached, since the scan asks
  // again and again in one direction.
  int NextOther(int Index);
  int PrevOther(int Index);
  static constexpr int kMinChunk = 64;

  TTextView FText;
  QString FPattern;   // folded to lower case when ignoring case
  QString FOriginal;  // as given, for the locale comparison
  bool FIgnoreCase;
  bool FPatternSimple = true;
  const QCollator* FCollator = nullptr;
  int FNextFrom = -1, FNextAt = -1, FNextChunk = kMinChunk;
  int FPrevFrom = -1, FPrevAt = -1, FPrevChunk = kMinChunk;
  bool FNextReal = false, FPrevReal = false;
};

} // namespace zn
