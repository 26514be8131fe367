#pragma once
// A small lexer for block-analysis tests: identifiers, numbers, one-char
// symbols, comments and strings, with helpers to add block rules whose
// conditions are written newest token first.
#include "syntax/znSyntTextSource.h"
#include <QStringList>
#include <initializer_list>
#include <string>

namespace zn::test {

enum : int { tIdent = 1, tNumber, tSymbol, tComment, tKeyword, tString };

struct TCond
{
  const char* Tags = "";          // space-separated
  int Type = 0;                   // a token type, 0 for none
  TTagConditionType Kind = tcEqual;
};

class TTestLexer
{
public:
  TTestLexer()
  {
    style = lexer.Formats()->Add();
    style->SetDisplayName(QStringLiteral("Block"));
    keyword = lexer.Formats()->Add();
    keyword->SetDisplayName(QStringLiteral("Keyword"));
    Token(R"([a-z_]\w*)", tIdent);
    Token(R"(\d+)", tNumber);
    Token(R"(/\*[\s\S]*?\*/)", tComment);
    Token(R"("[^"]*")", tString);
    Token(R"(</|[^\w\s])", tSymbol);
  }

  TTokenRule* Token(const char* expr, int type)
  {
    TTokenRule* rule = lexer.TokenRules()->Add();
    rule->SetExpression(QString::fromUtf8(expr));
    rule->SetTokenType(type);
    return rule;
  }

  TTagBlockCondition* Block(TTagBlockType type, std::initializer_list<TCond> conds, const char* name = nullptr)
  {
    TTagBlockCondition* rule = lexer.BlockRules()->Add();
    rule->SetBlockType(type);
    if (name)
      rule->SetDisplayName(QString::fromUtf8(name));
    for (const TCond& c : conds) {
      TSingleTagCondition* cond = rule->ConditionList()->Add();
      cond->SetCondType(c.Kind);
      if (c.Type)
        cond->SetTokenType(c.Type, true);
      for (const QString& tag : QString::fromUtf8(c.Tags).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        cond->TagList()->Add(tag);
    }
    return rule;
  }

  // A start rule and its end rule, ranges named by the start token.
  TTagBlockCondition* Pair(const char* open, const char* close, const char* name)
  {
    TTagBlockCondition* end = Block(btRangeEnd, {{close}}, (std::string(name) + " end").c_str());
    TTagBlockCondition* start = Block(btRangeStart, {{open}}, name);
    start->SetBlockEnd(end->DisplayName());
    return start;
  }

  TSyntAnalyzer lexer;
  TSyntaxFormat* style;
  TSyntaxFormat* keyword;
};

// Ranges as "name[start text..end text]" in list order, "?" for an open end.
inline std::string Ranges(const TClientSyntAnalyzer& c)
{
  QStringList out;
  for (int i = 0; i < c.RangeCount(); ++i) {
    const TTextRange* r = c.Ranges(i);
    const QString end = r->IsClosed() && r->EndIdx < c.TokenCount() ? c.TokenText(r->EndIdx) : QStringLiteral("?");
    out << QStringLiteral("%1[%2 %3..%4]").arg(r->Rule->DisplayName()).arg(r->StartIdx).arg(c.TokenText(r->StartIdx), end);
  }
  return out.join(QLatin1Char(' ')).toStdString();
}

// Everything the analysis of a text holds, for comparing two analyses.
inline std::string Snapshot(const TClientSyntAnalyzer& c)
{
  QStringList out;
  for (int i = 0; i < c.TokenCount(); ++i) {
    const TSyntToken& t = c.Tags(i);
    out << QStringLiteral("%1-%2:%3:%4").arg(t.StartPos).arg(t.EndPos).arg(t.TokenType).arg(t.Rule ? t.Rule->DisplayName() : QString());
  }
  out << QStringLiteral("|");
  for (int i = 0; i < c.RangeCount(); ++i) {
    const TTextRange* r = c.Ranges(i);
    out << QStringLiteral("%1:%2-%3/%4-%5@%6^%7").arg(r->Rule->DisplayName()).arg(r->StartIdx).arg(r->EndIdx)
             .arg(r->StartCondIdx).arg(r->EndCondIdx).arg(r->IdentIdx).arg(r->Parent ? r->Parent->StartIdx : -1);
  }
  out << QStringLiteral("|");
  for (int i = 0; i < c.OpenRangeCount(); ++i)
    out << QString::number(c.OpenRanges(i)->StartIdx);
  out << QStringLiteral("|");
  for (int i = 0; i < c.SubLexerRangeCount(); ++i) {
    const TSubLexerRange& g = c.SubLexerRanges(i);
    out << QStringLiteral("[%1 %2 %3 %4]").arg(g.CondStartPos).arg(g.StartPos).arg(g.EndPos).arg(g.CondEndPos);
  }
  for (int i = 0; i < c.LineBreakCount(); ++i)
    out << QStringLiteral("lb%1:%2").arg(c.LineBreaks(i).TokenIndex).arg(c.LineBreaks(i).Line);
  out << QStringLiteral("state %1").arg(c.State());
  return out.join(QLatin1Char(' ')).toStdString();
}

// Runs the analysis of source to the end, finish step included.
inline void Settle(TSyntTextSource& source)
{
  source.SyntClient()->CompleteAnalysis();
  source.SyntClient()->WaitForFinish();
}

// The snapshot of a fresh, complete analysis of text: what any analysis
// after edits must come back to.
inline std::string FreshSnapshot(TSyntAnalyzer& lexer, const QString& text)
{
  TSyntTextSource fresh;
  fresh.Lines().SetTextStr(text);
  fresh.SetSyntaxAnalyzer(&lexer);
  Settle(fresh);
  return Snapshot(*fresh.SyntClient());
}

} // namespace zn::test
