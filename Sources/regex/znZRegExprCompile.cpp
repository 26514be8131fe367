// Compilation of a TznRegExpr: the parser that builds the node
// tree, the character tables, and the flattening of the tree into the
// instruction array with its stack depth and first-character set.
#include "regex/znZRegExpr.h"
#include "regex/znZRegExprProgram.h"
#include "regex/znZRegExprScan.h"
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include <algorithm>
#include <mutex>

namespace zn {

namespace regex_detail {

// Compile, at the end, drives everything here in one pass. A recursive-descent parser reads the
// expression into a node tree, and a builder numbers the nodes in pre-order and turns each into an
// instruction that refers to others by index. Continuations and alternatives have larger indices
// than the instruction that names them, so the sweeps for stack depth, memo slots and guards run
// from the last instruction to the first. They need the instructions, alternatives and sets filled
// in before. Compile then copies the first-unit sets into the inline filter, picks the special
// matching plans and sizes the scratch. The character tables are built on first use and shared by
// all expressions.
std::atomic<bool> GClassTestHookSet{false};

const TCaseTables& CaseTables()
{
  // A function-local static is built once, on the first call, even when several threads arrive
  // together, and the returned reference stays valid from then on.
  static const TCaseTables tables = [] {
    TCaseTables t;
    for (unsigned c = 0; c < 256; ++c)
      t.Upper[c] = WideUpperCase(char16_t(c));
    for (unsigned c = 0; c < 0x10000; ++c) {
      const char16_t u = WideUpperCase(char16_t(c));
      // Units that are their own upper case are left out of Preimages, which keeps the table
      // small. UnitsWithUpper therefore has to add the unit itself.
      if (u != c) {
        t.Preimages.emplace_back(u, char16_t(c));
        // These are the units above 255 that fold into the low range. FirstOf needs them: a set
        // made only of low characters can still accept such a high unit when case is ignored.
        if (c >= 256 && u < 256)
          t.HighToLow.push_back(char16_t(c));
      }
    }
    // UnitsWithUpper searches by bisection, so the pairs must be in order of upper case first and
    // source unit second.
    std::sort(t.Preimages.begin(), t.Preimages.end());
    return t;
  }();
  return tables;
}

// Answers the units whose upper case is u. For "A" that includes "A" and "a". For "a" the result
// is empty, because "a" is not the upper case of anything, so callers pass a unit that is already
// in upper case.
std::vector<char16_t> UnitsWithUpper(char16_t u)
{
  std::vector<char16_t> out;
  if (UpperOf(u) == u)
    out.push_back(u);
  const auto& pre = CaseTables().Preimages;
  // The pair (u, 0) sorts before any other pair starting with u, so the search lands on the first
  // preimage of u, or on a larger key when there is none.
  auto it = std::lower_bound(pre.begin(), pre.end(), std::make_pair(u, char16_t(0)));
  for (; it != pre.end() && it->first == u; ++it)
    out.push_back(it->second);
  return out;
}

bool IsWordUnit(char16_t c)
{
  if (c < 128)
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
  return IsWordChar(c);
}

namespace {

// A letter outside the list has no members. This never asks the class hooks; TznRegExpr::ClassTest
// is the test that does.
bool BuiltinLower(char16_t lower, char16_t c)
{
  switch (lower) {
  case u's': return IsSpaceChar(c);
  case u'd': return IsDigitChar(c);
  case u'h': return IsHexDigitChar(c);
  case u'l': return IsAlphaChar(c);
  case u'w': return IsWordChar(c);
  case u'c': return IsIdentChar(c);
  case u'g': return IsIdentStart(c);
  case u'k': return IsAsciiDigit(c);
  default: return false;
  }
}

// Guards the negation in BuiltinClassTest. Without it an unknown capital such as "Q" would be read
// as the complement of an empty class and match every unit.
bool IsBuiltinLetter(char16_t letter)
{
  switch (letter) {
  case u's': case u'd': case u'h': case u'l': case u'w': case u'c': case u'g': case u'k':
  case u'S': case u'D': case u'H': case u'L': case u'W': case u'C': case u'G': case u'K':
    return true;
  default:
    return false;
  }
}

// The position of a letter in the string is the number of its table. The same string is spelled
// out again in ClassTables, and both must keep the same order and length.
struct TClassTables
{
  TBitmap256 Tables[16];
  static int IndexOf(char16_t letter)
  {
    static const char16_t letters[] = u"sdhlwcgkSDHLWCGK";
    for (int i = 0; i < 16; ++i)
      if (letters[i] == letter)
        return i;
    return -1;
  }
};

// The bitmaps come from the built-in test alone, so an installed ClassTestHook is not reflected in
// them. Results derived from them carry a UsesClasses mark for that reason.
const TClassTables& ClassTables()
{
  static const TClassTables tables = [] {
    TClassTables t;
    static const char16_t letters[] = u"sdhlwcgkSDHLWCGK";
    for (int i = 0; i < 16; ++i)
      for (unsigned c = 0; c < 256; ++c)
        if (BuiltinClassTest(letters[i], char16_t(c)))
          t.Tables[i].Set(c);
    return t;
  }();
  return tables;
}

} // namespace

bool BuiltinClassTest(char16_t letter, char16_t c)
{
  if (letter >= u'a' && letter <= u'z')
    return BuiltinLower(letter, c);
  // A capital letter is the complement of its lower-case class: "S" is 83, plus 32 gives 115,
  // which is "s".
  if (IsBuiltinLetter(letter))
    return !BuiltinLower(char16_t(letter + 32), c);
  return false;
}

// Null means the letter is not a built-in class and no table speaks for it. FirstOf then assumes
// that any unit may match, and ComputeUnits gives the leaf no unit set.
const TBitmap256* BuiltinClassTable(char16_t letter)
{
  const int i = TClassTables::IndexOf(letter);
  return i < 0 ? nullptr : &ClassTables().Tables[i];
}

// FirstOf uses this for its High flag. Answering true too often only weakens the filter, while a
// wrong false would make it reject positions where the expression matches.
bool ClassHasHighMembers(char16_t letter)
{
  // The ASCII classes have no member above 255; everything else has.
  return !(letter == u'c' || letter == u'g' || letter == u'k');
}

char16_t BackRefFold(char16_t c)
{
  if (c < 128)
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  // A single-byte system code page maps every unit to its byte ("?" when
  // it has none); a multi-byte one (UTF-8 here) keeps units distinct.
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> t;
    const int cp = SystemAnsiCodePage();
    if (IsMultiByteCodePage(cp) || cp == CP_UTF8)
      return t;
    t.resize(0x10000);
    for (unsigned u = 0; u < 0x10000; ++u) {
      const char16_t w = char16_t(u);
      const QByteArray narrow = WideToNarrow(QStringView(&w, 1), cp);
      // A unit whose conversion does not yield exactly one byte gets the code of "?", so such
      // units compare equal to one another in a back reference that ignores case.
      unsigned char b = narrow.size() == 1 ? static_cast<unsigned char>(narrow[0]) : '?';
      if (b >= 'a' && b <= 'z')
        b = static_cast<unsigned char>(b - 32);
      t[u] = char16_t(b);
    }
    return t;
  }();
  // The empty table stands for a multi-byte code page, where the unit itself is the answer. The
  // index cannot run out of bounds, since the full table has an entry for each 16-bit value.
  return table.empty() ? c : table[c];
}

// The complete membership test for one unit. The unit is folded to upper case first because
// ParseSet has stored characters and range bounds in upper case. Classes come last, so their test,
// which asks the hooks, runs only when ranges and characters have not settled it.
bool SetMember(const TSetData& set, char16_t c)
{
  const char16_t u = set.IgnoreCase ? UpperOf(c) : c;
  bool member = false;
  for (const auto& r : set.Ranges)
    if (u >= r.first && u <= r.second) { member = true; break; }
  if (!member)
    for (char16_t ch : set.Chars)
      if (u == ch) { member = true; break; }
  if (!member)
    for (char16_t letter : set.Classes)
      if (TznRegExpr::ClassTest(letter, u)) { member = true; break; }
  // Comparing with Negated flips the answer for a negated set: for «[^a-c]» and "b", member is
  // true and Negated is true, so the result is false.
  return member != set.Negated;
}

} // namespace regex_detail

using namespace regex_detail;

namespace {

// The nesting guard is not one of the syntax errors: it is never swallowed
// by a look-around body.
class ERegExprNesting : public Exception
{
public:
  ERegExprNesting() : Exception(QString::fromLatin1(NestingErrorText)) {}
};

// Raises without a position, for readers shared with Substitute. During parsing, TParser::Run
// turns it into an ERegExprError; inside TParser the member of the same name hides this one.
[[noreturn]] void Fail(const char* message) { throw Exception(QString::fromLatin1(message)); }

bool IsHexDigit(char16_t c)
{
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

namespace regex_detail {

// Reads the value of a \x escape at p (just after the "x"): {hex} or two
// characters. Shared by the parser and by Substitute.
char16_t ReadHexEscape(const char16_t* e, int len, int& p)
{
  if (p >= len)
    Fail("Invalid escape char");
  int from, to;
  // With braces the digits run to the closing one, or to the end of the expression when there is
  // none. For "{ 41 }" the spaces are trimmed, leaving "41", and p ends just after the brace.
  if (e[p] == u'{') {
    int close = p + 1;
    while (close < len && e[close] != u'}')
      ++close;
    from = p + 1;
    to = close;
    p = close < len ? close + 1 : len;
    while (from < to && IsSpaceChar(e[from])) ++from;
    while (to > from && IsSpaceChar(e[to - 1])) --to;
  } else {
    from = p;
    // At the end of the expression a single digit is accepted, so "\x9" gives 9. With more text
    // following, two characters are always taken, and a second one that is not a digit is an
    // error.
    to = std::min(len, p + 2);
    p = to;
  }
  const QStringView digits(e + from, to - from);
  // Eight hexadecimal digits fill 32 bits exactly, so the sum below cannot overflow.
  bool ok = !digits.isEmpty() && digits.size() <= 8;
  uint32_t value = 0;
  // Setting bit 0x20 folds "A".."F" to lower case: "F" is 0x46, becomes 0x66, and 0x66 minus "a"
  // plus 10 is 15. "4F" thus gives 4 * 16 + 15 = 79.
  for (qsizetype i = 0; ok && i < digits.size(); ++i) {
    const char16_t c = digits[i].unicode();
    if (!IsHexDigit(c))
      ok = false;
    else
      value = value * 16 + uint32_t(c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
  }
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits.toString()));
  // The test looks at the low 16 bits because only those are returned, so 0x10000 is refused just
  // as 0 is.
  if ((value & 0xFFFF) == 0)
    Fail("Invalid HEX char");
  return char16_t(value & 0xFFFF);
}

} // namespace regex_detail

namespace {

// P only moves forward, and what a method has read is never read again. Modifier flags travel by
// reference through one sequence, so a modifier group changes what follows it there, while nested
// groups and look-around bodies work on copies.
class TParser
{
public:
  // E points into the buffer of the expression string, so that string must stay alive and
  // unchanged while the parser runs.
  TParser(const QString& expression, TreRootNode& root, const TznRegExpr& owner)
    : E(reinterpret_cast<const char16_t*>(expression.utf16())), L(int(expression.size())), Root(root),
      Owner(owner) {}

  void Run(uint16_t flags)
  {
    try {
      ParseGroupBody(Root, flags);
    } catch (const ERegExprError&) {
      // ERegExprError is itself an Exception, so it has to be caught first. The handler below
      // would otherwise replace its exact position with the place where parsing stopped.
      throw;
    } catch (const Exception& e) {
      // Errors raised by shared readers (escapes, modifiers, nesting).
      throw ERegExprError(e.Message(), std::min(P, L) + 1);
    }
  }

private:
  const char16_t* E;
  int L;
  int P = 0;          // the next unread character (0-based)
  TreRootNode& Root;
  const TznRegExpr& Owner;
  int Depth = 0;
  int BodyDepth = 0;  // > 0 inside a look-around body

  // Raises message at the character the parser is reading, or, with back
  // 1, at the one it has just read.
  [[noreturn]] void Fail(const char* message, int back = 0) const
  {
    // P is 0-based and the position 1-based: after three characters have been read P is 3, which
    // gives 4 for the next one and 3 with back 1. The clamping keeps the result between 1 and L +
    // 1.
    throw ERegExprError(QString::fromLatin1(message), std::max(1, std::min(P, L) + 1 - back));
  }

  // Peek calls this before each token, so with the x modifier white space may also stand between
  // an element and its quantifier («a *» is «a*») and inside a set. Escapes read the character
  // after the backslash directly, which is how a literal space or "#" is written then.
  void SkipInsignificant(uint16_t flags)
  {
    if (!(flags & MaskModX))
      return;
    while (P < L) {
      const char16_t c = E[P];
      if (c == u'#') {
        ++P;
        while (P < L && !IsLineBreakUnit(E[P]))
          ++P;
        if (P < L)
          ++P;
      } else if (IsSpaceChar(c)) {
        ++P;
      } else {
        break;
      }
    }
  }

  // Leaves the character unread, though insignificant text before it is consumed. On false, c is
  // not set.
  bool Peek(uint16_t flags, char16_t& c)
  {
    SkipInsignificant(flags);
    if (P >= L)
      return false;
    c = E[P];
    return true;
  }

  char16_t ReadRequired(uint16_t flags)
  {
    char16_t c;
    if (!Peek(flags, c))
      Fail("Unexpected end of expression");
    ++P;
    return c;
  }

  void Enter()
  {
    // Counts groups and look-arounds together and raises before the parser recurses further, so
    // level 500 still compiles and level 501 does not. This bounds the recursion of the parser and
    // of the tree walks below.
    if (++Depth > MaxNesting)
      throw ERegExprNesting();
  }
  void Leave() { --Depth; }

  // Next is a plain pointer to a node that the list owns. Nodes live on the heap, so the pointer
  // stays right when the vector grows, but reordering a list means linking it again.
  static void Append(TreListNodeBase& list, std::unique_ptr<TRENodeBase> node)
  {
    if (!list.Nodes.empty())
      list.Nodes.back()->Next = node.get();
    list.Nodes.push_back(std::move(node));
  }

  // Parses alternatives into group g; answers ")" when the body ended there,
  // 0 at the end of the expression.
  char16_t ParseGroupBody(TreSubExpr& g, uint16_t flags)
  {
    for (;;) {
      auto branch = std::make_unique<TreBranchNode>(&g);
      // Each alternative starts with the flags of the whole group, so a modifier group ends with
      // its alternative: in «(?-i)a|b» only "a" is compared with case.
      uint16_t f = flags;
      const char16_t term = ParseSequence(*branch, &g, f);
      // An alternative without elements is not stored. Fill and Run depend on this, since they
      // take the front node of a branch without testing for an empty one.
      if (!branch->Nodes.empty())
        g.Nodes.push_back(std::move(branch));
      if (term != u'|')
        return term;
    }
  }

  // Parses one sequence; answers the character that ended it (consumed):
  // ")", "|", or 0 at the end.
  char16_t ParseSequence(TreListNodeBase& list, TreSubExpr* owner, uint16_t& flags)
  {
    for (;;) {
      char16_t c;
      if (!Peek(flags, c))
        return 0;
      ++P;
      if (c == u')' || c == u'|')
        return c;
      std::unique_ptr<TRENodeBase> node;
      // Anchors and look-arounds take no quantifier. A "*" after "^" is then read as the next
      // element, a literal star.
      bool quantifier = true;
      switch (c) {
      case u'^':
        node = std::make_unique<TSpecCheckNode>(owner, (flags & MaskModM) ? sckLineStart : sckTextStart);
        quantifier = false;
        break;
      case u'$':
        node = std::make_unique<TSpecCheckNode>(owner, (flags & MaskModM) ? sckLineEnd : sckTextEnd);
        quantifier = false;
        break;
      case u'.':
        node = std::make_unique<TSpecCheckNode>(owner, (flags & MaskModS) ? sckAnyChar : sckAnyButLineBreak);
        break;
      case u'[':
        node = ParseSet(owner, flags);
        break;
      case u'(': {
        char16_t c2;
        if (Peek(flags, c2) && c2 == u'?') {
          ++P;
          node = ParseExtension(owner, flags);
          // Null stands for a modifier group, a comment or a dropped look-around. Nothing is
          // appended, but changed flags apply to the rest of this sequence.
          if (!node)
            continue;
          quantifier = false;
        } else {
          node = ParseNumberedGroup(owner, flags);
        }
        break;
      }
      case u'\\':
        node = ParseEscape(owner, flags);
        break;
      default:
        node = Literal(owner, c, flags);
        break;
      }
      if (quantifier)
        ParseQuantifier(*node, flags);
      Append(list, std::move(node));
    }
  }

  // Ignoring case, the character is stored in upper case, the form that UnitsWithUpper needs to
  // find its variants.
  static std::unique_ptr<TRENodeBase> Literal(TreSubExpr* owner, char16_t c, uint16_t flags)
  {
    const bool ic = flags & MaskModI;
    return std::make_unique<TCharSeqNode>(owner, ic ? WideUpperCase(c) : c, ic);
  }

  std::unique_ptr<TRENodeBase> ParseNumberedGroup(TreSubExpr* owner, uint16_t flags)
  {
    Enter();
    auto g = std::make_unique<TreSubExpr>(owner);
    // The number is taken before the body is parsed, so groups count by their opening parenthesis:
    // in «((a)b)» the outer one is 1 and the inner one 2. Groups in a look-around body are not
    // entered, so a body dropped on an error leaves no dangling pointer in Root.Groups.
    if (BodyDepth == 0) {
      g->GroupIndex = int(Root.Groups.size());
      Root.Groups.push_back(g.get());
    }
    // Unlike the number, a slot is given to each group, also within a look-around body, since the
    // matcher must record the span of a group it passes there.
    g->Slot = Root.SlotCount++;
    if (ParseGroupBody(*g, flags) != u')')
      Fail("Do not closed sub expression");
    Leave();
    return g;
  }

  // After "(?": a look-around (answered) or a modifier group or comment
  // (null answered, flags updated).
  std::unique_ptr<TRENodeBase> ParseExtension(TreSubExpr* owner, uint16_t& flags)
  {
    // From here the text is read without Peek, so white space after "(?" counts even with the x
    // modifier.
    if (P >= L)
      Fail("Unexpected end of expression");
    char16_t c = E[P];
    bool look = false, behind = false;
    if (c == u'=' || c == u'!') {
      look = true;
      ++P;
    } else if (c == u'<') {
      ++P;
      if (P >= L)
        Fail("Unexpected end of expression");
      c = E[P];
      if (c != u'=' && c != u'!')
        Fail("Invalid zero-width expression");
      look = behind = true;
      ++P;
    }
    if (look) {
      if (P >= L)
        Fail("Unexpected end of expression");
      const bool negative = c == u'!';
      Enter();
      ++BodyDepth;
      // The body has no owner. Its direct elements therefore never end a group, and FillList gives
      // the last of them no continuation.
      auto body = std::make_unique<TreBranchNode>(nullptr);
      uint16_t f = flags;
      try {
        ParseSequence(*body, nullptr, f);
      } catch (const ERegExprNesting&) {
        throw;
      } catch (const Exception&) {
        // An error inside a body drops the look-around; parsing
        // goes on where the error arose.
        --BodyDepth;
        Leave();
        return nullptr;
      }
      --BodyDepth;
      Leave();
      // A look-behind walks leftwards from its position, so its last element must come first:
      // «(?<=ab)» becomes "b", "a". Next has to be linked again because Fill takes the
      // continuations from it and Number follows the list order.
      if (behind && body->Nodes.size() > 1) {
        std::reverse(body->Nodes.begin(), body->Nodes.end());
        for (size_t i = 0; i < body->Nodes.size(); ++i)
          body->Nodes[i]->Next = i + 1 < body->Nodes.size() ? body->Nodes[i + 1].get() : nullptr;
      }
      return std::make_unique<TZeroWidth>(owner, behind, negative, std::move(body));
    }
    const int from = P;
    int close = P;
    while (close < L && E[close] != u')')
      ++close;
    const QStringView text(E + P, close - P);
    P = close < L ? close + 1 : L;
    // A comment ends at the first ")", whatever stands before it, and leaves the flags as they
    // are.
    if (!text.isEmpty() && text[0] == u'#')
      return nullptr;
    try {
      // The error raised here is caught just below, to be given the position of the modifier
      // letters. It then reaches the handler around the enclosing body, which drops that
      // look-around.
      if (BodyDepth > 0)
        Fail("Unexpected modifier"); // no flags reach a body
      Owner.ParseModifiers(text, flags);
    } catch (const Exception& e) {
      throw ERegExprError(e.Message(), from + 1); // at the modifier letters
    }
    return nullptr;
  }

  static bool IsClassLetter(char16_t c)
  {
    switch (c) {
    case u'C': case u'D': case u'G': case u'H': case u'K': case u'L': case u'S': case u'W':
    case u'c': case u'd': case u'g': case u'h': case u'k': case u'l': case u's': case u'w':
      return true;
    default: {
      // The hook is asked while parsing, so an expression compiled earlier keeps the reading it
      // got then until it is compiled again.
      const TClassLetterHook hook = ClassLetterHook();
      return hook && hook(c);
    }
    }
  }

  // Without the r modifier the Unicode classes become their ASCII counterparts, e.g. "W" becomes
  // "C". Since this happens while parsing, the nodes carry the final letter, and a ClassTestHook
  // is asked about that one. "s" and "h" stay the same.
  static char16_t MapClass(char16_t c, uint16_t flags)
  {
    if (flags & MaskModR)
      return c;
    switch (c) {
    case u'd': return u'k';
    case u'l': return u'g';
    case u'w': return u'c';
    case u'D': return u'K';
    case u'L': return u'G';
    case u'W': return u'C';
    default: return c;
    }
  }

  static bool SimpleEscape(char16_t c, char16_t& out)
  {
    switch (c) {
    case u'a': out = 7; return true;
    case u'e': out = 27; return true;
    case u'f': out = 12; return true;
    case u'n': out = 10; return true;
    case u'r': out = 13; return true;
    case u't': out = 9; return true;
    default: return false;
    }
  }

  std::unique_ptr<TRENodeBase> ParseEscape(TreSubExpr* owner, uint16_t flags)
  {
    // A backslash at the very end stands for itself. Within a set the same case is an error.
    if (P >= L)
      return Literal(owner, u'\\', flags);
    const char16_t c = E[P++];
    char16_t ch;
    if (SimpleEscape(c, ch))
      return Literal(owner, ch, flags);
    if (c == u'x')
      return Literal(owner, ReadHexEscape(E, L, P), flags);
    // Class letters are tested before digits and anchors, so a ClassLetterHook can claim those,
    // but not the letters of the simple escapes or "x", which have been dealt with above.
    if (IsClassLetter(c))
      return std::make_unique<TSpecCheckNode>(owner, sckClass, MapClass(c, flags));
    if (c >= u'1' && c <= u'9') {
      const int n = c - u'0';
      // Groups includes the root, so with one group opened its size is 2: \1 is accepted and \2 is
      // not. A group is entered when it opens, so a reference within the group itself passes as
      // well.
      if (BodyDepth > 0 || n >= int(Root.Groups.size()))
        Fail("Invalid reference", 1);
      return std::make_unique<TRefNode>(owner, n, flags & MaskModI);
    }
    switch (c) {
    case u'A': return std::make_unique<TSpecCheckNode>(owner, sckTextStart);
    case u'B': return std::make_unique<TSpecCheckNode>(owner, sckNotWordBoundary);
    case u'Z': return std::make_unique<TSpecCheckNode>(owner, sckTextEnd);
    case u'b': return std::make_unique<TSpecCheckNode>(owner, sckWordBoundary);
    // Unlike \A and \Z this is no anchor: it consumes a line break, and FirstOf lists the units it
    // can begin with.
    case u'z': return std::make_unique<TSpecCheckNode>(owner, sckLineBreak);
    default: return Literal(owner, c, flags);
    }
  }

  // One element of a set after its first character c was read: answers
  // true with ch for a character, false after adding a class.
  bool ReadSetElement(TCharSetNode& set, char16_t c, uint16_t flags, char16_t& ch)
  {
    if (c != u'\\') {
      ch = c;
      return true;
    }
    if (P >= L)
      Fail("Unexpected end of expression");
    const char16_t e = E[P++];
    if (SimpleEscape(e, ch))
      return true;
    if (e == u'x') {
      ch = ReadHexEscape(E, L, P);
      return true;
    }
    if (IsClassLetter(e)) {
      set.Classes.push_back(MapClass(e, flags));
      return false;
    }
    // Any other escaped character is literal here, so "\]" and "\-" can be members, and "\b" is
    // the letter b rather than a word boundary.
    ch = e;
    return true;
  }

  std::unique_ptr<TRENodeBase> ParseSet(TreSubExpr* owner, uint16_t flags)
  {
    auto set = std::make_unique<TCharSetNode>(owner);
    set->IgnoreCase = flags & MaskModI;
    // The last character read is held back in pch, since a "-" after it would make it the start of
    // a range. For «[a-cx]»: "a" is held, "-" and "c" turn it into the range a-c, "x" is held and
    // is stored when "]" arrives.
    bool pending = false;
    char16_t pch = 0;
    char16_t c = ReadRequired(flags);
    // The first character is read outside the loop, so a "]" there is a member: «[]a]» holds "]"
    // and "a". After "^" the loop starts at once, and a "]" closes the set.
    if (c == u'^')
      set->Negated = true;
    else
      pending = ReadSetElement(*set, c, flags, pch);
    for (;;) {
      c = ReadRequired(flags);
      if (c == u']')
        break;
      // A "-" with no character held back is an ordinary member: in «[a-c-e]» the second one
      // follows a finished range, so the set is a-c, "-" and "e".
      if (c == u'-' && pending) {
        const char16_t c2 = ReadRequired(flags);
        pending = false;
        if (c2 == u']') {
          set->Chars.push_back(pch);
          set->Chars.push_back(u'-');
          break;
        }
        char16_t hi;
        // When a class follows the dash there is no range: «[a-\d]» holds "a", "-" and the digits.
        if (ReadSetElement(*set, c2, flags, hi)) {
          if (hi < pch)
            Fail("Invalid set range", 1);
          set->Ranges.emplace_back(pch, hi);
        } else {
          set->Chars.push_back(pch);
          set->Chars.push_back(u'-');
        }
        continue;
      }
      if (pending)
        set->Chars.push_back(pch);
      pending = ReadSetElement(*set, c, flags, pch);
    }
    if (pending)
      set->Chars.push_back(pch);
    // Folding waits until the whole set is read, so the order of range bounds is checked on the
    // characters as written. SetMember and Fill fold the tested unit in the same way.
    if (set->IgnoreCase) {
      for (auto& ch : set->Chars) ch = WideUpperCase(ch);
      for (auto& r : set->Ranges) { r.first = WideUpperCase(r.first); r.second = WideUpperCase(r.second); }
    }
    return set;
  }

  int ReadNumber()
  {
    int64_t v = 0;
    while (P < L && E[P] >= u'0' && E[P] <= u'9') {
      // Large numbers stop at 0x7FFFFFFF instead of wrapping. The product is formed in 64 bits
      // from a value that is at most that limit, so it cannot overflow either.
      v = std::min<int64_t>(v * 10 + (E[P] - u'0'), 0x7FFFFFFF);
      ++P;
    }
    return int(v);
  }

  void ParseQuantifier(TRENodeBase& node, uint16_t flags)
  {
    char16_t c;
    if (!Peek(flags, c))
      return;
    // "+" sets only the maximum and "?" only the minimum, relying on a new node standing for
    // exactly one pass. A maximum of -1 means no limit.
    switch (c) {
    case u'*': ++P; node.LoopMin = 0; node.LoopMax = -1; break;
    case u'+': ++P; node.LoopMax = -1; break;
    case u'?': ++P; node.LoopMin = 0; break;
    case u'{': {
      ++P;
      if (!Peek(flags, c) || c < u'0' || c > u'9')
        Fail("Number is expected");
      node.LoopMin = ReadNumber();
      if (!Peek(flags, c))
        Fail("Invalid loop specifier");
      if (c == u'}') {
        ++P;
        node.LoopMax = node.LoopMin;
      } else if (c == u',') {
        ++P;
        if (!Peek(flags, c))
          Fail("Number is expected");
        if (c == u'}') {
          ++P;
          node.LoopMax = -1;
        } else if (c >= u'0' && c <= u'9') {
          node.LoopMax = ReadNumber();
          if (!Peek(flags, c) || c != u'}')
            Fail("There is no closing \"}\"");
          ++P;
        } else {
          Fail("Number is expected");
        }
      } else {
        Fail("Invalid loop specifier");
      }
      // An unlimited maximum is -1 and must be left out of the comparison, or «a{2,}» would be
      // refused.
      if (node.LoopMax >= 0 && node.LoopMax < node.LoopMin)
        Fail("Loop minimum must be less then loop maximum", 1);
      break;
    }
    default:
      return;
    }
    // Reached only after a quantifier was read. A trailing "?" makes it lazy with or without the g
    // modifier; without g it is lazy anyway.
    if (Peek(flags, c) && c == u'?') {
      ++P;
      node.NonGreedy = true;
    } else {
      node.NonGreedy = !(flags & MaskModG);
    }
  }
};

// ---- flattening ----

struct TFirstInfo
{
  TBitmap256 Low;
  bool High = false;
  // True when the element can be passed without consuming a unit. Or leaves it alone, because a
  // sequence is nullable only if all its elements are, but a group already if one alternative is.
  bool Nullable = false;
  bool UsesClasses = false;
  void Or(const TFirstInfo& o)
  {
    Low.Or(o.Low);
    High |= o.High;
    UsesClasses |= o.UsesClasses;
  }
};

class TBuilder
{
public:
  TBuilder(const TreRootNode& root, TProgram& program) : Root(root), Prog(program) {}

  void Run()
  {
    Prog = TProgram();
    int count = 0;
    Number(Root, count);
    // Sized before Fill, which stores instructions by node index and not in the order in which it
    // finishes them.
    Prog.Insts.resize(size_t(count), TInst{ikGroup});
    Fill(Root, -1);
    Prog.SlotCount = Root.SlotCount;
    Prog.GroupCount = int(Root.Groups.size());
    // Translates group numbers into slots. The two can differ, since groups within look-around
    // bodies take slots but no numbers.
    for (const TreSubExpr* g : Root.Groups)
      Prog.GroupSlots.push_back(g->Slot);
    ComputeDepth();
    ComputeMemo();
    ComputeGuards();
    ComputeUnits();
    // With a single alternative the expression is one plain sequence. PrefixCount counts its
    // leading leaves that match exactly once. Linear further asks that all elements are leaves,
    // none a back reference, and only the last one quantified: «ab+» is linear with a prefix of 1,
    // «a+b» is not and has a prefix of 0.
    if (Root.Nodes.size() == 1) {
      const auto& seq = Root.Branch(0)->Nodes;
      Prog.SoleFirst = seq.front()->Index;
      Prog.SoleCount = int(seq.size());
      bool linear = true;
      for (size_t i = 0; i < seq.size(); ++i) {
        const TInst& in = Prog.Insts[size_t(seq[i]->Index)];
        const bool oneOne = in.IsLeaf() && in.Kind != ikRef && in.LoopMin == 1 && in.LoopMax == 1;
        if (oneOne && Prog.PrefixCount == int(i))
          ++Prog.PrefixCount;
        if (!in.IsLeaf() || in.Kind == ikRef || (i + 1 < seq.size() && !oneOne))
          linear = false;
      }
      Prog.Linear = linear;
    }
    // Has to come after Fill, because FirstOf reads the bitmaps in Prog.Sets.
    const TFirstInfo first = FirstOf(Root);
    Prog.First.Low = first.Low;
    Prog.First.High = first.High;
    Prog.First.Nullable = first.Nullable;
    Prog.First.UsesClasses = first.UsesClasses;
  }

private:
  const TreRootNode& Root;
  TProgram& Prog;

  // Writes pre-order indices into the nodes: in «a(b)c» the root is 0, "a" 1, the group 2, "b" 3
  // and "c" 4. Neighbouring leaves get consecutive indices, which Compile uses to address the
  // elements of a linear program.
  static void Number(const TRENodeBase& n, int& count)
  {
    const_cast<TRENodeBase&>(n).Index = count++;
    if (n.Kind == nkSubExpr) {
      for (const auto& b : static_cast<const TreSubExpr&>(n).Nodes)
        for (const auto& e : static_cast<const TreBranchNode&>(*b).Nodes)
          Number(*e, count);
    } else if (n.Kind == nkZeroWidth) {
      for (const auto& e : static_cast<const TZeroWidth&>(n).Body->Nodes)
        Number(*e, count);
    }
  }

  void FillList(const TreListNodeBase& list, int ownerCont)
  {
    for (const auto& e : list.Nodes) {
      // The last element of a group continues with whatever follows the group: in «a(b)c» both the
      // group and "b" have "c" as their continuation. -1 means that nothing follows.
      const int cont = e->Next ? e->Next->Index : (e->Owner ? ownerCont : -1);
      Fill(*e, cont);
    }
  }

  void Fill(const TRENodeBase& n, int cont)
  {
    TInst in{ikGroup};
    in.LoopMin = n.LoopMin;
    in.LoopMax = n.LoopMax;
    in.Cont = cont;
    if (n.NonGreedy)
      in.Flags |= ifNonGreedy;
    // Marks the element that ends an alternative of its group, with the slot of the group that
    // closes there.
    if (n.Owner && !n.Next) {
      in.Flags |= ifLast;
      in.OwnerSlot = n.Owner->Slot;
    }
    switch (n.Kind) {
    case nkCharSeq: {
      const auto& c = static_cast<const TCharSeqNode&>(n);
      in.Ch = c.Char;
      if (!c.IgnoreCase) {
        in.Kind = ikChar;
      } else {
        in.Flags |= ifIgnoreCase;
        const std::vector<char16_t> units = UnitsWithUpper(c.Char);
        // Up to four case variants fit into the instruction, and the last one is repeated to fill
        // the array: "A" with the variants "A" and "a" gives A, a, a, a. All four entries can then
        // be compared without a count.
        if (!units.empty() && units.size() <= 4) {
          in.Kind = ikCharI;
          for (int i = 0; i < 4; ++i)
            in.Cand[i] = units[std::min<size_t>(size_t(i), units.size() - 1)];
        } else {
          in.Kind = ikCharIU;
        }
      }
      break;
    }
    case nkCharSet: {
      const auto& s = static_cast<const TCharSetNode&>(n);
      TSetData d;
      d.IgnoreCase = s.IgnoreCase;
      d.Negated = s.Negated;
      d.HasClasses = !s.Classes.empty();
      d.Ranges = s.Ranges;
      d.Classes = s.Classes;
      d.Chars = s.Chars;
      // Holds the finished answer for the units below 256, with folding and negation already
      // applied. Classes enter by their built-in meaning, and HasClasses records that a hook could
      // answer otherwise.
      for (unsigned c = 0; c < 256; ++c) {
        const char16_t u = d.IgnoreCase ? UpperOf(char16_t(c)) : char16_t(c);
        bool member = false;
        for (const auto& r : d.Ranges)
          member |= u >= r.first && u <= r.second;
        for (char16_t ch : d.Chars)
          member |= u == ch;
        for (char16_t letter : d.Classes)
          member = member || BuiltinClassTest(letter, u);
        if (member != d.Negated)
          d.Low.Set(c);
      }
      in.Kind = ikSet;
      in.Aux = int(Prog.Sets.size());
      if (d.IgnoreCase)
        in.Flags |= ifIgnoreCase;
      Prog.Sets.push_back(std::move(d));
      break;
    }
    case nkSpecCheck: {
      const auto& s = static_cast<const TSpecCheckNode&>(n);
      switch (s.Check) {
      case sckLineStart: in.Kind = ikLineStart; break;
      case sckLineEnd: in.Kind = ikLineEnd; break;
      case sckTextStart: in.Kind = ikTextStart; break;
      case sckTextEnd: in.Kind = ikTextEnd; break;
      case sckWordBoundary: in.Kind = ikWordB; break;
      case sckNotWordBoundary: in.Kind = ikNotWordB; break;
      case sckLineBreak: in.Kind = ikLineBreak; break;
      case sckAnyChar: in.Kind = ikAnyChar; break;
      case sckAnyButLineBreak: in.Kind = ikAnyButLB; break;
      case sckClass: {
        // The class's answers below 256 as a set, so the test is one bit.
        in.Kind = ikClass;
        in.Ch = s.ClassLetter;
        TSetData d;
        d.HasClasses = true;
        d.Classes.push_back(s.ClassLetter);
        // For a letter that only a hook knows, Low stays empty. That does not mean "no members",
        // so code using it must ask for the class table first, as FirstOf and ComputeUnits do.
        if (const TBitmap256* t = BuiltinClassTable(s.ClassLetter))
          d.Low = *t;
        in.Aux = int(Prog.Sets.size());
        Prog.Sets.push_back(std::move(d));
        break;
      }
      }
      break;
    }
    case nkRef: {
      const auto& r = static_cast<const TRefNode&>(n);
      in.Kind = ikRef;
      in.Slot = Root.Groups[size_t(r.GroupIndex)]->Slot;
      if (r.IgnoreCase) {
        in.Flags |= ifIgnoreCase;
        Prog.NeedsFoldTable = true;
      }
      break;
    }
    case nkZeroWidth: {
      const auto& z = static_cast<const TZeroWidth&>(n);
      in.Kind = ikZeroWidth;
      if (z.Behind) in.Flags |= ifBehind;
      if (z.Negative) in.Flags |= ifNegative;
      // -1 marks an empty body, which has no first element to start from.
      in.Aux = z.Body->Nodes.empty() ? -1 : z.Body->Nodes.front()->Index;
      Prog.Insts[size_t(n.Index)] = in;
      FillList(*z.Body, -1);
      return;
    }
    case nkSubExpr: {
      const auto& g = static_cast<const TreSubExpr&>(n);
      in.Kind = ikGroup;
      in.Slot = g.Slot;
      in.Aux = int(Prog.Alts.size());
      in.AuxCount = int(g.Nodes.size());
      // All alternatives are entered before any of their contents, since nested groups append to
      // the same array and the AuxCount entries from Aux must stay together. For «(a|(b|c))» Alts
      // holds the outer group, then "a" and the inner group, then "b" and "c".
      for (const auto& b : g.Nodes)
        Prog.Alts.push_back(static_cast<const TreBranchNode&>(*b).Nodes.front()->Index);
      Prog.Insts[size_t(n.Index)] = in;
      for (const auto& b : g.Nodes)
        FillList(static_cast<const TreBranchNode&>(*b), cont);
      return;
    }
    case nkBranch:
      break;
    }
    Prog.Insts[size_t(n.Index)] = in;
  }

  // Frames on the matcher's stack: a MatchElement frame per element on the
  // call path and a frame per group being matched. Every edge of the call
  // graph goes to a larger index, so one reverse sweep gives the maximum.
  void ComputeDepth()
  {
    const size_t n = Prog.Insts.size();
    std::vector<int> me(n, 0);
    auto meOf = [&](int i) { return i < 0 ? 0 : me[size_t(i)]; };
    for (size_t k = n; k-- > 0;) {
      const TInst& in = Prog.Insts[k];
      int mf = 0;
      if (in.Kind == ikGroup) {
        int best = 0;
        for (int a = 0; a < in.AuxCount; ++a)
          best = std::max(best, meOf(Prog.Alts[size_t(in.Aux + a)]));
        mf = 1 + best;
      } else if (in.Kind == ikZeroWidth) {
        mf = meOf(in.Aux);
      }
      // An unbounded loop of a one-unit leaf may hand the passes after a
      // repetition to a MatchElement of itself from its own frame.
      const int own = IsOneUnitLeaf(in) && in.LoopMax <= 0 && in.Cont >= 0 ? 2 : 1;
      // For «a(b)c»: "c" needs 1, "b" 2, the group 1 + max(1 + 2, 1) = 4, "a" 5 and the root 1 +
      // (1 + 5) = 7, so StackDepth becomes 9.
      me[k] = own + std::max(mf, meOf(in.Cont));
    }
    Prog.StackDepth = (n ? me[0] : 0) + 2;
  }

  static bool IsOneUnitLeaf(const TInst& in)
  {
    switch (in.Kind) {
    case ikChar: case ikCharI: case ikCharIU: case ikSet: case ikAnyChar: case ikAnyButLB: case ikClass:
      return true;
    default:
      return false;
    }
  }

  // Adds to a small set of slots kept in a fixed array. When it is full the element is marked
  // unusable, because an incomplete list of slots would be wrong.
  static void AddMemoSlot(TMemoInfo& info, int slot)
  {
    for (int i = 0; i < info.SlotCount; ++i)
      if (info.Slots[i] == slot)
        return;
    if (info.SlotCount == MaxMemoSlots)
      info.Usable = false;
    else
      info.Slots[info.SlotCount++] = slot;
  }

  // Every continuation and alternative has a larger index, so one reverse
  // sweep combines an instruction with what its continuation and its
  // alternatives already know.
  void ComputeMemo()
  {
    const size_t n = Prog.Insts.size();
    Prog.Memo.assign(n, TMemoInfo());
    // What a back reference matches depends on the text of a group and not just on the position,
    // so an outcome could not be reused. The entries stay at their defaults, but the array has its
    // full size.
    for (const TInst& in : Prog.Insts)
      if (in.Kind == ikRef)
        return;
    for (size_t k = n; k-- > 0;) {
      const TInst& in = Prog.Insts[k];
      TMemoInfo info;
      // Starts from what the continuation knows, because the outcome of an element includes
      // everything matched after it. An unusable continuation thus makes this element unusable
      // too.
      if (in.Cont >= 0)
        info = Prog.Memo[size_t(in.Cont)];
      else
        info.Usable = true;
      if (in.Flags & ifLast)
        AddMemoSlot(info, in.OwnerSlot);
      if (in.Kind == ikGroup) {
        AddMemoSlot(info, in.Slot);
        for (int a = 0; a < in.AuxCount; ++a) {
          const TMemoInfo& alt = Prog.Memo[size_t(Prog.Alts[size_t(in.Aux + a)])];
          info.Usable &= alt.Usable;
          for (int i = 0; i < alt.SlotCount; ++i)
            AddMemoSlot(info, alt.Slots[i]);
        }
      }
      // Drops the slots gathered so far, so that an unusable entry is a plain default one.
      if (!info.Usable)
        info = TMemoInfo();
      // A lazy loop that ends its group stops at its first pass: it needs no sweep.
      info.Sweep = info.Usable && IsOneUnitLeaf(in) && (in.Flags & (ifLast | ifNonGreedy)) != (ifLast | ifNonGreedy)
                   && in.LoopMax <= 0 && in.Cont >= 0;
      Prog.MemoAny |= info.Usable;
      Prog.Memo[k] = info;
    }
  }

  // Stores the first set of each leaf under its instruction index. The entries of groups and
  // look-arounds stay empty, as their guards are derived from those of their parts.
  void CollectLeafFirst(const TRENodeBase& n, std::vector<TFirstInfo>& out)
  {
    if (n.Kind == nkSubExpr) {
      for (const auto& b : static_cast<const TreSubExpr&>(n).Nodes)
        for (const auto& e : static_cast<const TreBranchNode&>(*b).Nodes)
          CollectLeafFirst(*e, out);
    } else if (n.Kind == nkZeroWidth) {
      for (const auto& e : static_cast<const TZeroWidth&>(n).Body->Nodes)
        CollectLeafFirst(*e, out);
    } else {
      out[size_t(n.Index)] = FirstOf(n);
    }
  }

  // Nullable is not carried over: ComputeGuards looks at LoopMin itself.
  static TGuard GuardOf(const TFirstInfo& f)
  {
    TGuard g;
    g.Valid = true;
    g.Low = f.Low;
    g.High = f.High;
    g.UsesClasses = f.UsesClasses;
    return g;
  }
  static TGuard Union(const TGuard& a, const TGuard& b)
  {
    // An invalid guard means that nothing is known, so the union is unknown as well. Returning the
    // other operand would rule out units that can match.
    if (!a.Valid || !b.Valid)
      return TGuard();
    TGuard g = a;
    g.Low.Or(b.Low);
    g.High |= b.High;
    g.UsesClasses |= b.UsesClasses;
    return g;
  }

  void ComputeUnits()
  {
    const size_t n = Prog.Insts.size();
    std::vector<TFirstInfo> leaf(n);
    CollectLeafFirst(Root, leaf);
    Prog.Units.assign(n, TUnitSet());
    for (size_t k = 0; k < n; ++k) {
      const TInst& in = Prog.Insts[k];
      TUnitSet& u = Prog.Units[k];
      switch (in.Kind) {
      case ikClass:
        if (!BuiltinClassTable(in.Ch))
          continue; // a hook's letter: no exact table
        break;
      case ikChar: case ikCharI: case ikCharIU: case ikSet: case ikAnyChar: case ikAnyButLB:
        break;
      default:
        continue;
      }
      // The leaf's first set is exact below 256 for these kinds.
      u.Low = leaf[k].Low;
      u.UsesClasses = leaf[k].UsesClasses;
      // 0 means no unit above 255 belongs, 1 that all do, and 2 that some may, so the element's
      // own test has to decide.
      u.High = in.Kind == ikAnyChar ? 1 : (leaf[k].High ? 2 : 0);
      u.Valid = true;
    }
  }

  // The guards of TGuard, from the last instruction to the first: each
  // depends only on its continuation and its alternatives, which come
  // later in pre-order.
  void ComputeGuards()
  {
    const size_t n = Prog.Insts.size();
    std::vector<TFirstInfo> leaf(n);
    CollectLeafFirst(Root, leaf);
    Prog.Guards.assign(n, TGuards());
    for (size_t k = n; k-- > 0;) {
      const TInst& in = Prog.Insts[k];
      TGuards& g = Prog.Guards[k];
      const bool last = in.Flags & ifLast;
      // Relies on the order of the instruction kinds: those from ikLineStart to ikZeroWidth must
      // be the ones that consume nothing. A new kind placed in between would be treated as such.
      const bool zeroWidth = in.Kind >= ikLineStart && in.Kind <= ikZeroWidth;
      // The continuation's guard is used only within the same group. An element that ends its
      // group must not borrow the guard of what follows the group.
      const TGuard* next = in.Cont >= 0 && !last ? &Prog.Guards[size_t(in.Cont)].Fail : nullptr;
      TGuard own; // what the element itself can consume first
      if (in.Kind == ikGroup) {
        TGuard alt;
        alt.Valid = true;
        for (int a = 0; a < in.AuxCount && alt.Valid; ++a)
          alt = Union(alt, Prog.Guards[size_t(Prog.Alts[size_t(in.Aux + a)])].Fail);
        g.Alt = alt;
        own = alt;
      } else if (!zeroWidth) {
        own = GuardOf(leaf[k]);
      }
      // Fail lists the units one of which must come next, or the match fails from here. An element
      // that must occur answers for itself, while an optional one adds what follows: for «a?b» the
      // guard at "a" is {a, b}.
      if (!zeroWidth && in.LoopMin >= 1)
        g.Fail = own;
      else if (next && (zeroWidth || own.Valid))
        g.Fail = zeroWidth ? *next : Union(own, *next);
      // Complete covers the opposite case, where this element and all that follow are optional:
      // any unit outside the set ends the match here with success. For «a?b?» the guard at "a" is
      // {a, b}, and RecordSlot is handed down from "b", the element that ends the group.
      if (!zeroWidth && own.Valid && in.LoopMin == 0) {
        if (in.Cont < 0) {
          g.Complete = own;
          g.Complete.RecordSlot = last ? in.OwnerSlot : -1;
        } else if (!last && Prog.Guards[size_t(in.Cont)].Complete.Valid) {
          g.Complete = Union(own, Prog.Guards[size_t(in.Cont)].Complete);
          g.Complete.RecordSlot = Prog.Guards[size_t(in.Cont)].Complete.RecordSlot;
        }
      }
      g.Any = g.Fail.Valid || g.Complete.Valid || g.Alt.Valid;
    }
  }

  // The answer may be too large but must not be too small: an extra unit costs one needless
  // attempt, while a missing one makes the filter reject a real match. Fill must have run, since
  // the bitmaps of sets are taken from the program.
  TFirstInfo FirstOf(const TRENodeBase& n)
  {
    TFirstInfo f;
    switch (n.Kind) {
    case nkCharSeq: {
      const auto& c = static_cast<const TCharSeqNode&>(n);
      const std::vector<char16_t> units = c.IgnoreCase ? UnitsWithUpper(c.Char) : std::vector<char16_t>{c.Char};
      for (char16_t u : units) {
        if (u < 256) f.Low.Set(u);
        else f.High = true;
      }
      break;
    }
    case nkCharSet: {
      const auto& s = static_cast<const TCharSetNode&>(n);
      f.Low = Prog.Sets[size_t(Prog.Insts[size_t(n.Index)].Aux)].Low;
      f.UsesClasses = !s.Classes.empty();
      bool high = s.Negated || !s.Classes.empty();
      for (const auto& r : s.Ranges) high |= r.second >= 256;
      for (char16_t ch : s.Chars) high |= ch >= 256;
      // When all members are low, a high unit can belong only if its upper case is low. Testing
      // the few units of HighToLow therefore settles the question for all units above 255.
      if (!high && s.IgnoreCase)
        for (char16_t h : CaseTables().HighToLow)
          high |= SetMember(Prog.Sets[size_t(Prog.Insts[size_t(n.Index)].Aux)], h);
      f.High = high;
      break;
    }
    case nkSpecCheck: {
      const auto& s = static_cast<const TSpecCheckNode&>(n);
      switch (s.Check) {
      case sckLineBreak:
        for (unsigned c : {10u, 11u, 12u, 13u, 0x85u}) f.Low.Set(c);
        f.High = true;
        break;
      case sckAnyChar:
      case sckAnyButLineBreak:
        for (unsigned c = 1; c < 256; ++c)
          if (s.Check == sckAnyChar || !IsLineBreakUnit(char16_t(c)))
            f.Low.Set(c);
        f.High = true;
        break;
      case sckClass:
        if (const TBitmap256* t = BuiltinClassTable(s.ClassLetter)) {
          f.Low = *t;
          f.Low.W[0] &= ~uint64_t(1); // a code 0 counts as the end of the text
          f.High = ClassHasHighMembers(s.ClassLetter);
        } else {
          f.Low.SetAll();
          f.High = true;
        }
        f.UsesClasses = true;
        break;
      default:
        // An anchor consumes nothing, so the search for first units goes on with the element after
        // it.
        f.Nullable = true; // the anchors
        break;
      }
      break;
    }
    case nkRef:
      f.Low.SetAll();
      f.High = true;
      break;
    case nkZeroWidth:
      f.Nullable = true;
      break;
    case nkSubExpr:
      for (const auto& b : static_cast<const TreSubExpr&>(n).Nodes) {
        TFirstInfo seq;
        seq.Nullable = true;
        // Gathers units up to and including the first element that must consume one. For «a?bc|^d»
        // the first alternative gives "a" and "b" and stops there, and the second passes the
        // anchor and gives "d".
        for (const auto& e : static_cast<const TreBranchNode&>(*b).Nodes) {
          const TFirstInfo ef = FirstOf(*e);
          seq.Or(ef);
          if (!ef.Nullable) {
            seq.Nullable = false;
            break;
          }
        }
        f.Or(seq);
        f.Nullable |= seq.Nullable;
      }
      break;
    case nkBranch:
      break;
    }
    if (n.LoopMin == 0)
      f.Nullable = true;
    return f;
  }
};

} // namespace

void TznRegExpr::Compile()
{
  Discard();
  if (!FRoot)
    FRoot = std::make_unique<TreRootNode>(this);
  else
    FRoot->Clear();
  try {
    // An empty expression is no error: it leaves a tree without nodes and no program. So does one
    // that holds nothing but comments or modifier groups.
    if (!FExpression.isEmpty()) {
      TParser parser(FExpression, *FRoot, *this);
      parser.Run(FModifierFlags);
    }
    if (!FRoot->Nodes.empty()) {
      auto program = std::make_unique<TProgram>();
      TBuilder(*FRoot, *program).Run();
      if (program->NeedsFoldTable)
        BackRefFold(0x100); // builds the table now rather than inside a match
      auto scratch = std::make_unique<TScratch>();
      // -1 means that a group has not been set, as SubExprStart and SubExprEnd report it.
      scratch->Starts.assign(size_t(program->SlotCount), -1);
      scratch->Ends.assign(size_t(program->SlotCount), -1);
      scratch->Stack.resize(size_t(program->StackDepth));
      scratch->Stamps.assign(2 * size_t(program->SlotCount), 0);
      // An expression that can match empty succeeds without consuming a unit, so the next unit can
      // never rule it out.
      FQuick.Usable = !program->First.Nullable;
      FQuick.Active = FQuick.Usable && FFirstCharFilter;
      FQuick.High = program->First.High;
      FQuick.UsesClasses = program->First.UsesClasses;
      for (int i = 0; i < 4; ++i)
        FQuick.Low[i] = program->First.Low.W[i];
      FQuick.Has2 = false;
      // Both first elements must match exactly once and have a unit set, which excludes anchors.
      // Only then is the unit after the first one certain to belong to the second element, as "f"
      // in «if».
      if (program->PrefixCount >= 2 && program->Units[size_t(program->SoleFirst)].Valid
          && program->Units[size_t(program->SoleFirst + 1)].Valid) {
        const TUnitSet& u2 = program->Units[size_t(program->SoleFirst + 1)];
        FQuick.Has2 = true;
        FQuick.High2 = u2.High != 0;
        FQuick.UsesClasses2 = u2.UsesClasses;
        for (int i = 0; i < 4; ++i)
          FQuick.Low2[i] = u2.Low.W[i];
      }
      if (program->Linear) {
        bool units = true, classes = false;
        for (int i = 0; i < program->SoleCount; ++i) {
          const TUnitSet& u = program->Units[size_t(program->SoleFirst + i)];
          units &= u.Valid;
          classes |= u.UsesClasses;
        }
        FPlan.Active = units;
        FPlan.UsesClasses = classes;
        FPlan.Count = program->SoleCount;
        // These pointers lead into vectors of the program. Moving the unique_ptr below does not
        // move the program, so they remain valid, but they must not outlive it or be kept when
        // those vectors change.
        FPlan.Units = program->Units.data() + program->SoleFirst;
        FPlan.Insts = program->Insts.data() + program->SoleFirst;
        FPlan.Sets = program->Sets.data();
      }
      FScan = MakeScanPlan(*FRoot, *program);
      // The window check is built only when there is no scan loop, so at most one of the two plans
      // exists, and FScanActive can stand for either.
      if (!FScan)
        FWindow = MakeWindowCheck(*FRoot, *program);
      FScanActive = (FScan || FWindow) && FFirstCharFilter;
      FProgram = std::move(program);
      FScratch = std::move(scratch);
    }
  } catch (...) {
    // An error can leave a half-built tree behind, so the tree and the objects made from it are
    // dropped together before the error goes on to the caller.
    FRoot.reset();
    FProgram.reset();
    FScratch.reset();
    FScan.reset();
    FWindow.reset();
    FScanActive = false;
    throw;
  }
}

} // namespace zn
