// The editor's formatted hints drawn by the formatted text renderer.
#include "editor/znSyntMemoHints.h"
#include "output/znComplRend.h"
#include "platform/gui/znGraphics.h"
#include <QPainter>

namespace zn {

namespace {

// A renderer of a hint's lines in its font, styles and pictures.
void SetUpHint(TComplexRender& render, const QString& text, const QFont& font, const THintProps& props)
{
  // QString::split keeps empty parts, so "a\n\nb" gives three lines and the blank one keeps its
  // index.
  render.SetLines(text.split(u'\n'));
  render.SetFont(QFontToFont(font));
  render.SetStyles(props.Styles);
  render.SetImages(props.Images);
}

} // namespace

// Each callback builds its own renderer, so nothing parsed or measured carries over between calls;
// a list's column widths reach DrawRow only through its columns argument.
void InstallFormattedHints()
{
  TFormattedHintRenderer hints;
  hints.Measure = [](const QString& text, const QFont& font, const THintProps& props) {
    TComplexRender render;
    SetUpHint(render, text, font, props);
    return QSize(render.TotalWidth(), render.TotalHeight());
  };
  hints.Draw = [](QPainter& canvas, const QString& text, const QFont& font, const THintProps& props,
                  const QRect& rect) {
    TComplexRender render;
    SetUpHint(render, text, font, props);
    render.SetCanvas(&canvas);
    // Rows stack by their own heights: with top 10 and heights 15 and 20, they start at 10 and 25.
    int top = rect.top();
    for (int i = 0; i < render.Count(); ++i) {
      const int height = render.LineHeight(i);
      render.Draw(i, QRect(rect.left(), top, rect.width(), height), false);
      top += height;
    }
  };
  hints.MeasureColumns = [](const QString& text, const QFont& font, const THintProps& props, int space) {
    TComplexRender render;
    // Only the text before the first line feed counts, as in DrawRow, so the renderer holds one
    // line.
    SetUpHint(render, text.section(u'\n', 0, 0), font, props);
    render.SetColumnSpace(space);
    // ColumnWidths only returns the stored widths, so they must be computed first.
    render.Recalculate();
    return render.ColumnWidths();
  };
  hints.DrawRow = [](QPainter& canvas, const QString& text, const QFont& font, const THintProps& props,
                     const QRect& rect, int space, const std::vector<int>& columns, bool selected) {
    TComplexRender render;
    SetUpHint(render, text.section(u'\n', 0, 0), font, props);
    render.SetColumnSpace(space);
    // An empty columns list turns column layout off for the row; otherwise the given widths
    // replace its own.
    render.SetWithColumns(!columns.empty());
    if (!columns.empty())
      render.SetColumnWidths(columns);
    render.SetCanvas(&canvas);
    render.Draw(0, rect, selected);
  };
  SetFormattedHintRenderer(std::move(hints));
}

} // namespace zn
