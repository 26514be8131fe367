#pragma once
// TznRegExpr, the one regular-expression engine of the system: an
// expression text with modifier bits, compiled lazily into a node
// tree, matched anchored at a 1-based position, forwards or backwards. The
// engine never searches; callers step the position themselves.
//
// Beyond the plain tree walk, and without changing any of its results:
// - the tree is flattened into an instruction array at compile time and
//   matched by an explicit-stack machine whose stack, group slots and
//   scratch are sized at compile time, so a match allocates nothing and its
//   depth never depends on the text (C++ recursion only per nested
//   look-around, bounded by MaxNesting);
// - code-unit shortcuts computed at compile time: a first-character filter
//   (and a second unit when the expression starts with two plain leaves)
//   rejects a position inline, a literal-prefix precheck, and guards that
//   settle a continuation or an alternative from the next unit; each is
//   proved against the plain tree walk (see znZRegExprProgram.h), and
//   SetFirstCharFilter(false) turns them all off;
// - expressions that are a straight line of leaves run without the machine;
// - so do those that are leaves, a lazy loop of one unit and an end mark
//   (comment and string bodies): one scan loop finds the first position
//   where the end matches (see znZRegExprScan.h); and a start where a unit
//   that every match consumes within its first few units is missing (the
//   quote behind an optional prefix) is rejected without the machine;
// - without back references, a match that runs long remembers the outcome
//   of each element at each position (and settles a greedy loop of
//   one-unit leaves at every start of its run in one walk back), so a
//   chain of such loops that no group follows costs time linear in the
//   text; its table is allocated on first use and grows only in such
//   matches (see TMemoInfo in znZRegExprProgram.h);
// - a step budget (MaxSteps) ends a runaway match as a failure, and
//   BudgetExceeded() tells the caller that it did;
// - expressions nested deeper than MaxNesting raise a compile error.
//
// Choices where the matching rules leave room (each pinned by a test):
// - a group's last element that passes Partial keeps the pos that what follows
//   left (only the other two outcomes reset it), so «((a+)(a|ab))c» does
//   not match «aaac»;
// - groups anywhere inside a look-around body get no number; nodes directly
//   in a body have no owner, nodes of a group in a body have that group;
//   back references and modifier groups anywhere in a body are errors,
//   which drop the look-around;
// - at pos = L + 1 backwards, "a character other than LF stands at pos" is
//   read as forwards (no character is not LF); every anchor fails beyond
//   L + 1;
// - a back reference ignoring case folds ASCII letters, and maps other
//   units through a single-byte system code page; under
//   a multi-byte one (UTF-8 here) other units compare exactly;
// - Substitute raises the \x errors of the parser; ModifierStr changes nothing
//   when it raises.
#include "regex/znZRegExprTree.h"
#include "platform/znException.h"
#include "text/znTextView.h"
#include <QObject>
#include <QString>
#include <QStringView>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

namespace zn {

// Modifier bits; the letter order "irsgmx" is the bit order.
constexpr uint16_t MaskModI = 1;   // letters compare without case
constexpr uint16_t MaskModR = 2;   // \d \w \l use Unicode classes (else ASCII \k \c \g)
constexpr uint16_t MaskModS = 4;   // a dot matches line breaks too
constexpr uint16_t MaskModG = 8;   // quantifiers are greedy unless followed by "?"
constexpr uint16_t MaskModM = 16;  // ^ and $ match at line starts and ends (else \A, \Z)
constexpr uint16_t MaskModX = 32;  // white space and "#" comments in the expression are ignored
constexpr uint16_t MaskModAll = 63;
constexpr uint16_t DefaultModifiers = 59; // i r g m x

// The nesting limit of groups and look-arounds, and its compile error.
constexpr int MaxNesting = 500;
inline constexpr const char* NestingErrorText = "Sub expressions are nested too deeply";
constexpr int DefaultMaxSteps = 10'000'000;
constexpr int DefaultMemoThreshold = 2048;

// A compile error: Message() is exactly the engine's text, and Position()
// tells where in the expression the parser stood when it found the error:
// the 1-based position of the character it was reading, the expression's
// length + 1 when the expression ended too early.
class ERegExprError : public Exception
{
public:
  ERegExprError(QString message, int position) : Exception(std::move(message)), FPosition(position) {}
  int Position() const { return FPosition; }
  // The message followed by the position, for a user editing the expression.
  QString MessageWithPosition() const;

private:
  int FPosition;
};

// The text to show for an error that may come from compiling an
// expression: with the position when it does.
QString ErrorTextWithPosition(const std::exception& error);

// Process-wide class hooks, both empty unless the application installs them.
// ClassLetterHook: whether a letter after a backslash names an additional
// class. ClassTestHook: may answer (true, with member set) whether c belongs
// to the class of the letter; answering false declines, and the built-in
// test applies. Each setter returns the previous hook.
using TClassLetterHook = bool (*)(char16_t letter);
using TClassTestHook = bool (*)(char16_t letter, char16_t c, bool& member);
TClassLetterHook SetClassLetterHook(TClassLetterHook hook);
TClassTestHook SetClassTestHook(TClassTestHook hook);
TClassLetterHook ClassLetterHook();
TClassTestHook ClassTestHook();

namespace regex_detail {
struct TProgram;
struct TScratch;
struct TUnitSet;
struct TInst;
struct TSetData;
struct TScanPlan;
struct TWindowCheck;
// Whether a ClassTestHook is installed (first-character sets built from
// class tests are void while one is).
extern std::atomic<bool> GClassTestHookSet;
} // namespace regex_detail

class TznRegExpr : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
  Q_PROPERTY(quint16 ModifierFlags READ ModifierFlags WRITE SetModifierFlags STORED true)
  Q_PROPERTY(quint16 ModifiersStatic READ ModifiersStatic WRITE SetModifiersStatic STORED true)
  // CodePage has the default 0, so it is written only when it differs.
  Q_PROPERTY(quint32 CodePage READ CodePage WRITE SetCodePage)
  Q_PROPERTY(QString ModifierStr READ ModifierStr WRITE SetModifierStr STORED false)

public:
  explicit TznRegExpr(QObject* parent = nullptr);
  TznRegExpr(const QString& expression, uint16_t modifiers = DefaultModifiers, QObject* parent = nullptr);
  ~TznRegExpr() override;

  // Copies CodePage, then Expression, then ModifierFlags (not
  // ModifiersStatic). Any other kind of source raises EConvertError.
  void Assign(const TznRegExpr& source);
  void Assign(const QObject* source);

  const QString& Expression() const { return FExpression; }
  void SetExpression(const QString& value);
  uint16_t ModifierFlags() const { return FModifierFlags; }
  void SetModifierFlags(uint16_t value);
  uint16_t ModifiersStatic() const { return FModifiersStatic; }
  void SetModifiersStatic(uint16_t value) { FModifiersStatic = value; }
  uint32_t CodePage() const { return FCodePage; }
  void SetCodePage(uint32_t value);
  bool IsCodePageStored() const { return FCodePage != 0; }
  // "(?" + letters of set bits + ("-" + letters of clear bits) + ")".
  QString ModifierStr() const;
  // "(?...)" applies the inner letters through ParseModifiers; raises
  // "Unexpected modifier"; any other text is ignored.
  void SetModifierStr(const QString& value);
  void SetModifier(uint16_t bit, bool on);
  // Applies letters to flags ("-" switches to clearing); bits in
  // ModifiersStatic are left alone. Raises "Unexpected modifier".
  void ParseModifiers(QStringView letters, uint16_t& flags) const;

  // Builds the tree; raises ERegExprError with the engine's message and the
  // position of the error. On error the tree is discarded.
  void Compile();
  // True when the expression yields no usable tree (empty or erroneous).
  bool IsInvalid();

  // Anchored match at the 1-based pos (0 or less counts as 1). On success pos
  // becomes the end of the match (forwards) or its start (backwards); on
  // failure it is unchanged.
  bool Match(const TTextView& text, int& pos, bool backward = false);
  bool Match(QStringView text, int& pos, bool backward = false) { return Match(TTextView(text), pos, backward); }
  bool Match(const QString& text, int& pos, bool backward = false) { return Match(TTextView(text), pos, backward); }
  // The length of the match at pos, 0 for none and for an empty match.
  int MatchLength(const TTextView& text, int pos, bool backward = false);
  int MatchLength(QStringView text, int pos, bool backward = false) { return MatchLength(TTextView(text), pos, backward); }
  int MatchLength(const QString& text, int pos, bool backward = false) { return MatchLength(TTextView(text), pos, backward); }
  bool MatchedLast() const { return FMatchedLast; }

  // Text of group index of the last match on the same text; empty unless the
  // last match succeeded and the group took part. 0 is the whole match.
  QString GetSubExprText(const QString& text, int index) const;
  QString GetSubExprText(const TTextView& text, int index) const;
  // The size of the group table (root included) once compiled, else 0, and
  // the 1-based span of a group of the last match (-1 when not set).
  int SubExprCount() const;
  int SubExprStart(int index) const;
  int SubExprEnd(int index) const;
  // Expands a replacement template against the last match: \0-\9 groups,
  // \a \e \f \n \r \t \x escapes, \c any other character literally.
  QString Substitute(const QString& text, const QString& templ) const;
  QString Substitute(const TTextView& text, const QString& templ) const;

  // Not part of the matching rules themselves: the step budget of one Match, and whether it ended the
  // last one.
  int MaxSteps() const { return FMaxSteps; }
  void SetMaxSteps(int value) { FMaxSteps = value > 0 ? value : DefaultMaxSteps; }
  // True when the last Match ran out of its step budget: its "no match" is
  // then no answer, and a caller that steps through positions should stop
  // rather than pay the budget again at the next one.
  bool BudgetExceeded() const { return FBudgetExceeded; }
  // The furthest 1-based text position the last Match read (the text's
  // length + 1 when it saw the text's end; INT_MAX when unknown): its
  // answer stays the same while the text up to there does.
  int Reach() const { return FReach; }
  // After how many steps of one match the matcher remembers the outcomes
  // of elements at positions, so that no element is matched twice at the
  // same position (for expressions without back references; the answers
  // stay the same). 0: from the first step; negative: never. Only for
  // measurements and for tests that prove the answers unchanged.
  int MemoThreshold() const { return FMemoThreshold; }
  void SetMemoThreshold(int steps) { FMemoThreshold = steps; }
  // The code-unit shortcuts (on by default): the first-character set and
  // the literal-prefix precheck, which reject a position without walking
  // the tree, and the guards that settle a continuation or an alternative
  // from the next unit. Off, the tree is walked plainly; only
  // for measurements and for tests that prove the shortcuts change no
  // answer.
  bool FirstCharFilter() const { return FFirstCharFilter; }
  void SetFirstCharFilter(bool on)
  {
    FFirstCharFilter = on;
    FQuick.Active = on && FQuick.Usable;
    FScanActive = on && (FScan || FWindow);
  }

  // Whether forward matches run as one scan loop (a lazy loop of one unit
  // up to an end mark; compiles if needed first); for measurements and tests.
  bool UsesScanLoop()
  {
    CompileIfNeeded();
    return FScanActive && FScan;
  }
  // Whether forward matches first look for a unit that every match consumes
  // near its start (see znZRegExprScan.h); for tests.
  bool UsesWindowCheck()
  {
    CompileIfNeeded();
    return FScanActive && FWindow;
  }

  // The units a forward match can begin with: bits for the units below 256
  // in low, one answer for all others in high, and whether the set depends
  // on character classes (which installed class hooks may change). False
  // when no such set exists: the expression does not compile or can match
  // empty. Compiles if needed first.
  bool FirstUnits(uint64_t low[4], bool& high, bool& usesClasses);

  // The compiled tree, or null (compiles if needed first).
  const TreRootNode* Root();

  // The character-class test (hooks first), for one code unit.
  static bool ClassTest(char16_t letter, char16_t c);

private:
  // The program's first-character set, kept here so that a rejected
  // position costs an inline test and no call.
  struct TQuickFilter
  {
    bool Usable = false;      // compiled, and the expression cannot match empty
    bool Active = false;      // Usable and the filters are on
    bool High = false;
    bool UsesClasses = false;
    uint64_t Low[4] = {0, 0, 0, 0};
    // When the expression starts with two 1..1 width-1 leaves, the second
    // unit a match must consume, too.
    bool Has2 = false;
    bool High2 = false;
    bool UsesClasses2 = false;
    uint64_t Low2[4] = {0, 0, 0, 0};
    bool Rejects(const TTextView& text, int pos, bool backward) const
    {
      // The 0-based index of the unit that a match must consume.
      const int i = (pos < 1 ? 1 : pos) - (backward ? 2 : 1);
      if (unsigned(i) >= unsigned(text.Length()))
        return true;
      const char16_t c = text.At(i);
      if (!(c < 256 ? (Low[c >> 6] >> (c & 63)) & 1 : High))
        return !(UsesClasses && regex_detail::GClassTestHookSet.load(std::memory_order_relaxed));
      if (!Has2)
        return false;
      const int j = backward ? i - 1 : i + 1;
      if (unsigned(j) >= unsigned(text.Length()))
        return true;
      const char16_t c2 = text.At(j);
      if (c2 < 256 ? (Low2[c2 >> 6] >> (c2 & 63)) & 1 : High2)
        return false;
      return !(UsesClasses2 && regex_detail::GClassTestHookSet.load(std::memory_order_relaxed));
    }
  };

  // A linear program whose elements are all unit sets (TProgram::Linear,
  // TUnitSet): matched by one loop straight from MatchSlow.
  struct TUnitPlan
  {
    bool Active = false;
    bool UsesClasses = false;
    int Count = 0;
    const regex_detail::TUnitSet* Units = nullptr;
    const regex_detail::TInst* Insts = nullptr;
    const regex_detail::TSetData* Sets = nullptr;
  };

  bool MatchSlow(const TTextView& text, int& pos, bool backward);
  bool MatchUnitPlan(const char16_t* p, int len, int& pos, bool backward);
  bool MatchScan(const TTextView& text, int& pos);
  void Discard();
  bool CompileIfNeeded();
  template <class TSubject> [[gnu::always_inline]] inline bool DoMatch(const TSubject& text, int& pos, bool backward);

  QString FExpression;
  uint16_t FModifierFlags = DefaultModifiers;
  uint16_t FModifiersStatic = 0;
  uint32_t FCodePage = 0;
  int FMaxSteps = DefaultMaxSteps;
  int FMemoThreshold = DefaultMemoThreshold;
  bool FMatchedLast = false;
  bool FBudgetExceeded = false;
  int FReach = INT_MAX;
  bool FFirstCharFilter = true;
  // Set after a failed or empty compilation so that matching does not
  // recompile at every position; cleared whenever the tree is discarded.
  bool FCompileTried = false;
  std::unique_ptr<TreRootNode> FRoot;
  std::unique_ptr<regex_detail::TProgram> FProgram;
  std::unique_ptr<regex_detail::TScratch> FScratch;
  TQuickFilter FQuick;
  TUnitPlan FPlan;
  // The scan loop of a lazy loop up to an end mark, when the expression has
  // that shape, else the window check of a unit every match consumes near
  // its start, when there is one; FScanActive: one of them is there and the
  // shortcuts are on.
  std::unique_ptr<regex_detail::TScanPlan> FScan;
  std::unique_ptr<regex_detail::TWindowCheck> FWindow;
  bool FScanActive = false;
};

inline bool TznRegExpr::Match(const TTextView& text, int& pos, bool backward)
{
  // Unknown unless the path taken says how far it read: a shortcut that
  // does not tell can only make the token pass restart earlier.
  FReach = INT_MAX;
  if (FQuick.Active && FQuick.Rejects(text, pos, backward)) {
    FMatchedLast = false;
    FBudgetExceeded = false;
    // The filter reads at most the unit at pos and the one after it.
    FReach = (pos < 1 ? 1 : pos) + 1;
    return false;
  }
  if (FScanActive && !backward)
    return MatchScan(text, pos);
  return MatchSlow(text, pos, backward);
}

inline int TznRegExpr::MatchLength(const TTextView& text, int pos, bool backward)
{
  int p = pos;
  if (!Match(text, p, backward))
    return 0;
  return backward ? pos - p : p - pos;
}

} // namespace zn
