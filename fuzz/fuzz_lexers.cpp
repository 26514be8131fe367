// libFuzzer target for the shipped lexers: analyses a text from the input
// with one of the lexers of lexers/*.lcf, edits it, and re-analyses. No
// crash, no hang, and the re-analysis after the edit must give exactly what
// a fresh analysis of the edited text gives (tokens, their rules, and the
// block ranges).
//
// Input: byte 0 picks the lexer, bytes 1 and 2 the edit's position (a share
// of the text), byte 3 the edit (even: insert, odd: delete that many units
// up to 15), then the text as UTF-8, a 0x01 byte, and the inserted text.
#include "../tests/syntax/znTestLexer.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

std::string Fresh(TSyntAnalyzer& lexer, const QString& text)
{
  TSyntTextSource fresh;
  fresh.Lines().SetTextStr(text);
  fresh.SetSyntaxAnalyzer(&lexer);
  test::Settle(fresh);
  return test::Snapshot(*fresh.SyntClient());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  TLibrary& library = Library();
  TLibSyntAnalyzer* lexer = library.Lexers[data[0] % library.Lexers.size()];
  const int share = data[1] | (data[2] << 8);
  const int edit = data[3];
  data += 4;
  size -= 4;
  size_t sep = 0;
  while (sep < size && data[sep] != 0x01)
    ++sep;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(sep));
  const QString inserted = sep < size ? QString::fromUtf8(reinterpret_cast<const char*>(data + sep + 1), qsizetype(size - sep - 1))
                                      : QString();

  TSyntTextSource source;
  source.Lines().SetTextStr(text);
  source.SetSyntaxAnalyzer(lexer);
  test::Settle(source);

  TSyntMemoStrings& lines = source.Lines();
  const int length = lines.TextLength();
  const int pos = int(qint64(share) * length / 65535);
  if (edit % 2 == 1 && length > 0) {
    const int at = std::min(pos, length - 1);
    lines.DeleteText(at, std::min(edit / 2 % 15 + 1, length - at));
  } else if (!inserted.isEmpty()) {
    lines.InsertText(inserted, pos);
  }
  test::Settle(source);
  const std::string edited = test::Snapshot(*source.SyntClient());
  const std::string fresh = Fresh(*lexer, lines.Text());
  if (edited != fresh) {
    std::fprintf(stderr, "fuzz_lexers: %s: the re-analysis after an edit differs from a fresh analysis\n"
                         "after the edit: %.2000s\nfresh:          %.2000s\n",
                 qPrintable(lexer->Name()), edited.c_str(), fresh.c_str());
    std::abort();
  }
  return 0;
}
