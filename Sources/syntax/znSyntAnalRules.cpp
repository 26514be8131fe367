// Token rules, block rules with their conditions, sub-lexer rules and code
// templates.
#include "syntax/znSyntAnal.h"
#include <climits>
#include "platform/znCodePages.h"
#include "platform/znErrors.h"
#include "platform/znLoadable.h"
#include "platform/znUpdateScope.h"
#include <QRegularExpression>

namespace zn {

namespace {

// Token rules, tag masks and both sub-lexer bounds take their expressions from here, so that
// SetupLexerExpr gives them all the same modifiers. An expression made without it could read the
// same rule text differently.
std::unique_ptr<TznRegExpr> MakeLexerExpr()
{
  auto expr = std::make_unique<TznRegExpr>();
  SetupLexerExpr(*expr);
  return expr;
}

// Sets an expression without letting a compile error escape: the user sees
// it, and the expression then simply never matches. While a library or lexer
// file is being read, compiling waits for the first match instead: the
// program's start-up would otherwise spend most of its library load
// compiling rules of lexers it may never use, and an invalid expression in a
// file never matches, as during analysis.
void SetExpressionReporting(TznRegExpr& expr, const QString& text)
{
  try {
    expr.SetExpression(text);
    // An empty text is stored but not compiled. For other texts the early Compile is what brings a
    // syntax error to the user at the moment of editing and not at some later match.
    if (!text.isEmpty() && !TLoadableComponent::AnyLoading())
      expr.Compile();
  } catch (const std::exception& error) {
    ShowError(ErrorTextWithPosition(error));
  }
}

// Expressions set while loading are compiled by their first match, so a compile error can surface
// here, in the middle of analysis. It is turned into 0, which callers read as "no match"; a match
// of length zero looks the same to them.
template <class TText>
int SafeMatchLength(TznRegExpr& expr, const TText& text, int pos)
{
  try {
    return expr.MatchLength(text, pos);
  } catch (...) {
    return 0;
  }
}

} // namespace

// ---------------------------------------------------------------- TTokenRule

TTokenRule::TTokenRule(TCollection* collection) : TRuleCollectionItem(collection), FRegExpr(MakeLexerExpr())
{
  // SyntOwner can be null, as the collection argument defaults to null. The charset is read once,
  // at construction, and the expression keeps its own code page setting when the lexer uses
  // DEFAULT_CHARSET.
  if (const TSyntAnalyzer* lexer = SyntOwner(); lexer && lexer->Charset() != DEFAULT_CHARSET)
    FRegExpr->SetCodePage(uint32_t(CharsetToCodePage(lexer->Charset())));
}

TTokenRule::~TTokenRule() = default;

void TTokenRule::SetExpression(const QString& value)
{
  // Setting the same text again neither recompiles it nor shows its error a second time.
  if (value == FRegExpr->Expression())
    return;
  SetExpressionReporting(*FRegExpr, value);
  // Reached after a reported error too, since SetExpressionReporting swallows it: the rule's
  // definition has changed even if it can no longer match.
  Changed();
}

int TTokenRule::MatchLength(const QString& text, int pos) const { return SafeMatchLength(*FRegExpr, text, pos); }
int TTokenRule::MatchLength(const TTextView& text, int pos) const { return SafeMatchLength(*FRegExpr, text, pos); }

void TTokenRule::Assign(const TPersistent& source)
{
  TRuleCollectionItem::Assign(source);
  const auto* src = qobject_cast<const TTokenRule*>(&source);
  // A rule of another kind still passes on the properties that the base class copied above; only
  // the token part is skipped.
  if (!src)
    return;
  SetTokenType(src->FTokenType);
  // The text is copied and not the compiled expression, so this rule's expression keeps the code
  // page it got from its own lexer.
  SetExpression(src->Expression());
  SetColumnFrom(src->FColumnFrom);
  SetColumnTo(src->FColumnTo);
  OnMatchToken = src->OnMatchToken;
  OnMouseClick = src->OnMouseClick;
}

// ------------------------------------------------------- TSingleTagCondition

TSingleTagCondition::TSingleTagCondition(TCollection* collection)
  : TCollectionItem(collection), FTagList(std::make_unique<TWideStringList>())
{
  // Sorting and dupIgnore work together: a tag added twice is kept once. Case sensitivity decides
  // what counts as twice, which is why SetIgnoreCase and Assign have to keep it opposite to
  // FIgnoreCase.
  FTagList->SetSorted(true);
  FTagList->SetDuplicates(dupIgnore);
  FTagList->SetCaseSensitive(true);
  // Callers may edit the list directly through TagList(), so this handler is what drops the caches
  // and reports the change in that case.
  FTagList->OnChange = [this](TWideStringList*) { ListChanged(); };
}

// The handler captures this. Detaching it keeps the list's own teardown from calling ListChanged
// on a condition that is already being destroyed.
TSingleTagCondition::~TSingleTagCondition() { FTagList->OnChange = nullptr; }

// Drops both caches, the compiled masks and the tag set, before Changed, so that a listener that
// queries the condition at once gets answers for the new tags.
void TSingleTagCondition::ListChanged()
{
  FMasks.clear();
  FMasksBuilt = false;
  FTagSet.clear();
  FTagKeys.clear();
  FTagSetBuilt = false;
  Changed(false);
}

namespace {

// Folds one code unit to one code unit, so a folded text is as long as the original; HasTag relies
// on this when it checks the length before folding. ASCII letters take the short way: 'A' (65)
// becomes 'a' (97).
char16_t FoldUnit(char16_t c)
{
  if (c < 128)
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
  return QChar(c).toCaseFolded().unicode();
}

} // namespace

// Makes the keys, then the set and the quick filters from them. With no tags the bounds stay at
// INT_MAX and -1, a range that no length fits, so HasTag refuses every text.
void TSingleTagCondition::BuildTagSet() const
{
  FTagKeys.clear();
  FTagSet.clear();
  FTagKeys.reserve(size_t(FTagList->Count()));
  for (int i = 0; i < FTagList->Count(); ++i) {
    const QString tag = FTagList->Strings(i);
    std::u16string key(tag.utf16(), tag.utf16() + tag.size());
    if (FIgnoreCase)
      for (char16_t& c : key)
        c = FoldUnit(c);
    FTagKeys.push_back(std::move(key));
  }
  // Views are taken after the vector is complete, so they stay valid.
  FTagMinLen = INT_MAX;
  FTagMaxLen = -1;
  FTagFirstUnits = 0;
  for (const std::u16string& key : FTagKeys) {
    FTagSet.insert(std::u16string_view(key));
    FTagMinLen = std::min(FTagMinLen, int(key.size()));
    FTagMaxLen = std::max(FTagMaxLen, int(key.size()));
    // An empty key has no first unit and sets no bit; HasTag skips the bit test for an empty text
    // to match.
    if (!key.empty())
      FTagFirstUnits |= quint64(1) << (key[0] & 63);
  }
  FTagSetBuilt = true;
}

bool TSingleTagCondition::HasTag(QStringView text) const
{
  if (!FTagSetBuilt)
    BuildTagSet();
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  if (text.size() < FTagMinLen || text.size() > FTagMaxLen)
    return false;
  // The filter can let a wrong text through but never refuses a tag. 'a' (97) and '!' (33) both
  // select bit 33, so with the tag "a" the text "!" passes here and is turned down by the set
  // lookup.
  if (!text.isEmpty() && !(FTagFirstUnits >> ((FIgnoreCase ? FoldUnit(units[0]) : units[0]) & 63) & 1))
    return false;
  if (!FIgnoreCase)
    return FTagSet.count(std::u16string_view(units, size_t(text.size()))) != 0;
  // Texts of up to 64 units are folded on the stack; longer ones use the heap string, which has to
  // outlive the lookup because the view points into it.
  char16_t local[64];
  std::u16string heap;
  char16_t* folded = local;
  if (text.size() > 64) {
    heap.resize(size_t(text.size()));
    folded = heap.data();
  }
  for (qsizetype i = 0; i < text.size(); ++i)
    folded[i] = FoldUnit(units[i]);
  return FTagSet.count(std::u16string_view(folded, size_t(text.size()))) != 0;
}

// Compiles one expression per tag on the first call and tries them in turn, stopping at the first
// that fits. If a mask matches just "ab" of the text "abc", the length is 2: enough for tcMask,
// but not for tcStrictMask, which needs 3. An empty text fits neither, as the length must be above
// 0.
bool TSingleTagCondition::MaskMatches(const QString& text) const
{
  if (!FMasksBuilt) {
    for (int i = 0; i < FTagList->Count(); ++i) {
      auto expr = MakeLexerExpr();
      expr->SetExpression(FTagList->Strings(i));
      FMasks.push_back(std::move(expr));
    }
    FMasksBuilt = true;
  }
  FMaskBudget = false;
  for (const auto& expr : FMasks) {
    const int length = SafeMatchLength(*expr, text, 1);
    if (FCondType == tcStrictMask ? length == int(text.size()) && length > 0 : length > 0)
      return true;
    FMaskBudget = FMaskBudget || expr->BudgetExceeded();
  }
  return false;
}

void TSingleTagCondition::SetTagList(const TWideStrings& list)
{
  // The words are taken out before FTagList is cleared, so clearing it cannot affect them. Runs of
  // white space, at the ends too, yield no empty tags.
  const QStringList words = list.Text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  {
    TUpdateScope update(*FTagList);
    FTagList->Clear();
    for (const QString& w : words)
      FTagList->Add(w);
  }
  ListChanged();
}

void TSingleTagCondition::SetCondType(TTagConditionType v)
{
  if (v == FCondType)
    return;
  FCondType = v;
  Changed(false);
}

void TSingleTagCondition::SetIgnoreCase(bool v)
{
  if (v == FIgnoreCase)
    return;
  FIgnoreCase = v;
  FTagList->SetCaseSensitive(!v);
  // The set holds keys folded under the old setting and has to be rebuilt. The compiled masks can
  // stay, because MaskMatches builds them without looking at FIgnoreCase.
  FTagSetBuilt = false;
  Changed(false);
}

void TSingleTagCondition::SetTokenTypes(quint32 v)
{
  // Only the lowest word, types 0 to 31, is compared and replaced; the bits of higher types stay
  // as they are.
  if (v == FTokenTypes[0])
    return;
  FTokenTypes[0] = v;
  Changed(false);
}

QString TSingleTagCondition::TokenTypesEx() const
{
  QString text;
  // Walks from the last word to the first, so the words {2, 1} give "0000000100000002".
  // SetTokenTypesEx reads that back into the same two words.
  for (auto it = FTokenTypes.rbegin(); it != FTokenTypes.rend(); ++it)
    text += QStringLiteral("%1").arg(*it, 8, 16, QLatin1Char('0')).toUpper();
  return text;
}

// Word i ends 8*i characters before the end, read as two 4-digit halves;
// halves that are not hexadecimal count as 0.
void TSingleTagCondition::SetTokenTypesEx(const QString& text)
{
  const int words = std::max(1, int(text.size() / 8));
  std::vector<quint32> types(size_t(words), 0);
  if (text.size() >= 8) {
    const auto half = [&text](qsizetype at) {
      bool ok = false;
      const uint v = text.mid(at, 4).toUInt(&ok, 16);
      return ok ? quint32(v) : quint32(0);
    };
    // For "0000000100000002", i = 0 starts at 8 and gives word 0 the value 2 (type 1), and i = 1
    // starts at 0 and gives word 1 the value 1 (type 32). Characters in front of the last full
    // group of eight are ignored; with fewer than eight in all, the result is a single zero word.
    for (int i = 0; i < words; ++i) {
      const qsizetype start = text.size() - 8 * (i + 1);
      types[size_t(i)] = (half(start) << 16) | half(start + 4);
    }
  }
  if (types == FTokenTypes)
    return;
  FTokenTypes = std::move(types);
  Changed(false);
}

bool TSingleTagCondition::HasTokenType(int type) const
{
  if (type < 0)
    return false;
  // Type 35 is bit 3 of word 1. A type beyond the array counts as not set, so the array need not
  // cover the types that the lexer has.
  const size_t word = size_t(type) / 32;
  return word < FTokenTypes.size() && (FTokenTypes[word] >> (type % 32) & 1u);
}

// Grows the array to hold the bit; clearing a bit of the last word drops
// trailing zero words so that TokenTypesEx stays as short as it can be.
void TSingleTagCondition::SetTokenType(int type, bool on)
{
  // A type beyond the array reads as off, so clearing it returns here. The resize below is
  // therefore reached only when a bit is being set.
  if (type < 0 || HasTokenType(type) == on)
    return;
  const size_t word = size_t(type) / 32;
  if (word >= FTokenTypes.size())
    FTokenTypes.resize(word + 1, 0);
  const quint32 bit = 1u << (type % 32);
  if (on) {
    FTokenTypes[word] |= bit;
  } else {
    FTokenTypes[word] &= ~bit;
    // Clearing type 35 in {0, 8} leaves {0, 0}, which shrinks to {0}. The last word has to stay,
    // as TokenTypes reads FTokenTypes[0] without a check.
    while (FTokenTypes.size() > 1 && FTokenTypes.back() == 0)
      FTokenTypes.pop_back();
  }
  Changed(false);
}

void TSingleTagCondition::Assign(const TPersistent& source)
{
  const auto* src = qobject_cast<const TSingleTagCondition*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  {
    TUpdateScope update(*FTagList);
    // Goes before the copy, so that tags differing only in case are compared under the source's
    // rule while they are added.
    FTagList->SetCaseSensitive(!src->FIgnoreCase);
    FTagList->Assign(*src->FTagList);
  }
  FIgnoreCase = src->FIgnoreCase;
  FCondType = src->FCondType;
  FTokenTypes = src->FTokenTypes;
  // The fields above were set directly, so this one call drops the caches and reports the change
  // for all of them.
  ListChanged();
}

TConditionCollection::TConditionCollection(TTagBlockCondition* owner)
  : TCollection(TSingleTagCondition::staticMetaObject, owner) {}

void TConditionCollection::Update(TCollectionItem*)
{
  // Passes a change of any condition on to the block rule, whatever the item was; the rule then
  // reports it as a change of its own.
  if (auto* rule = qobject_cast<TTagBlockCondition*>(Owner()))
    rule->ConditionsChanged();
}

// -------------------------------------------------------- TTagBlockCondition

TTagBlockCondition::TTagBlockCondition(TCollection* collection)
  : TRuleCollectionItem(collection), FConditions(std::make_unique<TConditionCollection>(this)) {}

TTagBlockCondition::~TTagBlockCondition() = default;

void TTagBlockCondition::SetBlockType(TTagBlockType v)
{
  if (v == FBlockType)
    return;
  FBlockType = v;
  // The two fields are cleared directly and not through their setters, so the switch is reported
  // once. Switching back does not restore them.
  if (v == btTagDetect || v == btLineBreak) {
    FBlockOffset = 0;
    FBlockEnd.Set(QString(), nullptr, false);
  }
  Changed();
}

void TTagBlockCondition::SetBlockEnd(const QString& name) { SetRef(FBlockEnd, name, BlockRulesOfOwner()); }
void TTagBlockCondition::SetTreeItemStyle(const QString& name) { SetRef(FTreeItemStyle, name, FormatsOfOwner()); }
void TTagBlockCondition::SetTreeGroupStyle(const QString& name) { SetRef(FTreeGroupStyle, name, FormatsOfOwner()); }

void TTagBlockCondition::SetGrammaRuleName(const QString& name)
{
  if (name == FGrammaRuleName)
    return;
  FGrammaRuleName = name;
  ResolveGrammaRule();
  Changed();
}

void TTagBlockCondition::ResolveGrammaRule()
{
  const TSyntAnalyzer* lexer = SyntOwner();
  // The name is kept even when no rule is found, so a later ResolveNames can try again once the
  // grammar is there.
  FGrammaRule = lexer ? lexer->Gramma()->RuleByName(FGrammaRuleName) : nullptr;
}

void TTagBlockCondition::SetAutoCloseText(const QString& v)
{
  SetField(FAutoCloseText, v == QLatin1String("\r\n") ? QString() : v);
}

void TTagBlockCondition::ResolveNames()
{
  TRuleCollectionItem::ResolveNames();
  FBlockEnd.Resolve(BlockRulesOfOwner());
  FTreeItemStyle.Resolve(FormatsOfOwner());
  FTreeGroupStyle.Resolve(FormatsOfOwner());
  ResolveGrammaRule();
}

bool TTagBlockCondition::PruneStyleRefs()
{
  // The three calls are made before their results are joined. Written as one || chain, the first
  // true would skip the others and leave their references unpruned.
  const bool a = TRuleCollectionItem::PruneStyleRefs();
  const bool b = FTreeItemStyle.Prune(FormatsOfOwner());
  const bool c = FTreeGroupStyle.Prune(FormatsOfOwner());
  return a || b || c;
}

bool TTagBlockCondition::PruneBlockRefs()
{
  const bool a = TRuleCollectionItem::PruneBlockRefs();
  // Prune stands on the left of || so that it runs whatever the base returned.
  return FBlockEnd.Prune(BlockRulesOfOwner()) || a;
}

void TTagBlockCondition::Assign(const TPersistent& source)
{
  TRuleCollectionItem::Assign(source);
  const auto* src = qobject_cast<const TTagBlockCondition*>(&source);
  if (!src)
    return;
  FConditions->Assign(*src->FConditions);
  FBlockType = src->FBlockType;
  FIdentIndex = src->FIdentIndex;
  FLinePos = src->FLinePos;
  FBlockOffset = src->FBlockOffset;
  // References are copied by name and looked up among this rule's own lexer's rules, as the source
  // may belong to another lexer. The styles and the grammar rule below are treated the same way.
  FBlockEnd.Set(src->BlockEnd(), BlockRulesOfOwner(), OwnerLoading());
  FEndOfTextClose = src->FEndOfTextClose;
  FNotCollapsed = src->FNotCollapsed;
  FSameIdent = src->FSameIdent;
  FHighlight = src->FHighlight;
  FInvertColors = src->FInvertColors;
  FDisplayInTree = src->FDisplayInTree;
  FNameFmt = src->FNameFmt;
  FGroupFmt = src->FGroupFmt;
  FRefToCondEnd = src->FRefToCondEnd;
  FDynHighlight = src->FDynHighlight;
  FHighlightPos = src->FHighlightPos;
  FDynSelectMin = src->FDynSelectMin;
  FCancelNextRules = src->FCancelNextRules;
  FDrawStaple = src->FDrawStaple;
  FGroupIndex = src->FGroupIndex;
  FCollapseFmt = src->FCollapseFmt;
  FSelfClose = src->FSelfClose;
  FNoEndRule = src->FNoEndRule;
  FGrammaRuleName = src->FGrammaRuleName;
  ResolveGrammaRule();
  FTokenType = src->FTokenType;
  FTreeItemStyle.Set(src->TreeItemStyle(), FormatsOfOwner(), OwnerLoading());
  FTreeGroupStyle.Set(src->TreeGroupStyle(), FormatsOfOwner(), OwnerLoading());
  FTreeItemImage = src->FTreeItemImage;
  FTreeGroupImage = src->FTreeGroupImage;
  FPen = src->FPen;
  FUseCustomPen = src->FUseCustomPen;
  FIgnoreAsParent = src->FIgnoreAsParent;
  FAutoCloseMode = src->FAutoCloseMode;
  FAutoCloseText = src->FAutoCloseText;
  FAutoCloseInternal = src->FAutoCloseInternal;
  OnBlockCheck = src->OnBlockCheck;
  Changed();
}

// ---------------------------------------------------------- TSubAnalyzerRule

TSubAnalyzerRule::TSubAnalyzerRule(TCollection* collection)
  : TRuleCollectionItem(collection), FStartExpr(MakeLexerExpr()), FEndExpr(MakeLexerExpr())
{
  // The sub-lexer's destruction clears the reference; the rule then has no
  // region to open, which is a definition change like any other.
  FSyntAnalyzer.OnFree = [this] { Changed(); };
}

TSubAnalyzerRule::~TSubAnalyzerRule()
{
  // Cleared first, so that nothing from here on can call Changed on a dying rule. The reference
  // itself is still set and tells ReleaseMaster which lexer to let go.
  FSyntAnalyzer.OnFree = nullptr;
  ReleaseMaster(FSyntAnalyzer.Get());
}

void TSubAnalyzerRule::SetStartExpression(const QString& v)
{
  if (v == FStartExpr->Expression())
    return;
  SetExpressionReporting(*FStartExpr, v);
  Changed();
}

void TSubAnalyzerRule::SetEndExpression(const QString& v)
{
  if (v == FEndExpr->Expression())
    return;
  SetExpressionReporting(*FEndExpr, v);
  Changed();
}

void TSubAnalyzerRule::SetSyntAnalyzer(TSyntAnalyzer* value)
{
  TSyntAnalyzer* old = FSyntAnalyzer.Get();
  if (value == old)
    return;
  // The reference is switched before the old lexer is released, and Changed comes last, when both
  // master lists are up to date.
  FSyntAnalyzer.Set(value);
  if (value)
    if (TSyntAnalyzer* master = SyntOwner())
      value->AddMasterAnalyzer(master);
  ReleaseMaster(old);
  Changed();
}

// The owning lexer stays a master of old while another of its rules still
// uses it.
void TSubAnalyzerRule::ReleaseMaster(TSyntAnalyzer* old)
{
  TSyntAnalyzer* master = SyntOwner();
  if (!old || !master)
    return;
  const TSubAnalyzerRules* rules = master->SubAnalyzers();
  if (!rules)
    return;
  // If rules A and B both use lexer X, moving A elsewhere finds B here and keeps the master;
  // moving B afterwards finds no other user and removes it. This rule is skipped because its
  // destructor calls in while the reference is still set.
  for (int i = 0; i < rules->Count(); ++i)
    if (rules->Items(i) != this && rules->Items(i)->SyntAnalyzer() == old)
      return;
  old->RemoveMasterAnalyzer(master);
}

int TSubAnalyzerRule::MatchStart(const QString& text, int pos) const { return SafeMatchLength(*FStartExpr, text, pos); }
int TSubAnalyzerRule::MatchStart(const TTextView& text, int pos) const { return SafeMatchLength(*FStartExpr, text, pos); }
int TSubAnalyzerRule::MatchEnd(const QString& text, int pos) const { return SafeMatchLength(*FEndExpr, text, pos); }
int TSubAnalyzerRule::MatchEnd(const TTextView& text, int pos) const { return SafeMatchLength(*FEndExpr, text, pos); }

void TSubAnalyzerRule::Assign(const TPersistent& source)
{
  TRuleCollectionItem::Assign(source);
  const auto* src = qobject_cast<const TSubAnalyzerRule*>(&source);
  if (!src)
    return;
  SetStartExpression(src->StartExpression());
  SetEndExpression(src->EndExpression());
  // Both rules then refer to the same sub-lexer; going through the setter also makes this rule's
  // owner one of its masters.
  SetSyntAnalyzer(src->SyntAnalyzer());
  SetFromTextBegin(src->FFromTextBegin);
  SetToTextEnd(src->FToTextEnd);
  SetIncludeBounds(src->FIncludeBounds);
}

// ------------------------------------------------------------ code templates

TCodeTemplate::TCodeTemplate(TCollection* collection)
  : TCollectionItem(collection), FCode(std::make_unique<TSyntMemoStrings>()) {}

void TCodeTemplate::Assign(const TPersistent& source)
{
  const auto* src = qobject_cast<const TCodeTemplate*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  FName = src->FName;
  FDescription = src->FDescription;
  // Copies the lines into this template's own list, so later edits of one template do not show in
  // the other.
  FCode->Assign(*src->FCode);
  FAdvanced = src->FAdvanced;
}

TCodeTemplates::TCodeTemplates(QObject* owner) : TCollection(TCodeTemplate::staticMetaObject, owner) {}

TCodeTemplate* TCodeTemplates::ItemByName(const QString& name) const
{
  // With duplicate names the first in collection order wins.
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Items(i)->Name(), name))
      return Items(i);
  return nullptr;
}

} // namespace zn
