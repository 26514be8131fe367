#pragma once
// The lexer model, part one: the value types and enumerations of lexer
// files, the items of the lexer's collections and the styles
// (TSyntaxFormat) that tokens and blocks are drawn with.
#include "platform/znColors.h"
#include "platform/znFont.h"
#include "platform/znLoadable.h"
#include "platform/znPersistent.h"
#include "regex/znZRegExpr.h"
#include "syntax/znSyntGramma.h"
#include "syntax/znSyntTokens.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "text/znWideStringList.h"
#include <QFlags>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>


namespace zn {

class TSyntAnalyzer;
class TSyntCollection;
class TParserResults;
class TClientSyntAnalyzer;
struct TTextRange;



// Enumerations and sets stored by member name; used as members of zn.
namespace SyntAnalTypes {
Q_NAMESPACE
enum TFormatType : uint8_t { ftCustomFont, ftFontAttr, ftColor, ftBackGround };
Q_ENUM_NS(TFormatType)
enum TVertAlignment : uint8_t { vaTop, vaCenter, vaBottom };
Q_ENUM_NS(TVertAlignment)
enum TBorderLineType : uint8_t {
  blNone, blSolid, blDash, blDot, blDashDot, blDashDotDot, blSolid2, blSolid3, blWavyLine, blDouble
};
Q_ENUM_NS(TBorderLineType)
enum TFormatFlag : uint16_t {
  ffBold = 0x001, ffItalic = 0x002, ffUnderline = 0x004, ffStrikeOut = 0x008, ffReadOnly = 0x010,
  ffHidden = 0x020, ffFontName = 0x040, ffFontSize = 0x080, ffFontCharset = 0x100, ffVertAlign = 0x200
};
Q_DECLARE_FLAGS(TFormatFlags, TFormatFlag)
Q_FLAG_NS(TFormatFlags)
enum TTagConditionType : uint8_t { tcEqual, tcNotEqual, tcMask, tcSkip, tcStrictMask };
Q_ENUM_NS(TTagConditionType)
enum TTagBlockType : uint8_t { btTagDetect, btLineBreak, btRangeStart, btRangeEnd };
Q_ENUM_NS(TTagBlockType)
enum TLineBreakPos : uint8_t { lbTop, lbBottom };
Q_ENUM_NS(TLineBreakPos)
enum TDynamicHighlight : uint8_t { dhNone, dhBound, dhRangeNoBound, dhRange, dhFullBound };
Q_ENUM_NS(TDynamicHighlight)
enum THighlightPos : uint8_t { cpAny, cpBound, cpBoundTag, cpRange, cpBoundTagBegin, cpOutOfRange };
Q_ENUM_NS(THighlightPos)
enum TAutoCloseMode : uint8_t { acmDisabled, acmCloseNearest, acmCloseOpened };
Q_ENUM_NS(TAutoCloseMode)
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
Q_ENUM_NS(TPenStyle)
enum TPenMode : uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
Q_ENUM_NS(TPenMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFormatFlags)
} // namespace SyntAnalTypes
using namespace SyntAnalTypes;

// The case conversion of text/znUnicode.h spelled by name in streams; only
// the stream property of a style uses it, so it stays out of zn.
namespace SyntAnalStreamTypes {
Q_NAMESPACE
enum TChangeCase : uint8_t { ccNone, ccUpper, ccLower, ccToggle, ccTitle };
Q_ENUM_NS(TChangeCase)
} // namespace SyntAnalStreamTypes

constexpr TFormatFlags AllFormatFlags = TFormatFlags(0x3FF);

// The room a frame line of this type takes beside the text, in pixels.
int BorderLineWidth(TBorderLineType type);

// The attributes ApplyTo sets: a drawing back end maps them to its painter.
struct TCanvasState
{
  TFont Font;
  TColor BrushColor = clWindow;
};

// A staple pen. Streams write each property only when it differs from the
// default.
class TPen
{
  Q_GADGET
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_CLASSINFO("default:Color", "clBlack")
  Q_PROPERTY(zn::SyntAnalTypes::TPenMode Mode READ Mode WRITE SetMode STORED true)
  Q_CLASSINFO("default:Mode", "pmCopy")
  Q_PROPERTY(zn::SyntAnalTypes::TPenStyle Style READ Style WRITE SetStyle STORED true)
  Q_CLASSINFO("default:Style", "psSolid")
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_CLASSINFO("default:Width", "1")

public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode v) { FMode = v; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle v) { FStyle = v; }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  bool operator==(const TPen& other) const = default;

private:
  TColor FColor = clBlack;
  TPenMode FMode = pmCopy;
  TPenStyle FStyle = psSolid;
  int FWidth = 1;
};

// Makes the classes of lexer files known to the component streams (the
// string-list property types, the lexer class); safe to call repeatedly.
void RegisterSyntAnalClasses();

// Lexer expressions run with i, g, m and x on and s and r off (ASCII
// classes, a dot stops at line breaks) unless a process-wide hook sets them
// up instead. No hook is installed in this program.
constexpr uint16_t LexerExprModifiers = MaskModI | MaskModG | MaskModM | MaskModX;
using TLexerExprSetupHook = void (*)(TznRegExpr& expr);
TLexerExprSetupHook SetLexerExprSetupHook(TLexerExprSetupHook hook);
void SetupLexerExpr(TznRegExpr& expr);

// ---------------------------------------------------------------- items

// A named, switchable item of one of the lexer's collections. Invariant:
// the DisplayName is unique within its collection (set by the collection
// when the item is made; a rename onto another item's name is ignored).
class TSyntCollectionItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName STORED true)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled STORED true)
  Q_CLASSINFO("default:Enabled", "True")

public:
  Q_INVOKABLE explicit TSyntCollectionItem(zn::TCollection* collection = nullptr);

  QString DisplayName() const override { return FDisplayName; }
  void SetDisplayName(const QString& name) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);

  // The word default display names are made of.
  virtual QString ItemKindName() const { return QStringLiteral("Item"); }
  // Turns names stored while loading into references.
  virtual void ResolveNames() {}
  // True when the item cannot work.
  virtual bool IsInvalid() { return false; }

  TSyntCollection* SyntCollection() const;
  // The lexer the item belongs to, if any.
  TSyntAnalyzer* SyntOwner() const;
  void Assign(const TPersistent& source) override;

protected:
  friend class TSyntCollection;
  void Changed() { TCollectionItem::Changed(false); }
  bool OwnerLoading() const;

private:
  QString FDisplayName;
  bool FEnabled = true;
};

// A reference by name to an item of a lexer collection. Invariant: Pending
// is true only for a name set while the lexer loads, and then Name holds
// that text and Item is null; otherwise Item is the reference (null for
// none). Item is guarded, and dropped explicitly once its item leaves the
// collection; it is held as a QObject because an item that is being
// destroyed leaves its collection when it is no longer a collection item.
struct TSyntItemRef
{
  QPointer<QObject> Item;
  QString Name;
  bool Pending = false;

  QString Get() const;
  void Set(const QString& name, const TSyntCollection* in, bool loading);
  void Resolve(const TSyntCollection* in);
  // Clears the reference when its item is no longer in `in`; true if it did.
  bool Prune(const TSyntCollection* in);
  bool IsSet() const { return Pending ? !Name.isEmpty() : !Item.isNull(); }
  template <class T> T* As() const { return static_cast<T*>(static_cast<TSyntCollectionItem*>(Item.data())); }
};

// A style.
class TSyntaxFormat : public TSyntCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(zn::TColor BgColor READ BgColor WRITE SetBgColor STORED true)
  Q_CLASSINFO("default:BgColor", "clNone")
  Q_PROPERTY(zn::SyntAnalTypes::TVertAlignment VertAlignment READ VertAlignment WRITE SetVertAlignment STORED true)
  Q_CLASSINFO("default:VertAlignment", "vaCenter")
  Q_PROPERTY(zn::SyntAnalTypes::TFormatType FormatType READ FormatType WRITE SetFormatType STORED true)
  Q_CLASSINFO("default:FormatType", "ftFontAttr")
  Q_PROPERTY(bool Hidden READ Hidden WRITE SetHidden STORED true)
  Q_CLASSINFO("default:Hidden", "False")
  Q_PROPERTY(zn::SyntAnalTypes::TBorderLineType BorderTypeLeft READ BorderTypeLeft WRITE SetBorderTypeLeft STORED true)
  Q_CLASSINFO("default:BorderTypeLeft", "blNone")
  Q_PROPERTY(zn::TColor BorderColorLeft READ BorderColorLeft WRITE SetBorderColorLeft STORED true)
  Q_CLASSINFO("default:BorderColorLeft", "clBlack")
  Q_CLASSINFO("kind:BorderColorLeft", "color")
  Q_PROPERTY(zn::SyntAnalTypes::TBorderLineType BorderTypeTop READ BorderTypeTop WRITE SetBorderTypeTop STORED true)
  Q_CLASSINFO("default:BorderTypeTop", "blNone")
  Q_PROPERTY(zn::TColor BorderColorTop READ BorderColorTop WRITE SetBorderColorTop STORED true)
  Q_CLASSINFO("default:BorderColorTop", "clBlack")
  Q_CLASSINFO("kind:BorderColorTop", "color")
  Q_PROPERTY(zn::SyntAnalTypes::TBorderLineType BorderTypeRight READ BorderTypeRight WRITE SetBorderTypeRight STORED true)
  Q_CLASSINFO("default:BorderTypeRight", "blNone")
  Q_PROPERTY(zn::TColor BorderColorRight READ BorderColorRight WRITE SetBorderColorRight STORED true)
  Q_CLASSINFO("default:BorderColorRight", "clBlack")
  Q_CLASSINFO("kind:BorderColorRight", "color")
  Q_PROPERTY(zn::SyntAnalTypes::TBorderLineType BorderTypeBottom READ BorderTypeBottom WRITE SetBorderTypeBottom STORED true)
  Q_CLASSINFO("default:BorderTypeBottom", "blNone")
  Q_PROPERTY(zn::TColor BorderColorBottom READ BorderColorBottom WRITE SetBorderColorBottom STORED true)
  Q_CLASSINFO("default:BorderColorBottom", "clBlack")
  Q_CLASSINFO("kind:BorderColorBottom", "color")
  Q_PROPERTY(bool MultiLineBorder READ MultiLineBorder WRITE SetMultiLineBorder STORED true)
  Q_CLASSINFO("default:MultiLineBorder", "False")
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly STORED true)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(zn::SyntAnalStreamTypes::TChangeCase ChangeCase READ StreamedChangeCase WRITE SetStreamedChangeCase STORED true)
  Q_CLASSINFO("default:ChangeCase", "ccNone")
  Q_PROPERTY(zn::SyntAnalTypes::TFormatFlags FormatFlags READ FormatFlags WRITE SetFormatFlags STORED true)
  Q_CLASSINFO("default:FormatFlags", "[ffBold, ffItalic, ffUnderline, ffStrikeOut, ffReadOnly, ffHidden, ffFontName, ffFontSize, ffFontCharset, ffVertAlign]")

public:
  using TNotifyEvent = std::function<void(TSyntaxFormat* Sender)>;
  enum TBorderSide : uint8_t { bsLeft, bsTop, bsRight, bsBottom };

  Q_INVOKABLE explicit TSyntaxFormat(zn::TCollection* collection = nullptr);

  QString ItemKindName() const override { return QStringLiteral("Style"); }

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& v) { SetField(FFont, v); }
  TColor BgColor() const { return FBgColor; }
  void SetBgColor(TColor v) { SetField(FBgColor, v); }
  TVertAlignment VertAlignment() const { return FVertAlignment; }
  void SetVertAlignment(TVertAlignment v) { SetField(FVertAlignment, v); }
  TFormatType FormatType() const { return FFormatType; }
  void SetFormatType(TFormatType v) { SetField(FFormatType, v); }
  // Hidden only counts while the style defines ffHidden.
  bool Hidden() const { return FHidden && FFormatFlags.testFlag(ffHidden); }
  void SetHidden(bool v) { SetField(FHidden, v); }
  TBorderLineType BorderType(TBorderSide side) const { return FBorderType[side]; }
  void SetBorderType(TBorderSide side, TBorderLineType v) { SetField(FBorderType[side], v); }
  TColor BorderColor(TBorderSide side) const { return FBorderColor[side]; }
  void SetBorderColor(TBorderSide side, TColor v) { SetField(FBorderColor[side], v); }
  TBorderLineType BorderTypeLeft() const { return BorderType(bsLeft); }
  void SetBorderTypeLeft(TBorderLineType v) { SetBorderType(bsLeft, v); }
  TBorderLineType BorderTypeTop() const { return BorderType(bsTop); }
  void SetBorderTypeTop(TBorderLineType v) { SetBorderType(bsTop, v); }
  TBorderLineType BorderTypeRight() const { return BorderType(bsRight); }
  void SetBorderTypeRight(TBorderLineType v) { SetBorderType(bsRight, v); }
  TBorderLineType BorderTypeBottom() const { return BorderType(bsBottom); }
  void SetBorderTypeBottom(TBorderLineType v) { SetBorderType(bsBottom, v); }
  TColor BorderColorLeft() const { return BorderColor(bsLeft); }
  void SetBorderColorLeft(TColor v) { SetBorderColor(bsLeft, v); }
  TColor BorderColorTop() const { return BorderColor(bsTop); }
  void SetBorderColorTop(TColor v) { SetBorderColor(bsTop, v); }
  TColor BorderColorRight() const { return BorderColor(bsRight); }
  void SetBorderColorRight(TColor v) { SetBorderColor(bsRight, v); }
  TColor BorderColorBottom() const { return BorderColor(bsBottom); }
  void SetBorderColorBottom(TColor v) { SetBorderColor(bsBottom, v); }
  bool MultiLineBorder() const { return FMultiLineBorder; }
  void SetMultiLineBorder(bool v) { SetField(FMultiLineBorder, v); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { SetField(FReadOnly, v); }
  TChangeCase ChangeCase() const { return FChangeCase; }
  void SetChangeCase(TChangeCase v) { SetField(FChangeCase, v); }
  TFormatFlags FormatFlags() const { return FFormatFlags; }
  void SetFormatFlags(TFormatFlags v) { SetField(FFormatFlags, v); }

  SyntAnalStreamTypes::TChangeCase StreamedChangeCase() const { return SyntAnalStreamTypes::TChangeCase(FChangeCase); }
  void SetStreamedChangeCase(SyntAnalStreamTypes::TChangeCase v) { SetChangeCase(TChangeCase(v)); }

  // Paints with this style: see the .cpp for which attributes each format
  // type carries.
  void ApplyTo(TCanvasState& canvas, bool allowFontChange = true) const;
  bool IsEqual(const TSyntaxFormat& other) const;
  void Merge(const TSyntaxFormat& other);
  void Intersect(const TSyntaxFormat& other);
  void Assign(const TPersistent& source) override;

  TNotifyEvent OnChange;

protected:
  virtual void StyleChanged();

private:
  template <class T> void SetField(T& field, const T& value)
  {
    if (field == value)
      return;
    field = value;
    StyleChanged();
  }

  TFont FFont;
  TColor FBgColor = clNone;
  TVertAlignment FVertAlignment = vaCenter;
  TFormatType FFormatType = ftFontAttr;
  bool FHidden = false;
  TBorderLineType FBorderType[4] = {blNone, blNone, blNone, blNone};
  TColor FBorderColor[4] = {clBlack, clBlack, clBlack, clBlack};
  bool FMultiLineBorder = false;
  bool FReadOnly = false;
  TChangeCase FChangeCase = ccNone;
  TFormatFlags FFormatFlags = AllFormatFlags;
};

} // namespace zn
