#pragma once
// The print preview: a control that shows one, two or four pages of a
// printer scaled to the screen (drawn by the printer's own page routine),
// and the modal window around it with page navigation, zoom and the page
// setup and print commands.
#include "output/znPrint.h"
#include <QAbstractScrollArea>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QComboBox;
class QToolButton;
class QAction;

namespace zn {

namespace PreviewTypes {
Q_NAMESPACE
enum TPreviewZoomMode : uint8_t { zmCustom, zmPageWidth, zmWholePage };
Q_ENUM_NS(TPreviewZoomMode)
enum TPreviewMode : uint8_t { pm1Page, pm2Pages, pm4Pages };
Q_ENUM_NS(TPreviewMode)
} // namespace PreviewTypes
using namespace PreviewTypes;

class TznCustomPreview : public QAbstractScrollArea
{
  Q_OBJECT

public:
  static constexpr int kMarginX = 30;
  static constexpr int kMarginY = 20;
  static constexpr int kShadow = 10;
  static constexpr int kGap = 15;

  explicit TznCustomPreview(QWidget* parent = nullptr);

  TznCustomPrinter* Printer() const { return FPrinter.data(); }
  void SetPrinter(TznCustomPrinter* printer);
  int Zoom() const { return FZoom; }
  // Switches to zmCustom.
  void SetZoom(int zoom);
  TPreviewZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TPreviewZoomMode mode);
  TPreviewMode PreviewMode() const { return FPreviewMode; }
  void SetPreviewMode(TPreviewMode mode);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& color);

  // The current page, 1-based and clamped to 1 .. PageCount.
  int Page() const { return FPage; }
  void SetPage(int page);
  int PageCount() const;
  // Updates the printer and fits the zoom again.
  void Refresh();

  // One page in screen pixels at the current zoom.
  QSize PageSize() const;
  // The pages shown together and their content size (without margins).
  int PagesShown() const;
  QSize ContentSize() const;
  // Where page number k (0-based among those shown) lies in the viewport.
  QRect PageRectInView(int k) const;
  // Draws the shown pages (also used for grabs).
  void DrawPages(QPainter& p);

  std::function<void(TznCustomPreview* Sender)> OnZoomChanged;
  std::function<void(TznCustomPreview* Sender)> OnPageChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void FitZoom();
  void UpdateBars();
  // Scrolls by dy pixels; past the ends of a page it turns to the next or
  // previous one.
  void ScrollVertically(int dy);
  void ChangeZoom(int zoom);

  QPointer<TznCustomPrinter> FPrinter;
  int FZoom = 100;
  TPreviewZoomMode FZoomMode = zmCustom;
  TPreviewMode FPreviewMode = pm1Page;
  QColor FColor;
  // Invariant: 1 <= FPage <= max(1, PageCount()).
  int FPage = 1;
  bool FUpdatingBars = false;
  // The vertical bar counts pages (zmWholePage) rather than pixels.
  bool FBarPages = false;
};

class TznSyntPreview : public TznCustomPreview
{
  Q_OBJECT
public:
  using TznCustomPreview::TznCustomPreview;
  TznSyntPrinter* SyntPrinter() const { return qobject_cast<TznSyntPrinter*>(Printer()); }
  void SetSyntPrinter(TznSyntPrinter* printer) { SetPrinter(printer); }
};

// The "Print Preview" window.
class TznPreviewForm : public QDialog
{
  Q_OBJECT
public:
  explicit TznPreviewForm(TznSyntPrinter& printer, QWidget* parent = nullptr);
  TznSyntPreview* Preview() const { return FPreview; }
  QAction* Command(const QString& name) const;
  QLineEdit* PageEdit() const { return FPageEdit; }
  QLabel* PageCountLabel() const { return FOfLabel; }
  QComboBox* ModeList() const { return FModes; }
  // Runs after the print command (the program prints with its dialog);
  // without it the printer prints all pages.
  std::function<void(TznSyntPrinter& Printer)> OnPrint;

private:
  void UpdateControls();
  void GoToTypedPage();

  TznSyntPrinter& FPrinter;
  TznSyntPreview* FPreview = nullptr;
  QLineEdit* FPageEdit = nullptr;
  QLabel* FOfLabel = nullptr;
  QComboBox* FModes = nullptr;
  QToolButton* FZoomButton = nullptr;
};

// Opens the preview window of a printer modally (its parent: the active
// window); installed hooks let the program print from it.
void ShowPrintPreview(TznSyntPrinter& printer);
// What the window's print command does; empty: print all pages.
void SetPreviewPrintHandler(std::function<void(TznSyntPrinter& Printer)> handler);

} // namespace zn
