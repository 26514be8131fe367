// TznRegExpr: properties, modifiers, lazy compilation, group texts and
// template expansion. The parser is in
// znZRegExprCompile.cpp, the matcher in znZRegExprMatch.cpp.
#include "regex/znZRegExpr.h"
#include "regex/znZRegExprProgram.h"
#include "regex/znZRegExprScan.h"
#include "platform/znException.h"

namespace zn {

using namespace regex_detail;

namespace {
std::atomic<TClassLetterHook> GClassLetterHook{nullptr};
std::atomic<TClassTestHook> GClassTestHook{nullptr};
// The index of a letter is its bit number in FModifierFlags: i is bit 0, g is bit 3, x is bit 5.
// ModifierStr and ParseModifiers both depend on this order.
constexpr char16_t kModifierLetters[] = u"irsgmx";
} // namespace

TClassLetterHook SetClassLetterHook(TClassLetterHook hook) { return GClassLetterHook.exchange(hook); }
TClassLetterHook ClassLetterHook() { return GClassLetterHook.load(); }

TClassTestHook SetClassTestHook(TClassTestHook hook)
{
  // The pointer changes before the flag, so during removal the flag can still be set while the
  // pointer is already null; ClassTest copes because it tests the pointer itself.
  const TClassTestHook old = GClassTestHook.exchange(hook);
  GClassTestHookSet.store(hook != nullptr);
  return old;
}
TClassTestHook ClassTestHook() { return GClassTestHook.load(); }

bool TznRegExpr::ClassTest(char16_t letter, char16_t c)
{
  // Loaded once, so the pointer tested is the one called. A hook that returns false has no
  // opinion, and the built-in test decides.
  if (const TClassTestHook hook = GClassTestHook.load(std::memory_order_relaxed)) {
    bool member = false;
    if (hook(letter, c, member))
      return member;
  }
  return BuiltinClassTest(letter, c);
}

QString ERegExprError::MessageWithPosition() const
{
  return QStringLiteral("%1 (at position %2)").arg(Message()).arg(FPosition);
}

QString ErrorTextWithPosition(const std::exception& error)
{
  if (const auto* e = dynamic_cast<const ERegExprError*>(&error))
    return e->MessageWithPosition();
  if (const auto* e = dynamic_cast<const Exception*>(&error))
    return e->Message();
  return QString::fromUtf8(error.what());
}

TznRegExpr::TznRegExpr(QObject* parent) : QObject(parent) {}

TznRegExpr::TznRegExpr(const QString& expression, uint16_t modifiers, QObject* parent)
  : QObject(parent), FExpression(expression), FModifierFlags(modifiers)
{
}

TznRegExpr::~TznRegExpr() = default;

// Drops what was derived from the expression, modifiers and code page. FMatchedLast must fall
// together with FScratch, since SubExprStart and SubExprEnd read FScratch on the strength of it;
// clearing FCompileTried allows a new compilation.
void TznRegExpr::Discard()
{
  FProgram.reset();
  FScratch.reset();
  FRoot.reset();
  FMatchedLast = false;
  FCompileTried = false;
  FQuick.Usable = FQuick.Active = false;
  FPlan.Active = false;
  FScan.reset();
  FWindow.reset();
  FScanActive = false;
}

// Copies settings, not the compiled program or the last match, so this object compiles for itself
// when next needed.
void TznRegExpr::Assign(const TznRegExpr& source)
{
  if (&source == this)
    return;
  SetCodePage(source.FCodePage);
  SetExpression(source.FExpression);
  SetModifierFlags(source.FModifierFlags);
}

void TznRegExpr::Assign(const QObject* source)
{
  // The cast also gives null for a null source, which is then reported as "nil".
  if (const auto* re = qobject_cast<const TznRegExpr*>(source)) {
    Assign(*re);
    return;
  }
  const QString from = source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, QStringLiteral("TznRegExpr")));
}

void TznRegExpr::SetExpression(const QString& value)
{
  FExpression = value;
  Discard();
}

void TznRegExpr::SetModifierFlags(uint16_t value)
{
  FModifierFlags = value;
  Discard();
}

void TznRegExpr::SetCodePage(uint32_t value)
{
  // An unchanged code page keeps the program and the last match, whereas setting the same
  // expression or modifiers again still discards them.
  if (value == FCodePage)
    return;
  FCodePage = value;
  Discard();
}

void TznRegExpr::SetModifier(uint16_t bit, bool on)
{
  SetModifierFlags(on ? uint16_t(FModifierFlags | bit) : uint16_t(FModifierFlags & ~bit));
}

// With bits 0 and 3 set the result is "(?ig-rsmx)"; with all six set there is no dash part.
QString TznRegExpr::ModifierStr() const
{
  QString set, clear;
  for (int i = 0; i < 6; ++i)
    ((FModifierFlags >> i) & 1 ? set : clear).append(QChar(kModifierLetters[i]));
  QString out = QStringLiteral("(?") + set;
  if (!clear.isEmpty())
    out += QLatin1Char('-') + clear;
  return out + QLatin1Char(')');
}

void TznRegExpr::SetModifierStr(const QString& value)
{
  if (value.size() <= 2 || !value.startsWith(QLatin1String("(?")))
    return;
  // Parsing works on a copy, so an unexpected letter throws before the flags or the compiled
  // program change. For "(?i-s)" the letters passed on are "i-s".
  uint16_t flags = FModifierFlags;
  ParseModifiers(QStringView(value).mid(2, value.size() - 3), flags);
  SetModifierFlags(flags);
}

// A dash switches to clearing for all letters after it: "i-s" sets bit 0 and clears bit 2.
// Capitals count as their small letters.
void TznRegExpr::ParseModifiers(QStringView letters, uint16_t& flags) const
{
  bool set = true;
  for (QChar qc : letters) {
    const char16_t c = qc.unicode();
    if (c == u'-') {
      set = false;
      continue;
    }
    const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    int bit = -1;
    for (int i = 0; i < 6; ++i)
      if (kModifierLetters[i] == lower)
        bit = i;
    if (bit < 0)
      throw Exception(QStringLiteral("Unexpected modifier"));
    const uint16_t mask = uint16_t(1u << bit);
    // A modifier marked static keeps its present value; its letter is accepted without effect.
    if (FModifiersStatic & mask)
      continue;
    flags = set ? uint16_t(flags | mask) : uint16_t(flags & ~mask);
  }
}

// Any failure, including an exception during compilation, is answered with false, and the output
// arguments are then left unwritten.
bool TznRegExpr::FirstUnits(uint64_t low[4], bool& high, bool& usesClasses)
{
  try {
    if (!CompileIfNeeded() || !FQuick.Usable)
      return false;
  } catch (...) {
    return false;
  }
  for (int i = 0; i < 4; ++i)
    low[i] = FQuick.Low[i];
  high = FQuick.High;
  usesClasses = FQuick.UsesClasses;
  return true;
}

// A failed compilation is remembered, so a bad expression is not parsed again on every call; only
// Discard permits another try. Standard exceptions end here, and callers see just false.
bool TznRegExpr::CompileIfNeeded()
{
  if (FProgram)
    return true;
  if (FCompileTried)
    return false;
  try {
    Compile();
  } catch (const std::exception&) {
    FRoot.reset();
  }
  FCompileTried = true;
  return FProgram != nullptr;
}

bool TznRegExpr::IsInvalid() { return !CompileIfNeeded(); }

const TreRootNode* TznRegExpr::Root()
{
  CompileIfNeeded();
  return FRoot.get();
}

// Does not compile, so the count is 0 until something else has.
int TznRegExpr::SubExprCount() const { return FProgram ? FProgram->GroupCount : 0; }

int TznRegExpr::SubExprStart(int index) const
{
  if (!FMatchedLast || !FProgram || index < 0 || index >= FProgram->GroupCount)
    return -1;
  // A group number is not an index into Starts; GroupSlots maps it to the slot holding its
  // position.
  return FScratch->Starts[size_t(FProgram->GroupSlots[size_t(index)])];
}

int TznRegExpr::SubExprEnd(int index) const
{
  if (!FMatchedLast || !FProgram || index < 0 || index >= FProgram->GroupCount)
    return -1;
  return FScratch->Ends[size_t(FProgram->GroupSlots[size_t(index)])];
}

QString TznRegExpr::GetSubExprText(const TTextView& text, int index) const
{
  const int s = SubExprStart(index), e = SubExprEnd(index);
  if (s < 0 || e < 0)
    return {};
  // Positions count from 1 and the end is exclusive: start 3 and end 5 give Mid(2, 2), two
  // characters.
  return text.Mid(s - 1, e - s);
}

QString TznRegExpr::GetSubExprText(const QString& text, int index) const
{
  return GetSubExprText(TTextView(text), index);
}

QString TznRegExpr::Substitute(const TTextView& text, const QString& templ) const
{
  QString out;
  const auto* t = reinterpret_cast<const char16_t*>(templ.utf16());
  const int n = int(templ.size());
  out.reserve(n);
  for (int i = 0; i < n;) {
    const char16_t c = t[i++];
    if (c != u'\\') {
      out.append(QChar(c));
      continue;
    }
    // A lone backslash at the end of the template is kept as text.
    if (i >= n) {
      out.append(QLatin1Char('\\'));
      break;
    }
    const char16_t e = t[i++];
    switch (e) {
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
      // Just one digit is taken, so "\12" is group 1 followed by a "2". A group without a match
      // adds nothing.
      out.append(GetSubExprText(text, e - u'0'));
      break;
    case u'a': out.append(QChar(7)); break;
    case u'e': out.append(QChar(27)); break;
    case u'f': out.append(QChar(12)); break;
    case u'n': out.append(QChar(10)); break;
    case u'r': out.append(QChar(13)); break;
    case u't': out.append(QChar(9)); break;
    case u'x': out.append(QChar(ReadHexEscape(t, n, i))); break;
    // Other escaped characters stand for themselves, which is how a doubled backslash yields one.
    default: out.append(QChar(e)); break;
    }
  }
  return out;
}

QString TznRegExpr::Substitute(const QString& text, const QString& templ) const
{
  return Substitute(TTextView(text), templ);
}

} // namespace zn
