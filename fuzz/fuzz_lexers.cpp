// libFuzzer target for the shipped lexers: analyses a text from the input
// with one of the lexers of lexers/*.lcf, edits it, and re-analyses. No
// crash, no hang, tokens in order within the text, and the re-analysis must
// give exactly what a fresh analysis of the edited text gives (tokens, their
// rules, block ranges, regions and state):
// - always when the lexer re-analyses the whole text after an edit (as it
//   does for texts below its FullRefreshSize);
// - when it re-analyses from the edited line, as long as no token spans a
//   line break. A token that does (a tag or a here-document over several
//   lines) may begin to match on an earlier line only once a later line is
//   typed, which a pass from the edited line does not see.
//
// Input: byte 0 picks the lexer, bytes 1 and 2 the edit's position (a share
// of the text), byte 3 the edit (bit 7: whole-text re-analysis; bit 0:
// delete, up to 15 units, else insert), then the text as UTF-8, a 0x01
// byte, and the inserted text.
#include "../tests/syntax/znTestLexer.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zn;

namespace {

struct TLibrary
{
  TSyntaxManager Manager;
  std::vector<TLibSyntAnalyzer*> Lexers;

  TLibrary()
  {
    const QDir dir(QStringLiteral(ZN_LEXERS_DIR));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.lcf")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
      TLibSyntAnalyzer* lexer = Manager.AddAnalyzer();
      lexer->SetName(file.completeBaseName());
      Lexers.push_back(lexer);
    }
    // Sub-lexer rules name other lexers, so every lexer exists before any loads.
    for (size_t i = 0; i < Lexers.size(); ++i)
      Lexers[i]->LoadFromFile(files[qsizetype(i)].filePath());
    if (Lexers.empty()) {
      std::fprintf(stderr, "fuzz_lexers: no lexer files in %s\n", ZN_LEXERS_DIR);
      std::abort();
    }
  }
};

TLibrary& Library()
{
  static int argc = 1;
  static char name[] = "fuzz_lexers";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  // A lexer file that does not load is a fault of the files, not an input.
  static const TMessageProvider previous = SetMessageProvider([](const TMessageRequest& r) -> int {
    std::fprintf(stderr, "fuzz_lexers: %s\n", qPrintable(r.Text));
    std::abort();
  });
  static TLibrary library;
  return library;
}

[[noreturn]] void Fail(const TSyntAnalyzer& lexer, const char* what)
{
  std::fprintf(stderr, "fuzz_lexers: %s: %s\n", qPrintable(lexer.Name()), what);
  std::abort();
}

// Tokens in order, not overlapping, within the text; answers whether one
// of them spans a line break.
bool CheckTokens(const TClientSyntAnalyzer& c, const QString& text)
{
  bool multiLine = false;
  int end = 0;
  for (int i = 0; i < c.TokenCount(); ++i) {
    const TSyntToken& t = c.Tags(i);
    if (t.StartPos < end || t.EndPos < t.StartPos || t.EndPos > text.size())
      Fail(*c.Lexer(), "tokens out of order or outside the text");
    const QStringView body = QStringView(text).mid(t.StartPos, t.EndPos - t.StartPos);
    multiLine = multiLine || body.contains(QLatin1Char('\n')) || body.contains(QLatin1Char('\r'));
    end = t.EndPos;
  }
  return multiLine;
}

struct TFresh
{
  std::string Snapshot;
  bool MultiLine;
};

TFresh Fresh(TSyntAnalyzer& lexer, const QString& text)
{
  TSyntTextSource fresh;
  fresh.Lines().SetTextStr(text);
  fresh.SetSyntaxAnalyzer(&lexer);
  test::Settle(fresh);
  return {test::Snapshot(*fresh.SyntClient()), CheckTokens(*fresh.SyntClient(), text)};
}

// Sets the lexer's FullRefreshSize for one input.
struct TRefreshSize
{
  TSyntAnalyzer& Lexer;
  const int Saved;
  TRefreshSize(TSyntAnalyzer& lexer, bool whole) : Lexer(lexer), Saved(lexer.FullRefreshSize())
  {
    Lexer.SetFullRefreshSize(whole ? INT_MAX : 0);
  }
  ~TRefreshSize() { Lexer.SetFullRefreshSize(Saved); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  TLibrary& library = Library();
  TLibSyntAnalyzer* lexer = library.Lexers[data[0] % library.Lexers.size()];
  const int share = data[1] | (data[2] << 8);
  const bool whole = data[3] & 0x80;
  const bool deletes = data[3] & 1;
  const int deleted = (data[3] >> 1) % 15 + 1;
  data += 4;
  size -= 4;
  size_t sep = 0;
  while (sep < size && data[sep] != 0x01)
    ++sep;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(sep));
  const QString inserted = sep < size ? QString::fromUtf8(reinterpret_cast<const char*>(data + sep + 1), qsizetype(size - sep - 1))
                                      : QString();
  const TRefreshSize refresh(*lexer, whole);

  TSyntTextSource source;
  source.Lines().SetTextStr(text);
  source.SetSyntaxAnalyzer(lexer);
  test::Settle(source);
  const bool multiLineBefore = CheckTokens(*source.SyntClient(), text);

  TSyntMemoStrings& lines = source.Lines();
  const int length = lines.TextLength();
  const int pos = int(qint64(share) * length / 65535);
  if (deletes && length > 0) {
    const int at = std::min(pos, length - 1);
    lines.DeleteText(at, std::min(deleted, length - at));
  } else if (!inserted.isEmpty()) {
    lines.InsertText(inserted, pos);
  }
  test::Settle(source);
  const QString edited = lines.Text();
  CheckTokens(*source.SyntClient(), edited);
  const std::string after = test::Snapshot(*source.SyntClient());
  const TFresh fresh = Fresh(*lexer, edited);
  if (after != fresh.Snapshot && (whole || !(multiLineBefore || fresh.MultiLine))) {
    // From a little before the first difference on.
    size_t at = 0;
    while (after[at] == fresh.Snapshot[at])
      ++at;
    at = at > 200 ? at - 200 : 0;
    std::fprintf(stderr, "after the edit: ...%.600s\nfresh:          ...%.600s\n", after.c_str() + at,
                 fresh.Snapshot.c_str() + at);
    Fail(*lexer, "the re-analysis after an edit differs from a fresh analysis");
  }
  return 0;
}
