// Assembles the lexer library: reads every single-lexer file given on the
// command line with the library's own reader, checks what the reader
// accepts silently (expressions that do not compile, names of styles and
// block rules that match nothing, two items of a collection with one name),
// and writes the library with the
// library's own writer. Any problem fails the run, naming the file, the
// line and the rule, and leaves the output untouched.
//
//   zn_lexlib OUTPUT.LXL LEXER.lcf...
//
// Each lexer's component name is its file's base name, so sub-lexer rules
// refer to other lexers by file name ("SyntAnalyzer = JavaScript").
#include "znLexerCheck.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <memory>

namespace zn {
namespace {

struct TSource
{
  QString Path;
  QList<QByteArray> Lines; // without line breaks
  TLibSyntAnalyzer* Lexer = nullptr;
};

int Indent(const QByteArray& line)
{
  int n = 0;
  while (n < line.size() && line[n] == ' ')
    ++n;
  return n;
}

// The 1-based line of item `index` of the collection property `collection`
// at the lexer's top level (two spaces deep), or 0 when it cannot be found.
int ItemLine(const TSource& source, const QString& collection, int index)
{
  const QByteArray head = collection.toLatin1() + " = <";
  for (int i = 0; i < source.Lines.size(); ++i) {
    if (Indent(source.Lines[i]) != 2 || source.Lines[i].trimmed() != head)
      continue;
    int seen = -1;
    for (int j = i + 1; j < source.Lines.size(); ++j) {
      const QByteArray& line = source.Lines[j];
      if (Indent(line) == 4 && line.trimmed() == "item" && ++seen == index)
        return j + 1;
      if (Indent(line) <= 2 && !line.trimmed().isEmpty())
        break;
    }
  }
  return 0;
}

// The text of a quoted string value ('a''b'#39...); nullopt for any other
// kind of value.
std::optional<QString> DecodeString(const QByteArray& value)
{
  QString out;
  int i = 0;
  if (value.isEmpty())
    return std::nullopt;
  while (i < value.size()) {
    if (value[i] == '\'') {
      ++i;
      for (;;) {
        if (i >= value.size())
          return std::nullopt;
        if (value[i] == '\'') {
          if (i + 1 < value.size() && value[i + 1] == '\'') {
            out += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += QLatin1Char(value[i++]);
      }
    } else if (value[i] == '#') {
      int j = ++i;
      while (j < value.size() && std::isdigit(uchar(value[j])))
        ++j;
      if (j == i)
        return std::nullopt;
      out += QChar(value.mid(i, j - i).toInt());
      i = j;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Names of styles and block rules in the file that the lexer does not
// have: the reader resolves them to nothing without a word.
QStringList CheckNames(const TSource& source)
{
  static const QRegularExpression property(QStringLiteral("^\\s*(\\w+) = (.*)$"));
  static const QStringList styleRefs = {
    QStringLiteral("StyleName"), QStringLiteral("TreeItemStyle"), QStringLiteral("TreeGroupStyle"),
    QStringLiteral("MarkedBlockStyle"), QStringLiteral("SearchMatchStyle"), QStringLiteral("CurrentLineStyle"),
    QStringLiteral("DefaultStyleName"), QStringLiteral("CollapseStyleName")};
  static const QStringList blockRefs = {QStringLiteral("BlockName"), QStringLiteral("BlockEnd")};
  QStringList out;
  for (int i = 0; i < source.Lines.size(); ++i) {
    const QRegularExpressionMatch m = property.match(QString::fromLatin1(source.Lines[i]));
    if (!m.hasMatch())
      continue;
    const QString name = m.captured(1);
    const bool isStyle = styleRefs.contains(name);
    if (!isStyle && !blockRefs.contains(name))
      continue;
    const std::optional<QString> value = DecodeString(m.captured(2).toLatin1());
    if (!value || value->isEmpty())
      continue;
    const TSyntCollection* in = isStyle ? static_cast<const TSyntCollection*>(source.Lexer->Formats())
                                        : static_cast<const TSyntCollection*>(source.Lexer->BlockRules());
    if (!in->ItemByName(*value))
      out << QStringLiteral("%1:%2: %3 '%4' names no %5 of the lexer")
               .arg(source.Path).arg(i + 1).arg(name, *value,
                                                  isStyle ? QStringLiteral("style") : QStringLiteral("block rule"));
  }
  return out;
}

// Items of one collection that share a display name: the reader renames
// all but the first without a word, so rules naming it reach the first.
QStringList CheckDuplicateNames(const TSource& source)
{
  static const QRegularExpression displayName(QStringLiteral("^      DisplayName = (.*)$"));
  QStringList out;
  QString collection;
  QSet<QString> seen;
  for (int i = 0; i < source.Lines.size(); ++i) {
    const QByteArray& line = source.Lines[i];
    if (Indent(line) == 2 && line.trimmed().endsWith("= <")) {
      collection = QString::fromLatin1(line.trimmed());
      seen.clear();
      continue;
    }
    const QRegularExpressionMatch m = displayName.match(QString::fromLatin1(line));
    if (!m.hasMatch() || collection.isEmpty())
      continue;
    const std::optional<QString> name = DecodeString(m.captured(1).toLatin1());
    if (!name)
      continue;
    if (seen.contains(*name))
      out << QStringLiteral("%1:%2: '%3' names two items of %4")
               .arg(source.Path).arg(i + 1).arg(*name, collection.section(QLatin1Char(' '), 0, 0));
    seen.insert(*name);
  }
  return out;
}

bool IsIdentifier(const QString& name)
{
  static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return ident.match(name).hasMatch();
}

QStringList CheckLexer(const TSource& source)
{
  QStringList out;
  const TLibSyntAnalyzer& lexer = *source.Lexer;
  if (lexer.LexerName().isEmpty())
    out << QStringLiteral("%1: the lexer has no LexerName").arg(source.Path);
  if (!lexer.Internal() && lexer.Extentions().trimmed().isEmpty())
    out << QStringLiteral("%1: the lexer has no Extentions and is not Internal").arg(source.Path);
  std::vector<TLexerProblem> problems = CheckExpressions(lexer);
  const std::vector<TLexerProblem> references = CheckReferences(lexer);
  problems.insert(problems.end(), references.begin(), references.end());
  for (const TLexerProblem& p : problems) {
    const int line = p.Collection.isEmpty() ? 0 : ItemLine(source, p.Collection, p.Index);
    out << QStringLiteral("%1:%2: %3").arg(source.Path).arg(line).arg(ProblemText(p));
  }
  out << CheckNames(source);
  out << CheckDuplicateNames(source);
  return out;
}

void Print(const QString& text)
{
  std::fprintf(stderr, "zn_lexlib: %s\n", text.toLocal8Bit().constData());
}

int Run(const QString& output, const QStringList& inputs)
{
  RegisterLexerLibraryClasses();
  TComponent owner;
  auto* library = new TSyntaxManager(&owner);
  library->SetName(QStringLiteral("LexLib"));

  // Every lexer exists, named, before any is read, so a sub-lexer rule may
  // name a lexer whose file comes later.
  std::vector<TSource> sources;
  QStringList errors;
  for (const QString& path : inputs) {
    TSource source;
    source.Path = path;
    const QString name = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      errors << QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
      continue;
    }
    source.Lines = file.readAll().split('\n');
    for (QByteArray& line : source.Lines)
      if (line.endsWith('\r'))
        line.chop(1);
    if (!IsIdentifier(name)) {
      errors << QStringLiteral("%1: the file name must be an identifier (it names the lexer component)").arg(path);
      continue;
    }
    source.Lexer = library->AddAnalyzer();
    source.Lexer->SetName(name);
    if (source.Lexer->Name() != name) {
      errors << QStringLiteral("%1: another lexer is already named %2").arg(path, name);
      continue;
    }
    sources.push_back(std::move(source));
  }

  QStringList shown;
  const TMessageProvider previousMessages = SetMessageProvider([&shown](const TMessageRequest& r) {
    shown << r.Text;
    return r.Buttons.testFlag(mbNo) ? int(mrNo) : int(mrOk); // a read error ends the load
  });
  const TErrorProvider previousErrors = SetErrorProvider([&shown](const QString& m) { shown << m; });
  for (TSource& source : sources) {
    shown.clear();
    source.Lexer->LoadFromFile(source.Path);
    for (const QString& message : shown)
      errors << QStringLiteral("%1: %2").arg(source.Path, QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    if (shown.isEmpty())
      errors << CheckLexer(source);
  }
  SetMessageProvider(previousMessages);
  SetErrorProvider(previousErrors);

  if (!errors.isEmpty()) {
    for (const QString& e : errors)
      Print(e);
    Print(QStringLiteral("%1 not written").arg(output));
    return 1;
  }
  try {
    library->SaveToFile(output);
  } catch (const std::exception& e) {
    Print(QStringLiteral("%1: %2").arg(output, QString::fromUtf8(e.what())));
    return 1;
  }
  return 0;
}

} // namespace
} // namespace zn

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: zn_lexlib OUTPUT.LXL LEXER.lcf...\n");
    return 2;
  }
  QStringList inputs;
  for (int i = 2; i < argc; ++i)
    inputs << QString::fromLocal8Bit(argv[i]);
  return zn::Run(QString::fromLocal8Bit(argv[1]), inputs);
}
