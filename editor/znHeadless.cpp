#include "znHeadless.h"
#include "mainPrint.h"
#include "znProgramFiles.h"
#include "output/znPrint.h"
#include "output/znExports.h"
#include "output/znExportsStream.h"
#include "output/znExportsTextSource.h"
#include "platform/znException.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntLibIndex.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {

namespace {

// An empty field means the option was not given.
struct TJobArgs
{
  QString File;
  QString Lexer;
  QString Output;
  QString Format;
};

int Fail(const QString& message)
{
  // File names in the message go out as the bytes they came in as.
  std::fprintf(stderr, "zn_edit: %s\n", FileNameToBytes(message).constData());
  return 2;
}

// The lexer library the program uses (beside it, or where it is installed).
QString LibraryPath()
{
  return TProgramFiles().Shipped(QStringLiteral("LexLib.LXL"));
}

// Reads the options around the job's own option, which sits at jobIndex
// and takes jobValues values.
std::optional<TJobArgs> ParseJobArgs(int argc, char** argv, int jobIndex, int jobValues, QString& error)
{
  TJobArgs args;
  for (int i = 1; i < argc; ++i) {
    if (i == jobIndex) {
      i += jobValues;
      continue;
    }
    const char* a = argv[i];
    // File names are bytes: they are kept as they came, whatever their
    // encoding. An option given twice is refused rather than one of the
    // two silently winning.
    auto value = [&](QString& target) {
      if (i + 1 >= argc) {
        error = QStringLiteral("%1 needs a value").arg(QString::fromLocal8Bit(a));
        return false;
      }
      if (!target.isNull()) {
        error = QStringLiteral("%1 is given more than once").arg(QString::fromLocal8Bit(a));
        return false;
      }
      target = FileNameFromBytes(argv[++i]);
      return true;
    };
    if (std::strcmp(a, "--lexer") == 0) {
      if (!value(args.Lexer))
        return std::nullopt;
    } else if (std::strcmp(a, "-o") == 0) {
      if (!value(args.Output))
        return std::nullopt;
    } else if (args.File.isEmpty() && a[0] != '-') {
      args.File = FileNameFromBytes(a);
    } else {
      error = QStringLiteral("unexpected argument %1").arg(QString::fromLocal8Bit(a));
      return std::nullopt;
    }
  }
  if (args.File.isEmpty()) {
    error = QStringLiteral("no file given");
    return std::nullopt;
  }
  return args;
}

// Both names reach one file (the same device and inode).
bool IsSameFile(const QString& a, const QString& b)
{
  struct stat sa {}, sb {};
  return ::stat(FileNameToBytes(a).constData(), &sa) == 0 && ::stat(FileNameToBytes(b).constData(), &sb) == 0
    && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Without a name the file name decides. A given name is compared without regard to case and the
// first match wins. nullptr means none was found, which the two jobs treat differently.
TSyntAnalyzer* ChooseLexer(const TSyntaxManager& library, const TJobArgs& args)
{
  if (args.Lexer.isEmpty())
    return library.FindAnalyzer(args.File);
  for (int i = 0; i < library.Count(); ++i)
    if (library.Items(i)->LexerName().compare(args.Lexer, Qt::CaseInsensitive) == 0)
      return library.Items(i);
  return nullptr;
}

QString TokenTypeName(const TSyntAnalyzer& lexer, int type)
{
  const TWideStringList* names = lexer.TokenTypeNames();
  // A type with no name in the list is printed as its number.
  if (type >= 0 && type < names->Count())
    return names->Get(type);
  return QString::number(type);
}

// A token's text on one line of the dump: backslash, tab, line breaks and
// the other control characters escaped, everything else as UTF-8.
void AppendEscaped(QByteArray& out, const QString& text)
{
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (u < 0x20 || u == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", unsigned(u));
        out += code;
      } else {
        out += QString(c).toUtf8();
      }
    }
  }
}

// One line per token: start, end, token type, style and the token's text;
// then one line per block range.
void PrintTokens(const TClientSyntAnalyzer& results, const TSyntAnalyzer& lexer, const TSyntMemoStrings& text)
{
  QByteArray out;
  QString tokenText;
  for (int i = 0; i < results.TokenCount(); ++i) {
    const TSyntToken& t = results.Tags(i);
    const TSyntaxFormat* style = t.Rule ? t.Rule->Style() : nullptr;
    out += QByteArray::number(t.StartPos) + '\t' + QByteArray::number(t.EndPos) + '\t'
      + TokenTypeName(lexer, t.TokenType).toUtf8() + '\t'
      + (style ? style->DisplayName().toUtf8() : QByteArray()) + '\t';
    text.SubTextInto(t.StartPos + 1, t.EndPos - t.StartPos, tokenText);
    AppendEscaped(out, tokenText);
    out += '\n';
    if (out.size() > (1 << 20)) {
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      out.clear();
    }
  }
  for (int i = 0; i < results.RangeCount(); ++i) {
    const TTextRange* r = results.Ranges(i);
    const int end = r->IsClosed() && r->EndIdx < results.TokenCount() ? results.Tags(r->EndIdx).EndPos : -1;
    out += "range\t" + QByteArray::number(r->StartPos) + '\t' + QByteArray::number(end) + '\t'
      + (r->Rule ? r->Rule->DisplayName().toUtf8() : QByteArray()) + '\n';
  }
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

// Loads the lexer library and FILE and chooses the lexer (null: none for
// the file); false with error when a lexer was named that is not there.
bool LoadJobText(const TJobArgs& args, TSyntaxManager& library, TSyntTextSource& source, TSyntAnalyzer*& lexer,
                 QString& error)
{
  LoadLexerForJob(library, LibraryPath(), args.File, args.Lexer);
  lexer = ChooseLexer(library, args);
  if (!lexer && !args.Lexer.isEmpty()) {
    error = QStringLiteral("no lexer named %1 in %2").arg(args.Lexer, LibraryPath());
    return false;
  }
  source.Lines().LoadFromFile(args.File);
  // An output that is the input would destroy it.
  if (!args.Output.isEmpty() && IsSameFile(args.File, args.Output)) {
    error = QStringLiteral("the output %1 is the input file").arg(args.Output);
    return false;
  }
  return true;
}

// A job whose output is complete ends the process at once: tearing down
// the analysis, the library and the application object would only give
// memory back (and start the font configuration on the way out). What
// standard output holds is flushed first; a failure there is the job's.
[[noreturn]] void EndFinishedJob(int code)
{
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "zn_edit: cannot write standard output: %s\n", std::strerror(errno));
    code = 2;
  }
  std::_Exit(code);
}

// Runs a job's body; an error it raises is the job's message (names in our
// own errors keep their bytes).
int RunJob(const std::function<int()>& body)
{
  try {
    return body();
  } catch (const Exception& e) {
    return Fail(e.Message());
  } catch (const std::exception& e) {
    return Fail(QString::fromUtf8(e.what()));
  }
}

// Analyses FILE completely and prints its tokens, one per line.
int DumpTokens(int argc, char** argv, int jobIndex)
{
  QCoreApplication app(argc, argv);
  QString error;
  std::optional<TJobArgs> args = ParseJobArgs(argc, argv, jobIndex, 0, error);
  if (!args)
    return Fail(error);
  return RunJob([&] {
    TSyntaxManager library;
    LoadLexerForJob(library, LibraryPath(), args->File, args->Lexer);
    // The file first: one that cannot be read is named as such, not as a
    // file without a lexer.
    TSyntTextSource source;
    source.Lines().LoadFromFile(args->File);
    TSyntAnalyzer* lexer = ChooseLexer(library, *args);
    if (!lexer)
      return Fail(args->Lexer.isEmpty()
          ? QStringLiteral("no lexer for %1 in %2").arg(args->File, LibraryPath())
          : QStringLiteral("no lexer named %1 in %2").arg(args->Lexer, LibraryPath()));
    source.SetSyntaxAnalyzer(lexer);
    TClientSyntAnalyzer* results = source.SyntClient();
    results->CompleteAnalysis();
    PrintTokens(*results, *lexer, source.Lines());
    EndFinishedJob(0);
  });
}

// Exports FILE, highlighted by its lexer, as html, rtf or txt to OUT.
int ExportFile(int argc, char** argv, int jobIndex)
{
  const QString format = jobIndex + 1 < argc ? QString::fromLocal8Bit(argv[jobIndex + 1]) : QString();
  std::unique_ptr<TPlainTextSyntExport> exporter = CreateExporter(format);
  // Colours of the desktop palette resolve without a display; plain text
  // has no colours and needs no GUI.
  std::unique_ptr<QCoreApplication> app;
  if (qobject_cast<TBaseFormattedExport*>(exporter.get())) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QString error;
  std::optional<TJobArgs> args = ParseJobArgs(argc, argv, jobIndex, 1, error);
  if (!args)
    return Fail(error);
  if (!exporter)
    return Fail(QStringLiteral("--export needs html, rtf or txt"));
  if (args->Output.isEmpty())
    return Fail(QStringLiteral("--export needs -o OUT"));
  return RunJob([&] {
    TSyntaxManager library;
    TSyntTextSource source;
    TSyntAnalyzer* lexer = nullptr;
    if (!LoadJobText(*args, library, source, lexer, error))
      return Fail(error);
    // Plain text carries no highlighting: its export needs no analysis.
    if (qobject_cast<TBaseFormattedExport*>(exporter.get()))
      source.SetSyntaxAnalyzer(lexer);
    exporter->SetSource(std::make_unique<TTextSourceExportSource>(&source));
    exporter->SetExportType(etAllText);
    const auto write = [&](TStream& stream) { SaveAllToStream(*exporter, stream); };
    // "-" is standard output; a pipe or a device named as output
    // ("/dev/stdout") is written into, never replaced. An export can be
    // made again, so its file does not wait for the disk.
    if (args->Output == QLatin1String("-"))
      WriteToDescriptor(STDOUT_FILENO, QStringLiteral("standard output"), write);
    else
      SaveFileOrStream(args->Output, write, sdUnsynced);
    EndFinishedJob(0);
  });
}

// Prints FILE, highlighted by its lexer, to the PDF file OUT with the
// page settings the program stored.
int PrintPdf(int argc, char** argv, int jobIndex)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString error;
  std::optional<TJobArgs> args = ParseJobArgs(argc, argv, jobIndex, 0, error);
  if (!args)
    return Fail(error);
  if (args->Output.isEmpty())
    return Fail(QStringLiteral("--print-pdf needs -o OUT.pdf"));
  return RunJob([&] {
    TSyntaxManager library;
    TSyntTextSource source;
    TSyntAnalyzer* lexer = nullptr;
    if (!LoadJobText(*args, library, source, lexer, error))
      return Fail(error);
    source.SetSyntaxAnalyzer(lexer);
    TznSyntPrinter printer;
    LoadStoredPrinterSettings(printer, TProgramFiles().Settings(QStringLiteral(".ini")));
    // A job prints the whole file, whatever the program's last choice.
    printer.SetPrintSelection(false);
    printer.SetTitle(QFileInfo(args->File).fileName());
    auto adapter = std::make_unique<TTextSourceExportSource>(&source);
    TFont font;
    font.SetColor(clBlack);
    adapter->SetFont(font);
    adapter->SetColor(clWhite);
    printer.SetSource(std::move(adapter));
    printer.PrintToPdf(args->Output);
    return 0;
  });
}

} // namespace

std::optional<int> RunHeadlessJob(int argc, char** argv)
{
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dump-tokens") == 0)
      return DumpTokens(argc, argv, i);
    if (std::strcmp(argv[i], "--export") == 0)
      return ExportFile(argc, argv, i);
    if (std::strcmp(argv[i], "--print-pdf") == 0)
      return PrintPdf(argc, argv, i);
  }
  return std::nullopt;
}

} // namespace zn
