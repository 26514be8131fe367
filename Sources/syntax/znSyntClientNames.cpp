// Range texts: tree names, group names, folded text and auto-close text,
// built from formats that refer to tokens of the range.
#include "syntax/znSyntClient.h"
#include "text/znMemoStrings.h"
#include <QRegularExpression>
#include <algorithm>

namespace zn {

namespace {

// Raised inside formatting when a reference cannot be resolved at all
// (such as "P" past the outermost range); the whole result becomes empty.
struct TFormatFailure
{
};

bool Is(QChar c, char letter) { return c.toUpper() == QLatin1Char(letter); }

// One parsed reference to a token (or a run of tokens) of a range.
class TRefParser
{
public:
  // Keeps a reference to the text, so the caller must not change it before parsing is done.
  TRefParser(const TClientSyntAnalyzer& client, const TTextRange& range, const QString& text, int pos)
    : C(client), Range(range), S(text), P(pos) {}

  // Parses the reference at P; on success Replacement and End are set.
  bool Parse();
  QString Replacement;
  int End = 0;

private:
  struct TTokenRef
  {
    int Index = -1;
  };

  bool AtEnd() const { return P >= S.size(); }
  QChar Cur() const { return AtEnd() ? QChar() : S[P]; }
  bool ParseBase(const TTextRange*& range, bool& isEnd);
  bool ParseBracket(QString& text);
  bool ParseNumber(int& n);
  // Undoes the offset taken off when the range was opened: a StartIdx of 7 with BlockOffset 1
  // leads back to token 8, which the rule matched.
  int StartCond(const TTextRange& r) const { return r.StartIdx + (r.Rule ? r.Rule->BlockOffset() : 0); }
  int EndCond(const TTextRange& r) const;
  int Search(int from, bool forwards, int limit, const QString& text) const;
  bool ParseSecond(int first, int& second);
  QString TokenText(int index) const;
  QString LinePart(int index, bool fromLineStart) const;
  QString Run(int a, int b, int limit) const;

  const TClientSyntAnalyzer& C;
  const TTextRange& Range;
  const QString& S;
  int P;
};

// The same for the end; -1 while the range is open or when its rule names no end rule.
int TRefParser::EndCond(const TTextRange& r) const
{
  if (!r.IsClosed() || !r.Rule || !r.Rule->BlockEndRule())
    return -1;
  return r.EndIdx + r.Rule->BlockEndRule()->BlockOffset();
}

// Each leading P climbs to the parent range, then S or E picks the start or the end. Letters may
// be in either case.
bool TRefParser::ParseBase(const TTextRange*& range, bool& isEnd)
{
  range = &Range;
  while (!AtEnd() && Is(Cur(), 'P')) {
    range = range->Parent;
    if (!range)
      throw TFormatFailure{};
    ++P;
  }
  if (AtEnd() || !(Is(Cur(), 'S') || Is(Cur(), 'E')))
    return false;
  isEnd = Is(Cur(), 'E');
  ++P;
  return true;
}

// A backslash takes the next character literally, so [a\]b] gives a]b. Control characters at both
// ends are cut off but spaces stay. An empty text fails, and P moves on success alone.
bool TRefParser::ParseBracket(QString& text)
{
  if (Cur() != QLatin1Char('['))
    return false;
  int q = P + 1;
  QString out;
  while (q < S.size() && S[q] != QLatin1Char(']')) {
    if (S[q] == QLatin1Char('\\') && q + 1 < S.size())
      ++q;
    out += S[q++];
  }
  if (q >= S.size())
    return false;
  int a = 0, b = int(out.size());
  while (a < b && out[a].unicode() < 32)
    ++a;
  while (b > a && out[b - 1].unicode() < 32)
    --b;
  if (a == b)
    return false;
  text = out.mid(a, b - a);
  P = q + 1;
  return true;
}

bool TRefParser::ParseNumber(int& n)
{
  int q = P;
  bool negative = false;
  if (q < S.size() && (S[q] == QLatin1Char('-') || S[q] == QLatin1Char('+'))) {
    negative = S[q] == QLatin1Char('-');
    ++q;
  }
  if (q >= S.size() || !S[q].isDigit() || S[q].unicode() > 127)
    return false;
  long long v = 0;
  while (q < S.size() && S[q].unicode() >= '0' && S[q].unicode() <= '9') {
    // Capped at a thousand million, so a long row of digits can't overflow the int.
    v = std::min<long long>(v * 10 + (S[q].unicode() - '0'), 1000000000);
    ++q;
  }
  n = int(negative ? -v : v);
  P = q;
  return true;
}

// Forwards up to limit, backwards down to it; one step past the limit when
// no token has the text.
int TRefParser::Search(int from, bool forwards, int limit, const QString& text) const
{
  if (forwards) {
    for (int i = std::max(from, 0); i <= limit && i < C.TokenCount(); ++i)
      if (C.TokenText(i) == text)
        return i;
    return limit + 1;
  }
  for (int i = std::min(from, C.TokenCount() - 1); i >= limit && i >= 0; --i)
    if (C.TokenText(i) == text)
      return i;
  return limit - 1;
}

// A bare bracket is searched forwards from the first token, up to the end of the range being
// formatted. Otherwise a full base is needed with a bracket or a number after it, as in Parse.
bool TRefParser::ParseSecond(int first, int& second)
{
  // "~" was consumed by the caller.
  if (Cur() == QLatin1Char('[')) {
    QString text;
    if (!ParseBracket(text))
      return false;
    const int limit = EndCond(Range) >= 0 ? EndCond(Range) : C.TokenCount() - 1;
    second = Search(first, true, limit, text);
    int n = 0;
    if (ParseNumber(n))
      second -= n;
    return true;
  }
  const TTextRange* range = nullptr;
  bool isEnd = false;
  if (!ParseBase(range, isEnd))
    return false;
  int index = isEnd ? EndCond(*range) : StartCond(*range);
  QString text;
  const bool bracket = ParseBracket(text);
  if (bracket) {
    const int limit = isEnd ? StartCond(*range) : (EndCond(*range) >= 0 ? EndCond(*range) : C.TokenCount() - 1);
    index = Search(index, !isEnd, limit, text);
  }
  int n = 0;
  const bool number = ParseNumber(n);
  if (!bracket && !number)
    return false;
  second = index - n;
  return true;
}

QString TRefParser::TokenText(int index) const
{
  if (index < 0 || index >= C.TokenCount())
    return {};
  return C.TokenText(index);
}

// LineStart counts from 1 and token positions from 0, hence the - 1. For the token cd in the line
// "ab cd ef", the part from the line start is "ab cd" and the other one is "cd ef".
QString TRefParser::LinePart(int index, bool fromLineStart) const
{
  if (index < 0 || index >= C.TokenCount())
    return {};
  const TSyntToken& t = C.Tags(index);
  const TSyntMemoStrings* lines = C.Lines();
  const TTextView text = lines->TextView();
  if (fromLineStart) {
    const int line = lines->OffsetToCaret(t.StartPos).Y;
    const int start = lines->LineStart(line) - 1;
    return text.Mid(start, t.EndPos - start);
  }
  // EndPos is exclusive, so the last character is one before it; the max keeps an empty token from
  // stepping back before its start.
  const int line = lines->OffsetToCaret(std::max(t.EndPos - 1, t.StartPos)).Y;
  const int end = lines->LineStart(line) - 1 + lines->LineLength(line);
  return text.Mid(t.StartPos, end - t.StartPos);
}

QString TRefParser::Run(int a, int b, int limit) const
{
  if (a > b)
    std::swap(a, b);
  QString out;
  int shown = 0;
  for (int i = a; i <= b; ++i) {
    if (i < 0 || i >= C.TokenCount())
      continue;
    // Tested before adding a token, so the dots appear just when more would follow: the tokens a (
    // b with limit 2 give "a( ...".
    if (shown == limit) {
      out += QStringLiteral(" ...");
      break;
    }
    // A gap of any size in the text, line breaks included, becomes one space; tokens that touch
    // stay joined.
    if (shown > 0 && C.Tags(i - 1).EndPos != C.Tags(i).StartPos)
      out += QLatin1Char(' ');
    out += C.TokenText(i);
    ++shown;
  }
  return out;
}

// Reads, in order: an optional part between colons, which is skipped, the base, then L or Z or a
// bracket, a number, and a second reference after "~". False leaves the format text as it stands.
bool TRefParser::Parse()
{
  if (Cur() == QLatin1Char(':')) {
    const int close = int(S.indexOf(QLatin1Char(':'), P + 1));
    if (close < 0)
      return false;
    P = close + 1;
  }
  const TTextRange* range = nullptr;
  bool isEnd = false;
  if (!ParseBase(range, isEnd))
    return false;
  int index = isEnd ? EndCond(*range) : StartCond(*range);
  int mode = 0;
  if (Is(Cur(), 'L') || Is(Cur(), 'Z')) {
    mode = Is(Cur(), 'L') ? 'L' : 'Z';
    ++P;
  }
  QString text;
  bool bracket = false;
  if (!mode && Cur() == QLatin1Char('[')) {
    bracket = ParseBracket(text);
    if (!bracket)
      return false;
    // From the start the search runs forwards to the range's end, or to the last token while it is
    // open; from the end it runs back to the start.
    const int limit = isEnd ? StartCond(*range) : (EndCond(*range) >= 0 ? EndCond(*range) : C.TokenCount() - 1);
    index = Search(index, !isEnd, limit, text);
  }
  int n = 0;
  const bool number = ParseNumber(n);
  // A base alone is no reference: "%S" stays as text, while "%S0" is the start token.
  if (!bracket && !number)
    return false;
  // Numbers count backwards, so with the start at token 8, S1 means token 7 and S-1 means token 9.
  index -= n;
  int second = 0;
  bool run = false;
  int limit = 1000000000;
  if (!mode && Cur() == QLatin1Char('~')) {
    const int save = P;
    ++P;
    if (Cur().isDigit()) {
      // A run to the range's end-condition token, at most that many.
      second = EndCond(Range);
      run = true;
      ParseNumber(limit);
    } else if (ParseSecond(index, second)) {
      run = true;
      if (Cur() == QLatin1Char('~')) {
        // A second "~" with no number behind it is not part of the reference and stays in the
        // text.
        const int before = P;
        ++P;
        if (!ParseNumber(limit))
          P = before;
      }
    } else {
      // What follows the "~" is no reference, so it is given back and the single token before it
      // is used.
      P = save;
    }
  }
  End = P;
  if (run)
    Replacement = Run(index, second, limit);
  else if (mode)
    Replacement = LinePart(index, mode == 'L');
  else
    Replacement = TokenText(index);
  return true;
}

} // namespace

QString TClientSyntAnalyzer::FormatRangeText(const TTextRange* range, const QString& format) const
{
  if (!range || format.isEmpty())
    return {};
  QString out = format;
  try {
    // Goes from right to left, so a replacement does not shift the places still to be visited, and
    // a "%" inside inserted text is not expanded itself. The last character is left out, since a
    // "%" there has nothing after it.
    for (int i = int(out.size()) - 2; i >= 0; --i) {
      if (out[i] != QLatin1Char('%'))
        continue;
      TRefParser parser(*this, *range, out, i + 1);
      if (!parser.Parse())
        continue;
      out.replace(i, parser.End - i, parser.Replacement);
    }
  } catch (const TFormatFailure&) {
    return {};
  }
  return out;
}

QString TClientSyntAnalyzer::GetRangeName(const TTextRange* range) const
{
  if (!range || !range->Rule)
    return {};
  // An empty result, whether from a missing format or a failed reference, falls back to the
  // identifier token's text.
  QString name = FormatRangeText(range, range->Rule->NameFmt());
  if (name.isEmpty() && range->IdentIdx >= 0 && range->IdentIdx < TokenCount())
    name = TokenText(range->IdentIdx);
  return name;
}

QString TClientSyntAnalyzer::GetRangeGroup(const TTextRange* range) const
{
  return range && range->Rule ? FormatRangeText(range, range->Rule->GroupFmt()) : QString();
}

QString TClientSyntAnalyzer::GetCollapsedText(const TTextRange* range) const
{
  return range && range->Rule ? FormatRangeText(range, range->Rule->CollapseFmt()) : QString();
}

QString TClientSyntAnalyzer::GetAutoCloseText(const TTextRange* range, const QString& indent) const
{
  if (!range || !range->Rule)
    return {};
  const QString text = FormatRangeText(range, range->Rule->AutoCloseText());
  if (text.isEmpty())
    return {};
  // The pair \r\n stands first so that it counts as one break, not two. With an indent of two
  // spaces, "end;" plus a line break gives the single line "  end;" without a break at its end.
  QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // A closing line break ends the last line; it starts no empty one.
  if (lines.size() > 1 && lines.back().isEmpty())
    lines.removeLast();
  for (QString& line : lines)
    line.prepend(indent);
  return lines.join(QStringLiteral("\r\n"));
}

} // namespace zn
