#pragma once
// The lexer definition model: styles, token rules, block rules with their
// conditions, sub-lexer rules, code templates and the lexer component that
// holds them. Every persisted class declares its properties, enumerations
// and defaults through the meta-object, so the component-stream reader and
// writer serve them all by name. The model never holds per-text results;
// those register with the lexer as clients and are reset when it changes.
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

class TSyntaxFormat;
class TTagBlockCondition;

// Base of the rules: style, parent block and the state bits.
class TRuleCollectionItem : public TSyntCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString StyleName READ StyleName WRITE SetStyleName STORED true)
  Q_PROPERTY(QString BlockName READ BlockName WRITE SetBlockName STORED true)
  Q_PROPERTY(bool StrictParent READ StrictParent WRITE SetStrictParent STORED true)
  Q_CLASSINFO("default:StrictParent", "False")
  Q_PROPERTY(bool NotParent READ NotParent WRITE SetNotParent STORED true)
  Q_CLASSINFO("default:NotParent", "False")
  Q_PROPERTY(bool AlwaysEnabled READ AlwaysEnabled WRITE SetAlwaysEnabled STORED true)
  Q_CLASSINFO("default:AlwaysEnabled", "False")
  Q_PROPERTY(int StatesAdd READ StatesAdd WRITE SetStatesAdd STORED true)
  Q_CLASSINFO("default:StatesAdd", "0")
  Q_PROPERTY(int StatesRemove READ StatesRemove WRITE SetStatesRemove STORED true)
  Q_CLASSINFO("default:StatesRemove", "0")
  Q_PROPERTY(int StatesPresent READ StatesPresent WRITE SetStatesPresent STORED true)
  Q_CLASSINFO("default:StatesPresent", "0")
  Q_PROPERTY(int StatesAbsent READ StatesAbsent WRITE SetStatesAbsent STORED true)
  Q_CLASSINFO("default:StatesAbsent", "0")

public:
  Q_INVOKABLE explicit TRuleCollectionItem(zn::TCollection* collection = nullptr);

  QString StyleName() const { return FStyle.Get(); }
  void SetStyleName(const QString& name);
  QString BlockName() const { return FBlock.Get(); }
  void SetBlockName(const QString& name);
  TSyntaxFormat* Style() const;
  TTagBlockCondition* Block() const;

  bool StrictParent() const { return FStrictParent; }
  void SetStrictParent(bool v) { SetField(FStrictParent, v); }
  bool NotParent() const { return FNotParent; }
  void SetNotParent(bool v) { SetField(FNotParent, v); }
  bool AlwaysEnabled() const { return FAlwaysEnabled; }
  void SetAlwaysEnabled(bool v) { SetField(FAlwaysEnabled, v); }
  int StatesAdd() const { return FStatesAdd; }
  void SetStatesAdd(int v) { SetField(FStatesAdd, v); }
  int StatesRemove() const { return FStatesRemove; }
  void SetStatesRemove(int v) { SetField(FStatesRemove, v); }
  int StatesPresent() const { return FStatesPresent; }
  void SetStatesPresent(int v) { SetField(FStatesPresent, v); }
  int StatesAbsent() const { return FStatesAbsent; }
  void SetStatesAbsent(int v) { SetField(FStatesAbsent, v); }

  void ResolveNames() override;
  void Assign(const TPersistent& source) override;
  // Drops references to styles / block rules that left their collection.
  virtual bool PruneStyleRefs();
  virtual bool PruneBlockRefs();

protected:
  template <class T> void SetField(T& field, const T& value)
  {
    if (field == value)
      return;
    field = value;
    Changed();
  }
  void SetRef(TSyntItemRef& ref, const QString& name, const TSyntCollection* in);
  const TSyntCollection* FormatsOfOwner() const;
  const TSyntCollection* BlockRulesOfOwner() const;

private:
  TSyntItemRef FStyle;
  TSyntItemRef FBlock;
  bool FStrictParent = false;
  bool FNotParent = false;
  bool FAlwaysEnabled = false;
  int FStatesAdd = 0;
  int FStatesRemove = 0;
  int FStatesPresent = 0;
  int FStatesAbsent = 0;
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

// A token rule: an expression that cuts a token of TokenType.
class TTokenRule : public TRuleCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(int TokenType READ TokenType WRITE SetTokenType STORED true)
  Q_CLASSINFO("default:TokenType", "0")
  Q_PROPERTY(QString Expression READ Expression WRITE SetExpression STORED true)
  Q_CLASSINFO("kind:Expression", "wide")
  Q_PROPERTY(int ColumnFrom READ ColumnFrom WRITE SetColumnFrom STORED true)
  Q_PROPERTY(int ColumnTo READ ColumnTo WRITE SetColumnTo STORED true)

public:
  using TOnMatchToken = std::function<void(TTokenRule* Sender, TParserResults* Client, const QString& Text, int APos, int& MatchLen)>;
  using TMouseClickEvent = std::function<void(QObject* Editor, int TokenIndex, Qt::MouseButton Button, Qt::KeyboardModifiers Shift)>;

  Q_INVOKABLE explicit TTokenRule(zn::TCollection* collection = nullptr);
  ~TTokenRule() override;

  QString ItemKindName() const override { return QStringLiteral("Token rule"); }
  bool IsInvalid() override { return FRegExpr->IsInvalid(); }

  int TokenType() const { return FTokenType; }
  void SetTokenType(int v) { SetField(FTokenType, v); }
  QString Expression() const { return FRegExpr->Expression(); }
  // Never raises: a compile error goes to the error display and leaves a
  // rule that never matches.
  void SetExpression(const QString& value);
  int ColumnFrom() const { return FColumnFrom; }
  void SetColumnFrom(int v) { SetField(FColumnFrom, v); }
  int ColumnTo() const { return FColumnTo; }
  void SetColumnTo(int v) { SetField(FColumnTo, v); }
  TznRegExpr& RegExpr() const { return *FRegExpr; }

  // The length of the anchored match at the 1-based pos; 0 for none or on error.
  int MatchLength(const QString& text, int pos) const;
  int MatchLength(const TTextView& text, int pos) const;
  void Assign(const TPersistent& source) override;

  TOnMatchToken OnMatchToken;
  TMouseClickEvent OnMouseClick;

private:
  std::unique_ptr<TznRegExpr> FRegExpr;
  int FTokenType = 0;
  int FColumnFrom = 0;
  int FColumnTo = 0;
};

// One condition of a block rule: which tokens it accepts.
// Invariant: FTokenTypes has at least one word, and only ToggleTokenType
// shrinks it.
class TSingleTagCondition : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(zn::TWideStringList* TagList READ TagList STORED true)
  Q_CLASSINFO("kind:TagList", "narrow")
  Q_PROPERTY(zn::SyntAnalTypes::TTagConditionType CondType READ CondType WRITE SetCondType STORED true)
  Q_CLASSINFO("default:CondType", "tcEqual")
  Q_PROPERTY(quint32 TokenTypes READ TokenTypes WRITE SetTokenTypes STORED true)
  Q_CLASSINFO("default:TokenTypes", "0")
  // Streams read this one: it is empty (not written) while one word
  // suffices, so the common case keeps to TokenTypes alone.
  Q_PROPERTY(QString TokenTypesEx READ StoredTokenTypesEx WRITE SetTokenTypesEx STORED true)
  Q_PROPERTY(bool IgnoreCase READ IgnoreCase WRITE SetIgnoreCase STORED true)
  Q_CLASSINFO("default:IgnoreCase", "False")

public:
  Q_INVOKABLE explicit TSingleTagCondition(zn::TCollection* collection = nullptr);
  ~TSingleTagCondition() override;

  TWideStringList* TagList() const { return FTagList.get(); }
  // Takes the other list's text split at white space, one tag per word.
  void SetTagList(const TWideStrings& list);
  TTagConditionType CondType() const { return FCondType; }
  void SetCondType(TTagConditionType v);
  quint32 TokenTypes() const { return FTokenTypes[0]; }
  void SetTokenTypes(quint32 v);
  // 8 upper-case hex digits per word, highest word first.
  QString TokenTypesEx() const;
  void SetTokenTypesEx(const QString& text);
  QString StoredTokenTypesEx() const { return FTokenTypes.size() > 1 ? TokenTypesEx() : QString(); }
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool v);

  bool HasTokenType(int type) const;
  void SetTokenType(int type, bool on);
  bool HasTypes() const { return FTokenTypes.size() > 1 || FTokenTypes[0] != 0; }
  int TokenTypeWords() const { return int(FTokenTypes.size()); }
  // For the mask types: whether a tag, as an expression with the lexer
  // modifiers tried in list order at the start of text, matches with a
  // length above 0 (tcMask) or covers all of text (tcStrictMask). Invalid
  // expressions never match.
  bool MaskMatches(const QString& text) const;
  // Whether text is one of the tags (ignoring case with IgnoreCase); one
  // hash lookup, no allocation for tokens of usual length.
  bool HasTag(QStringView text) const;
  void Assign(const TPersistent& source) override;

private:
  void ListChanged();
  void BuildTagSet() const;

  // One compiled expression per tag, built on first use; dropped whenever
  // the tags change.
  mutable std::vector<std::unique_ptr<TznRegExpr>> FMasks;
  mutable bool FMasksBuilt = false;
  // The tags (case-folded per code unit with IgnoreCase) and a set of
  // views into them; built on first use, dropped whenever tags change.
  mutable std::vector<std::u16string> FTagKeys;
  mutable std::unordered_set<std::u16string_view> FTagSet;
  // Cheap rejections before hashing: length bounds and the (folded) first
  // code units of the tags, as bits of their value modulo 64.
  mutable int FTagMinLen = 0;
  mutable int FTagMaxLen = -1;
  mutable quint64 FTagFirstUnits = 0;
  mutable bool FTagSetBuilt = false;

  std::unique_ptr<TWideStringList> FTagList;
  TTagConditionType FCondType = tcEqual;
  std::vector<quint32> FTokenTypes{0};
  bool FIgnoreCase = false;
};

class TConditionCollection : public TCollection
{
  Q_OBJECT
public:
  explicit TConditionCollection(TTagBlockCondition* owner);
  TSingleTagCondition* Items(int index) const { return ItemAs<TSingleTagCondition>(index); }
  TSingleTagCondition* Add() { return static_cast<TSingleTagCondition*>(TCollection::Add()); }

protected:
  void Update(TCollectionItem* item) override;
};

class TParserRule;

// A block rule: a pattern over the latest tokens that opens or closes a
// range, marks a line break or re-styles a token.
class TTagBlockCondition : public TRuleCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(zn::SyntAnalTypes::TTagBlockType BlockType READ BlockType WRITE SetBlockType STORED true)
  Q_CLASSINFO("default:BlockType", "btRangeStart")
  Q_PROPERTY(zn::TConditionCollection* ConditionList READ ConditionList STORED true)
  Q_PROPERTY(int IdentIndex READ IdentIndex WRITE SetIdentIndex STORED true)
  Q_CLASSINFO("default:IdentIndex", "0")
  Q_PROPERTY(zn::SyntAnalTypes::TLineBreakPos LinePos READ LinePos WRITE SetLinePos STORED true)
  Q_CLASSINFO("default:LinePos", "lbTop")
  Q_PROPERTY(int BlockOffset READ BlockOffset WRITE SetBlockOffset STORED true)
  Q_CLASSINFO("default:BlockOffset", "0")
  Q_PROPERTY(QString BlockEnd READ BlockEnd WRITE SetBlockEnd STORED true)
  Q_PROPERTY(bool EndOfTextClose READ EndOfTextClose WRITE SetEndOfTextClose STORED true)
  Q_CLASSINFO("default:EndOfTextClose", "False")
  Q_PROPERTY(bool NotCollapsed READ NotCollapsed WRITE SetNotCollapsed STORED true)
  Q_CLASSINFO("default:NotCollapsed", "False")
  Q_PROPERTY(bool SameIdent READ SameIdent WRITE SetSameIdent STORED true)
  Q_CLASSINFO("default:SameIdent", "False")
  Q_PROPERTY(bool Highlight READ Highlight WRITE SetHighlight STORED true)
  Q_CLASSINFO("default:Highlight", "False")
  Q_PROPERTY(bool InvertColors READ InvertColors WRITE SetInvertColors STORED true)
  Q_CLASSINFO("default:InvertColors", "False")
  Q_PROPERTY(bool DisplayInTree READ DisplayInTree WRITE SetDisplayInTree STORED true)
  Q_CLASSINFO("default:DisplayInTree", "True")
  Q_PROPERTY(QString NameFmt READ NameFmt WRITE SetNameFmt STORED true)
  Q_CLASSINFO("kind:NameFmt", "wide")
  Q_PROPERTY(QString GroupFmt READ GroupFmt WRITE SetGroupFmt STORED true)
  Q_CLASSINFO("kind:GroupFmt", "wide")
  Q_PROPERTY(bool RefToCondEnd READ RefToCondEnd WRITE SetRefToCondEnd STORED true)
  Q_CLASSINFO("default:RefToCondEnd", "False")
  Q_PROPERTY(zn::SyntAnalTypes::TDynamicHighlight DynHighlight READ DynHighlight WRITE SetDynHighlight STORED true)
  Q_CLASSINFO("default:DynHighlight", "dhNone")
  Q_PROPERTY(zn::SyntAnalTypes::THighlightPos HighlightPos READ HighlightPos WRITE SetHighlightPos STORED true)
  Q_PROPERTY(bool DynSelectMin READ DynSelectMin WRITE SetDynSelectMin STORED true)
  Q_CLASSINFO("default:DynSelectMin", "False")
  Q_PROPERTY(bool CancelNextRules READ CancelNextRules WRITE SetCancelNextRules STORED true)
  Q_CLASSINFO("default:CancelNextRules", "False")
  Q_PROPERTY(bool DrawStaple READ DrawStaple WRITE SetDrawStaple STORED true)
  Q_CLASSINFO("default:DrawStaple", "False")
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex STORED true)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(QString CollapseFmt READ CollapseFmt WRITE SetCollapseFmt STORED true)
  Q_CLASSINFO("kind:CollapseFmt", "wide")
  Q_PROPERTY(bool SelfClose READ SelfClose WRITE SetSelfClose STORED true)
  Q_CLASSINFO("default:SelfClose", "False")
  Q_PROPERTY(bool NoEndRule READ NoEndRule WRITE SetNoEndRule STORED true)
  Q_CLASSINFO("default:NoEndRule", "False")
  Q_PROPERTY(QString GrammaRuleName READ GrammaRuleName WRITE SetGrammaRuleName STORED true)
  Q_PROPERTY(int TokenType READ TokenType WRITE SetTokenType STORED true)
  Q_CLASSINFO("default:TokenType", "-1")
  Q_PROPERTY(QString TreeItemStyle READ TreeItemStyle WRITE SetTreeItemStyle STORED true)
  Q_PROPERTY(QString TreeGroupStyle READ TreeGroupStyle WRITE SetTreeGroupStyle STORED true)
  Q_PROPERTY(int TreeItemImage READ TreeItemImage WRITE SetTreeItemImage STORED true)
  Q_CLASSINFO("default:TreeItemImage", "-1")
  Q_PROPERTY(int TreeGroupImage READ TreeGroupImage WRITE SetTreeGroupImage STORED true)
  Q_CLASSINFO("default:TreeGroupImage", "-1")
  Q_PROPERTY(zn::TPen Pen READ Pen WRITE SetPen STORED true)
  Q_PROPERTY(bool UseCustomPen READ UseCustomPen WRITE SetUseCustomPen STORED true)
  Q_CLASSINFO("default:UseCustomPen", "False")
  Q_PROPERTY(bool IgnoreAsParent READ IgnoreAsParent WRITE SetIgnoreAsParent STORED true)
  Q_PROPERTY(zn::SyntAnalTypes::TAutoCloseMode AutoCloseMode READ AutoCloseMode WRITE SetAutoCloseMode STORED true)
  Q_CLASSINFO("default:AutoCloseMode", "acmDisabled")
  Q_PROPERTY(QString AutoCloseText READ AutoCloseText WRITE SetAutoCloseText STORED true)
  Q_CLASSINFO("kind:AutoCloseText", "wide")
  Q_PROPERTY(bool AutoCloseInternal READ AutoCloseInternal WRITE SetAutoCloseInternal STORED true)
  Q_CLASSINFO("default:AutoCloseInternal", "False")

public:
  using TOnBlockCheck = std::function<void(TTagBlockCondition* Sender, TClientSyntAnalyzer* Client, const QString& Text, int& RefIdx, bool& Accept)>;

  Q_INVOKABLE explicit TTagBlockCondition(zn::TCollection* collection = nullptr);
  ~TTagBlockCondition() override;

  QString ItemKindName() const override { return QStringLiteral("Tag block rule"); }

  TTagBlockType BlockType() const { return FBlockType; }
  // Tag detection and line breaks have no partner block: switching to them
  // drops BlockOffset and BlockEnd.
  void SetBlockType(TTagBlockType v);
  TConditionCollection* ConditionList() const { return FConditions.get(); }
  int IdentIndex() const { return FIdentIndex; }
  void SetIdentIndex(int v) { SetField(FIdentIndex, v); }
  TLineBreakPos LinePos() const { return FLinePos; }
  void SetLinePos(TLineBreakPos v) { SetField(FLinePos, v); }
  int BlockOffset() const { return FBlockOffset; }
  void SetBlockOffset(int v) { SetField(FBlockOffset, v); }
  QString BlockEnd() const { return FBlockEnd.Get(); }
  void SetBlockEnd(const QString& name);
  TTagBlockCondition* BlockEndRule() const { return FBlockEnd.As<TTagBlockCondition>(); }
  bool EndOfTextClose() const { return FEndOfTextClose; }
  void SetEndOfTextClose(bool v) { SetField(FEndOfTextClose, v); }
  bool NotCollapsed() const { return FNotCollapsed; }
  void SetNotCollapsed(bool v) { SetField(FNotCollapsed, v); }
  bool SameIdent() const { return FSameIdent; }
  void SetSameIdent(bool v) { SetField(FSameIdent, v); }
  bool Highlight() const { return FHighlight; }
  void SetHighlight(bool v) { SetField(FHighlight, v); }
  bool InvertColors() const { return FInvertColors; }
  void SetInvertColors(bool v) { SetField(FInvertColors, v); }
  bool DisplayInTree() const { return FDisplayInTree; }
  void SetDisplayInTree(bool v) { SetField(FDisplayInTree, v); }
  const QString& NameFmt() const { return FNameFmt; }
  void SetNameFmt(const QString& v) { SetField(FNameFmt, v); }
  const QString& GroupFmt() const { return FGroupFmt; }
  void SetGroupFmt(const QString& v) { SetField(FGroupFmt, v); }
  bool RefToCondEnd() const { return FRefToCondEnd; }
  void SetRefToCondEnd(bool v) { SetField(FRefToCondEnd, v); }
  TDynamicHighlight DynHighlight() const { return FDynHighlight; }
  void SetDynHighlight(TDynamicHighlight v) { SetField(FDynHighlight, v); }
  THighlightPos HighlightPos() const { return FHighlightPos; }
  void SetHighlightPos(THighlightPos v) { SetField(FHighlightPos, v); }
  bool DynSelectMin() const { return FDynSelectMin; }
  void SetDynSelectMin(bool v) { SetField(FDynSelectMin, v); }
  bool CancelNextRules() const { return FCancelNextRules; }
  void SetCancelNextRules(bool v) { SetField(FCancelNextRules, v); }
  bool DrawStaple() const { return FDrawStaple; }
  void SetDrawStaple(bool v) { SetField(FDrawStaple, v); }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v) { SetField(FGroupIndex, v); }
  const QString& CollapseFmt() const { return FCollapseFmt; }
  void SetCollapseFmt(const QString& v) { SetField(FCollapseFmt, v); }
  bool SelfClose() const { return FSelfClose; }
  void SetSelfClose(bool v) { SetField(FSelfClose, v); }
  bool NoEndRule() const { return FNoEndRule; }
  void SetNoEndRule(bool v) { SetField(FNoEndRule, v); }
  const QString& GrammaRuleName() const { return FGrammaRuleName; }
  // Looks the rule up in the lexer's grammar at once.
  void SetGrammaRuleName(const QString& name);
  TParserRule* GrammaRule() const { return FGrammaRule; }
  void ResolveGrammaRule();
  int TokenType() const { return FTokenType; }
  void SetTokenType(int v) { SetField(FTokenType, v); }
  QString TreeItemStyle() const { return FTreeItemStyle.Get(); }
  void SetTreeItemStyle(const QString& name);
  QString TreeGroupStyle() const { return FTreeGroupStyle.Get(); }
  void SetTreeGroupStyle(const QString& name);
  TSyntaxFormat* TreeItemStyleObj() const { return FTreeItemStyle.As<TSyntaxFormat>(); }
  TSyntaxFormat* TreeGroupStyleObj() const { return FTreeGroupStyle.As<TSyntaxFormat>(); }
  int TreeItemImage() const { return FTreeItemImage; }
  void SetTreeItemImage(int v) { SetField(FTreeItemImage, v); }
  int TreeGroupImage() const { return FTreeGroupImage; }
  void SetTreeGroupImage(int v) { SetField(FTreeGroupImage, v); }
  const TPen& Pen() const { return FPen; }
  void SetPen(const TPen& v) { SetField(FPen, v); }
  bool UseCustomPen() const { return FUseCustomPen; }
  void SetUseCustomPen(bool v) { SetField(FUseCustomPen, v); }
  bool IgnoreAsParent() const { return FIgnoreAsParent; }
  void SetIgnoreAsParent(bool v) { SetField(FIgnoreAsParent, v); }
  TAutoCloseMode AutoCloseMode() const { return FAutoCloseMode; }
  void SetAutoCloseMode(TAutoCloseMode v) { SetField(FAutoCloseMode, v); }
  const QString& AutoCloseText() const { return FAutoCloseText; }
  // A lone CR LF is the "new line" closing text and is kept as empty.
  void SetAutoCloseText(const QString& v);
  bool AutoCloseInternal() const { return FAutoCloseInternal; }
  void SetAutoCloseInternal(bool v) { SetField(FAutoCloseInternal, v); }

  void ResolveNames() override;
  bool PruneStyleRefs() override;
  bool PruneBlockRefs() override;
  void Assign(const TPersistent& source) override;

  TOnBlockCheck OnBlockCheck;

private:
  friend class TConditionCollection;
  void ConditionsChanged() { Changed(); }

  TTagBlockType FBlockType = btRangeStart;
  std::unique_ptr<TConditionCollection> FConditions;
  int FIdentIndex = 0;
  TLineBreakPos FLinePos = lbTop;
  int FBlockOffset = 0;
  TSyntItemRef FBlockEnd;
  bool FEndOfTextClose = false;
  bool FNotCollapsed = false;
  bool FSameIdent = false;
  bool FHighlight = false;
  bool FInvertColors = false;
  bool FDisplayInTree = true;
  QString FNameFmt;
  QString FGroupFmt;
  bool FRefToCondEnd = false;
  TDynamicHighlight FDynHighlight = dhNone;
  THighlightPos FHighlightPos = cpAny;
  bool FDynSelectMin = false;
  bool FCancelNextRules = false;
  bool FDrawStaple = false;
  int FGroupIndex = 0;
  QString FCollapseFmt;
  bool FSelfClose = false;
  bool FNoEndRule = false;
  QString FGrammaRuleName;
  TParserRule* FGrammaRule = nullptr;
  int FTokenType = -1;
  TSyntItemRef FTreeItemStyle;
  TSyntItemRef FTreeGroupStyle;
  int FTreeItemImage = -1;
  int FTreeGroupImage = -1;
  TPen FPen;
  bool FUseCustomPen = false;
  bool FIgnoreAsParent = false;
  TAutoCloseMode FAutoCloseMode = acmDisabled;
  QString FAutoCloseText;
  bool FAutoCloseInternal = false;
};

// A region of the text handed to another lexer.
class TSubAnalyzerRule : public TRuleCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString StartExpression READ StartExpression WRITE SetStartExpression STORED true)
  Q_PROPERTY(QString EndExpression READ EndExpression WRITE SetEndExpression STORED true)
  Q_PROPERTY(zn::TSyntAnalyzer* SyntAnalyzer READ SyntAnalyzer WRITE SetSyntAnalyzer STORED true)
  Q_PROPERTY(bool FromTextBegin READ FromTextBegin WRITE SetFromTextBegin STORED true)
  Q_CLASSINFO("default:FromTextBegin", "False")
  Q_PROPERTY(bool ToTextEnd READ ToTextEnd WRITE SetToTextEnd STORED true)
  Q_CLASSINFO("default:ToTextEnd", "False")
  Q_PROPERTY(bool IncludeBounds READ IncludeBounds WRITE SetIncludeBounds STORED true)
  Q_CLASSINFO("default:IncludeBounds", "False")

public:
  Q_INVOKABLE explicit TSubAnalyzerRule(zn::TCollection* collection = nullptr);
  ~TSubAnalyzerRule() override;

  QString ItemKindName() const override { return QStringLiteral("Sub lexer rule"); }

  QString StartExpression() const { return FStartExpr->Expression(); }
  void SetStartExpression(const QString& v);
  QString EndExpression() const { return FEndExpr->Expression(); }
  void SetEndExpression(const QString& v);
  // The lexer used inside; the owning lexer becomes one of its masters.
  TSyntAnalyzer* SyntAnalyzer() const { return FSyntAnalyzer.Get(); }
  void SetSyntAnalyzer(TSyntAnalyzer* value);
  bool FromTextBegin() const { return FFromTextBegin; }
  void SetFromTextBegin(bool v) { SetField(FFromTextBegin, v); }
  bool ToTextEnd() const { return FToTextEnd; }
  void SetToTextEnd(bool v) { SetField(FToTextEnd, v); }
  bool IncludeBounds() const { return FIncludeBounds; }
  void SetIncludeBounds(bool v) { SetField(FIncludeBounds, v); }

  // Anchored match lengths at the 1-based pos; 0 for none or on error.
  int MatchStart(const QString& text, int pos) const;
  int MatchStart(const TTextView& text, int pos) const;
  int MatchEnd(const QString& text, int pos) const;
  int MatchEnd(const TTextView& text, int pos) const;
  // Whether the last MatchStart / MatchEnd ran out of its step budget.
  bool StartBudgetExceeded() const { return FStartExpr->BudgetExceeded(); }
  bool EndBudgetExceeded() const { return FEndExpr->BudgetExceeded(); }
  void Assign(const TPersistent& source) override;

private:
  void ReleaseMaster(TSyntAnalyzer* old);

  std::unique_ptr<TznRegExpr> FStartExpr;
  std::unique_ptr<TznRegExpr> FEndExpr;
  TComponentRef<TSyntAnalyzer> FSyntAnalyzer;
  bool FFromTextBegin = false;
  bool FToTextEnd = false;
  bool FIncludeBounds = false;
};

// A code template: the text inserted for a name.
class TCodeTemplate : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName STORED true)
  Q_PROPERTY(QString Description READ Description WRITE SetDescription STORED true)
  Q_PROPERTY(zn::TSyntMemoStrings* Code READ Code STORED true)
  Q_PROPERTY(bool Advanced READ Advanced WRITE SetAdvanced STORED true)
  Q_CLASSINFO("default:Advanced", "False")

public:
  Q_INVOKABLE explicit TCodeTemplate(zn::TCollection* collection = nullptr);

  QString DisplayName() const override { return FName; }
  const QString& Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& v) { FDescription = v; }
  TSyntMemoStrings* Code() const { return FCode.get(); }
  bool Advanced() const { return FAdvanced; }
  void SetAdvanced(bool v) { FAdvanced = v; }
  void Assign(const TPersistent& source) override;

private:
  QString FName;
  QString FDescription;
  std::unique_ptr<TSyntMemoStrings> FCode;
  bool FAdvanced = false;
};

class TCodeTemplates : public TCollection
{
  Q_OBJECT
public:
  explicit TCodeTemplates(QObject* owner = nullptr);
  TCodeTemplate* Items(int index) const { return ItemAs<TCodeTemplate>(index); }
  TCodeTemplate* Add() { return static_cast<TCodeTemplate*>(TCollection::Add()); }
  // Ignoring the case of ASCII letters.
  TCodeTemplate* ItemByName(const QString& name) const;
};

// ------------------------------------------------------------ collections

// Base of the lexer's collections; accepts only TSyntCollectionItem
// descendants and names each new item ("Style 2").
class TSyntCollection : public TCollection
{
  Q_OBJECT
public:
  // Sender, and whether an item left the collection since the last call.
  using TChangeEvent = std::function<void(TSyntCollection* Sender, bool ItemRemoved)>;

  TSyntCollection(const QMetaObject& itemClass, QObject* owner);

  TSyntCollectionItem* Items(int index) const { return ItemAs<TSyntCollectionItem>(index); }
  TSyntCollectionItem* Add() { return static_cast<TSyntCollectionItem*>(TCollection::Add()); }
  // The first item with exactly this display name, or null.
  TSyntCollectionItem* ItemByName(const QString& name) const;
  // By address, so it may be asked about an item in destruction.
  bool Contains(const QObject* item) const;
  TSyntAnalyzer* SyntOwner() const { return FSyntOwner; }

  TChangeEvent OnChange;

protected:
  TCollectionItem* CreateItem() override;
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  friend class TSyntCollectionItem;
  QString UniqueName(const QString& kind, const TSyntCollectionItem* except) const;

  TSyntAnalyzer* FSyntOwner;
  bool FItemRemoved = false;
};

template <class TItem>
class TSyntCollectionOf : public TSyntCollection
{
public:
  explicit TSyntCollectionOf(const QMetaObject& itemClass, QObject* owner) : TSyntCollection(itemClass, owner) {}
  TItem* Items(int index) const { return ItemAs<TItem>(index); }
  TItem* Add() { return static_cast<TItem*>(TCollection::Add()); }
  TItem* ItemByName(const QString& name) const { return static_cast<TItem*>(TSyntCollection::ItemByName(name)); }
};

class TStylesCollection : public TSyntCollectionOf<TSyntaxFormat>
{
  Q_OBJECT
public:
  explicit TStylesCollection(QObject* owner = nullptr);
};

class TTokenRuleCollection : public TSyntCollectionOf<TTokenRule>
{
  Q_OBJECT
public:
  explicit TTokenRuleCollection(QObject* owner = nullptr);
};

class TBlockRuleCollection : public TSyntCollectionOf<TTagBlockCondition>
{
  Q_OBJECT
public:
  explicit TBlockRuleCollection(QObject* owner = nullptr);
};

class TSubAnalyzerRules : public TSyntCollectionOf<TSubAnalyzerRule>
{
  Q_OBJECT
public:
  explicit TSubAnalyzerRules(QObject* owner = nullptr);
};

// ------------------------------------------------------------ the lexer

// What a lexer asks of the per-text results registered with it.
class ISyntAnalyzerClient
{
public:
  // Drop all results (the definition changed).
  virtual void Clear() = 0;
  // Restart idle analysis.
  virtual void RestartTimer() = 0;
  // Tell the owning text source that formats changed.
  virtual void FormatChanged() = 0;

protected:
  ~ISyntAnalyzerClient() = default;
};

// The lexer.
class TSyntAnalyzer : public TLoadableComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TStylesCollection* Formats READ Formats STORED true)
  Q_PROPERTY(zn::TTokenRuleCollection* TokenRules READ TokenRules STORED true)
  Q_PROPERTY(zn::TBlockRuleCollection* BlockRules READ BlockRules STORED true)
  Q_PROPERTY(zn::TCodeTemplates* CodeTemplates READ CodeTemplates STORED true)
  Q_PROPERTY(zn::TSubAnalyzerRules* SubAnalyzers READ SubAnalyzers STORED true)
  Q_PROPERTY(zn::TWideStringList* SampleText READ SampleText STORED true)
  Q_CLASSINFO("kind:SampleText", "narrow")
  Q_PROPERTY(zn::TWideStringList* TokenTypeNames READ TokenTypeNames STORED true)
  Q_CLASSINFO("kind:TokenTypeNames", "narrow")
  Q_PROPERTY(zn::TGrammaAnalyzer* Gramma READ Gramma STORED true)
  Q_PROPERTY(QString MarkedBlockStyle READ MarkedBlockStyle WRITE SetMarkedBlockStyle STORED true)
  Q_PROPERTY(QString SearchMatchStyle READ SearchMatchStyle WRITE SetSearchMatchStyle STORED true)
  Q_PROPERTY(QString CurrentLineStyle READ CurrentLineStyle WRITE SetCurrentLineStyle STORED true)
  Q_PROPERTY(QString DefaultStyleName READ DefaultStyleName WRITE SetDefaultStyleName STORED true)
  Q_PROPERTY(QString CollapseStyleName READ CollapseStyleName WRITE SetCollapseStyleName STORED true)
  Q_PROPERTY(QString Extentions READ Extentions WRITE SetExtentions STORED true)
  Q_PROPERTY(QString LexerName READ LexerName WRITE SetLexerName STORED true)
  Q_PROPERTY(bool SkipSpaces READ SkipSpaces WRITE SetSkipSpaces STORED true)
  Q_CLASSINFO("default:SkipSpaces", "True")
  Q_PROPERTY(int FullRefreshSize READ FullRefreshSize WRITE SetFullRefreshSize STORED true)
  Q_CLASSINFO("default:FullRefreshSize", "0")
  Q_PROPERTY(zn::TWideStringList* Notes READ Notes STORED true)
  Q_CLASSINFO("kind:Notes", "narrow")
  Q_PROPERTY(bool Internal READ Internal WRITE SetInternal STORED true)
  Q_CLASSINFO("default:Internal", "False")
  Q_PROPERTY(bool RestartFromLineStart READ RestartFromLineStart WRITE SetRestartFromLineStart STORED true)
  Q_CLASSINFO("default:RestartFromLineStart", "False")
  Q_PROPERTY(bool ParseEndOfLine READ ParseEndOfLine WRITE SetParseEndOfLine STORED true)
  Q_CLASSINFO("default:ParseEndOfLine", "False")
  Q_PROPERTY(QString LineComment READ LineComment WRITE SetLineComment STORED true)
  Q_CLASSINFO("kind:LineComment", "wide")
  Q_PROPERTY(bool AlwaysSyncBlockAnal READ AlwaysSyncBlockAnal WRITE SetAlwaysSyncBlockAnal STORED true)
  Q_CLASSINFO("default:AlwaysSyncBlockAnal", "False")
  Q_PROPERTY(quint32 IdleAppendDelay READ IdleAppendDelay WRITE SetIdleAppendDelay STORED true)
  Q_CLASSINFO("default:IdleAppendDelay", "200")
  Q_PROPERTY(quint32 IdleAppendDelayInit READ IdleAppendDelayInit WRITE SetIdleAppendDelayInit STORED true)
  Q_CLASSINFO("default:IdleAppendDelayInit", "50")
  Q_PROPERTY(zn::TFontCharset Charset READ Charset WRITE SetCharset STORED true)

public:
  using TNotifyEvent = std::function<void(TSyntAnalyzer* Sender)>;
  using TBoundDefEvent = std::function<void(TClientSyntAnalyzer* Sender, TTextRange* Range, int& sIdx, int& eIdx)>;
  using TParseTokenEvent = std::function<void(TParserResults* Client, const QString& Text, int Pos, int& TokenLength, TTokenRule*& Rule)>;
  // Shows the lexer editor on a lexer; installed by the dialogs layer.
  using TCustomizeHook = std::function<bool(TSyntAnalyzer* Lexer)>;

  enum TSpecialStyle : uint8_t { ssMarkedBlock, ssSearchMatch, ssCurrentLine, ssDefault, ssCollapse };

  Q_INVOKABLE explicit TSyntAnalyzer(zn::TComponent* owner = nullptr);
  ~TSyntAnalyzer() override;

  TStylesCollection* Formats() const { return FFormats.get(); }
  TTokenRuleCollection* TokenRules() const { return FTokenRules.get(); }
  TBlockRuleCollection* BlockRules() const { return FBlockRules.get(); }
  TCodeTemplates* CodeTemplates() const { return FCodeTemplates.get(); }
  TSubAnalyzerRules* SubAnalyzers() const { return FSubAnalyzers.get(); }
  TWideStringList* SampleText() const { return FSampleText.get(); }
  TWideStringList* TokenTypeNames() const { return FTokenTypeNames.get(); }
  TGrammaAnalyzer* Gramma() const { return FGramma.get(); }
  TWideStringList* Notes() const { return FNotes.get(); }

  QString SpecialStyleName(TSpecialStyle which) const { return FSpecial[which].Get(); }
  void SetSpecialStyleName(TSpecialStyle which, const QString& name);
  TSyntaxFormat* SpecialStyle(TSpecialStyle which) const { return FSpecial[which].As<TSyntaxFormat>(); }
  QString MarkedBlockStyle() const { return SpecialStyleName(ssMarkedBlock); }
  void SetMarkedBlockStyle(const QString& v) { SetSpecialStyleName(ssMarkedBlock, v); }
  QString SearchMatchStyle() const { return SpecialStyleName(ssSearchMatch); }
  void SetSearchMatchStyle(const QString& v) { SetSpecialStyleName(ssSearchMatch, v); }
  QString CurrentLineStyle() const { return SpecialStyleName(ssCurrentLine); }
  void SetCurrentLineStyle(const QString& v) { SetSpecialStyleName(ssCurrentLine, v); }
  QString DefaultStyleName() const { return SpecialStyleName(ssDefault); }
  void SetDefaultStyleName(const QString& v) { SetSpecialStyleName(ssDefault, v); }
  QString CollapseStyleName() const { return SpecialStyleName(ssCollapse); }
  void SetCollapseStyleName(const QString& v) { SetSpecialStyleName(ssCollapse, v); }
  TSyntaxFormat* MarkedBlock() const { return SpecialStyle(ssMarkedBlock); }
  TSyntaxFormat* SearchMatch() const { return SpecialStyle(ssSearchMatch); }
  TSyntaxFormat* CurrentLineFormat() const { return SpecialStyle(ssCurrentLine); }
  TSyntaxFormat* DefaultStyle() const { return SpecialStyle(ssDefault); }
  TSyntaxFormat* CollapseStyle() const { return SpecialStyle(ssCollapse); }

  const QString& Extentions() const { return FExtentions; }
  void SetExtentions(const QString& v) { FExtentions = v; }
  const QString& LexerName() const { return FLexerName; }
  void SetLexerName(const QString& v) { FLexerName = v; }
  bool SkipSpaces() const { return FSkipSpaces; }
  void SetSkipSpaces(bool v) { SetResetting(FSkipSpaces, v); }
  int FullRefreshSize() const { return FFullRefreshSize; }
  void SetFullRefreshSize(int v) { FFullRefreshSize = v; }
  bool Internal() const { return FInternal; }
  void SetInternal(bool v) { FInternal = v; }
  bool RestartFromLineStart() const { return FRestartFromLineStart; }
  void SetRestartFromLineStart(bool v) { FRestartFromLineStart = v; }
  bool ParseEndOfLine() const { return FParseEndOfLine; }
  void SetParseEndOfLine(bool v) { SetResetting(FParseEndOfLine, v); }
  const QString& LineComment() const { return FLineComment; }
  void SetLineComment(const QString& v) { FLineComment = v; }
  bool AlwaysSyncBlockAnal() const { return FAlwaysSyncBlockAnal; }
  void SetAlwaysSyncBlockAnal(bool v);
  quint32 IdleAppendDelay() const { return FIdleAppendDelay; }
  void SetIdleAppendDelay(quint32 v) { FIdleAppendDelay = v; }
  quint32 IdleAppendDelayInit() const { return FIdleAppendDelayInit; }
  void SetIdleAppendDelayInit(quint32 v) { FIdleAppendDelayInit = v; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v);

  // While this lexer is being read, names are held as text.
  bool IsLoading() const { return Loading() || ComponentState().testFlag(csLoading); }

  void Assign(const TPersistent& source) override;

  void AddClient(ISyntAnalyzerClient* client);
  void RemoveClient(ISyntAnalyzerClient* client);
  int ClientCount() const { return int(FClients.size()); }
  void AddMasterAnalyzer(TSyntAnalyzer* master);
  void RemoveMasterAnalyzer(TSyntAnalyzer* master);
  std::vector<TSyntAnalyzer*> MasterAnalyzers() const;

  // Whether block analysis may run behind the token pass (cached).
  // Asked for every token: the decided answer is read inline.
  bool IsDeferredBlockAnalysis()
  {
    return FDeferred == dfDeferred || (FDeferred != dfImmediate && DecideDeferred());
  }
  void ForgetDeferredDecision();
  void ResetClients();
  void NotifyFormatChanged();
  // Re-parses the grammar with the token type names and re-resolves the
  // block rules' grammar rules.
  void ParseGramma();

  bool Customize();
  static TCustomizeHook SetCustomizeHook(TCustomizeHook hook);

  TNotifyEvent OnChange;
  TBoundDefEvent OnGetStapleRange;
  TBoundDefEvent OnGetCollapseRange;
  TBoundDefEvent OnCloseTextRange;
  TParseTokenEvent OnParseToken;

protected:
  void Loaded() override;
  // Fires OnChange.
  virtual void Changed();

private:
  enum TDeferred : uint8_t { dfUnknown, dfDeferred, dfImmediate, dfComputing };
  bool DecideDeferred();

  void HookCollections();
  bool Quiet() const { return FSuspended > 0 || FDestroying; }
  void FormatsChanged(bool removed);
  void BlockRulesChanged(bool removed);
  void RulesChanged();
  void TokenTypeNamesChanged();
  void PruneStyleRefs();
  void PruneBlockRefs();
  void ResolveNames();
  template <class F> void ForEachRule(F f) const;
  bool ComputeDeferred();
  void ClearClients();
  void SetResetting(bool& field, bool v);

  std::unique_ptr<TStylesCollection> FFormats;
  std::unique_ptr<TTokenRuleCollection> FTokenRules;
  std::unique_ptr<TBlockRuleCollection> FBlockRules;
  std::unique_ptr<TCodeTemplates> FCodeTemplates;
  std::unique_ptr<TSubAnalyzerRules> FSubAnalyzers;
  std::unique_ptr<TWideStringList> FSampleText;
  std::unique_ptr<TWideStringList> FTokenTypeNames;
  std::unique_ptr<TGrammaAnalyzer> FGramma;
  std::unique_ptr<TWideStringList> FNotes;
  TSyntItemRef FSpecial[5];
  QString FExtentions;
  QString FLexerName;
  bool FSkipSpaces = true;
  int FFullRefreshSize = 0;
  bool FInternal = false;
  bool FRestartFromLineStart = false;
  bool FParseEndOfLine = false;
  QString FLineComment;
  bool FAlwaysSyncBlockAnal = false;
  quint32 FIdleAppendDelay = 200;
  quint32 FIdleAppendDelayInit = 50;
  TFontCharset FCharset = DEFAULT_CHARSET;

  std::vector<ISyntAnalyzerClient*> FClients;
  std::vector<QPointer<TSyntAnalyzer>> FMasters;
  TDeferred FDeferred = dfUnknown;
  int FSuspended = 0;
  bool FDestroying = false;
  bool FResetting = false;
  bool FNotifyingFormats = false;
};

} // namespace zn
