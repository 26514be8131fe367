// libFuzzer target for TznRegExpr: compiles an expression with modifiers
// taken from the input and matches it on a text from the input at many
// positions, forwards and backwards, over whole and split text views. No
// crash, no hang (the step budget bounds every match), and on small inputs
// the engine must agree with the oracle (a plain recursive matcher over
// the node tree), with and without its first-character filter and with
// outcomes remembered from the first step or never.
//
// Input: byte 0 modifiers, byte 1 ModifiersStatic, byte 2 split point, then
// the expression, a 0x01 byte, the text. Bytes are Latin-1, except 0xFE
// followed by two bytes, which gives any UTF-16 code unit.
#include "../tests/regex/znRegExprReference.h"
#include "platform/znException.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zn;

namespace {

QString Decode(const uint8_t* p, size_t n)
{
  QString out;
  out.reserve(qsizetype(n));
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == 0xFE && i + 2 < n) {
      out += QChar(char16_t(p[i + 1] | (p[i + 2] << 8)));
      i += 2;
    } else {
      out += QChar(char16_t(p[i]));
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 3)
    return 0;
  const uint16_t flags = data[0] & MaskModAll;
  const uint16_t fixed = data[1] & MaskModAll;
  const int splitSeed = data[2];
  data += 3;
  size -= 3;
  size_t sep = 0;
  while (sep < size && data[sep] != 0x01)
    ++sep;
  const QString expr = Decode(data, sep);
  const QString text = sep < size ? Decode(data + sep + 1, size - sep - 1) : QString();
  if (expr.size() > 4000 || text.size() > 4000)
    return 0;

  TznRegExpr re(expr, flags);
  re.SetModifiersStatic(fixed);
  // A small budget: the build is instrumented (a step costs far more than
  // in a release build), and a catastrophic expression must still leave
  // the input within libFuzzer's timeout.
  re.SetMaxSteps(20000);
  try {
    re.SetModifierStr(expr);
  } catch (const Exception&) {
  }
  try {
    re.Compile();
  } catch (const Exception&) {
  }
  if (re.IsInvalid())
    return 0;

  const int n = int(text.size());
  const bool small = expr.size() <= 48 && n <= 24;
  const int stride = n <= 24 ? 1 : n / 24;
  for (int pos = 0; pos <= n + 2; pos += stride)
    for (bool back : {false, true}) {
      if (small) {
        const std::string diff = test::CompareWithOracle(re, text, pos, back, splitSeed % (n + 1));
        if (!diff.empty()) {
          std::fprintf(stderr, "disagreement: %s\n  expr %s flags %d static %d pos %d back %d\n", diff.c_str(),
                       qPrintable(expr), flags, fixed, pos, back);
          std::abort();
        }
      }
      int p = pos;
      const bool ok = re.Match(text, p, back);
      if (ok) {
        if (p < 1 || p > n + 2)
          std::abort();
        for (int g = 0; g < re.SubExprCount(); ++g)
          re.GetSubExprText(text, g);
        try {
          re.Substitute(text, text.left(32));
        } catch (const Exception&) {
        }
      }
      re.MatchLength(text, pos, back);
    }
  return 0;
}
