#pragma once
// Style entries, the display settings of an editor (default styles,
// non-printed characters, background, text margins, caret shapes, the
// horizontal ruler) and the composition of the style of a run of text from
// every source that can colour it.
//
// Style composition reads its sources through two seams: ISyntPaintSource
// (what the analysis of the text knows: token styles, sub-lexer regions,
// block ranges) and IMemoStyleHost (what the editor knows: caret,
// selection, focus, options, its own events and the later sources such as
// user ranges and search marks). Painting, measuring and hit-testing all
// compose styles through TStyleComposer so that they agree.
#include "editor/znSyntMemoPlugins.h"
#include "platform/znPersistent.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntResults.h"
#include "syntax/znSyntTextSource.h"
#include <QPainter>
#include <algorithm>
#include <QImage>
#include <QRect>
#include <climits>
#include <memory>
#include <vector>

namespace zn {

// Stores value and tells onChange when it differs from field.
template <class T, class F> void ChangeField(T& field, const T& value, F&& onChange)
{
  if (field == value)
    return;
  field = value;
  onChange();
}

// Style entries with a priority: 0 for the lexer's, user ranges' and
// plug-ins' styles, kHighPriority for those laid over the line style and
// the current line (dynamic block highlighting, search marks).
constexpr int kHighPriority = 1;

// Background and text colour laid over a painted line (clNone: unchanged);
// InvertSelected applies them swapped to selected text as well.
struct TLineHighlightAttr
{
  TColor BgColor = clNone;
  TColor TextColor = clNone;
  bool InvertSelected = false;
  bool IsSet() const { return BgColor != clNone || TextColor != clNone; }
};

// A staple to draw: its text range, the pen and the rule's staple cache.
struct TPaintStaple
{
  int StartPos = 0;
  int EndPos = 0;
  TPen Pen;
  bool CustomPen = false;
  TBlockStaple* Staple = nullptr;
};

// What painting asks of the analysis of one text.
class ISyntPaintSource
{
public:
  // Make sure results cover the text up to Pos.
  virtual void AnalyzeForPaint(int Pos) = 0;
  // The text position up to which results exist (INT_MAX: all of it).
  virtual int AnalyzedUpTo() { return INT_MAX; }
  // The lexer (or sub-lexer) active at Pos; null without a lexer.
  virtual TSyntAnalyzer* LexerAt(int Pos) = 0;
  // Token styles at Pos; answers the next boundary.
  virtual int TokenStyles(int Pos, TStyleEntries& List) = 0;
  // Block-range and sub-lexer region highlighting at Pos (Dynamic: only
  // the caret-dependent ones); answers the next boundary.
  virtual int BlockStyles(int Pos, TStyleEntries& List, bool Dynamic) = 0;
  // Line highlighting by block rules.
  virtual TLineHighlightAttr LineHighlight(int Line, bool Dynamic) = 0;
  // Staples crossing a line.
  virtual void StaplesOfLine(int Line, std::vector<TPaintStaple>& List) = 0;
  // The colour of a block rule's separator above a line; clNone: none.
  virtual TColor LineBreakAbove(int Line) = 0;

protected:
  ~ISyntPaintSource() = default;
};

// ISyntPaintSource over the analysis a text source keeps.
class TClientStyleSource : public ISyntPaintSource
{
public:
  explicit TClientStyleSource(TSyntTextSource* source) : FSource(source) {}

  void AnalyzeForPaint(int Pos) override;
  int AnalyzedUpTo() override;
  TSyntAnalyzer* LexerAt(int Pos) override;
  int TokenStyles(int Pos, TStyleEntries& List) override;
  int BlockStyles(int Pos, TStyleEntries& List, bool Dynamic) override;
  TLineHighlightAttr LineHighlight(int Line, bool Dynamic) override;
  void StaplesOfLine(int Line, std::vector<TPaintStaple>& List) override;
  TColor LineBreakAbove(int Line) override;

private:
  TClientSyntAnalyzer* Client() const { return FSource ? FSource->SyntClient() : nullptr; }

  TSyntTextSource* FSource;
  std::vector<TSyntStyleSpan> FSpans;
};

// ---------------------------------------------------------------- settings

// Styles used where the lexer defines none of the same purpose.
class TDefaultStyles : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(zn::TSyntaxFormat* SelectioMark READ SelectioMark STORED true)
  Q_PROPERTY(zn::TSyntaxFormat* SearchMark READ SearchMark STORED true)
  Q_PROPERTY(zn::TSyntaxFormat* CurrentLine READ CurrentLine STORED true)
  Q_PROPERTY(zn::TSyntaxFormat* CollapseMark READ CollapseMark STORED true)

public:
  explicit TDefaultStyles(QObject* parent = nullptr);
  ~TDefaultStyles() override;

  TSyntaxFormat* SelectioMark() const { return FSelectioMark.get(); }
  TSyntaxFormat* SearchMark() const { return FSearchMark.get(); }
  TSyntaxFormat* CurrentLine() const { return FCurrentLine.get(); }
  TSyntaxFormat* CollapseMark() const { return FCollapseMark.get(); }
  void Assign(const TPersistent& source) override;

  std::function<void()> OnChange;

private:
  std::unique_ptr<TSyntaxFormat> FSelectioMark, FSearchMark, FCurrentLine, FCollapseMark;
};

// Symbols drawn over spaces, tabs and line breaks.
class TNonPrinted : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_CLASSINFO("default:Visible", "False")
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_CLASSINFO("default:Color", "12632256")
  Q_PROPERTY(bool UseFont READ UseFont WRITE SetUseFont STORED true)
  Q_CLASSINFO("default:UseFont", "False")
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(int SpaceChar READ SpaceChar WRITE SetSpaceChar STORED true)
  Q_CLASSINFO("default:SpaceChar", "183")
  Q_PROPERTY(int TabChar READ TabChar WRITE SetTabChar STORED true)
  Q_CLASSINFO("default:TabChar", "155")
  Q_PROPERTY(int LineBreakChar READ LineBreakChar WRITE SetLineBreakChar STORED true)
  Q_CLASSINFO("default:LineBreakChar", "182")
  Q_PROPERTY(int SoftLineBreakChar READ SoftLineBreakChar WRITE SetSoftLineBreakChar STORED true)
  Q_CLASSINFO("default:SoftLineBreakChar", "172")

public:
  explicit TNonPrinted(QObject* parent = nullptr);

  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  // The colour is the font's colour.
  TColor Color() const { return FFont.Color(); }
  void SetColor(TColor v);
  bool UseFont() const { return FUseFont; }
  void SetUseFont(bool v) { Set(FUseFont, v); }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& v) { Set(FFont, v); }
  // Narrow characters of the system code page.
  int SpaceChar() const { return FChars[0]; }
  void SetSpaceChar(int v) { Set(FChars[0], v); }
  int TabChar() const { return FChars[1]; }
  void SetTabChar(int v) { Set(FChars[1], v); }
  int LineBreakChar() const { return FChars[2]; }
  void SetLineBreakChar(int v) { Set(FChars[2], v); }
  int SoftLineBreakChar() const { return FChars[3]; }
  void SetSoftLineBreakChar(int v) { Set(FChars[3], v); }
  void Assign(const TPersistent& source) override;

  // A narrow symbol as the character drawn for it.
  static QChar SymbolOf(int narrowChar);

  std::function<void()> OnChange;

private:
  template <class T> void Set(T& field, const T& value)
  {
    ChangeField(field, value, [this] {
      if (OnChange)
        OnChange();
    });
  }

  bool FVisible = false;
  bool FUseFont = false;
  TFont FFont;
  int FChars[4] = {183, 155, 182, 172};
};

enum TFillStyle : uint8_t { fstNone, fstHorzGradient, fstVertGradient, fstCenter, fstTile, fstStretch };

// How a rectangle behind text is filled.
class TznBackGround : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(int FillStyle READ FillStyleValue WRITE SetFillStyleValue STORED true)
  Q_CLASSINFO("default:FillStyle", "0")
  Q_CLASSINFO("kind:FillStyle", "integer")
  Q_PROPERTY(zn::TColor GradColor READ GradColor WRITE SetGradColor STORED true)
  Q_CLASSINFO("default:GradColor", "16711680")

public:
  explicit TznBackGround(QObject* parent = nullptr) : TPersistent(parent) {}

  TFillStyle FillStyle() const { return FFillStyle; }
  void SetFillStyle(TFillStyle v);
  int FillStyleValue() const { return FFillStyle; }
  void SetFillStyleValue(int v) { SetFillStyle(TFillStyle(std::clamp(v, 0, int(fstStretch)))); }
  const QImage& Bitmap() const { return FBitmap; }
  void SetBitmap(const QImage& v);
  TColor GradColor() const { return FGradColor; }
  void SetGradColor(TColor v);
  // A solid fill: nothing beyond the colour is drawn.
  bool IsPlain() const;
  void Assign(const TPersistent& source) override;

  // Fills rect in color by the fill style.
  void FillRect(QPainter& canvas, const QRect& rect, TColor color) const;

  std::function<void()> OnChange;

private:
  void Changed()
  {
    if (OnChange)
      OnChange();
  }

  TFillStyle FFillStyle = fstNone;
  QImage FBitmap;
  TColor FGradColor = 16711680;
};

// A vertical line in the text area at a column (or pixel) position.
class TznTextMargin : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(int Position READ Position WRITE SetPosition STORED true)
  Q_CLASSINFO("default:Position", "80")
  Q_PROPERTY(zn::TPen Pen READ Pen WRITE SetPen STORED true)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint STORED true)
  Q_PROPERTY(bool AllowDrag READ AllowDrag WRITE SetAllowDrag STORED true)
  Q_CLASSINFO("default:AllowDrag", "True")
  Q_PROPERTY(bool RulerMark READ RulerMark WRITE SetRulerMark STORED true)
  Q_CLASSINFO("default:RulerMark", "False")

public:
  Q_INVOKABLE explicit TznTextMargin(zn::TCollection* collection = nullptr);

  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  int Position() const { return FPosition; }
  void SetPosition(int v) { Set(FPosition, v); }
  const TPen& Pen() const { return FPen; }
  void SetPen(const TPen& v) { Set(FPen, v); }
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& v) { FHint = v; }
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool v) { FAllowDrag = v; }
  bool RulerMark() const { return FRulerMark; }
  void SetRulerMark(bool v) { Set(FRulerMark, v); }
  void Assign(const TPersistent& source) override;

private:
  template <class T> void Set(T& field, const T& value)
  {
    ChangeField(field, value, [this] { Changed(false); });
  }

  bool FVisible = true;
  int FPosition = 80;
  TPen FPen;
  QString FHint;
  bool FAllowDrag = true;
  bool FRulerMark = false;
};

class TznTextMargins : public TCollection
{
  Q_OBJECT
  Q_PROPERTY(bool AbsolutePos READ AbsolutePos WRITE SetAbsolutePos STORED true)
  Q_CLASSINFO("default:AbsolutePos", "False")
  Q_PROPERTY(bool AllowDrag READ AllowDrag WRITE SetAllowDrag STORED true)
  Q_CLASSINFO("default:AllowDrag", "True")
  Q_PROPERTY(bool DragWithCtrl READ DragWithCtrl WRITE SetDragWithCtrl STORED true)
  Q_CLASSINFO("default:DragWithCtrl", "True")

public:
  explicit TznTextMargins(QObject* owner = nullptr);

  TznTextMargin* Items(int index) const { return ItemAs<TznTextMargin>(index); }
  TznTextMargin* Add() { return static_cast<TznTextMargin*>(TCollection::Add()); }
  bool AbsolutePos() const { return FAbsolutePos; }
  void SetAbsolutePos(bool v);
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool v) { FAllowDrag = v; }
  bool DragWithCtrl() const { return FDragWithCtrl; }
  void SetDragWithCtrl(bool v) { FDragWithCtrl = v; }
  void Assign(const TPersistent& source) override;

  // The first margin is the right margin; these answer false/0 without one.
  bool ShowRightMargin() const { return Count() > 0 && Items(0)->Visible(); }
  int RightMargin() const { return Count() > 0 ? Items(0)->Position() : 0; }

  std::function<void()> OnChange;

protected:
  void Update(TCollectionItem* item) override;

private:
  bool FAbsolutePos = false;
  bool FAllowDrag = true;
  bool FDragWithCtrl = true;
};

// One caret shape. Width and Height: negative values are pixels, others a
// percentage of the character cell (at most 100).
class TznCaretShape : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_PROPERTY(int Height READ Height WRITE SetHeight STORED true)
  Q_CLASSINFO("default:Height", "100")
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch STORED true)
  Q_CLASSINFO("default:Stretch", "True")
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_CLASSINFO("default:Color", "536870912")
  Q_PROPERTY(bool IsGray READ IsGray WRITE SetIsGray STORED true)
  Q_CLASSINFO("default:IsGray", "False")
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(int BlinkTime READ BlinkTime WRITE SetBlinkTime STORED true)
  Q_CLASSINFO("default:BlinkTime", "0")

public:
  // The colour that means the platform's own caret.
  static constexpr TColor SystemCaretColor = 536870912;

  explicit TznCaretShape(int width = -2, QObject* parent = nullptr) : TPersistent(parent), FWidth(width) {}

  int Width() const { return FWidth; }
  // Raises "Caret width should be less 100%" above 100.
  void SetWidth(int v);
  int Height() const { return FHeight; }
  // Raises "Caret height should be less 100%" above 100.
  void SetHeight(int v);
  const QImage& Bitmap() const { return FBitmap; }
  void SetBitmap(const QImage& v) { FBitmap = v; Changed(); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v) { Set(FStretch, v); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { Set(FColor, v); }
  bool IsGray() const { return FIsGray; }
  void SetIsGray(bool v) { Set(FIsGray, v); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  int BlinkTime() const { return FBlinkTime; }
  void SetBlinkTime(int v) { Set(FBlinkTime, v); }
  void Assign(const TPersistent& source) override;

  // The caret's size for a character cell of cellWidth x lineHeight:
  // pixels or a percentage, never 0.
  QSize SizeFor(int cellWidth, int lineHeight) const;

  std::function<void()> OnChange;

private:
  template <class T> void Set(T& field, const T& value)
  {
    ChangeField(field, value, [this] { Changed(); });
  }
  void Changed()
  {
    if (OnChange)
      OnChange();
  }

  int FWidth;
  int FHeight = 100;
  QImage FBitmap;
  bool FStretch = true;
  TColor FColor = SystemCaretColor;
  bool FIsGray = false;
  bool FVisible = true;
  int FBlinkTime = 0;
};

class TznCaret : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(zn::TznCaretShape* Insert READ Insert STORED true)
  Q_PROPERTY(zn::TznCaretShape* Overwrite READ Overwrite STORED true)
  Q_PROPERTY(zn::TznCaretShape* ReadOnly READ ReadOnly STORED true)
  Q_PROPERTY(zn::TznCaretShape* Custom READ Custom STORED true)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(bool UseCustom READ UseCustom WRITE SetUseCustom STORED true)
  Q_CLASSINFO("default:UseCustom", "False")

public:
  explicit TznCaret(QObject* parent = nullptr);

  TznCaretShape* Insert() const { return FShapes[0].get(); }
  TznCaretShape* Overwrite() const { return FShapes[1].get(); }
  TznCaretShape* ReadOnly() const { return FShapes[2].get(); }
  TznCaretShape* Custom() const { return FShapes[3].get(); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool UseCustom() const { return FUseCustom; }
  void SetUseCustom(bool v);
  void Assign(const TPersistent& source) override;

  // The shape for the editor's state (null: no caret).
  const TznCaretShape* ShapeFor(bool readOnly, bool alwaysShowCaret, bool overwriteInLine) const;

  std::function<void()> OnChange;

private:
  void Changed()
  {
    if (OnChange)
      OnChange();
  }

  std::unique_ptr<TznCaretShape> FShapes[4];
  bool FVisible = true;
  bool FUseCustom = false;
};

// The ruler above the text area.
class TznHorzRuler : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_CLASSINFO("default:Visible", "False")
  Q_PROPERTY(int Height READ Height WRITE SetHeight STORED true)
  Q_CLASSINFO("default:Height", "17")
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_CLASSINFO("default:Color", "clNone")
  Q_PROPERTY(zn::TznBackGround* BackGround READ BackGround STORED true)
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(zn::TColor SeparatorColor READ SeparatorColor WRITE SetSeparatorColor STORED true)
  Q_CLASSINFO("default:SeparatorColor", "clGray")
  Q_PROPERTY(int MajorTicksInterval READ MajorTicksInterval WRITE SetMajorTicksInterval STORED true)
  Q_CLASSINFO("default:MajorTicksInterval", "5")
  Q_PROPERTY(int MajorTicksLength READ MajorTicksLength WRITE SetMajorTicksLength STORED true)
  Q_CLASSINFO("default:MajorTicksLength", "5")
  Q_PROPERTY(zn::TColor MajorTicksColor READ MajorTicksColor WRITE SetMajorTicksColor STORED true)
  Q_CLASSINFO("default:MajorTicksColor", "clBlack")
  Q_PROPERTY(int MinorTicksInterval READ MinorTicksInterval WRITE SetMinorTicksInterval STORED true)
  Q_CLASSINFO("default:MinorTicksInterval", "1")
  Q_PROPERTY(int MinorTicksLength READ MinorTicksLength WRITE SetMinorTicksLength STORED true)
  Q_CLASSINFO("default:MinorTicksLength", "2")
  Q_PROPERTY(zn::TColor MinorTicksColor READ MinorTicksColor WRITE SetMinorTicksColor STORED true)
  Q_CLASSINFO("default:MinorTicksColor", "clBlack")
  Q_PROPERTY(int LabelInterval READ LabelInterval WRITE SetLabelInterval STORED true)
  Q_CLASSINFO("default:LabelInterval", "10")
  Q_PROPERTY(bool ShowCurrentPos READ ShowCurrentPos WRITE SetShowCurrentPos STORED true)
  Q_CLASSINFO("default:ShowCurrentPos", "True")

public:
  explicit TznHorzRuler(QObject* parent = nullptr);

  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  int Height() const { return FHeight; }
  void SetHeight(int v) { Set(FHeight, std::max(0, v)); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { Set(FColor, v); }
  TznBackGround* BackGround() const { return FBackGround.get(); }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& v) { Set(FFont, v); }
  TColor SeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(TColor v) { Set(FSeparatorColor, v); }
  int MajorTicksInterval() const { return FMajorInterval; }
  void SetMajorTicksInterval(int v) { Set(FMajorInterval, v); }
  int MajorTicksLength() const { return FMajorLength; }
  void SetMajorTicksLength(int v) { Set(FMajorLength, v); }
  TColor MajorTicksColor() const { return FMajorColor; }
  void SetMajorTicksColor(TColor v) { Set(FMajorColor, v); }
  int MinorTicksInterval() const { return FMinorInterval; }
  void SetMinorTicksInterval(int v) { Set(FMinorInterval, v); }
  int MinorTicksLength() const { return FMinorLength; }
  void SetMinorTicksLength(int v) { Set(FMinorLength, v); }
  TColor MinorTicksColor() const { return FMinorColor; }
  void SetMinorTicksColor(TColor v) { Set(FMinorColor, v); }
  int LabelInterval() const { return FLabelInterval; }
  void SetLabelInterval(int v) { Set(FLabelInterval, v); }
  bool ShowCurrentPos() const { return FShowCurrentPos; }
  void SetShowCurrentPos(bool v) { Set(FShowCurrentPos, v); }
  void Assign(const TPersistent& source) override;

  std::function<void()> OnChange;

private:
  template <class T> void Set(T& field, const T& value)
  {
    ChangeField(field, value, [this] {
      if (OnChange)
        OnChange();
    });
  }

  bool FVisible = false;
  int FHeight = 17;
  TColor FColor = clNone;
  std::unique_ptr<TznBackGround> FBackGround;
  TFont FFont;
  TColor FSeparatorColor = clGray;
  int FMajorInterval = 5, FMajorLength = 5;
  TColor FMajorColor = clBlack;
  int FMinorInterval = 1, FMinorLength = 2;
  TColor FMinorColor = clBlack;
  int FLabelInterval = 10;
  bool FShowCurrentPos = true;
};

// ---------------------------------------------------------- composition

// Which sources a composition reads: the screen reads all of them, a
// printer only some.
enum TStyleSource : uint16_t {
  ssBlockRanges = 0x001, ssTokens = 0x002, ssUserRanges = 0x004, ssStyleEvent = 0x008, ssProviders = 0x010,
  ssSyncEdit = 0x020, ssDynamic = 0x040, ssSearchMarks = 0x080, ssCurrentLine = 0x100, ssSelection = 0x200,
  ssLineHighlight = 0x400
};
Q_DECLARE_FLAGS(TStyleSources, TStyleSource)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStyleSources)
constexpr TStyleSources AllStyleSources = TStyleSources(0x7FF);

// Sources an editor keeps that later parts of it fill (user ranges,
// synchronized editing, search marks, formatting of a text source).
enum TEditorStyleSource : uint8_t { esUserRanges, esSyncEdit, esSearchMarks };

// What style composition asks of the editor.
class IMemoStyleHost
{
public:
  virtual TSyntMemoStrings& StyleLines() = 0;
  // Null without a lexer.
  virtual ISyntPaintSource* PaintSource() = 0;
  virtual const TFont& BaseFont() = 0;
  virtual TColor BaseColor() = 0;
  virtual TDefaultStyles* DefaultStyles() = 0;
  virtual int CaretLine() = 0;
  // Selection as drawn: stream selection [SelStart, SelStart + SelLength),
  // or the column block in visual columns (Left inclusive, Right exclusive,
  // Top..Bottom lines inclusive).
  virtual bool IsColumnSelection() = 0;
  virtual int SelStart() = 0;
  virtual int SelLength() = 0;
  virtual QRect SelRect() = 0;
  // The caret position of a visual column on a line (a column inside a
  // tab maps to the tab).
  virtual TPoint ColumnToCaretPos(TPoint column) = 0;
  // Whether selection and dynamic highlighting are drawn now (focus and
  // the hide-when-unfocused options).
  virtual bool DrawSelection() = 0;
  virtual bool DrawDynamic() = 0;
  // The style-provider plug-ins (and the text source when it is one):
  // their entries at Pos and the next change (INT_MAX: none), and the
  // notice that the text up to Pos is about to be painted or measured.
  virtual int ProviderStyleEntries(int /*Pos*/, TStyleEntries& /*List*/) { return INT_MAX; }
  virtual void ProvidersPrepareUpTo(int /*Pos*/) {}
  // The editor's events; the defaults do nothing.
  virtual void GetStyleEntryEvent(int /*CurPos*/, TStyleEntries& /*StyleList*/, int& /*NextPos*/) {}
  virtual void GetLineStyleEvent(int /*Line*/, TSyntaxFormat*& /*Style*/) {}
  virtual void LineHighlightEvent(int /*Line*/, bool& /*Selected*/, TColor& /*bgColor*/, TColor& /*frColor*/) {}
  // Whole-line highlight of the editor's user ranges, laid over attr.
  virtual void UserLineHighlight(int /*Line*/, TLineHighlightAttr& /*Attr*/) {}
  // The editor's own sources; the default knows nothing (next: INT_MAX).
  virtual int EditorStyles(TEditorStyleSource /*Source*/, int /*Pos*/, TStyleEntries& /*List*/) { return INT_MAX; }

protected:
  ~IMemoStyleHost() = default;
};

// The composed style of a run and what painting needs besides the canvas.
struct TRunStyle
{
  TCanvasState Canvas;
  bool Hidden = false;
  bool ReadOnly = false;
  TVertAlignment VertAlignment = vaCenter;
  // The applied styles with a case conversion or a border, bottom first.
  std::vector<TStyleEntry> CaseEntries;
  std::vector<TStyleEntry> BorderEntries;
  bool Selected = false;
};

// The line-wide part of a composition: computed once per painted line.
struct TLineStyleContext
{
  int Line = -1;
  int LineStart = 0;
  int LineEnd = 0; // the position after the last character (before the break)
  bool IsCaretLine = false;
  TLineHighlightAttr First, Second;
  bool FirstSelected = false, SecondSelected = false;
  TSyntaxFormat* LineStyle = nullptr;
  TSyntaxFormat* CurrentLineStyle = nullptr;
  // Selection on this line in text positions [SelFrom, SelTo).
  int SelFrom = 0, SelTo = 0;
};

class TStyleComposer
{
public:
  explicit TStyleComposer(IMemoStyleHost& host) : FHost(host) {}

  // Prepares the line-wide state for a line.
  void BeginLine(int line, TStyleSources sources, TLineStyleContext& context);
  // Collects the entries that apply at pos (normal ones, then high ones)
  // and answers the position where the result may next change.
  int GetStyleEntries(int pos, TStyleEntries& list, bool includeLine, TStyleSources sources);
  // The composed style of the run at pos; next receives the next change
  // position. With hiddenOnly only the hidden flag is computed.
  void Compose(const TLineStyleContext& context, int pos, TStyleSources sources, bool hiddenOnly,
               TRunStyle& style, int& next);
  // Whether pos is selected as drawn on the line of context.
  bool IsSelected(const TLineStyleContext& context, int pos) const;

  TSyntaxFormat* SelectionStyle(TSyntAnalyzer* lexer) const;
  TSyntaxFormat* CurrentLineStyle(TSyntAnalyzer* lexer) const;
  TSyntaxFormat* SearchMarkStyle(TSyntAnalyzer* lexer) const;
  TSyntaxFormat* CollapseMarkStyle(TSyntAnalyzer* lexer) const;

private:
  static void Apply(TRunStyle& style, const TSyntaxFormat* format, bool allowFontChange);
  static void ApplyHighlight(TCanvasState& canvas, const TLineHighlightAttr& attr, bool swapped);
  int CollectNormal(int pos, TStyleEntries& list, TStyleSources sources);
  int CollectHigh(int pos, TStyleEntries& list, TStyleSources sources);

  IMemoStyleHost& FHost;
  TStyleEntries FEntries;
};

} // namespace zn
