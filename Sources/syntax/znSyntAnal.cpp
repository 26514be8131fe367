// The lexer component: its collections, the special styles, clients and
// masters, and how a change of the definition reaches the analysis results.
#include "syntax/znSyntAnal.h"
#include "platform/znCodePages.h"
#include <algorithm>

namespace zn {

namespace {

// Null selects the built-in flags in SetupLexerExpr. One pointer serves the whole process, so a
// hook affects the expressions of all lexers.
TLexerExprSetupHook GLexerExprHook = nullptr;
// The function-local static is built on the first call, so a hook can be installed from another
// unit's static initialiser whatever the start-up order.
TSyntAnalyzer::TCustomizeHook& CustomizeHook()
{
  static TSyntAnalyzer::TCustomizeHook hook;
  return hook;
}

// The order counts: the constructor adds the names in this sequence, so in a new lexer "Comment"
// has index 1 and "Identifier" index 2.
const char* const DefaultTokenTypeNames[] = {
  "Unknown", "Comment", "Identifier", "Symbol", "String", "Integer const",
  "Float const", "Hex const", "Char const", "Preprocessor"};

} // namespace

// Hands back the previous hook so that a caller can restore it. Expressions that were set up
// earlier keep their flags, because the hook is read only when SetupLexerExpr runs.
TLexerExprSetupHook SetLexerExprSetupHook(TLexerExprSetupHook hook)
{
  return std::exchange(GLexerExprHook, hook);
}

// The hook replaces the default and does not add to it: once one is installed, LexerExprModifiers
// is not applied and the hook has to set every flag it wants.
void SetupLexerExpr(TznRegExpr& expr)
{
  if (GLexerExprHook)
    GLexerExprHook(expr);
  else
    expr.SetModifierFlags(LexerExprModifiers);
}

void RegisterSyntAnalClasses()
{
  // The initialiser of a local static runs once, so the constructor can call this for each lexer
  // and the classes are still registered a single time.
  static const bool registered = [] {
    RegisterStringListClass<TWideStringList>();
    RegisterStringListClass<TSyntMemoStrings>();
    RegisterComponentClass<TSyntAnalyzer>();
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------- TSyntAnalyzer

TSyntAnalyzer::TSyntAnalyzer(TComponent* owner) : TLoadableComponent(owner)
{
  RegisterSyntAnalClasses();
  FFormats = std::make_unique<TStylesCollection>(this);
  FTokenRules = std::make_unique<TTokenRuleCollection>(this);
  FBlockRules = std::make_unique<TBlockRuleCollection>(this);
  FCodeTemplates = std::make_unique<TCodeTemplates>(this);
  FSubAnalyzers = std::make_unique<TSubAnalyzerRules>(this);
  FSampleText = std::make_unique<TWideStringList>();
  FTokenTypeNames = std::make_unique<TWideStringList>();
  FGramma = std::make_unique<TGrammaAnalyzer>();
  FNotes = std::make_unique<TWideStringList>();
  // Filled before HookCollections connects the lists, so these additions do not set off a grammar
  // parse.
  for (const char* name : DefaultTokenTypeNames)
    FTokenTypeNames->Add(QString::fromLatin1(name));

  TSyntaxFormat* marked = FFormats->Add();
  marked->SetDisplayName(QStringLiteral("Marked block"));
  marked->SetBgColor(clHighlight);
  TFont font = marked->Font();
  font.SetColor(clHighlightText);
  marked->SetFont(font);
  marked->SetFormatType(ftColor);
  // The reference is set directly to the item, not by name: Pending stays false and no lookup or
  // notification takes place.
  FSpecial[ssMarkedBlock].Item = marked;
  // Comes last so that building the default style and names reports nothing.
  HookCollections();
}

TSyntAnalyzer::~TSyntAnalyzer()
{
  // Makes Quiet() true, so callbacks from the lists emptied below return at once, and makes
  // MasterAnalyzers() of the sub-lexers skip this lexer.
  FDestroying = true;
  for (int i = 0; i < FSubAnalyzers->Count(); ++i)
    if (TSyntAnalyzer* sub = FSubAnalyzers->Items(i)->SyntAnalyzer())
      sub->RemoveMasterAnalyzer(this);
  // Rules before styles, so no reference outlives what it points to.
  FSubAnalyzers.reset();
  FTokenRules.reset();
  FBlockRules.reset();
  FFormats.reset();
}

// Only styles and block rules are the target of references by name, so only their handlers use the
// removed flag. The other two rule lists share RulesChanged.
void TSyntAnalyzer::HookCollections()
{
  FFormats->OnChange = [this](TSyntCollection*, bool removed) { FormatsChanged(removed); };
  FBlockRules->OnChange = [this](TSyntCollection*, bool removed) { BlockRulesChanged(removed); };
  FTokenRules->OnChange = [this](TSyntCollection*, bool) { RulesChanged(); };
  FSubAnalyzers->OnChange = [this](TSyntCollection*, bool) { RulesChanged(); };
  FTokenTypeNames->OnChange = [this](TWideStringList*) { TokenTypeNamesChanged(); };
  FGramma->OnChange = [this](TGrammaAnalyzer*) {
    if (Quiet())
      return;
    ParseGramma();
    ResetClients();
    Changed();
  };
  // There is no Quiet() test here: the block rules keep plain pointers to grammar rules, which
  // have to be looked up again even in the middle of Assign.
  FGramma->OnRulesChanged = [this](TGrammaAnalyzer*) {
    for (int i = 0; i < FBlockRules->Count(); ++i)
      FBlockRules->Items(i)->ResolveGrammaRule();
  };
}

void TSyntAnalyzer::Changed()
{
  if (OnChange)
    OnChange(this);
}

// ------------------------------------------------------- change propagation

void TSyntAnalyzer::FormatsChanged(bool removed)
{
  if (Quiet())
    return;
  // References first: clients told of the change may read them.
  if (removed)
    PruneStyleRefs();
  ResetClients();
  Changed();
}

void TSyntAnalyzer::BlockRulesChanged(bool removed)
{
  if (Quiet())
    return;
  // Block rules' state bits take part in the deferred decision too.
  ForgetDeferredDecision();
  if (removed)
    PruneBlockRefs();
  ResetClients();
  Changed();
}

void TSyntAnalyzer::RulesChanged()
{
  if (Quiet())
    return;
  // The decision goes before the reset, because a client restarted by ResetClients may ask for it
  // again straight away.
  ForgetDeferredDecision();
  ResetClients();
  Changed();
}

void TSyntAnalyzer::TokenTypeNamesChanged()
{
  if (Quiet())
    return;
  // The grammar is parsed against the token type names, so a changed list calls for a new parse.
  ParseGramma();
  Changed();
}

template <class F>
void TSyntAnalyzer::ForEachRule(F f) const
{
  // The cast below holds because these three lists contain rules only. Styles are left out: they
  // are not TRuleCollectionItem.
  const TSyntCollection* lists[] = {FBlockRules.get(), FTokenRules.get(), FSubAnalyzers.get()};
  for (const TSyntCollection* list : lists)
    for (int i = 0; i < list->Count(); ++i)
      f(*static_cast<TRuleCollectionItem*>(list->Items(i)));
}

void TSyntAnalyzer::PruneStyleRefs()
{
  for (TSyntItemRef& ref : FSpecial)
    ref.Prune(FFormats.get());
  ForEachRule([](TRuleCollectionItem& rule) { rule.PruneStyleRefs(); });
}

// The special styles need no visit here, since FSpecial refers to styles and never to block rules.
void TSyntAnalyzer::PruneBlockRefs()
{
  ForEachRule([](TRuleCollectionItem& rule) { rule.PruneBlockRefs(); });
}

void TSyntAnalyzer::SetSpecialStyleName(TSpecialStyle which, const QString& name)
{
  TSyntItemRef& ref = FSpecial[which];
  const QString before = ref.Get();
  const QObject* beforeItem = ref.Item.data();
  ref.Set(name, FFormats.get(), IsLoading());
  // Both text and item are compared: a pending name that now resolves to its item reads the same
  // as before, yet the style in use has changed from none to that item.
  if (ref.Get() == before && ref.Item.data() == beforeItem)
    return;
  if (Quiet())
    return;
  // Clients are told of the new look but keep their results, as a special style does not go
  // through ClearClients.
  NotifyFormatChanged();
  Changed();
}

// For the settings that change how text is cut: every result is stale.
void TSyntAnalyzer::SetResetting(bool& field, bool v)
{
  if (v == field)
    return;
  field = v;
  // The cached deferred decision can stay, because ComputeDeferred reads neither of the flags set
  // this way.
  if (!Quiet())
    ResetClients();
}

// The cached decision depends on the flag; analysis done in deferred mode
// must be redone once block analysis has to keep pace.
void TSyntAnalyzer::SetAlwaysSyncBlockAnal(bool v)
{
  if (v == FAlwaysSyncBlockAnal)
    return;
  // Has to be read before ForgetDeferredDecision, which sets the state back to dfUnknown. If
  // nobody has asked for the decision yet, this is false and no reset follows.
  const bool wasDeferred = FDeferred == dfDeferred;
  FAlwaysSyncBlockAnal = v;
  ForgetDeferredDecision();
  if (v && wasDeferred && !Quiet())
    ResetClients();
}

void TSyntAnalyzer::SetCharset(TFontCharset v)
{
  if (v == FCharset)
    return;
  FCharset = v;
  const uint32_t codePage = uint32_t(CharsetToCodePage(v));
  for (int i = 0; i < FTokenRules->Count(); ++i)
    FTokenRules->Items(i)->RegExpr().SetCodePage(codePage);
  if (!Quiet())
    Changed();
}

// ------------------------------------------------------ clients and masters

void TSyntAnalyzer::AddClient(ISyntAnalyzerClient* client)
{
  // Null and repeated registrations are ignored, so one RemoveClient call is enough to end a
  // registration.
  if (client && std::find(FClients.begin(), FClients.end(), client) == FClients.end())
    FClients.push_back(client);
}

void TSyntAnalyzer::RemoveClient(ISyntAnalyzerClient* client)
{
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

void TSyntAnalyzer::AddMasterAnalyzer(TSyntAnalyzer* master)
{
  if (!master || master == this)
    return;
  // A master is kept once, even when several of its sub-lexer rules use this lexer.
  for (const QPointer<TSyntAnalyzer>& m : FMasters)
    if (m == master)
      return;
  FMasters.emplace_back(master);
}

void TSyntAnalyzer::RemoveMasterAnalyzer(TSyntAnalyzer* master)
{
  // Also sweeps out entries whose master has already been destroyed.
  FMasters.erase(std::remove_if(FMasters.begin(), FMasters.end(),
                                [master](const QPointer<TSyntAnalyzer>& m) { return m.isNull() || m == master; }),
                 FMasters.end());
}

std::vector<TSyntAnalyzer*> TSyntAnalyzer::MasterAnalyzers() const
{
  std::vector<TSyntAnalyzer*> out;
  // A QPointer turns null only in the QObject destructor, so a master whose own destructor has
  // begun still looks alive; FDestroying filters it out.
  for (const QPointer<TSyntAnalyzer>& m : FMasters)
    if (m && !m->FDestroying)
      out.push_back(m.data());
  return out;
}

// Guarded, so a lexer that is (indirectly) its own sub-lexer resets once.
void TSyntAnalyzer::ResetClients()
{
  if (FResetting)
    return;
  ClearClients();
  NotifyFormatChanged();
}

void TSyntAnalyzer::ClearClients()
{
  if (FResetting)
    return;
  FResetting = true;
  // Works on a copy, because a callback that adds or removes a client would invalidate iterators
  // into FClients.
  const std::vector<ISyntAnalyzerClient*> clients = FClients;
  for (ISyntAnalyzerClient* client : clients) {
    // Clear comes first, so that the restarted idle analysis finds nothing left from the old
    // definition.
    client->Clear();
    client->RestartTimer();
  }
  // A master's results include regions cut by this lexer. If A and B use each other, A clears
  // itself, calls B, and B's call back into A stops at the FResetting test.
  for (TSyntAnalyzer* master : MasterAnalyzers())
    master->ClearClients();
  FResetting = false;
}

void TSyntAnalyzer::NotifyFormatChanged()
{
  if (FNotifyingFormats)
    return;
  FNotifyingFormats = true;
  const std::vector<ISyntAnalyzerClient*> clients = FClients;
  for (ISyntAnalyzerClient* client : clients)
    client->FormatChanged();
  for (TSyntAnalyzer* master : MasterAnalyzers())
    master->NotifyFormatChanged();
  FNotifyingFormats = false;
}

// Block analysis can run behind the token pass only when nothing it does
// feeds back into the token rules: no state bits from block or sub-lexer
// rules, no token rule bound to a parent block, and the same for every
// sub-lexer. A lexer met again while deciding (a cycle) adds no condition.
bool TSyntAnalyzer::ComputeDeferred()
{
  if (FAlwaysSyncBlockAnal)
    return false;
  const auto changesStates = [](const TRuleCollectionItem& r) { return r.StatesAdd() != 0 || r.StatesRemove() != 0; };
  for (int i = 0; i < FBlockRules->Count(); ++i)
    if (changesStates(*FBlockRules->Items(i)))
      return false;
  // A token rule tied to a block needs to know which blocks are open at its token, so blocks
  // cannot lag behind.
  for (int i = 0; i < FTokenRules->Count(); ++i)
    if (!FTokenRules->Items(i)->BlockName().isEmpty())
      return false;
  for (int i = 0; i < FSubAnalyzers->Count(); ++i) {
    TSubAnalyzerRule* rule = FSubAnalyzers->Items(i);
    if (changesStates(*rule))
      return false;
    // Asks the sub-lexer through its cached answer, which also decides and stores that answer if
    // it was still unknown.
    if (rule->SyntAnalyzer() && !rule->SyntAnalyzer()->IsDeferredBlockAnalysis())
      return false;
  }
  return true;
}

bool TSyntAnalyzer::DecideDeferred()
{
  // Reached when a sub-lexer asks back during the decision; true is the neutral answer in a chain
  // of conditions that must all hold.
  if (FDeferred == dfComputing)
    return true;
  if (FDeferred == dfUnknown) {
    FDeferred = dfComputing;
    FDeferred = ComputeDeferred() ? dfDeferred : dfImmediate;
  }
  return FDeferred == dfDeferred;
}

// The masters' answers depend on this one, so they go too.
void TSyntAnalyzer::ForgetDeferredDecision()
{
  // Stopping at an undecided lexer also ends the walk when masters form a cycle.
  if (FDeferred == dfUnknown || FDeferred == dfComputing)
    return;
  FDeferred = dfUnknown;
  for (TSyntAnalyzer* master : MasterAnalyzers())
    master->ForgetDeferredDecision();
}

// ---------------------------------------------------------- names, loading

void TSyntAnalyzer::ParseGramma()
{
  FGramma->Parse(*FTokenTypeNames);
}

void TSyntAnalyzer::ResolveNames()
{
  for (TSyntItemRef& ref : FSpecial)
    ref.Resolve(FFormats.get());
  // All items exist by now, so a rule may name one that comes later in its list.
  const TSyntCollection* lists[] = {FFormats.get(), FBlockRules.get(), FTokenRules.get(), FSubAnalyzers.get()};
  for (const TSyntCollection* list : lists)
    for (int i = 0; i < list->Count(); ++i)
      list->Items(i)->ResolveNames();
}

void TSyntAnalyzer::Loaded()
{
  TLoadableComponent::Loaded();
  ResolveNames();
  ParseGramma();
  // An answer given while the lexer was still being read would have missed the rules that came
  // later.
  ForgetDeferredDecision();
}

// Copies the whole definition with notifications held back, then resets
// the clients once. Block references are copied again at the end because a
// rule may refer to one that comes later in the list.
void TSyntAnalyzer::Assign(const TPersistent& source)
{
  const auto* src = qobject_cast<const TSyntAnalyzer*>(&source);
  if (!src) {
    TLoadableComponent::Assign(source);
    return;
  }
  SetCharset(src->FCharset);
  SetAlwaysSyncBlockAnal(src->FAlwaysSyncBlockAnal);
  // From here Quiet() is true, so the list callbacks neither clear clients nor fire OnChange.
  ++FSuspended;
  try {
    FExtentions = src->FExtentions;
    FLexerName = src->FLexerName;
    FSkipSpaces = src->FSkipSpaces;
    FSampleText->Assign(*src->FSampleText);
    FFullRefreshSize = src->FFullRefreshSize;
    FFormats->Assign(*src->FFormats);
    // The source's references point to its own styles, so each is carried over by name and looked
    // up in the list just copied.
    for (int i = 0; i < 5; ++i)
      FSpecial[i].Set(src->FSpecial[i].Get(), FFormats.get(), IsLoading());
    FBlockRules->Assign(*src->FBlockRules);
    FTokenRules->Assign(*src->FTokenRules);
    FCodeTemplates->Assign(*src->FCodeTemplates);
    FSubAnalyzers->Assign(*src->FSubAnalyzers);
    FTokenTypeNames->Assign(*src->FTokenTypeNames);
    FNotes->Assign(*src->FNotes);
    FInternal = src->FInternal;
    FGramma->Assign(*src->FGramma);
    FRestartFromLineStart = src->FRestartFromLineStart;
    FParseEndOfLine = src->FParseEndOfLine;
    FLineComment = src->FLineComment;
    FIdleAppendDelayInit = src->FIdleAppendDelayInit;
    FIdleAppendDelay = src->FIdleAppendDelay;
    for (int i = 0; i < FBlockRules->Count() && i < src->FBlockRules->Count(); ++i) {
      FBlockRules->Items(i)->SetBlockEnd(src->FBlockRules->Items(i)->BlockEnd());
      FBlockRules->Items(i)->SetBlockName(src->FBlockRules->Items(i)->BlockName());
    }
    ParseGramma();
  } catch (...) {
    // Without this a failed copy would leave the lexer silent for good.
    --FSuspended;
    throw;
  }
  --FSuspended;
  // The list callbacks that normally do this were held back during the copy.
  ForgetDeferredDecision();
  ResetClients();
  for (ISyntAnalyzerClient* client : std::vector<ISyntAnalyzerClient*>(FClients))
    client->RestartTimer();
}

TSyntAnalyzer::TCustomizeHook TSyntAnalyzer::SetCustomizeHook(TCustomizeHook hook)
{
  return std::exchange(CustomizeHook(), std::move(hook));
}

bool TSyntAnalyzer::Customize()
{
  const TCustomizeHook& hook = CustomizeHook();
  // False when no hook is installed.
  return hook ? hook(this) : false;
}

} // namespace zn
