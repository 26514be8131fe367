/*
 * The layout and the painter are both built on this one object and call back into it for text,
 * options, positions and sizes, so a test steers them by writing its public fields. The order is
 * to set the fields, call SetText and perhaps SetLexer, then Render, which paints the whole client
 * rectangle into a new image. When the layout needs a line measured, the request passes through
 * the host to the painter. The token source takes part only while a lexer is set.
 */
#pragma once
// A minimal editor around the layout and the painter for their tests: a
// text source, caret and selection fields, options, tab stops every four
// columns and a fixed client size, painted into a QImage.
#include "editor/znSyntMemoLayout.h"
#include "editor/znSyntMemoPaint.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntTextSource.h"
#include <QImage>

namespace zn {

class TPaintTestHost : public IMemoPaintHost, public ILayoutHost
{
public:
  TPaintTestHost() : Layout(*this), Painter(*this, Layout) {}

  // -- set up
  void SetText(const QString& text)
  {
    Source.Lines().SetTextStr(text);
    // The layout is cleared with each new text, so no line keeps a measurement taken from the old
    // one.
    Layout.Clear();
  }
  void SetLexer(TSyntAnalyzer* lexer)
  {
    Source.SetSyntaxAnalyzer(lexer);
    Painter.FontChanged();
  }
  QImage Render()
  {
    QImage image(Client.size(), QImage::Format_RGB32);
    // Magenta marks what the painter leaves untouched, so a gap in the painting shows up in the
    // image.
    image.fill(Qt::magenta);
    QPainter p(&image);
    Painter.Paint(p, Client);
    if (ShowCaret)
      Painter.DrawCaret(p);
    return image;
  }
  QSize Cell() { return Painter.DefTextExt(); }
  // The client point of the centre of the character cell at (column, line)
  // on an unscrolled view of one sub-line per line.
  QPoint CellCentre(int column, int line)
  {
    const QSize c = Cell();
    // With cells 8 wide, column 2 gives left + 16 + 4. Lines advance by the layout's line height,
    // but the half step down uses the cell height.
    return {TextArea().left() + column * c.width() + c.width() / 2,
            TextArea().top() + line * Layout.DefaultLineHeight() + c.height() / 2};
  }
  QRect TextArea() const
  {
    // A hidden ruler takes no height. Gutter and margin move the left edge and shorten the width
    // by the same amount, so the right edge stays that of the client.
    const int ruler = Painter.HorzRuler()->Visible() ? Painter.HorzRuler()->Height() : 0;
    return QRect(Client.left() + Gutter + Painter.TextMargin(), Client.top() + ruler,
                 Client.width() - Gutter - Painter.TextMargin(), Client.height() - ruler);
  }

  // -- IMemoStyleHost
  TSyntMemoStrings& StyleLines() override { return Source.Lines(); }
  ISyntPaintSource* PaintSource() override { return Source.SyntaxAnalyzer() ? &Tokens : nullptr; }
  const TFont& BaseFont() override { return Font; }
  TColor BaseColor() override { return Color; }
  TDefaultStyles* DefaultStyles() override { return Painter.DefaultStyles(); }
  int CaretLine() override { return Caret.Y; }
  bool IsColumnSelection() override { return ColumnMode; }
  int SelStart() override { return Start; }
  int SelLength() override { return Length; }
  QRect SelRect() override { return Block; }
  TPoint ColumnToCaretPos(TPoint column) override
  {
    const QString line = Source.Lines().Get(column.Y);
    int col = 0;
    for (int i = 0; i < line.size(); ++i) {
      // A column inside a tab yields the tab's own index. For a tab followed by "ab", column 2
      // gives 0 and column 5 gives 2. Past the end, each further column counts as one character:
      // "ab" at column 5 gives 5.
      const int next = line[i] == u'\t' ? NextTabStop(col, false) : col + 1;
      if (column.X < next)
        return {i, column.Y};
      col = next;
    }
    return {int(line.size()) + column.X - col, column.Y};
  }
  bool DrawSelection() override { return true; }
  bool DrawDynamic() override { return true; }
  int ProviderStyleEntries(int Pos, TStyleEntries& List) override
  {
    // The result is the nearest position after Pos that a provider names, or INT_MAX when none
    // does.
    int next = INT_MAX;
    for (IStyleProvider* p : Providers) {
      const int n = p->GetStyleEntries(Pos, List);
      if (n > Pos)
        next = std::min(next, n);
    }
    return next;
  }

  // -- IMemoPaintHost
  TPaintOptions PaintOptions() override { return Options; }
  QRect PaintTextArea() override { return TextArea(); }
  QRect PaintClientRect() override { return Client; }
  // The result is always beyond the given column: 3 gives 4, and 4 gives 8.
  int NextTabStop(int column, bool) override { return (column / 4 + 1) * 4; }
  TPoint PaintCaretPos() override { return Caret; }
  TSyntAnalyzer* MainLexer() override { return Source.SyntaxAnalyzer(); }
  TCaretState CaretState() override { return State; }
  const TPreedit* Preedit() override { return &Composing; }

  // -- ILayoutHost
  int LayoutLineCount() override { return Source.Lines().GetCount(); }
  void MeasureLine(int line, TLineInfo& info) override { Painter.MeasureLine(line, info); }
  QSize LayoutCell() override { return Painter.DefTextExt(); }
  QRect LayoutTextArea() override { return TextArea(); }
  int LayoutTopLine() override { return Top; }
  int LayoutTopSubLine() override { return TopSub; }
  int LayoutScrollPosX() override { return ScrollX; }

  TSyntTextSource Source;
  TClientStyleSource Tokens{&Source};
  TFont Font;
  TColor Color = clWhite;
  TPoint Caret;
  bool ColumnMode = false;
  int Start = 0, Length = 0;
  QRect Block;
  TPaintOptions Options;
  TCaretState State;
  TPreedit Composing;
  bool ShowCaret = false;
  int Top = 0, TopSub = 0, ScrollX = 0;
  int Gutter = 0;
  QRect Client{0, 0, 400, 200};
  // The host does not own the providers; the test keeps them alive while it paints.
  std::vector<IStyleProvider*> Providers;
  // Members are built in the order declared, so the fields exist before the layout, and the layout
  // before the painter that takes it.
  TMemoLayout Layout;
  TSyntMemoPainter Painter;
};

} // namespace zn
