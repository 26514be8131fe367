/*
 * Holds what a lexer is told about its language and answers questions on it: how long a token or
 * region bound matches at a position, and whether a token's text and type fit a condition. Rules
 * share a base whose setters report real changes only, and a change in a condition travels through
 * its collection to the block rule. Links to styles and other rules are kept as names and tied to
 * objects by ResolveNames once the owning lexer's collections are filled. Matching is const but
 * leaves state in the expressions, so budget and reach must be read before the next match.
 */
#pragma once
// The lexer model, part two: the rules — token rules, block rules with
// their conditions, sub-lexer rules — and the code templates.
#include "syntax/znSyntAnalFormats.h"

namespace zn {

class TSyntaxFormat;
// Needed ahead of the base class, because Block() returns a class that is itself derived from that
// base.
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
  // Q_INVOKABLE lets an item be created through its meta-object, which is all that a collection is
  // given about its item class (see the TConditionCollection constructor). The argument type is
  // written with its namespace because Qt compares such types by their written names.
  Q_INVOKABLE explicit TRuleCollectionItem(zn::TCollection* collection = nullptr);

  QString StyleName() const { return FStyle.Get(); }
  void SetStyleName(const QString& name);
  QString BlockName() const { return FBlock.Get(); }
  void SetBlockName(const QString& name);
  TSyntaxFormat* Style() const;
  TTagBlockCondition* Block() const;

  bool StrictParent() const { return FStrictParent; }
  // This setter and the ones below go through SetField, so writing the present value back has no
  // effect and raises no change.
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
  // The Assign methods of the derived rules call this one first and then copy their own part, if
  // the source is of their class.
  void Assign(const TPersistent& source) override;
  // Drops references to styles / block rules that left their collection.
  virtual bool PruneStyleRefs();
  // An override has to call the base version as well and join both results: FStyle and FBlock are
  // private, so a derived class cannot prune them itself.
  virtual bool PruneBlockRefs();

protected:
  // Stores the value first and then calls Changed, so listeners already see the new state. Calling
  // SetStatesAdd(4) twice reports one change. T is deduced from both arguments, so a value of
  // another type than the field does not compile without a conversion at the call.
  template <class T> void SetField(T& field, const T& value)
  {
    if (field == value)
      return;
    field = value;
    Changed();
  }
  // The last argument is the collection in which the name is to be found: formats for a style,
  // block rules for a block.
  void SetRef(TSyntItemRef& ref, const QString& name, const TSyntCollection* in);
  const TSyntCollection* FormatsOfOwner() const;
  const TSyntCollection* BlockRulesOfOwner() const;

private:
  TSyntItemRef FStyle;
  TSyntItemRef FBlock;
  // The initial values here repeat the "default:" class infos above, so the two have to be changed
  // together.
  bool FStrictParent = false;
  bool FNotParent = false;
  bool FAlwaysEnabled = false;
  int FStatesAdd = 0;
  int FStatesRemove = 0;
  int FStatesPresent = 0;
  int FStatesAbsent = 0;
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

  // Gives the rule its expression and, if the owning lexer has a charset of its own, the matching
  // code page.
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
  // The column limits are only stored here. MatchLength does not test them, so whoever applies the
  // rule has to.
  int ColumnFrom() const { return FColumnFrom; }
  void SetColumnFrom(int v) { SetField(FColumnFrom, v); }
  int ColumnTo() const { return FColumnTo; }
  void SetColumnTo(int v) { SetField(FColumnTo, v); }
  // Gives write access even on a const rule. A change made through it does not call Changed, so
  // use SetExpression to alter the text.
  TznRegExpr& RegExpr() const { return *FRegExpr; }

  // The length of the anchored match at the 1-based pos; 0 for none or on error.
  int MatchLength(const QString& text, int pos) const;
  // Works on the same expression object as the QString version, so both give the same answer for
  // the same text.
  int MatchLength(const TTextView& text, int pos) const;
  void Assign(const TPersistent& source) override;

  // The handlers are plain members: setting them does not call Changed, and they are not among the
  // properties, but Assign copies them. MatchLen is passed by reference, so a handler can alter
  // the length.
  TOnMatchToken OnMatchToken;
  TMouseClickEvent OnMouseClick;

private:
  // Created in the constructor and never replaced, so a reference from RegExpr() stays good as
  // long as the rule lives.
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
  // Detaches the list's change handler before the members go.
  ~TSingleTagCondition() override;

  // The list belongs to the condition. It can be edited in place, since its OnChange leads to
  // ListChanged; many edits are better grouped in a TUpdateScope, as SetTagList does.
  TWideStringList* TagList() const { return FTagList.get(); }
  // Takes the other list's text split at white space, one tag per word.
  void SetTagList(const TWideStrings& list);
  TTagConditionType CondType() const { return FCondType; }
  void SetCondType(TTagConditionType v);
  // Covers types 0 to 31 only. A condition with higher types has to be read through HasTokenType
  // or TokenTypesEx.
  quint32 TokenTypes() const { return FTokenTypes[0]; }
  void SetTokenTypes(quint32 v);
  // 8 upper-case hex digits per word, highest word first.
  QString TokenTypesEx() const;
  // Replaces all the words, the lowest included, so it overrides an earlier SetTokenTypes; a
  // SetTokenTypes that follows it changes just the lowest word.
  void SetTokenTypesEx(const QString& text);
  QString StoredTokenTypesEx() const { return FTokenTypes.size() > 1 ? TokenTypesEx() : QString(); }
  bool IgnoreCase() const { return FIgnoreCase; }
  // Affects HasTag and the comparison of tags in the list, but not MaskMatches.
  void SetIgnoreCase(bool v);

  // False for negative types and for types beyond the stored words, so the caller need not check
  // the range.
  bool HasTokenType(int type) const;
  // Does nothing for a negative type or when the bit already has the wanted value, so no change is
  // reported then.
  void SetTokenType(int type, bool on);
  bool HasTypes() const { return FTokenTypes.size() > 1 || FTokenTypes[0] != 0; }
  // At least 1, as the first word is never dropped.
  int TokenTypeWords() const { return int(FTokenTypes.size()); }
  // For the mask types: whether a tag, as an expression with the lexer
  // modifiers tried in list order at the start of text, matches with a
  // length above 0 (tcMask) or covers all of text (tcStrictMask). Invalid
  // expressions never match.
  bool MaskMatches(const QString& text) const;
  // The last MaskMatches answered no because a mask ran out of its step
  // budget before any other matched.
  bool MaskBudgetExceeded() const { return FMaskBudget; }
  // Whether text is one of the tags (ignoring case with IgnoreCase); one
  // hash lookup, no allocation for tokens of usual length.
  bool HasTag(QStringView text) const;
  void Assign(const TPersistent& source) override;

private:
  void ListChanged();
  // Const because HasTag calls it on demand; what it fills is mutable. Call it only when
  // FTagSetBuilt is false, since it redoes all the work each time.
  void BuildTagSet() const;

  // One compiled expression per tag, built on first use; dropped whenever
  // the tags change.
  mutable std::vector<std::unique_ptr<TznRegExpr>> FMasks;
  // Kept apart from FMasks.empty(), because a list without tags is also a finished build. The lazy
  // builds make MaskMatches and HasTag write to the object although they are const, so threads
  // that share a condition need a lock.
  mutable bool FMasksBuilt = false;
  // Reset at the start of each MaskMatches and raised by masks that were tried in vain, so it is
  // to be read together with a negative answer.
  mutable bool FMaskBudget = false;
  // The tags (case-folded per code unit with IgnoreCase) and a set of
  // views into them; built on first use, dropped whenever tags change.
  mutable std::vector<std::u16string> FTagKeys;
  // Short strings keep their characters inside the string object, so moving a key would leave its
  // view dangling. FTagKeys must therefore not grow or be reordered while the set holds views into
  // it.
  mutable std::unordered_set<std::u16string_view> FTagSet;
  // Cheap rejections before hashing: length bounds and the (folded) first
  // code units of the tags, as bits of their value modulo 64.
  mutable int FTagMinLen = 0;
  mutable int FTagMaxLen = -1;
  // The tags "begin" and "end" set bits 34 ('b', 98) and 37 ('e', 101). A text that starts with
  // 'x' (120) asks for bit 56 and is refused without hashing.
  mutable quint64 FTagFirstUnits = 0;
  mutable bool FTagSetBuilt = false;

  // Declared after the caches and so destroyed before them.
  std::unique_ptr<TWideStringList> FTagList;
  TTagConditionType FCondType = tcEqual;
  // The braces make one word of value 0. Round brackets would ask for zero words, and TokenTypes
  // would then read past the end.
  std::vector<quint32> FTokenTypes{0};
  bool FIgnoreCase = false;
};

// The conditions of one block rule. It stores nothing of its own and exists to give typed access
// to the items and to pass their changes on to the rule.
class TConditionCollection : public TCollection
{
  Q_OBJECT
public:
  explicit TConditionCollection(TTagBlockCondition* owner);
  TSingleTagCondition* Items(int index) const { return ItemAs<TSingleTagCondition>(index); }
  // The cast holds because the constructor names TSingleTagCondition as the item class, so the
  // base creates items of that type. Add to TCodeTemplates rests on the same rule.
  TSingleTagCondition* Add() { return static_cast<TSingleTagCondition*>(TCollection::Add()); }

protected:
  // Which item changed does not matter, as the rule reports itself changed as a whole.
  void Update(TCollectionItem* item) override;
};

// A declaration is enough, since the block rule only stores and returns a pointer to it.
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

  // Creates the condition list with this rule as its owner, which is how the list finds the rule
  // to report to.
  Q_INVOKABLE explicit TTagBlockCondition(zn::TCollection* collection = nullptr);
  ~TTagBlockCondition() override;

  QString ItemKindName() const override { return QStringLiteral("Tag block rule"); }

  TTagBlockType BlockType() const { return FBlockType; }
  // Tag detection and line breaks have no partner block: switching to them
  // drops BlockOffset and BlockEnd.
  void SetBlockType(TTagBlockType v);
  // The list is created with the rule and never replaced; Assign copies the conditions into it. A
  // pointer obtained here lasts as long as the rule.
  TConditionCollection* ConditionList() const { return FConditions.get(); }
  int IdentIndex() const { return FIdentIndex; }
  void SetIdentIndex(int v) { SetField(FIdentIndex, v); }
  TLineBreakPos LinePos() const { return FLinePos; }
  void SetLinePos(TLineBreakPos v) { SetField(FLinePos, v); }
  int BlockOffset() const { return FBlockOffset; }
  // Takes a value whatever the block type is. Set the type first, because a later switch to tag
  // detection or a line break resets the offset to 0.
  void SetBlockOffset(int v) { SetField(FBlockOffset, v); }
  QString BlockEnd() const { return FBlockEnd.Get(); }
  void SetBlockEnd(const QString& name);
  // The rule object behind the BlockEnd name. The name can be set before the rule it means exists,
  // and ResolveNames then makes the link.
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
  // The outcome of the last lookup, which may be null. It does not follow later changes of the
  // grammar by itself, so ResolveGrammaRule has to run after the grammar's rules are replaced.
  TParserRule* GrammaRule() const { return FGrammaRule; }
  void ResolveGrammaRule();
  int TokenType() const { return FTokenType; }
  void SetTokenType(int v) { SetField(FTokenType, v); }
  QString TreeItemStyle() const { return FTreeItemStyle.Get(); }
  void SetTreeItemStyle(const QString& name);
  QString TreeGroupStyle() const { return FTreeGroupStyle.Get(); }
  void SetTreeGroupStyle(const QString& name);
  // Style objects behind the names above, for callers that need the format and not its name.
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
  // Like the other setters here, it only records the option; this class does not act on it.
  void SetAutoCloseInternal(bool v) { SetField(FAutoCloseInternal, v); }

  // Resolves the base references first and then the block end, both tree styles and the grammar
  // rule. It needs the owning lexer's collections to be filled, or there is nothing to find.
  void ResolveNames() override;
  bool PruneStyleRefs() override;
  // To be run when block rules have left their collection; it covers the parent block through the
  // base class as well as the block end.
  bool PruneBlockRefs() override;
  void Assign(const TPersistent& source) override;

  // RefIdx and Accept are passed by reference, so the handler can change both. Assign copies the
  // handler along with the properties.
  TOnBlockCheck OnBlockCheck;

private:
  // Lets TConditionCollection::Update call ConditionsChanged, which stays private to everyone
  // else.
  friend class TConditionCollection;
  void ConditionsChanged() { Changed(); }

  TTagBlockType FBlockType = btRangeStart;
  // Owned by the rule, so the conditions are destroyed with it.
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
  // Derived from FGrammaRuleName and not owned: this class never deletes it. Assign looks it up
  // anew and does not copy the pointer, which would lead into the source's lexer.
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
  // Also installs the handler that reports a change when the sub-lexer is destroyed.
  Q_INVOKABLE explicit TSubAnalyzerRule(zn::TCollection* collection = nullptr);
  // Withdraws the owning lexer as a master of the sub-lexer, unless another rule still needs that
  // link.
  ~TSubAnalyzerRule() override;

  QString ItemKindName() const override { return QStringLiteral("Sub lexer rule"); }

  QString StartExpression() const { return FStartExpr->Expression(); }
  // An invalid expression is reported to the user and not thrown, as in TTokenRule::SetExpression;
  // the same holds for the end expression.
  void SetStartExpression(const QString& v);
  QString EndExpression() const { return FEndExpr->Expression(); }
  void SetEndExpression(const QString& v);
  // The lexer used inside; the owning lexer becomes one of its masters.
  TSyntAnalyzer* SyntAnalyzer() const { return FSyntAnalyzer.Get(); }
  // Null is allowed and leaves the rule without a region to open. A rule outside any lexer stores
  // the reference but registers no master.
  void SetSyntAnalyzer(TSyntAnalyzer* value);
  bool FromTextBegin() const { return FFromTextBegin; }
  // The three region options are only recorded here. MatchStart and MatchEnd ignore them, and the
  // lengths they return are those of the bare expressions.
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
  // Tells a plain "no match" from one that was given up, as both come back as length 0.
  bool EndBudgetExceeded() const { return FEndExpr->BudgetExceeded(); }
  // How far the last MatchStart / MatchEnd read (TznRegExpr::Reach).
  int StartReach() const { return FStartExpr->Reach(); }
  int EndReach() const { return FEndExpr->Reach(); }
  void Assign(const TPersistent& source) override;

private:
  // Expects the lexer this rule used until now, or null, in which case it does nothing.
  void ReleaseMaster(TSyntAnalyzer* old);

  std::unique_ptr<TznRegExpr> FStartExpr;
  // Start and end have separate expressions, so a MatchEnd leaves the budget and reach of the last
  // MatchStart untouched.
  std::unique_ptr<TznRegExpr> FEndExpr;
  // A reference and not ownership: the sub-lexer may serve several rules, and the reference is
  // cleared when that lexer is destroyed.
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
  // The setters of a template store the value without calling Changed, unlike those of the rules.
  void SetName(const QString& v) { FName = v; }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& v) { FDescription = v; }
  // The text is edited in place through this pointer. The list belongs to the template and is
  // never replaced.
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

// The templates of one owner, looked up by name. Names are not checked for being unique.
class TCodeTemplates : public TCollection
{
  Q_OBJECT
public:
  // Names TCodeTemplate as the item class, so that Add and Items can hand items out under that
  // type.
  explicit TCodeTemplates(QObject* owner = nullptr);
  TCodeTemplate* Items(int index) const { return ItemAs<TCodeTemplate>(index); }
  TCodeTemplate* Add() { return static_cast<TCodeTemplate*>(TCollection::Add()); }
  // Ignoring the case of ASCII letters.
  TCodeTemplate* ItemByName(const QString& name) const;
};

} // namespace zn
