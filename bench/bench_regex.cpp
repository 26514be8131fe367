// TznRegExpr side by side with PCRE2 (interpreter and JIT) and std::regex.
//
// Lexer: the token rules of a small C++ lexer tried in order at every token
// start of a generated 10 MB C++ source, as a tokenizer does (first rule
// that matches gives the token; none advances by one), all anchored at the
// same positions. Lexer flags: i, g, m, x on, s and r off (as lexers run them), and
// their PCRE2 and std::regex equivalents (caseless, multiline, extended;
// icase).
// - PCRE2 runs on the same UTF-16 text with pcre2-16 (with pcre2-8 only, on
//   a UTF-8 copy made outside the timing). Patterns are compiled with
//   PCRE2_ANCHORED: anchoring at match time would send JIT-compiled code
//   back to the interpreter. The "Nso" rows add PCRE2_NO_START_OPTIMIZE.
// - std::regex runs with match_continuous on an 8-bit copy of the first
//   1 MB (it is that slow); BM_Lexer_OursSlice runs ours on the same slice,
//   so those two rows compare like for like.
//
// Search: a loop stepping the position through 100 MB of words for
// «foo\w+bar» with the default flags, with the engine's code-unit
// shortcuts (first-character filter, prefix precheck, guards) on and off.
//
// Backtracking: chains of greedy loops stepped through every position of
// their text, as the token pass tries a rule: «\w*\w*\w*\w*;» on one line of
// 200 «a» and a «;», and the lexer rule «.*.*.*.*.*.*.*.*x» on ten lines of
// 40 characters without an «x», with the memo of outcomes (the default)
// and without it (the plain walk, which runs out of its step budget at
// many positions), and PCRE2 JIT on the same patterns and positions. The
// Nested, Lazy, Bounded and GroupEnd rows do the same for those shapes of
// loops on a line of 200 «a» that none of them matches. The counters give
// the positions that matched and those that ran out.
//
// Every row reports MB/s of source text (1 MB = 10^6 characters); a token
// count and checksum printed once per engine show that all engines
// tokenize alike.
#include "regex/znZRegExpr.h"
#include <benchmark/benchmark.h>
#include <QString>
#include <cstdio>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#if defined(ZN_HAVE_PCRE2_16)
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#define ZN_BENCH_PCRE2 1
#elif defined(ZN_HAVE_PCRE2)
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#define ZN_BENCH_PCRE2 1
#endif

using namespace zn;

namespace {

constexpr int kLexerSize = 10'000'000;
constexpr int kStdSlice = 1'000'000;
constexpr int kSearchSize = 100'000'000;
constexpr uint16_t kLexerFlags = MaskModI | MaskModG | MaskModM | MaskModX;

struct TRule
{
  const char* Ours;
  const char* Pcre;
  const char* Std;
};

// The same rules in each dialect (x mode needs "#" escaped; std::regex does
// not take the escape).
const TRule kRules[] = {
  {R"(\s+)", R"(\s+)", R"(\s+)"},
  {R"(//[^\r\n]*)", R"(//[^\r\n]*)", R"(//[^\r\n]*)"},
  {R"(/\*[\s\S]*?\*/)", R"(/\*[\s\S]*?\*/)", R"(/\*[\s\S]*?\*/)"},
  {R"(\#\s*[a-z]+)", R"(\#\s*[a-z]+)", R"(#\s*[a-z]+)"},
  {R"("(\\.|[^"\\\r\n])*")", R"("(\\.|[^"\\\r\n])*")", R"("(\\.|[^"\\\r\n])*")"},
  {R"('(\\.|[^'\\\r\n])*')", R"('(\\.|[^'\\\r\n])*')", R"('(\\.|[^'\\\r\n])*')"},
  {R"(0x[0-9a-f]+)", R"(0x[0-9a-f]+)", R"(0x[0-9a-f]+)"},
  {R"(\d+(\.\d+)?(e[+\-]?\d+)?[ulf]*)", R"(\d+(\.\d+)?(e[+\-]?\d+)?[ulf]*)", R"(\d+(\.\d+)?(e[+\-]?\d+)?[ulf]*)"},
  {R"([a-z_]\w*)", R"([a-z_]\w*)", R"([a-z_]\w*)"},
  {R"([\-+*/%=<>!&|^~?:;,.(){}\[\]])", R"([\-+*/%=<>!&|^~?:;,.(){}\[\]])", R"([\-+*/%=<>!&|^~?:;,.(){}\[\]])"},
};

// ---- generated texts ----

class TSourceGen
{
public:
  explicit TSourceGen(uint32_t seed) : R(seed) {}

  QString Cpp(int size)
  {
    QString s;
    s.reserve(size + 4096);
    while (s.size() < size)
      Chunk(s);
    s.truncate(size);
    return s;
  }

  // Prose-like words with a "foo...bar" now and then.
  QString Words(int size)
  {
    QString s;
    s.reserve(size + 64);
    while (s.size() < size) {
      if (Pick(50) == 0)
        s += QStringLiteral("foo") + Word() + QStringLiteral("bar");
      else
        s += Word();
      s += Pick(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    s.truncate(size);
    return s;
  }

private:
  std::mt19937 R;
  int Pick(int n) { return int(R() % uint32_t(n)); }

  QString Word()
  {
    static const char* words[] = {"value", "index", "count", "buffer", "result", "data", "node", "size", "first",
                                  "last", "string", "vector", "map", "item", "length", "offset", "total", "temp",
                                  "flag", "state", "text", "line", "pos", "width", "height", "font", "color"};
    QString w = QString::fromLatin1(words[Pick(int(std::size(words)))]);
    if (Pick(4) == 0)
      w += QLatin1Char('_') + QString::fromLatin1(words[Pick(int(std::size(words)))]);
    if (Pick(5) == 0)
      w += QString::number(Pick(100));
    return w;
  }

  QString Number()
  {
    switch (Pick(5)) {
    case 0: return QStringLiteral("0x%1").arg(Pick(65536), 0, 16);
    case 1: return QStringLiteral("%1.%2").arg(Pick(1000)).arg(Pick(100));
    case 2: return QStringLiteral("%1e-%2").arg(Pick(10)).arg(Pick(20));
    case 3: return QStringLiteral("%1u").arg(Pick(100000));
    default: return QString::number(Pick(1000));
    }
  }

  void Statement(QString& s, int indent)
  {
    s += QString(indent, QLatin1Char(' '));
    switch (Pick(7)) {
    case 0:
      s += QStringLiteral("int ") + Word() + QStringLiteral(" = ") + Number() + QStringLiteral(";");
      break;
    case 1:
      s += Word() + QStringLiteral(" += ") + Word() + QStringLiteral(" * ") + Number() + QStringLiteral(";");
      break;
    case 2:
      s += QStringLiteral("if (") + Word() + QStringLiteral(" >= ") + Number() + QStringLiteral(" && !") + Word() +
           QStringLiteral(") return ") + Word() + QStringLiteral(";");
      break;
    case 3:
      s += QStringLiteral("printf(\"") + Word() + QStringLiteral(": %d\\n \\\"") + Word() +
           QStringLiteral("\\\"\", ") + Word() + QStringLiteral(");");
      break;
    case 4:
      s += QStringLiteral("char c = '") + (Pick(3) ? QStringLiteral("x") : QStringLiteral("\\n")) +
           QStringLiteral("'; // ") + Word() + QLatin1Char(' ') + Word();
      break;
    case 5:
      s += QStringLiteral("std::vector<") + Word() + QStringLiteral("> ") + Word() + QStringLiteral("{") +
           Number() + QStringLiteral(", ") + Number() + QStringLiteral("};");
      break;
    default:
      s += Word() + QStringLiteral("->") + Word() + QStringLiteral("(") + Word() + QStringLiteral("[") +
           Number() + QStringLiteral("]);");
      break;
    }
    s += QLatin1Char('\n');
  }

  void Chunk(QString& s)
  {
    switch (Pick(6)) {
    case 0:
      s += QStringLiteral("#include <") + Word() + QStringLiteral(".h>\n");
      break;
    case 1:
      s += QStringLiteral("/* ") + Word() + QLatin1Char(' ') + Word() + QStringLiteral("\n * ") + Word() +
           QLatin1Char(' ') + Word() + QLatin1Char(' ') + Word() + QStringLiteral("\n */\n");
      break;
    case 2:
      s += QStringLiteral("#define ") + Word().toUpper() + QLatin1Char(' ') + Number() + QLatin1Char('\n');
      break;
    default: {
      s += QStringLiteral("static ") + Word() + QLatin1Char(' ') + Word() + QStringLiteral("(const ") + Word() +
           QStringLiteral("& ") + Word() + QStringLiteral(", double ") + Word() + QStringLiteral(")\n{\n");
      const int n = 2 + Pick(8);
      for (int i = 0; i < n; ++i) {
        if (Pick(6) == 0) {
          s += QStringLiteral("  for (int i = 0; i < ") + Word() + QStringLiteral("; ++i) {\n");
          Statement(s, 4);
          Statement(s, 4);
          s += QStringLiteral("  }\n");
        } else {
          Statement(s, 2);
        }
      }
      s += QStringLiteral("}\n\n");
      break;
    }
    }
  }
};

const QString& LexerText()
{
  static const QString text = TSourceGen(1).Cpp(kLexerSize);
  return text;
}

const QString& SearchText()
{
  static const QString text = TSourceGen(2).Words(kSearchSize);
  return text;
}

void Report(const char* engine, size_t tokens, uint64_t checksum)
{
  static std::vector<std::string> done;
  for (const auto& d : done)
    if (d == engine)
      return;
  done.emplace_back(engine);
  std::fprintf(stderr, "  %-14s tokens %zu checksum %016llx\n", engine, tokens, (unsigned long long)checksum);
}

// ---- lexer workload ----

// Cuts text into tokens as a tokenizer does: at each 0-based position the
// rules are tried in order and the first non-empty match is the token; a
// position no rule takes is stepped over. The checksum of the token stream
// shows that every engine cut the same tokens.
template <class TMatchAt>
uint64_t CutTokens(size_t length, size_t ruleCount, TMatchAt matchAt, size_t& tokens)
{
  uint64_t sum = 0;
  tokens = 0;
  size_t pos = 0;
  while (pos < length) {
    size_t len = 0, r = 0;
    for (; r < ruleCount; ++r)
      if ((len = matchAt(r, pos)) > 0)
        break;
    if (len > 0) {
      ++tokens;
      sum = sum * 31 + r * 1000 + len;
      pos += len;
    } else {
      ++pos;
    }
  }
  return sum;
}

// Our engine tokenizing text: at each position the rules are tried in
// order, the first that matches gives the token.
void RunOursLexer(benchmark::State& state, const QString& text, const char* label)
{
  std::vector<std::unique_ptr<TznRegExpr>> rules;
  for (const TRule& r : kRules) {
    rules.push_back(std::make_unique<TznRegExpr>(QString::fromLatin1(r.Ours), kLexerFlags));
    if (rules.back()->IsInvalid())
      state.SkipWithError(r.Ours);
  }
  const TTextView view(text);
  const int n = view.Length();
  size_t tokens = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    // Our positions are 1-based.
    sum = CutTokens(size_t(n), rules.size(), [&](size_t r, size_t pos) {
      return size_t(std::max(0, rules[r]->MatchLength(view, int(pos) + 1)));
    }, tokens);
    benchmark::DoNotOptimize(sum);
  }
  Report(label, tokens, sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

void BM_Lexer_Ours(benchmark::State& state) { RunOursLexer(state, LexerText(), "ours"); }

#ifdef ZN_BENCH_PCRE2
struct TPcreRule
{
  pcre2_code* Code = nullptr;
  pcre2_match_data* Data = nullptr;
};

void BM_Lexer_Pcre2(benchmark::State& state, bool jit, bool noStartOptimize = false)
{
  const QString& text = LexerText();
#if PCRE2_CODE_UNIT_WIDTH == 16
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
  const size_t n = size_t(text.size());
#else
  const QByteArray utf8 = text.toUtf8(); // outside the timing; the text is ASCII
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(utf8.constData());
  const size_t n = size_t(utf8.size());
#endif
  std::vector<TPcreRule> rules;
  for (const TRule& r : kRules) {
    int err = 0;
    PCRE2_SIZE off = 0;
    TPcreRule pr;
#if PCRE2_CODE_UNIT_WIDTH == 16
    const QString pattern = QString::fromLatin1(r.Pcre);
    const auto* p = reinterpret_cast<PCRE2_SPTR>(pattern.utf16());
#else
    const auto* p = reinterpret_cast<PCRE2_SPTR>(r.Pcre);
#endif
    pr.Code = pcre2_compile(p, PCRE2_ZERO_TERMINATED,
                            PCRE2_ANCHORED | PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_EXTENDED |
                                (noStartOptimize ? PCRE2_NO_START_OPTIMIZE : 0u),
                            &err, &off, nullptr);
    if (!pr.Code) {
      state.SkipWithError(r.Pcre);
      return;
    }
    if (jit && pcre2_jit_compile(pr.Code, PCRE2_JIT_COMPLETE) != 0) {
      state.SkipWithError("JIT unavailable");
      return;
    }
    pr.Data = pcre2_match_data_create_from_pattern(pr.Code, nullptr);
    rules.push_back(pr);
  }
  // Anchored at compile time: an anchoring option at match time would send
  // JIT-compiled code back to the interpreter.
  const uint32_t options = jit ? 0 : PCRE2_NO_JIT;
  size_t tokens = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    sum = CutTokens(n, rules.size(), [&](size_t r, size_t pos) -> size_t {
      const int rc = jit ? pcre2_jit_match(rules[r].Code, subject, n, pos, options, rules[r].Data, nullptr)
                         : pcre2_match(rules[r].Code, subject, n, pos, options, rules[r].Data, nullptr);
      if (rc <= 0)
        return 0;
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(rules[r].Data);
      return ov[1] - ov[0];
    }, tokens);
    benchmark::DoNotOptimize(sum);
  }
  Report(jit ? (noStartOptimize ? "pcre2 jit nso" : "pcre2 jit") : (noStartOptimize ? "pcre2 interp nso" : "pcre2 interp"),
         tokens, sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  for (auto& r : rules) {
    pcre2_match_data_free(r.Data);
    pcre2_code_free(r.Code);
  }
}
void BM_Lexer_Pcre2Interp(benchmark::State& state) { BM_Lexer_Pcre2(state, false); }
void BM_Lexer_Pcre2Jit(benchmark::State& state) { BM_Lexer_Pcre2(state, true); }
// PCRE2_NO_START_OPTIMIZE: without it every anchored call may scan ahead
// for a required character; a tokenizer built on PCRE2 would turn it off.
void BM_Lexer_Pcre2InterpNso(benchmark::State& state) { BM_Lexer_Pcre2(state, false, true); }
void BM_Lexer_Pcre2JitNso(benchmark::State& state) { BM_Lexer_Pcre2(state, true, true); }
#endif

// std::regex on the first kStdSlice characters; the same slice through our
// engine is BM_Lexer_OursSlice, so the two rows compare like for like.
void BM_Lexer_StdRegex(benchmark::State& state)
{
  const std::string text = LexerText().left(kStdSlice).toStdString();
  std::vector<std::regex> rules;
  for (const TRule& r : kRules)
    rules.emplace_back(r.Std, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
  std::smatch m;
  size_t tokens = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    sum = CutTokens(text.size(), rules.size(), [&](size_t r, size_t pos) -> size_t {
      const auto flags = std::regex_constants::match_continuous |
                         (pos ? std::regex_constants::match_prev_avail : std::regex_constants::match_default);
      if (!std::regex_search(text.begin() + std::ptrdiff_t(pos), text.end(), m, rules[r], flags))
        return 0;
      return size_t(m.length(0));
    }, tokens);
    benchmark::DoNotOptimize(sum);
  }
  Report("std::regex 1MB", tokens, sum);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Lexer_OursSlice(benchmark::State& state)
{
  RunOursLexer(state, LexerText().left(kStdSlice), "ours 1MB");
}

// ---- search workload ----

void BM_Search(benchmark::State& state, bool filter)
{
  const QString& text = SearchText();
  TznRegExpr re(QStringLiteral("foo\\w+bar"));
  re.SetFirstCharFilter(filter);
  const TTextView view(text);
  const int n = view.Length();
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (int pos = 1; pos <= n; ++pos) {
      int p = pos;
      if (re.Match(view, p)) {
        ++found;
        pos = p - 1;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = double(found);
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
}
void BM_Search_FilterOn(benchmark::State& state) { BM_Search(state, true); }
void BM_Search_FilterOff(benchmark::State& state) { BM_Search(state, false); }

// ---- backtracking workload ----

struct TChain
{
  const char* Expr;
  QString Text;
};

const TChain& WordChain()
{
  static const TChain c{"\\w*\\w*\\w*\\w*;", QString(200, QLatin1Char('a')) + QLatin1Char(';')};
  return c;
}

const TChain& DotChain()
{
  static const TChain c{".*.*.*.*.*.*.*.*x", [] {
    QString t;
    for (int i = 0; i < 10; ++i)
      t += QStringLiteral("int value%1 = compute(alpha, beta) + 1;\n").arg(i % 10);
    return t;
  }()};
  return c;
}

// Shapes of loops on one line of 200 «a» with no «;»: nested loops, lazy
// loops, bounded loops and loops that end a group, each stepped through
// every position.
enum TLoopShape { lsNested, lsLazy, lsBounded, lsGroupEnd };
const TChain& LoopShape(TLoopShape shape)
{
  static const QString line(200, QLatin1Char('a'));
  static const TChain c[] = {
    {"\\w*(\\w*)*\\w*;", line},
    {"\\w*?\\w*?\\w*?\\w*?;", line},
    {"\\w{0,50}\\w{0,50}\\w{0,50}\\w{0,50};", line},
    {"(\\w*\\w*)\\w*\\w*;", line},
  };
  return c[shape];
}

void BM_Chain(benchmark::State& state, const TChain& chain, bool memo)
{
  TznRegExpr re(QString::fromLatin1(chain.Expr), kLexerFlags);
  re.SetMemoThreshold(memo ? DefaultMemoThreshold : -1);
  const TTextView view(chain.Text);
  const int n = view.Length();
  int matched = 0, exhausted = 0;
  for (auto _ : state) {
    matched = exhausted = 0;
    for (int pos = 1; pos <= n; ++pos) {
      int p = pos;
      matched += re.Match(view, p);
      exhausted += re.BudgetExceeded();
    }
  }
  state.counters["matched"] = matched;
  state.counters["exhausted"] = exhausted;
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
}
void BM_Chain_Word_Memo(benchmark::State& state) { BM_Chain(state, WordChain(), true); }
void BM_Chain_Word_Plain(benchmark::State& state) { BM_Chain(state, WordChain(), false); }
void BM_Chain_Dot_Memo(benchmark::State& state) { BM_Chain(state, DotChain(), true); }
void BM_Chain_Dot_Plain(benchmark::State& state) { BM_Chain(state, DotChain(), false); }
void BM_Chain_Nested_Memo(benchmark::State& state) { BM_Chain(state, LoopShape(lsNested), true); }
void BM_Chain_Nested_Plain(benchmark::State& state) { BM_Chain(state, LoopShape(lsNested), false); }
void BM_Chain_Lazy_Memo(benchmark::State& state) { BM_Chain(state, LoopShape(lsLazy), true); }
void BM_Chain_Lazy_Plain(benchmark::State& state) { BM_Chain(state, LoopShape(lsLazy), false); }
void BM_Chain_Bounded_Memo(benchmark::State& state) { BM_Chain(state, LoopShape(lsBounded), true); }
void BM_Chain_Bounded_Plain(benchmark::State& state) { BM_Chain(state, LoopShape(lsBounded), false); }
void BM_Chain_GroupEnd_Memo(benchmark::State& state) { BM_Chain(state, LoopShape(lsGroupEnd), true); }
void BM_Chain_GroupEnd_Plain(benchmark::State& state) { BM_Chain(state, LoopShape(lsGroupEnd), false); }

#ifdef ZN_BENCH_PCRE2
void BM_Chain_Pcre2Jit(benchmark::State& state, const TChain& chain)
{
#if PCRE2_CODE_UNIT_WIDTH == 16
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(chain.Text.utf16());
  const size_t n = size_t(chain.Text.size());
  const QString pattern = QString::fromLatin1(chain.Expr);
  const auto* p = reinterpret_cast<PCRE2_SPTR>(pattern.utf16());
#else
  const QByteArray utf8 = chain.Text.toUtf8();
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(utf8.constData());
  const size_t n = size_t(utf8.size());
  const auto* p = reinterpret_cast<PCRE2_SPTR>(chain.Expr);
#endif
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* code = pcre2_compile(p, PCRE2_ZERO_TERMINATED, PCRE2_ANCHORED | PCRE2_CASELESS | PCRE2_MULTILINE,
                                   &err, &off, nullptr);
  if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
    state.SkipWithError("PCRE2 JIT unavailable");
    return;
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  int matched = 0, exhausted = 0;
  for (auto _ : state) {
    matched = exhausted = 0;
    for (size_t pos = 0; pos < n; ++pos) {
      const int rc = pcre2_jit_match(code, subject, n, pos, 0, data, nullptr);
      matched += rc > 0;
      exhausted += rc == PCRE2_ERROR_MATCHLIMIT;
    }
  }
  state.counters["matched"] = matched;
  state.counters["exhausted"] = exhausted;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}
void BM_Chain_Word_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, WordChain()); }
void BM_Chain_Dot_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, DotChain()); }
void BM_Chain_Nested_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, LoopShape(lsNested)); }
void BM_Chain_Lazy_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, LoopShape(lsLazy)); }
void BM_Chain_Bounded_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, LoopShape(lsBounded)); }
void BM_Chain_GroupEnd_Pcre2Jit(benchmark::State& state) { BM_Chain_Pcre2Jit(state, LoopShape(lsGroupEnd)); }
#endif

} // namespace

BENCHMARK(BM_Chain_Word_Memo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain_Word_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chain_Dot_Memo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain_Dot_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chain_Nested_Memo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_Nested_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chain_Lazy_Memo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_Lazy_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chain_Bounded_Memo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_Bounded_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chain_GroupEnd_Memo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_GroupEnd_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef ZN_BENCH_PCRE2
BENCHMARK(BM_Chain_Word_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain_Dot_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chain_Nested_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_Lazy_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_Bounded_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Chain_GroupEnd_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
#endif
BENCHMARK(BM_Lexer_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#ifdef ZN_BENCH_PCRE2
BENCHMARK(BM_Lexer_Pcre2Interp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lexer_Pcre2Jit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lexer_Pcre2InterpNso)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lexer_Pcre2JitNso)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif
BENCHMARK(BM_Lexer_OursSlice)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Lexer_StdRegex)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Search_FilterOn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Search_FilterOff)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
