/*
 * Encodes search histories as plain text and back, finds literal or regular-expression matches in
 * a text view, and runs the dialog and messages around a search. FindInString clamps the range and
 * hands it to a plain or an expression scan; both filter candidates through the whole-word test
 * and write the match back into Start and End. FLastMatch carries over between calls, so that
 * repeated searches get past an empty match. The dialog part fills a form, runs it, and takes its
 * values over only when the user accepts.
 */
#include "search/znSyntDlg.h"
#include "platform/znErrors.h"
#include "regex/znZRegExpr.h"
#include "search/znSyntDlgForm.h"
#include "search/znSyntDlgScan.h"
#include "text/znStrUtils.h"
#include "text/znUnicode.h"
#include <QLocale>
#include <QWidget>

namespace zn {

// -- histories

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Writes the lead and then the digits from the highest nibble down: value 10 with lead "#" and 2
// digits takes shifts 4 and 0 and gives "#0A".
void AppendEscape(QString& out, QChar lead, unsigned value, int digits)
{
  out += lead;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += QLatin1Char(kHexDigits[(value >> shift) & 15]);
}

int HexDigit(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  return -1;
}

// The value of digits hex digits at text[at]; -1 when they are not there.
int HexAt(const QString& text, qsizetype at, int digits)
{
  // An escape cut off by the end of the line counts as no escape, so DecodeHistoryLine keeps its
  // lead character as text.
  if (at + digits > text.size())
    return -1;
  int value = 0;
  for (int k = 0; k < digits; ++k) {
    const int d = HexDigit(text[at + k]);
    if (d < 0)
      return -1;
    value = value * 16 + d;
  }
  return value;
}

QString DecodeHistoryLine(const QString& line)
{
  QString out;
  out.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    const int digits = c == u'#' ? 2 : c == u'$' ? 4 : 0;
    const int value = digits ? HexAt(line, i + 1, digits) : -1;
    if (value < 0) {
      // A lone "#" or "$" is kept as it stands.
      out += c;
      continue;
    }
    out += QChar(char16_t(value));
    // Skips the digits only; the loop's own step passes the lead. For "#0D" at index 0, i becomes
    // 2 and then 3.
    i += digits;
  }
  return out;
}

} // namespace

QString FormatFindMessage(const QString& message, const QString& text)
{
  QString out = message;
  // Only the first "%s" is filled in, and the inserted text is not scanned again, so a search text
  // containing "%s" stays intact.
  if (const qsizetype at = out.indexOf(QLatin1String("%s")); at >= 0)
    out.replace(at, 2, text);
  return out;
}

QString EncodeHistory(const QStringList& history)
{
  QString out;
  for (qsizetype n = 0; n < history.size(); ++n) {
    if (n > 0)
      out += QLatin1String("\r\n");
    for (QChar qc : history[n]) {
      // Line breaks inside an entry fall under the codes below 32 and are escaped, so the CR LF
      // between entries stays unambiguous. The two lead characters are escaped so that text such
      // as "#41" does not decode to "A".
      const char16_t c = qc.unicode();
      if (c > 255)
        AppendEscape(out, u'$', c, 4);
      else if (c < 32 || c == u'#' || c == u'$')
        AppendEscape(out, u'#', c, 2);
      else
        out += qc;
    }
  }
  return out;
}

QStringList DecodeHistory(const QString& text)
{
  QStringList out;
  if (text.isEmpty())
    return out;
  // Lines as a string list reads them: CR LF, CR or LF ends one.
  qsizetype start = 0;
  // Runs one step past the last character so that the final line is added as well. With "a\r\nb",
  // the break at 1 adds "a" and moves start to 3, and i = 4 adds "b".
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
      continue;
    out += DecodeHistoryLine(text.mid(start, i - start));
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  // A final line break ends the last line rather than starting an empty one.
  if (text.endsWith(u'\n') || text.endsWith(u'\r'))
    out.removeLast();
  return out;
}

bool LocaleSameText(const TTextView& text, int pos, QStringView pattern, bool ignoreCase)
{
  // An empty pattern passes even at Length + 1, the position just after the text.
  if (pos < 1 || pos - 1 + pattern.size() > text.Length())
    return false;
  const QCollator& collator = SharedCollator(QLocale::system().name(), !ignoreCase);
  return collator.compare(text.Mid(pos - 1, int(pattern.size())), pattern) == 0;
}

// -- TTextFinder

TTextFinder::TTextFinder(TComponent* owner) : TComponent(owner) {}

// Defined here, where TznRegExpr is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
TTextFinder::~TTextFinder() = default;

bool TTextFinder::Search(bool, bool, bool) { return false; }

// An edge of the match fails only when the characters on both its sides are word characters. "cat"
// at 4 in "concat" is refused because "n" and "c" join, while a match that itself begins with a
// space passes on the left.
bool TTextFinder::WholeWordOk(const TTextView& Text, int Pos, int Length) const
{
  if (!FFlags.testFlag(ftWholeWordOnly))
    return true;
  const int first = Pos - 1, last = first + Length - 1, L = Text.Length();
  // An empty match has no characters of its own to join a word.
  if (Length <= 0)
    return true;
  if (first > 0 && IsWordChar(Text.At(first - 1)) && IsWordChar(Text.At(first)))
    return false;
  if (last + 1 < L && IsWordChar(Text.At(last + 1)) && IsWordChar(Text.At(last)))
    return false;
  return true;
}

int TTextFinder::PlainMatchAt(const TTextView& Text, int Pos) const
{
  if (Pos < 1 || Pos > Text.Length() + (FFindText.isEmpty() ? 1 : 0))
    return -1;
  return LocaleSameText(Text, Pos, FFindText, !FFlags.testFlag(ftCaseSensitive)) ? int(FFindText.size()) : -1;
}

void TTextFinder::PrepareRegExpr(int CodePage)
{
  if (!FRegExpr)
    FRegExpr = std::make_unique<TznRegExpr>();
  // Negative code pages become 0 before the unsigned conversion, which would turn them into huge
  // values.
  FRegExpr->SetCodePage(uint32_t(std::max(CodePage, 0)));
  // Setting the expression drops the compiled program, so each search
  // compiles once; the ignore-case bit follows the option.
  FRegExpr->SetExpression(FFindText);
  uint16_t modifiers = DefaultModifiers;
  if (FFlags.testFlag(ftCaseSensitive))
    modifiers &= uint16_t(~MaskModI);
  else
    modifiers |= MaskModI;
  FRegExpr->SetModifierFlags(modifiers);
}

int TTextFinder::MatchAt(const TTextView& Text, int Pos)
{
  int length;
  if (FFlags.testFlag(ftRegularExpr)) {
    // A lone test keeps the compiled expression while it still fits.
    const bool ignoreCase = !FFlags.testFlag(ftCaseSensitive);
    // The code page is not part of this test: a lone match uses the one from the last search, or 0
    // before the first.
    if (!FRegExpr || FRegExpr->Expression() != FFindText || bool(FRegExpr->ModifierFlags() & MaskModI) != ignoreCase)
      PrepareRegExpr(FRegExpr ? int(FRegExpr->CodePage()) : 0);
    int p = Pos;
    if (!FRegExpr->Match(Text, p))
      return -1;
    length = p - Pos;
  } else {
    length = PlainMatchAt(Text, Pos);
    if (length < 0)
      return -1;
  }
  return WholeWordOk(Text, Pos, length) ? length : -1;
}

// Out-of-range bounds are clamped rather than refused: 0 and 0 on a text of 10 units search 1 to
// 10. The clamped values stay in Start and End when nothing is found.
bool TTextFinder::FindInString(const TTextView& Text, int& Start, int& End, int CodePage, bool Backward)
{
  const int L = Text.Length();
  FBudgetExceeded = false;
  if (L == 0) {
    Start = End = 1;
  } else {
    if (End <= 0 || End > L)
      End = L;
    if (Start <= 0)
      Start = 1;
    else if (Start > L)
      Start = L;
  }
  if (FFlags.testFlag(ftRegularExpr)) {
    PrepareRegExpr(CodePage);
    return FindRegExpr(Text, Start, End, CodePage, Backward);
  }
  return FindPlain(Text, Start, End, Backward);
}

bool TTextFinder::FindPlain(const TTextView& Text, int& Start, int& End, bool Backward)
{
  const int m = int(FFindText.size());
  if (End - Start + 1 < m)
    return false;
  // The last start at which the whole match still fits: End 10 and length 3 give 8. With an empty
  // search text it is End + 1, the place after the range.
  const int last = End - (m - 1);
  if (m == 0) {
    // An empty search text matches (empty) everywhere but where the
    // previous empty match stood, when that is the first place tried.
    int pos = Backward ? last : Start;
    if (pos == FLastMatch)
      pos += Backward ? -1 : 1;
    if (pos < Start || pos > last)
      return false;
    Start = End = FLastMatch = pos;
    return true;
  }
  TPlainScan scan(Text, FFindText, !FFlags.testFlag(ftCaseSensitive));
  int from = Start - 1, to = last - 1;
  while (from <= to) {
    const int found = scan.Find(from, to, Backward);
    if (found < 0)
      return false;
    if (WholeWordOk(Text, found + 1, m)) {
      Start = found + 1;
      End = Start + m;
      FLastMatch = Backward ? End : Start;
      return true;
    }
    // Moves on by one unit, not by the match length, so an overlapping candidate still gets its
    // turn after a whole-word refusal.
    if (Backward)
      to = found - 1;
    else
      from = found + 1;
  }
  return false;
}

namespace {

// The units a match must begin with, when the expression has few enough of
// them for the vectorised scan: positions whose unit is not among them can
// be skipped, since the engine rejects them without matching.
struct TFirstUnits
{
  // Stays false when the expression gives no usable set or has too many units; FindRegExpr then
  // tries each position in turn.
  bool Usable = false;
  bool High = false;
  int Count = 0;
  char16_t Units[kMaxScanUnits] = {};

  explicit TFirstUnits(TznRegExpr& re)
  {
    uint64_t low[4];
    bool classes = false;
    if (!re.FirstCharFilter() || !re.FirstUnits(low, High, classes) || (classes && ClassTestHook()))
      return;
    // The four words form a 256-bit map: unit 65 is bit 1 of low[1].
    for (int c = 0; c < 256; ++c)
      if ((low[c >> 6] >> (c & 63)) & 1) {
        if (Count == kMaxScanUnits)
          return;
        Units[Count++] = char16_t(c);
      }
    Usable = true;
  }
};

} // namespace

// Tries anchored matches from one end of the range to the other. The range limits where a match
// begins, not where it ends. For "a+" on "aaa", a forward search returns 1 to 4, while a backward
// one tries 3 first and returns 3 to 4.
bool TTextFinder::FindRegExpr(const TTextView& Text, int& Start, int& End, int, bool Backward)
{
  TznRegExpr& re = *FRegExpr;
  const int first = Backward ? End : Start;
  const TFirstUnits units(re);
  int lo = Start, hi = End;
  while (lo <= hi) {
    int pos = Backward ? hi : lo;
    if (units.Usable) {
      // A match at pos consumes the unit at the 0-based pos - 1 first.
      const int at = FindAnyUnit(Text, lo - 1, hi - 1, units.Units, units.Count, units.High, Backward);
      if (at < 0)
        return false;
      pos = at + 1;
    }
    // The range shrinks before the match is tried, so each "continue" below goes on to a new
    // position and the loop ends.
    if (Backward)
      hi = pos - 1;
    else
      lo = pos + 1;
    int p = pos;
    if (!re.Match(Text, p)) {
      // Gives up the whole search instead of trying further positions; the flag lets the caller
      // tell this from a plain miss.
      if (re.BudgetExceeded()) {
        FBudgetExceeded = true;
        return false;
      }
      continue;
    }
    const int length = p - pos;
    // Without this, repeating a search from the same place would return the same empty match
    // again. Only the first position is guarded, so empty matches further on still count.
    if (length == 0 && pos == first && pos == FLastMatch)
      continue;
    if (!WholeWordOk(Text, pos, length))
      continue;
    Start = pos;
    End = pos + length;
    FLastMatch = Backward ? End : Start;
    return true;
  }
  return false;
}

// -- TBaseFindDialog

TBaseFindDialog::TBaseFindDialog(TComponent* owner)
  : TTextFinder(owner), FNoSearchMsg(QStringLiteral("Search string '%s' not found."))
{
}

// Removing before prepending keeps each text once, with the latest at the front.
void TBaseFindDialog::AddToHistory(const QString& Text, QStringList& List)
{
  List.removeAll(Text);
  List.prepend(Text);
}

TSyntFindForm* TBaseFindDialog::CreateDialog() { return new TSyntFindForm(TSyntFindForm::fkFind); }

void TBaseFindDialog::SetupDialog(TSyntFindForm& Form)
{
  Form.SetHistory(FHistory);
  Form.SetSearchText(FindText());
  Form.SetOptions(Flags());
}

void TBaseFindDialog::ReadDialog(TSyntFindForm& Form)
{
  // Must come before the history update, which reads the new search text back through FindText().
  SetFindText(Form.SearchText());
  AddToHistory(FindText(), FHistory);
  SetFlags(Form.Options());
}

int TBaseFindDialog::ShowDialog()
{
  // A handler replaces the form altogether: neither SetupDialog nor ReadDialog runs, so it has to
  // set the text and options itself. One that leaves the result alone cancels.
  if (OnShowDialog) {
    int result = mrCancel;
    OnShowDialog(this, result);
    return result;
  }
  std::unique_ptr<TSyntFindForm> form(CreateDialog());
  if (!form)
    return mrCancel;
  SetupDialog(*form);
  const int result = form->exec();
  if (result != mrOk && result != kSearchAll)
    return mrCancel;
  ReadDialog(*form);
  return result;
}

// OnFind is told of the match but cannot refuse it, as its Accept argument is passed by value.
bool TBaseFindDialog::DoFind(int StartPos, int EndPos)
{
  if (OnFind)
    OnFind(this, StartPos, EndPos, true);
  return true;
}

// A handler takes the place of the message, and an empty message text keeps a miss silent.
void TBaseFindDialog::DoNotFound()
{
  if (OnNotFound) {
    OnNotFound(this);
    return;
  }
  if (FNoSearchMsg.isEmpty())
    return;
  QWidget* control = TargetControl();
  // Paints at once, so the control is up to date while the modal message covers it.
  if (control)
    control->repaint();
  MessageDlg(FormatFindMessage(FNoSearchMsg, FindText()), mtInformation, mbOK);
  if (control && !control->hasFocus())
    control->setFocus();
}

// Kept apart from the not-found message because the scan ended early and a match may still lie
// further on.
void TBaseFindDialog::ReportBudgetExceeded()
{
  MessageDlg(QStringLiteral("The search was stopped: the regular expression '%1' takes too many steps.").arg(FindText()),
             mtWarning, mbOK);
}

} // namespace zn
