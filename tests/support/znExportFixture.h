#pragma once
// A small lexer with one style of each kind and a text source to export
// from, shared by the export tests.
#include "output/znExports.h"
#include "output/znExportsTextSource.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace zn::testing {

// Words [a-z]+ bold blue ("Word"), numbers red ("Num", colour only),
// «#name» hidden ("Hidden"), «@name» in a yellow-backed custom font
// ("My Style!"); spaces and line breaks carry no style.
inline void BuildExportLexer(TSyntAnalyzer& lexer)
{
  lexer.Formats()->Clear();
  auto style = [&](const char* name, TFormatType type, TColor color, TFontStyles fontStyle = {}) {
    TSyntaxFormat* s = lexer.Formats()->Add();
    s->SetDisplayName(QString::fromLatin1(name));
    s->SetFormatType(type);
    TFont font = s->Font();
    font.SetColor(color);
    font.SetStyle(fontStyle);
    s->SetFont(font);
    return s;
  };
  auto rule = [&](const char* expr, TSyntaxFormat* s) {
    TTokenRule* r = lexer.TokenRules()->Add();
    r->SetExpression(QString::fromLatin1(expr));
    r->SetStyleName(s->DisplayName());
  };
  TSyntaxFormat* word = style("Word", ftFontAttr, clBlue, fsBold);
  TSyntaxFormat* num = style("Num", ftColor, clRed);
  TSyntaxFormat* hidden = style("Hidden", ftBackGround, clNone);
  hidden->SetHidden(true);
  TSyntaxFormat* custom = style("My Style!", ftCustomFont, clNone, fsItalic | fsUnderline);
  TFont font = custom->Font();
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(12);
  custom->SetFont(font);
  custom->SetBgColor(clYellow);
  rule(R"(\d+)", num);
  rule(R"([a-z]+)", word);
  rule(R"(\#\w+)", hidden);
  rule(R"(@\w+)", custom);
}

struct ExportFixture
{
  TSyntAnalyzer Lexer;
  TSyntTextSource Source;

  ExportFixture() { BuildExportLexer(Lexer); }

  // A new source adapter with black text on white; the exporter owns it.
  std::unique_ptr<TTextSourceExportSource> Adapter()
  {
    auto adapter = std::make_unique<TTextSourceExportSource>(&Source);
    TFont font;
    font.SetColor(clBlack);
    adapter->SetFont(font);
    adapter->SetColor(clWhite);
    return adapter;
  }

  void SetText(const QString& text, bool highlighted = true)
  {
    Source.SetSyntaxAnalyzer(nullptr);
    Source.Lines().SetTextStr(text);
    Source.SetSyntaxAnalyzer(highlighted ? &Lexer : nullptr);
  }

  template <class TExport> QString ExportAll(const QString& text, bool highlighted = true)
  {
    SetText(text, highlighted);
    TExport exporter;
    exporter.SetSource(Adapter());
    exporter.ExportAll();
    return exporter.ExportData();
  }
};

} // namespace zn::testing
