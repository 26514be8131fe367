#pragma once
// Short texts of one or more lines with inline formatting codes, measured
// and drawn line by line: switches to a style of a style list, pictures of
// an image list and column separators with alignment. The display items
// of the completion list, the tool hints of the popups and the editor's
// formatted hints are drawn through it.
//
// The line format, read left to right: "\\" is a literal backslash; a
// single backslash opens a code that runs to the next backslash: "\In\"
// image n, "\Sn\" style n (0 the base font), "\T\" a column left-aligned
// ("\TC\" centred, "\TR\" right-aligned), "\X\" an element the owner's
// callback supplies. Other codes are dropped; an unclosed backslash ends
// the line.
#include "platform/znFont.h"
#include <QImage>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QFont;

namespace zn {

class TStylesCollection;
struct TCanvasState;

struct TElemRec
{
  enum TSeparator : uint8_t { sNone, sLeft, sCenter, sRight };

  QString Text;
  // -1 no change of font, 0 back to the base font, n >= 1 style n.
  int StyleIndex = -1;
  int ImageIndex = -1;
  int Width = 0;
  bool External = false;
  TSeparator Separator = sNone;
};

struct TLineRec
{
  std::vector<TElemRec> Elements;
  int Height = 0;
};

class TComplexRender
{
public:
  // Supplies the element of the ordinal-th "\X\" code (from 0) of a
  // source line: its text, style index and image index.
  using TExternalElement =
    std::function<void(int SourceLine, int Ordinal, QString& Text, int& StyleIndex, int& ImageIndex)>;

  static constexpr int kDefaultColumnSpace = 8;
  // The height answered for a line beyond the lines in view.
  static constexpr int kOutsideLineHeight = 15;

  TComplexRender();
  virtual ~TComplexRender();
  TComplexRender(const TComplexRender&) = delete;
  TComplexRender& operator=(const TComplexRender&) = delete;

  // -- what is rendered; every change that affects parsing drops the cache
  const QStringList& Lines() const { return FLines; }
  void SetLines(const QStringList& lines);
  const std::vector<QImage>* Images() const { return FImages; }
  void SetImages(const std::vector<QImage>* images);
  TStylesCollection* Styles() const { return FStyles; }
  void SetStyles(TStylesCollection* styles);
  // The surface texts are measured and drawn on; null measures as the
  // screen does and draws nothing.
  QPainter* Canvas() const { return FCanvas; }
  void SetCanvas(QPainter* canvas);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);
  int ColumnSpace() const { return FColumnSpace; }
  void SetColumnSpace(int value);
  bool Formatted() const { return FFormatted; }
  void SetFormatted(bool value);
  bool WithColumns() const { return FWithColumns; }
  void SetWithColumns(bool value);
  TExternalElement OnExternalElement;

  // -- filtering: a visible list shows only the source lines added to it
  void ClearVisible();
  void AddVisible(int sourceIndex);
  void ShowAll();
  int SourceIndex(int index) const;

  // -- measures (in canvas pixels)
  int Count() const;
  int LineHeight(int index);
  int LineWidth(int index);
  int TotalWidth();
  int TotalHeight();
  // One width per column (ColumnSpace included), as the last
  // Recalculate (or the first build of the cache) sized them over the
  // lines then in view; empty without WithColumns.
  const std::vector<int>& ColumnWidths() const { return FColumnWidths; }
  // Lays the columns out by these widths (ColumnSpace included) instead
  // of the ones sized over the lines in view, until the next Recalculate:
  // a line drawn alone lines up with the other rows of a list.
  void SetColumnWidths(std::vector<int> widths);
  // The parsed line shown at index (null beyond Count or unformatted).
  const TLineRec* ParsedLine(int index);

  void Draw(int index, const QRect& rect, bool selected);
  // Parses every line not yet cached and, with columns, sizes them again.
  virtual void Recalculate();

private:
  struct TCurrentFont;
  void DropCache();
  const TLineRec& LineRec(int sourceIndex);
  TLineRec Parse(int sourceIndex);
  // Adds the element made of code (the text between the backslashes).
  void AddCode(QStringView code, int sourceIndex, int& externals, TLineRec& line, TCurrentFont& font);
  void AddText(const QString& text, TLineRec& line, const TCurrentFont& font);
  // Style index within 0 .. number of styles: the font changes.
  bool SwitchesFont(int styleIndex) const;
  // The base font with style n laid over it (n >= 1).
  void ApplyStyle(int styleIndex, TCanvasState& state) const;
  void ComputeColumns();
  int PlainWidth(const QString& text) const;
  int WHeight(const TFont& font) const;
  int TextWidth(const TFont& font, const QString& text) const;
  QFont CanvasFont(const TFont& font) const;
  int StyleCount() const;
  // The room an element's picture takes (an image code out of range
  // still advances by 2).
  int ImagePart(const TElemRec& e) const;

  QStringList FLines;
  const std::vector<QImage>* FImages = nullptr;
  TStylesCollection* FStyles = nullptr;
  QPainter* FCanvas = nullptr;
  TFont FFont;
  int FColumnSpace = kDefaultColumnSpace;
  bool FFormatted = true;
  bool FWithColumns = true;
  // Invariant: FCache has one slot per source line once built (empty
  // otherwise); a slot holds the line's parse under the current images,
  // styles, font, column space and mode.
  std::vector<std::unique_ptr<TLineRec>> FCache;
  std::vector<int> FColumnWidths;
  std::optional<std::vector<int>> FVisible;
};

// Makes the editors' hint windows draw their texts through this renderer
// when their hint props ask for formatted hints.
void InstallFormattedHints();

} // namespace zn
