#pragma once
// The hints of an editor: over gutter images and expand buttons, over
// collapse marks (the hidden lines, painted as the editor paints them),
// over text margins and tokens, and the line number while the vertical
// scroll thumb is dragged. One hint shows at a time in a small window of
// our own.
//
// Invariant: FArea is the viewport area of the hint chosen last (empty:
// none); while the mouse stays inside it no other hint is chosen. The
// delay timer runs only between a mouse move outside FArea and the choice;
// the expiry timer only while a hint shows.
#include "editor/znSyntMemoGutter.h"
#include <QBasicTimer>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <memory>

namespace zn {

class TCustomSyntaxMemo;

// Draws hint texts with inline formatting codes (with THintProps'
// Formated); installed by the formatted-text renderer. Measure answers
// the size of the text's lines, Draw paints them from the rectangle's top
// left.
struct TFormattedHintRenderer
{
  std::function<QSize(const QString& Text, const QFont& Font, const THintProps& Props)> Measure;
  std::function<void(QPainter& Canvas, const QString& Text, const QFont& Font, const THintProps& Props,
                     const QRect& Rect)>
    Draw;
  // The widths of the columns of Text's first line alone, ColumnSpace
  // included after each (empty when it has no column codes).
  std::function<std::vector<int>(const QString& Text, const QFont& Font, const THintProps& Props, int ColumnSpace)>
    MeasureColumns;
  // Draws Text's first line as a row of a list: its columns laid out by
  // Columns (as MeasureColumns sizes them, widened over the rows; empty:
  // every line spaces its own columns), a selected row in the painter's
  // colours.
  std::function<void(QPainter& Canvas, const QString& Text, const QFont& Font, const THintProps& Props,
                     const QRect& Rect, int ColumnSpace, const std::vector<int>& Columns, bool Selected)>
    DrawRow;
};
void SetFormattedHintRenderer(TFormattedHintRenderer renderer);
// The renderer installed (its functions are empty when none is).
const TFormattedHintRenderer& FormattedHintRenderer();

// A frameless window that shows a word-wrapped text or an image.
class TSyntHintWindow : public QWidget
{
public:
  TSyntHintWindow();
  // Shows at the global point, kept inside the desktop.
  void ShowText(const QString& text, const QPoint& at, const THintProps& props);
  void ShowImage(const QImage& image, const QPoint& at, const THintProps& props);
  const QString& Text() const { return FText; }
  const QImage& Image() const { return FImage; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Place(const QPoint& at, const QSize& size);

  QString FText;
  QImage FImage;
  QFont FFont;
  QColor FColor;
  // The text is drawn by the formatted renderer with these props.
  bool FFormatted = false;
  THintProps FProps;
};

enum TSyntHintKind : uint8_t { hkNone, hkCollapsed, hkGutter, hkMargin, hkToken, hkScroll };

class TSyntMemoHints : public QObject
{
public:
  explicit TSyntMemoHints(TCustomSyntaxMemo& memo);
  ~TSyntMemoHints() override;

  THintProps Props;

  bool Visible() const;
  TSyntHintKind Kind() const { return FKind; }
  // The text shown (plain hints) and the window.
  QString Text() const;
  TSyntHintWindow& Window() { return *FWindow; }
  // Whether the delay before the next hint is running.
  bool Waiting() const { return FDelay.isActive(); }

  void Hide();
  // The collapsed block's hidden lines as the hint shows them.
  QImage CollapsedImage(int block);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  void MouseMoved(const QPoint& pt);
  // The hint for the mouse position, if any.
  void Choose(const QPoint& pt);
  bool GutterHint(const QPoint& pt);
  bool TextHint(const QPoint& pt);
  bool MarginHint(const QPoint& pt);
  bool TokenHint(const QPoint& pt);
  void ShowCollapsed(int block, const QRect& area);
  void ShowText(TSyntHintKind kind, const QString& text, const QPoint& at, const QRect& area, int time);
  void Shown(TSyntHintKind kind, const QRect& area, int time);
  void ScrollMoved();

  TCustomSyntaxMemo& FMemo;
  std::unique_ptr<TSyntHintWindow> FWindow;
  QBasicTimer FDelay;
  QBasicTimer FExpire;
  QRect FArea;
  QPoint FMouse;
  TSyntHintKind FKind = hkNone;
};

} // namespace zn
