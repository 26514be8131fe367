#pragma once
// Printing: page geometry in device pixels, headers and footers with
// fields, and the editor printer that lays an editor's text out on pages
// (line numbers, word wrap, selection, colour modes). One page-drawing
// routine serves the printer, PDF files and the preview, so the preview
// shows exactly what prints.
#include "editor/znSyntMemoCompanions.h"
#include "output/znExportSource.h"
#include "platform/znFont.h"
#include "platform/znPersistent.h"
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace zn {

class TCustomSyntaxMemo;

namespace PrintTypes {
Q_NAMESPACE
enum TPrintUnits : uint8_t { puMM, puCM, puInch, puThousandthsOfInches };
Q_ENUM_NS(TPrintUnits)
enum TPrintColorMode : uint8_t { cmRGB, cmGrayScale, cmBlackWhite };
Q_ENUM_NS(TPrintColorMode)
enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
Q_ENUM_NS(TPrinterOrientation)
enum TLineNumbersPos : uint8_t { lnpNone, lnpLeft, lnpRight, lnpOddLeft, lnpOddRight };
Q_ENUM_NS(TLineNumbersPos)
enum TSyntMemoPrintOption : uint8_t {
  mpWordWrap = 0x01, mpLineHighlight = 0x02, mpBlockHighlight = 0x04, mpBackColor = 0x08, mpHideCollapsed = 0x10,
  mpBlockStaples = 0x20
};
Q_DECLARE_FLAGS(TSyntMemoPrintOptions, TSyntMemoPrintOption)
Q_FLAG_NS(TSyntMemoPrintOptions)
} // namespace PrintTypes
using namespace PrintTypes;
Q_DECLARE_OPERATORS_FOR_FLAGS(PrintTypes::TSyntMemoPrintOptions)

// Device metrics in device pixels (resolutions in dots per inch).
struct TznPrinterInfo
{
  int DpiX = 600, DpiY = 600;
  int OffsetLeft = 0, OffsetTop = 0;
  int PhysWidth = 0, PhysHeight = 0;
  int PrintWidth = 0, PrintHeight = 0;
  int ScreenDpiX = 96, ScreenDpiY = 96;
  int UnprintRight() const { return PhysWidth - PrintWidth - OffsetLeft; }
  int UnprintBottom() const { return PhysHeight - PrintHeight - OffsetTop; }

  // The fixed A4 page at 600 dpi used when no printer is installed.
  static TznPrinterInfo A4(TPrinterOrientation orientation);
  // The metrics of a paged device (a printer or a PDF writer).
  static TznPrinterInfo FromDevice(const QPagedPaintDevice& device);
};

// Where a page starts: a text line and the wrapped row of it.
struct TPageBreak
{
  int Line = 0;
  int SubLine = 0;
  bool operator==(const TPageBreak&) const = default;
};

class TznCustomPrinter : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::PrintTypes::TPrintUnits Units READ Units WRITE SetUnits STORED true)
  Q_CLASSINFO("default:Units", "puInch")
  Q_PROPERTY(double MarginLeft READ MarginLeft WRITE SetMarginLeft STORED true)
  Q_PROPERTY(double MarginRight READ MarginRight WRITE SetMarginRight STORED true)
  Q_PROPERTY(double MarginTop READ MarginTop WRITE SetMarginTop STORED true)
  Q_PROPERTY(double MarginBottom READ MarginBottom WRITE SetMarginBottom STORED true)
  Q_PROPERTY(zn::PrintTypes::TPrinterOrientation Orientation READ Orientation WRITE SetOrientation STORED true)
  Q_CLASSINFO("default:Orientation", "poPortrait")
  Q_PROPERTY(QString Title READ Title WRITE SetTitle STORED true)
  Q_PROPERTY(QString Header READ Header WRITE SetHeader STORED true)
  Q_PROPERTY(QString Footer READ Footer WRITE SetFooter STORED true)
  Q_PROPERTY(zn::TFont FontHeader READ FontHeader WRITE SetFontHeader STORED true)
  Q_PROPERTY(zn::TFont FontFooter READ FontFooter WRITE SetFontFooter STORED true)
  Q_PROPERTY(QStringList Fields READ Fields WRITE SetFields STORED true)
  Q_PROPERTY(zn::PrintTypes::TPrintColorMode ColorMode READ ColorMode WRITE SetColorMode STORED true)
  Q_CLASSINFO("default:ColorMode", "cmRGB")
  Q_PROPERTY(bool FirstPageHeadline READ FirstPageHeadline WRITE SetFirstPageHeadline STORED true)
  Q_CLASSINFO("default:FirstPageHeadline", "True")
  Q_PROPERTY(int Copies READ Copies WRITE SetCopies STORED true)
  Q_CLASSINFO("default:Copies", "1")

public:
  // The strip header and footer keep from the body, and the gap between
  // them and their text.
  static constexpr int kStripGap = 10;

  using TPrintCanvasEvent = std::function<void(TznCustomPrinter* Sender, QPainter& Canvas)>;
  using TGetFieldEvent = std::function<void(TznCustomPrinter* Sender, const QString& FieldName, QString& FieldValue)>;
  // The four strips of a page: header, footer, left and right column.
  struct TSideSizes
  {
    int Header = 0, Footer = 0, Left = 0, Right = 0;
  };

  Q_INVOKABLE explicit TznCustomPrinter(zn::TComponent* owner = nullptr);
  ~TznCustomPrinter() override;

  // -- settings (margins in Units, from the paper edge)
  TPrintUnits Units() const { return FUnits; }
  void SetUnits(TPrintUnits v) { FUnits = v; }
  double MarginLeft() const { return FromInches(FMargins[0]); }
  void SetMarginLeft(double v) { SetMargin(0, v); }
  double MarginRight() const { return FromInches(FMargins[1]); }
  void SetMarginRight(double v) { SetMargin(1, v); }
  double MarginTop() const { return FromInches(FMargins[2]); }
  void SetMarginTop(double v) { SetMargin(2, v); }
  double MarginBottom() const { return FromInches(FMargins[3]); }
  void SetMarginBottom(double v) { SetMargin(3, v); }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation v);
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& v) { FTitle = v; }
  const QString& Header() const { return FHeader; }
  void SetHeader(const QString& v) { SetChanged(FHeader, v); }
  const QString& Footer() const { return FFooter; }
  void SetFooter(const QString& v) { SetChanged(FFooter, v); }
  const TFont& FontHeader() const { return FFontHeader; }
  void SetFontHeader(const TFont& v) { SetChanged(FFontHeader, v); }
  const TFont& FontFooter() const { return FFontFooter; }
  void SetFontFooter(const TFont& v) { SetChanged(FFontFooter, v); }
  // name=value pairs, names compared ignoring case.
  const QStringList& Fields() const { return FFields; }
  void SetFields(const QStringList& v);
  TPrintColorMode ColorMode() const { return FColorMode; }
  void SetColorMode(TPrintColorMode v) { FColorMode = v; }
  bool FirstPageHeadline() const { return FFirstPageHeadline; }
  void SetFirstPageHeadline(bool v) { SetChanged(FFirstPageHeadline, v); }
  int Copies() const { return FCopies; }
  void SetCopies(int v) { FCopies = std::max(1, v); }

  TPrintCanvasEvent OnBeforePrintPage;
  TPrintCanvasEvent OnAfterPrintPage;
  TGetFieldEvent OnGetField;

  // -- the device
  // The printer printed on (not owned; it outlives the component); null:
  // no printer installed (printing does nothing, pages are laid out on the
  // fixed A4 page).
  QPrinter* Printer() const { return FPrinter; }
  void SetPrinter(QPrinter* printer);
  const TznPrinterInfo& Info() const { return FInfo; }
  // Lays the pages out again on the next request.
  void MarkChanged() { FChanged = true; }
  bool Changed() const { return FChanged; }
  // Reads the device's metrics and repaginates when marked changed.
  void UpdatePrinter();

  // -- pages
  int PageCount();
  // The page being printed; -1 outside printing.
  int PrintingPage() const { return FPrintingPage; }
  // The page rectangle in device pixels relative to the printable origin.
  QRect PageRect() const;
  // Draws one page (1-based) on a canvas whose origin is the printable
  // origin and whose unit is a device pixel.
  virtual void PrintPage(QPainter& canvas, int page);
  void Print(int firstPage, int lastPage);
  void PrintAll();
  // Prints every page into a PDF file (written safely: a failure leaves
  // the file as it was and raises).
  void PrintToPdf(const QString& fileName);
  virtual bool PageSetup();
  virtual void Assign(const TPersistent& source) override;

  // -- overridable steps
  virtual void DrawBody(QPainter& canvas, int page, const TSideSizes& sides, const QRect& body);
  virtual void Paginate() {}
  virtual void DrawHeaderFooter(QPainter& canvas, const QRect& rect, int page, int part);
  virtual TSideSizes HeaderFooterSize(int page);
  // Expands the #fields# of one line for a page.
  virtual void ExpandFields(QString& text, int page);

  // -- the canvas as printing sets it up (fonts at the device's
  // resolution, colours through the colour mode)
  QFont DeviceFont(const TFont& font) const;
  QColor TextColor(TColor color) const;
  // An invalid colour for a brush the colour mode clears.
  QColor BrushColor(TColor color) const;
  // The grey of cmGrayScale.
  static QRgb GrayOf(QRgb rgb);
  // The text height of "W" in a font at the device's resolution.
  int TextHeight(const TFont& font) const;

protected:
  // Number of pages laid out; only valid when not marked changed.
  virtual int LaidOutPages() const { return 0; }
  void SetChangedFlag() { FChanged = true; }
  template <class T> void SetChanged(T& field, const T& value)
  {
    if (!(field == value)) {
      field = value;
      FChanged = true;
    }
  }
  // Prints pages on a paged device already set up.
  void PrintOn(QPagedPaintDevice& device, int firstPage, int lastPage);

private:
  void SetMargin(int side, double value);
  double ToInches(double v) const;
  double FromInches(double inches) const;
  // The unprintable size of a side in pixels.
  int Unprintable(int side) const;
  int PixelsPerInch(int side) const { return side < 2 ? FInfo.DpiX : FInfo.DpiY; }
  void ReadMetrics();

  TPrintUnits FUnits = puInch;
  // Left, right, top, bottom in inches.
  double FMargins[4];
  TPrinterOrientation FOrientation = poPortrait;
  QString FTitle;
  QString FHeader, FFooter;
  TFont FFontHeader, FFontFooter;
  QStringList FFields;
  TPrintColorMode FColorMode = cmRGB;
  bool FFirstPageHeadline = true;
  int FCopies = 1;
  QPrinter* FPrinter = nullptr;
  // Invariant: FInfo describes the device (or the A4 page) in the current
  // orientation whenever FChanged is false.
  TznPrinterInfo FInfo;
  bool FChanged = true;
  int FPrintingPage = -1;
};

class TznSyntPrinter : public TznCustomPrinter, public IPrintCommands
{
  Q_OBJECT
  Q_PROPERTY(zn::PrintTypes::TSyntMemoPrintOptions Options READ Options WRITE SetOptions STORED true)
  Q_CLASSINFO("default:Options", "[mpWordWrap, mpBlockHighlight, mpBackColor]")
  Q_PROPERTY(zn::TFont FontLineNumders READ FontLineNumders WRITE SetFontLineNumders STORED true)
  Q_PROPERTY(zn::PrintTypes::TLineNumbersPos LineNumbersPos READ LineNumbersPos WRITE SetLineNumbersPos STORED true)
  Q_CLASSINFO("default:LineNumbersPos", "lnpNone")
  Q_PROPERTY(bool PrintSelection READ PrintSelection WRITE SetPrintSelection STORED true)
  Q_CLASSINFO("default:PrintSelection", "False")

public:
  using TOnForceNewPage = std::function<void(TznSyntPrinter* Sender, const QRect& PrintRect, int Line, int LineHeight,
                                             int LineTop, bool& ForceNewPage)>;
  // Shows the page setup dialog; true on OK (installed by the dialogs).
  using TPageSetupLauncher = std::function<bool(TznSyntPrinter& Printer)>;
  static void SetPageSetupLauncher(TPageSetupLauncher launcher);

  // The printed part of one text line and its wrapped rows.
  struct TPrintLine
  {
    int Line = 0;
    // Character range within the line.
    int From = 0, To = 0;
    // Starts of rows 1, 2, ... (character indexes within the line).
    std::vector<int> Breaks;
    // Heights of the rows; a line of one row keeps its height in
    // FirstHeight and allocates nothing.
    std::vector<int> Heights;
    int FirstHeight = 0;
    int SubLines() const { return int(Breaks.size()) + 1; }
    int RowHeight(int sub) const { return Heights.empty() ? FirstHeight : Heights[size_t(sub)]; }
    void AddRow(int height)
    {
      if (Heights.empty() && FirstHeight == 0)
        FirstHeight = height;
      else {
        if (Heights.empty())
          Heights.push_back(FirstHeight);
        Heights.push_back(height);
      }
    }
    int Height(int firstSub, int lastSub) const;
  };

  Q_INVOKABLE explicit TznSyntPrinter(zn::TComponent* owner = nullptr);
  ~TznSyntPrinter() override;

  // The editor printed; the printer joins its plug-in list.
  TCustomSyntaxMemo* SyntMemo() const;
  void SetSyntMemo(TCustomSyntaxMemo* memo);
  // Any source (a bare text source for jobs without a window); owned.
  void SetSource(std::unique_ptr<IExportSource> source);
  IExportSource* Source() const;

  TSyntMemoPrintOptions Options() const { return FOptions; }
  void SetOptions(TSyntMemoPrintOptions v) { SetChanged(FOptions, v); }
  const TFont& FontLineNumders() const { return FFontLineNumbers; }
  void SetFontLineNumders(const TFont& v) { SetChanged(FFontLineNumbers, v); }
  TLineNumbersPos LineNumbersPos() const { return FLineNumbersPos; }
  void SetLineNumbersPos(TLineNumbersPos v) { SetChanged(FLineNumbersPos, v); }
  bool PrintSelection() const { return FPrintSelection; }
  void SetPrintSelection(bool v) override { SetChanged(FPrintSelection, v); }
  // Tab stops every TabSize columns.
  int TabSize() const { return FTabSize; }
  void SetTabSize(int v) { SetChanged(FTabSize, std::max(1, v)); }
  TOnForceNewPage OnForceNewPage;

  // -- the layout (valid after PageCount)
  const std::vector<TPageBreak>& Pages() const { return FPages; }
  const std::vector<TPrintLine>& PrintLines() const { return FLines; }
  // The body rectangle of a page (page rectangle minus the strips).
  QRect BodyRect(int page);

  void Paginate() override;
  void DrawBody(QPainter& canvas, int page, const TSideSizes& sides, const QRect& body) override;
  TSideSizes HeaderFooterSize(int page) override;
  void Assign(const TPersistent& source) override;

  // IPrintCommands
  void PrintAll() override { TznCustomPrinter::PrintAll(); }
  void PrintPreview() override;
  bool PageSetup() override;

protected:
  int LaidOutPages() const override { return int(FPages.size()); }

private:
  struct TRun;
  struct TMetrics;
  // The character range of a line that prints; false when none does.
  bool PrintRange(int line, int& from, int& to) const;
  bool LineHidden(int line) const;
  // The styled runs of the printed part of a line.
  // Neighbouring runs that look alike, and blanks beside a visible run,
  // make one run.
  void LineRuns(const TPrintLine& pl, std::vector<TRun>& runs);
  static bool SameLook(const TRun& a, const TRun& b);
  bool Blank(const TRun& run) const;
  void Measure(TPrintLine& pl, int width);
  // A line's rows when every style prints in the base font's size and the
  // line fits the width at the widest advance: one row of the base height.
  bool FitsPlainly(const TPrintLine& pl, int width);
  void DrawLine(QPainter& canvas, const TPrintLine& pl, int firstSub, int lastSub, int left, int top, int right);
  void DrawLineNumber(QPainter& canvas, int line, const QRect& column, bool alignRight);
  // The block staples through a printed line's rows [top, bottom).
  void DrawStaples(QPainter& canvas, const TPrintLine& pl, bool firstRow, bool lastRow, int left, int top, int bottom);
  // The visual column of a line's first non-blank character; INT_MAX for
  // a blank line.
  int LeadColumn(int line) const;
  bool NumbersLeft(int page) const;
  void PrepareMetrics();

  TSyntMemoPrintOptions FOptions = TSyntMemoPrintOptions(mpWordWrap | mpBlockHighlight | mpBackColor);
  TFont FFontLineNumbers;
  TLineNumbersPos FLineNumbersPos = lnpNone;
  bool FPrintSelection = false;
  int FTabSize = 8;
  std::unique_ptr<IExportSource> FSource;
  QPointer<TCustomSyntaxMemo> FMemo;
  // Invariant: FPages[i] is the start of page i + 1 and FPageLine[i] the
  // index in FLines of the first printed line of that page; FLines holds
  // the printed lines in text order.
  std::vector<TPageBreak> FPages;
  std::vector<int> FPageLine;
  std::vector<TPrintLine> FLines;
  // The fonts of the current layout (built by pagination).
  std::unique_ptr<TMetrics> FMetrics;
  QString FText;
  // The text of the line LineRuns last composed, and its highlighting.
  QString FRunText;
  TLineHighlightAttr FRunHighlight;
  QList<quint32> FGlyphs;
  QList<QPointF> FPositions;
  // The font and pen last set on the canvas while a page is drawn.
  const void* FCanvasFont = nullptr;
  QColor FCanvasPen;
};

} // namespace zn
