#pragma once
// The gutter left of an editor's text: bands, gutter objects (images with
// hints), line numbers, the line edit state, folding lines and expand
// buttons; and the ten numbered bookmarks and the marker stack of an
// editor. The editor owns one TGutter, one TBookmarks and one TMarkers and
// asks them to lay out, paint and hit-test one line at a time.
#include "platform/znColors.h"
#include "platform/znFont.h"
#include "platform/znPersistent.h"
#include "platform/znTypes.h"
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QFont;

namespace zn {

class TStylesCollection;

// Mouse cursors by their toolkit-neutral numbers; crDefault leaves the
// choice to the next one asked (object, band, gutter).
enum TCursor : int {
  crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crNo = -18, crHelp = -20, crHandPoint = -21
};
Qt::CursorShape CursorShapeOf(int cursor);

// Copies source's stored properties to dest, an object of the same class;
// objects held by read-only properties are assigned in turn.
void AssignStoredProperties(const QObject& source, QObject& dest);

// The program's expand-button bitmap "STDEXPANDBUTTONS": an expanded and a
// collapsed button side by side, its bottom-left pixel the transparent
// colour.
const QImage& StdExpandButtons();

// Stored by member name; used as members of zn.
namespace SyntMemoGutterTypes {
Q_NAMESPACE
enum TLineNumberingStyle : uint8_t { lsDefault, lsBDS, lsEach5, lsOnlyCurent, lsUser1, lsUser2, lsUser3 };
Q_ENUM_NS(TLineNumberingStyle)
enum TGutterAlignment : uint8_t { gaLeftJustify, gaRightJustify, gaCenter };
Q_ENUM_NS(TGutterAlignment)
enum TGutterVertAlignment : uint8_t { gvaTop, gvaCenter, gvaBottom };
Q_ENUM_NS(TGutterVertAlignment)
} // namespace SyntMemoGutterTypes
using namespace SyntMemoGutterTypes;

class TGutterBand : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_PROPERTY(zn::TColor LeftBound READ LeftBound WRITE SetLeftBound STORED true)
  Q_PROPERTY(zn::TColor RightBound READ RightBound WRITE SetRightBound STORED true)
  Q_PROPERTY(bool Gradient READ Gradient WRITE SetGradient STORED true)
  Q_PROPERTY(zn::TColor GradientRight READ GradientRight WRITE SetGradientRight STORED true)
  Q_PROPERTY(bool MouseMoveCaret READ MouseMoveCaret WRITE SetMouseMoveCaret STORED true)
  Q_CLASSINFO("default:Width", "0")
  Q_CLASSINFO("default:Color", "clNone")
  Q_CLASSINFO("default:LeftBound", "536870911")
  Q_CLASSINFO("default:RightBound", "536870911")
  Q_CLASSINFO("default:Gradient", "False")
  Q_CLASSINFO("default:GradientRight", "16777215")
  Q_CLASSINFO("default:MouseMoveCaret", "True")

public:
  Q_INVOKABLE explicit TGutterBand(zn::TCollection* collection = nullptr) : TCollectionItem(collection) {}
  void Assign(const TPersistent& source) override;
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; Changed(false); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; Changed(false); }
  TColor LeftBound() const { return FLeftBound; }
  void SetLeftBound(TColor v) { FLeftBound = v; Changed(false); }
  TColor RightBound() const { return FRightBound; }
  void SetRightBound(TColor v) { FRightBound = v; Changed(false); }
  bool Gradient() const { return FGradient; }
  void SetGradient(bool v) { FGradient = v; Changed(false); }
  TColor GradientRight() const { return FGradientRight; }
  void SetGradientRight(TColor v) { FGradientRight = v; Changed(false); }
  bool MouseMoveCaret() const { return FMouseMoveCaret; }
  void SetMouseMoveCaret(bool v) { FMouseMoveCaret = v; }
  int Cursor = crDefault;

private:
  int FWidth = 0;
  TColor FColor = clNone;
  TColor FLeftBound = clNone;
  TColor FRightBound = clNone;
  bool FGradient = false;
  TColor FGradientRight = 16777215;
  bool FMouseMoveCaret = true;
};

class TGutterBands : public TCollection
{
  Q_OBJECT
public:
  explicit TGutterBands(QObject* owner = nullptr) : TCollection(TGutterBand::staticMetaObject, owner) {}
  TGutterBand* Items(int index) const { return ItemAs<TGutterBand>(index); }
  TGutterBand* Add() { return static_cast<TGutterBand*>(TCollection::Add()); }
};

// An image shown in the gutter on the lines it chooses.
class TCustomGutterObject : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex STORED true)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint STORED true)
  Q_PROPERTY(int Margin READ Margin WRITE SetMargin STORED true)
  Q_PROPERTY(int Band READ Band WRITE SetBand STORED true)
  Q_PROPERTY(zn::TColor ForeColor READ ForeColor WRITE SetForeColor STORED true)
  Q_PROPERTY(zn::TColor BgColor READ BgColor WRITE SetBgColor STORED true)
  Q_PROPERTY(bool SelInvertColors READ SelInvertColors WRITE SetSelInvertColors STORED true)
  Q_PROPERTY(int Tag READ Tag WRITE SetTag STORED true)
  Q_PROPERTY(QString Name READ Name WRITE SetName STORED true)
  Q_PROPERTY(int Line READ Line WRITE SetLine STORED true)
  Q_PROPERTY(int SubLine READ SubLine WRITE SetSubLine STORED true)
  Q_CLASSINFO("default:ImageIndex", "-1")
  Q_CLASSINFO("default:Margin", "-1")
  Q_CLASSINFO("default:Band", "-1")
  Q_CLASSINFO("default:ForeColor", "clNone")
  Q_CLASSINFO("default:BgColor", "clNone")
  Q_CLASSINFO("default:SelInvertColors", "False")
  Q_CLASSINFO("default:Tag", "0")
  Q_CLASSINFO("default:Line", "-1")
  Q_CLASSINFO("default:SubLine", "-1")

public:
  using TOnCheckLine = std::function<void(TCustomGutterObject* Sender, int Line, bool& Show)>;
  using TOnClick = std::function<void(TCustomGutterObject* Sender, int Line)>;

  Q_INVOKABLE explicit TCustomGutterObject(zn::TCollection* collection = nullptr) : TCollectionItem(collection) {}

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; Changed(false); }
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& v) { FHint = v; }
  int Margin() const { return FMargin; }
  void SetMargin(int v) { FMargin = v; Changed(false); }
  int Band() const { return FBand; }
  void SetBand(int v) { FBand = v; Changed(false); }
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor v) { FForeColor = v; Changed(false); }
  TColor BgColor() const { return FBgColor; }
  void SetBgColor(TColor v) { FBgColor = v; Changed(false); }
  bool SelInvertColors() const { return FSelInvertColors; }
  void SetSelInvertColors(bool v) { FSelInvertColors = v; }
  int Tag() const { return FTag; }
  void SetTag(int v) { FTag = v; }
  const QString& Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  int Line() const { return FLine; }
  virtual void SetLine(int v) { FLine = v; Changed(false); }
  int SubLine() const { return FSubLine; }
  void SetSubLine(int v) { FSubLine = v; Changed(false); }

  // Whether the object shows on line: Line, then OnCheckLine.
  virtual bool ShowsOn(int line);

  TOnCheckLine OnCheckLine;
  TOnClick OnClick;
  int Cursor = crDefault;
  // Opened by a right click on the object's image (not owned).
  QPointer<QMenu> PopupMenu;
  // The images the object draws from; null for the gutter's.
  const std::vector<QImage>* ImageList = nullptr;

private:
  int FImageIndex = -1;
  QString FHint;
  int FMargin = -1;
  int FBand = -1;
  TColor FForeColor = clNone;
  TColor FBgColor = clNone;
  bool FSelInvertColors = false;
  int FTag = 0;
  QString FName;
  int FLine = -1;
  int FSubLine = -1;
};

class TGutterObjects : public TCollection
{
  Q_OBJECT
public:
  explicit TGutterObjects(QObject* owner = nullptr) : TCollection(TCustomGutterObject::staticMetaObject, owner) {}
  TCustomGutterObject* Items(int index) const { return ItemAs<TCustomGutterObject>(index); }
  TCustomGutterObject* Add() { return static_cast<TCustomGutterObject*>(TCollection::Add()); }
};

// A numbered position in the text, shown as a gutter image on its line.
class TBookmark : public TCustomGutterObject
{
  Q_OBJECT
  Q_PROPERTY(int Number READ Number WRITE SetNumber STORED true)
  Q_PROPERTY(int Position READ Position WRITE SetPosition STORED true)
  Q_PROPERTY(bool DeleteWithText READ DeleteWithText WRITE SetDeleteWithText STORED true)
  Q_CLASSINFO("default:Number", "0")
  Q_CLASSINFO("default:Position", "0")
  Q_CLASSINFO("default:DeleteWithText", "False")

public:
  Q_INVOKABLE explicit TBookmark(zn::TCollection* collection = nullptr);
  int Number() const { return FNumber; }
  void SetNumber(int v) { FNumber = v; }
  int Position() const { return FPosition; }
  // Also recomputes Line through the collection's line lookup.
  void SetPosition(int v);
  bool DeleteWithText() const { return FDeleteWithText; }
  void SetDeleteWithText(bool v) { FDeleteWithText = v; }
  bool Moved = false;

private:
  int FNumber = 0;
  int FPosition = 0;
  bool FDeleteWithText = false;
};

class TBookmarks : public TCollection
{
  Q_OBJECT
public:
  using TSetBookmarkEvent = std::function<void(TBookmarks* Sender, TBookmark* Bookmark, bool& Accept)>;
  using TDeleteBookmarkEvent = std::function<void(TBookmarks* Sender, TBookmark* Bookmark, bool& AllowDelete)>;

  explicit TBookmarks(QObject* owner = nullptr) : TCollection(TBookmark::staticMetaObject, owner) {}
  TBookmark* Items(int index) const { return ItemAs<TBookmark>(index); }
  TBookmark* Find(int number) const;
  // Position -1 deletes bookmark number; an existing one moves; a new one
  // goes with its text and may be refused by OnSetBookmark.
  void SetBookmark(int number, int position);
  int GetBookmark(int number) const;
  // On the bookmark's line: deleted; elsewhere: moved to position; absent:
  // set.
  void ToggleBookmark(int number, int position);
  // The buffer's change (pos, delta); positions behind it move by the
  // shifting rule, bookmarks in deleted text that go with their text are
  // deleted unless OnDeleteBookmark refuses.
  void TextChanged(int pos, int delta);

  // The line of a text position (set by the editor).
  std::function<int(int Pos)> LineOfPos;
  TSetBookmarkEvent OnSetBookmark;
  TDeleteBookmarkEvent OnDeleteBookmark;
};

// A remembered view and caret for jumping back.
struct TMarker
{
  int ScrollPosX;
  int TopLine;
  TPoint CaretPos;
  int TextPos;
};

class TMarkers
{
public:
  int Count() const { return int(FList.size()); }
  const TMarker& Items(int index) const { return FList.at(size_t(index)); }
  void Drop(const TMarker& marker) { FList.push_back(marker); }
  // The newest marker, removed; false when there is none.
  bool Collect(TMarker& out);
  // Pushes current and answers (and removes) the one below it.
  bool Swap(const TMarker& current, TMarker& out);
  void TextChanged(int pos, int delta);
  void Clear() { FList.clear(); }

private:
  std::vector<TMarker> FList;
};

class TLineNumbers : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_PROPERTY(zn::TColor UnderColor READ UnderColor WRITE SetUnderColor STORED true)
  Q_PROPERTY(int Margin READ Margin WRITE SetMargin STORED true)
  Q_PROPERTY(int Band READ Band WRITE SetBand STORED true)
  Q_PROPERTY(int FirstLineNumber READ FirstLineNumber WRITE SetFirstLineNumber STORED true)
  Q_PROPERTY(int NumberingStart READ NumberingStart WRITE SetNumberingStart STORED true)
  Q_PROPERTY(int NumberingEnd READ NumberingEnd WRITE SetNumberingEnd STORED true)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize STORED true)
  Q_PROPERTY(zn::TFont Font READ GetFont WRITE SetFont STORED true)
  Q_PROPERTY(zn::SyntMemoGutterTypes::TGutterAlignment Alignment MEMBER Alignment STORED true)
  Q_PROPERTY(zn::SyntMemoGutterTypes::TGutterVertAlignment VertAlignment MEMBER VertAlignment STORED true)
  Q_PROPERTY(zn::SyntMemoGutterTypes::TLineNumberingStyle NumberingStyle MEMBER NumberingStyle STORED true)
  Q_CLASSINFO("default:Visible", "True")
  Q_CLASSINFO("default:UnderColor", "clNone")
  Q_CLASSINFO("default:Margin", "2")
  Q_CLASSINFO("default:Band", "-1")
  Q_CLASSINFO("default:FirstLineNumber", "1")
  Q_CLASSINFO("default:NumberingStart", "-1")
  Q_CLASSINFO("default:NumberingEnd", "-1")
  Q_CLASSINFO("default:AutoSize", "False")
  Q_CLASSINFO("default:Alignment", "gaRightJustify")
  Q_CLASSINFO("default:VertAlignment", "gvaCenter")
  Q_CLASSINFO("default:NumberingStyle", "lsDefault")

public:
  using TGetLineNumberStr = std::function<void(int Line, QString& NumberStr)>;

  TLineNumbers();
  void Assign(const TPersistent& source) override { AssignStoredProperties(source, *this); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TColor UnderColor() const { return FUnderColor; }
  void SetUnderColor(TColor v) { FUnderColor = v; }
  int Margin() const { return FMargin; }
  void SetMargin(int v) { FMargin = v; }
  int Band() const { return FBand; }
  void SetBand(int v) { FBand = v; }
  int FirstLineNumber() const { return FFirstLineNumber; }
  void SetFirstLineNumber(int v) { FFirstLineNumber = v; }
  int NumberingStart() const { return FNumberingStart; }
  void SetNumberingStart(int v) { FNumberingStart = v; }
  int NumberingEnd() const { return FNumberingEnd; }
  void SetNumberingEnd(int v) { FNumberingEnd = v; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; }

  TFont Font;
  const TFont& GetFont() const { return Font; }
  // Auto-sized numbers are measured again.
  void SetFont(const TFont& v)
  {
    Font = v;
    if (OnFontChange)
      OnFontChange();
  }
  std::function<void()> OnFontChange;
  TGutterAlignment Alignment = gaRightJustify;
  TGutterVertAlignment VertAlignment = gvaCenter;
  TLineNumberingStyle NumberingStyle = lsDefault;

  // The text shown for the 0-based line.
  QString LineNumberText(int line, bool caretLine, bool collapsedHeader) const;
  TGetLineNumberStr OnGetLineNumberStr;

private:
  bool FVisible = true;
  TColor FUnderColor = clNone;
  int FMargin = 2;
  int FBand = -1;
  int FFirstLineNumber = 1;
  int FNumberingStart = -1;
  int FNumberingEnd = -1;
  bool FAutoSize = false;
};

class TLineStateDisplay : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(int Band READ Band WRITE SetBand STORED true)
  Q_PROPERTY(zn::TColor UnchangedColor MEMBER UnchangedColor STORED true)
  Q_PROPERTY(zn::TColor ModifiedColor MEMBER ModifiedColor STORED true)
  Q_PROPERTY(zn::TColor NewColor MEMBER NewColor STORED true)
  Q_PROPERTY(zn::TColor SavedColor MEMBER SavedColor STORED true)
  Q_CLASSINFO("default:Band", "-1")
  Q_CLASSINFO("default:UnchangedColor", "clNone")
  Q_CLASSINFO("default:ModifiedColor", "clYellow")
  Q_CLASSINFO("default:NewColor", "clGreen")
  Q_CLASSINFO("default:SavedColor", "clNavy")

public:
  void Assign(const TPersistent& source) override { AssignStoredProperties(source, *this); }
  int Band() const { return FBand; }
  void SetBand(int v) { FBand = v; }
  TColor UnchangedColor = clNone;
  TColor ModifiedColor = 65535;
  TColor NewColor = 32768;
  TColor SavedColor = 8388608;

private:
  int FBand = -1;
};

class THintProps : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(zn::THintProps::TSyntShowHints ShowHints READ GetShowHints WRITE SetShowHints STORED true)
  Q_PROPERTY(int DelayBefore MEMBER DelayBefore STORED true)
  Q_PROPERTY(int TimeCollapsed READ TimeCollapsed WRITE SetTimeCollapsed STORED true)
  Q_PROPERTY(int TimeGutter READ TimeGutter WRITE SetTimeGutter STORED true)
  Q_PROPERTY(int TimeTokens READ TimeTokens WRITE SetTimeTokens STORED true)
  Q_PROPERTY(int CollapsedLines READ CollapsedLines WRITE SetCollapsedLines STORED true)
  Q_PROPERTY(zn::TColor Color MEMBER Color STORED true)
  Q_PROPERTY(zn::TFont Font MEMBER Font STORED true)
  Q_PROPERTY(bool Formated MEMBER Formated STORED true)
  Q_PROPERTY(bool ShowFirstLine MEMBER ShowFirstLine STORED true)
  Q_CLASSINFO("default:ShowHints", "[shScroll, shCollapsed, shGutter, shTokens]")
  Q_CLASSINFO("default:DelayBefore", "500")
  Q_CLASSINFO("default:TimeCollapsed", "10000")
  Q_CLASSINFO("default:TimeGutter", "5000")
  Q_CLASSINFO("default:TimeTokens", "10000")
  Q_CLASSINFO("default:CollapsedLines", "20")
  Q_CLASSINFO("default:Color", "13041663")
  Q_CLASSINFO("default:Formated", "False")
  Q_CLASSINFO("default:ShowFirstLine", "False")

public:
  enum TSyntShowHint : uint8_t { shScroll = 1, shCollapsed = 2, shGutter = 4, shTokens = 8 };
  Q_DECLARE_FLAGS(TSyntShowHints, TSyntShowHint)
  Q_FLAG(TSyntShowHints)

  // Without a name of its own the hint window takes the platform's font.
  THintProps() { Font.SetName(QString()); }
  void Assign(const TPersistent& source) override { AssignStoredProperties(source, *this); }

  TSyntShowHints ShowHints = TSyntShowHints(shScroll | shCollapsed | shGutter | shTokens);
  TSyntShowHints GetShowHints() const { return ShowHints; }
  void SetShowHints(TSyntShowHints v) { ShowHints = v; }
  int DelayBefore = 500;
  int TimeCollapsed() const { return FTimeCollapsed; }
  int TimeGutter() const { return FTimeGutter; }
  int TimeTokens() const { return FTimeTokens; }
  int CollapsedLines() const { return FCollapsedLines; }
  // Each raises "Time must be greater 0" for 0 or less and keeps the old
  // value.
  void SetTimeCollapsed(int v) { FTimeCollapsed = Checked(v); }
  void SetTimeGutter(int v) { FTimeGutter = Checked(v); }
  void SetTimeTokens(int v) { FTimeTokens = Checked(v); }
  void SetCollapsedLines(int v) { FCollapsedLines = Checked(v); }
  TColor Color = 13041663;
  TFont Font;
  bool Formated = false;
  bool ShowFirstLine = false;
  // The styles and pictures of formatted hints (not owned; none: their
  // codes are dropped).
  TStylesCollection* Styles = nullptr;
  const std::vector<QImage>* Images = nullptr;

private:
  static int Checked(int v);
  int FTimeCollapsed = 10000;
  int FTimeGutter = 5000;
  int FTimeTokens = 10000;
  int FCollapsedLines = 20;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(THintProps::TSyntShowHints)

// One line's state for painting and hit-testing its gutter.
struct TGutterLine
{
  int Line = 0;
  QRect Rect;               // the line's band in gutter coordinates
  int SubLineCount = 1;
  int SubLineHeight = 0;    // of each sub-line
  int FoldState = -3;       // of the line
  int FoldStateAbove = -3;  // of the line above (-3 for the first line)
  int LineState = 0;        // 0 unchanged, 1 modified, 2 new, 3 saved
  bool CaretLine = false;
  bool CollapsedHeader = false;
};

// A gutter object placed on a line.
struct TPlacedObject
{
  TCustomGutterObject* Object;
  int SubLine;              // -1 whole line, -2 every continuation sub-line
  QRect Rect;               // of the image; empty without one
  bool Temporary;
};

enum TGutterHit : uint8_t { ghNone, ghExpandButton, ghObject, ghBand };

// The image of bookmark number (a small numbered square), the one
// bookmarks show when they are given no image of their own.
QImage BookmarkImage(int number);

class TGutter : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED true)
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_PROPERTY(int ExpBtnBand READ ExpBtnBand WRITE SetExpBtnBand STORED true)
  Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator STORED true)
  Q_PROPERTY(zn::TColor SeparatorColor READ SeparatorColor WRITE SetSeparatorColor STORED true)
  Q_PROPERTY(bool ShowCollapseLine READ ShowCollapseLine WRITE SetShowCollapseLine STORED true)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize STORED true)
  Q_PROPERTY(bool MouseMoveCaret READ MouseMoveCaret WRITE SetMouseMoveCaret STORED true)
  Q_PROPERTY(int LineBreakObj READ LineBreakObj WRITE SetLineBreakObj STORED true)
  Q_PROPERTY(bool DoubleBufered READ DoubleBufered WRITE SetDoubleBufered STORED true)
  Q_PROPERTY(zn::TLineNumbers* LineNumbers READ LineNumbersObject STORED true)
  Q_PROPERTY(zn::TLineStateDisplay* LineStateDisplay READ LineStateObject STORED true)
  Q_CLASSINFO("default:Visible", "True")
  Q_CLASSINFO("default:Width", "30")
  Q_CLASSINFO("default:Color", "clBtnFace")
  Q_CLASSINFO("default:ExpBtnBand", "-1")
  Q_CLASSINFO("default:ShowSeparator", "True")
  Q_CLASSINFO("default:SeparatorColor", "clGray")
  Q_CLASSINFO("default:ShowCollapseLine", "True")
  Q_CLASSINFO("default:AutoSize", "False")
  Q_CLASSINFO("default:MouseMoveCaret", "False")
  Q_CLASSINFO("default:LineBreakObj", "-1")
  Q_CLASSINFO("default:DoubleBufered", "True")

public:
  TGutter();
  ~TGutter() override;
  // Settings and bands; objects, images and menus stay.
  void Assign(const TPersistent& source) override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; Changed(); }
  int Width() const;
  void SetWidth(int v) { FWidth = v; Changed(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; Changed(); }
  int ExpBtnBand() const { return FExpBtnBand; }
  void SetExpBtnBand(int v) { FExpBtnBand = v; }
  bool ShowSeparator() const { return FShowSeparator; }
  void SetShowSeparator(bool v) { FShowSeparator = v; Changed(); }
  TColor SeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(TColor v) { FSeparatorColor = v; }
  bool ShowCollapseLine() const { return FShowCollapseLine; }
  void SetShowCollapseLine(bool v) { FShowCollapseLine = v; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; Changed(); }
  bool MouseMoveCaret() const { return FMouseMoveCaret; }
  void SetMouseMoveCaret(bool v) { FMouseMoveCaret = v; }
  int LineBreakObj() const { return FLineBreakObj; }
  void SetLineBreakObj(int v) { FLineBreakObj = v; }
  bool DoubleBufered() const { return FDoubleBufered; }
  void SetDoubleBufered(bool v) { FDoubleBufered = v; }
  // Opened by a right click that no object took (not owned).
  QPointer<QMenu> PopupMenu;
  int Cursor = crArrow;

  TGutterBands* Bands() const { return FBands.get(); }
  TGutterObjects* Objects() const { return FObjects.get(); }
  TLineNumbers& LineNumbers() { return FLineNumbers; }
  TLineStateDisplay& LineStateDisplay() { return FLineState; }
  TLineNumbers* LineNumbersObject() { return &FLineNumbers; }
  TLineStateDisplay* LineStateObject() { return &FLineState; }
  std::vector<QImage> Images;
  // Expanded and collapsed button images side by side; empty: "-" / "+".
  QImage ExpandButtons;
  TColor CollapsePenColor = 8421504;

  // -- layout
  // Left and right pixel of a band; the whole gutter for an invalid one.
  std::pair<int, int> BandBounds(int band) const;
  int BandAt(int x) const;
  QRect ExpandButtonRect(int top, int bottom, const QFont& font) const;
  // The objects shown on a line, placed in drawing order: the line-break
  // object, the gutter's own objects, bookmarks, then the event's additions.
  std::vector<TPlacedObject> ObjectsOfLine(const TGutterLine& line, TBookmarks* bookmarks);
  // The width that fits the line numbers of a text of lineCount lines.
  int AutoSizeWidth(int lineCount, const QFont& numberFont) const;

  // -- painting and hit-testing one line
  void PaintLine(QPainter& p, const TGutterLine& line, TBookmarks* bookmarks, const QFont& controlFont);
  // Bands below the last line.
  void PaintEmpty(QPainter& p, const QRect& rect);
  TGutterHit HitTest(const TGutterLine& line, TBookmarks* bookmarks, const QPoint& at, const QFont& controlFont,
                     TCustomGutterObject** object = nullptr);
  // The cursor at a point of the line: the object's under it, else the
  // band's, else the gutter's.
  int CursorAt(const TGutterLine& line, TBookmarks* bookmarks, const QPoint& at, const QFont& controlFont);

  std::function<void(int Line, std::vector<TCustomGutterObject*>& List)> OnGetGutterImage;
  std::function<void()> OnChange;

private:
  void Changed()
  {
    if (OnChange)
      OnChange();
  }
  const std::vector<QImage>& ImagesOf(const TCustomGutterObject* o) const { return o->ImageList ? *o->ImageList : Images; }
  void PaintBands(QPainter& p, const QRect& rect, int lineState);
  void PaintFolding(QPainter& p, const TGutterLine& line, const QFont& controlFont);
  // One half of ExpandButtons with its transparent colour made clear.
  const QImage& ButtonImage(bool collapsed);

  bool FVisible = true;
  int FWidth = 30;
  TColor FColor = clBtnFace;
  int FExpBtnBand = -1;
  bool FShowSeparator = true;
  TColor FSeparatorColor = 8421504;
  bool FShowCollapseLine = true;
  bool FAutoSize = false;
  bool FMouseMoveCaret = false;
  int FLineBreakObj = -1;
  bool FDoubleBufered = true;
  // ButtonImage's halves and the bitmap they were cut from.
  QImage FButtons[2];
  qint64 FButtonsKey = 0;
  std::unique_ptr<TGutterBands> FBands;
  std::unique_ptr<TGutterObjects> FObjects;
  TLineNumbers FLineNumbers;
  TLineStateDisplay FLineState;
  // Temporary objects of the line being processed.
  std::vector<std::unique_ptr<TCustomGutterObject>> FTemporary;
};

} // namespace zn
