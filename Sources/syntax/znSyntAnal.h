/*
 * Owns one set of collections and string lists and stands between them and the per-text clients
 * that depend on them. Five styles with a special role are kept as by-name references in one
 * array, which the property accessors reach through an enum index. Changes come in through setters
 * and private handlers, and clients are reached through the interface above the class. Whether
 * block analysis can be deferred is worked out on demand and kept in FDeferred, so that the
 * per-token question costs no more than a comparison or two.
 */
#pragma once
// The lexer definition model: styles, token rules, block rules with their
// conditions, sub-lexer rules, code templates and the lexer component that
// holds them. Every persisted class declares its properties, enumerations
// and defaults through the meta-object, so the component-stream reader and
// writer serve them all by name. The model never holds per-text results;
// those register with the lexer as clients and are reset when it changes.
//
// The model is split into znSyntAnalFormats.h (value types, items,
// styles), znSyntAnalRules.h (rules and code templates) and
// znSyntAnalCollections.h (the collections); this header adds the lexer
// itself and includes them all.
#include "syntax/znSyntAnalCollections.h"

namespace zn {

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
  // Protected and not virtual: a client cannot be deleted through this interface by outside code,
  // so whoever creates a client also has to destroy it.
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

  // The values index FSpecial directly, from ssMarkedBlock = 0 to ssCollapse = 4. A further role
  // needs a larger array as well, since the accessors do no range check.
  enum TSpecialStyle : uint8_t { ssMarkedBlock, ssSearchMatch, ssCurrentLine, ssDefault, ssCollapse };

  // Q_INVOKABLE makes the constructor callable through the meta-object, so a lexer can be created
  // from its class description alone.
  Q_INVOKABLE explicit TSyntAnalyzer(zn::TComponent* owner = nullptr);
  ~TSyntAnalyzer() override;

  // This getter and the eight after it hand out pointers the lexer keeps owning, so callers must
  // not delete them. They are const methods but give access to modifiable objects: a const lexer
  // does not protect its rules from change.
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
  // As casts without checking the type, so a slot of FSpecial may refer only to a TSyntaxFormat.
  // The result is null when no style is set and also while a name is still pending during loading,
  // so callers have to test it.
  TSyntaxFormat* SpecialStyle(TSpecialStyle which) const { return FSpecial[which].As<TSyntaxFormat>(); }
  // Property accessors cannot take an index, so each role gets its own pair that passes a fixed
  // one on. The name property and the style getter of a role share a slot: MarkedBlockStyle and
  // MarkedBlock both read FSpecial[0].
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

  // Returns a reference to the member, not a copy: it shows the new text after SetExtentions and
  // must not be kept beyond the life of the lexer.
  const QString& Extentions() const { return FExtentions; }
  void SetExtentions(const QString& v) { FExtentions = v; }
  const QString& LexerName() const { return FLexerName; }
  void SetLexerName(const QString& v) { FLexerName = v; }
  bool SkipSpaces() const { return FSkipSpaces; }
  // Hands the field itself to SetResetting instead of assigning it, as SetParseEndOfLine does too.
  // The plain setters nearby, such as SetFullRefreshSize, only store the value and tell no client.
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

  // The list holds bare pointers, so a client has to call RemoveClient before it is destroyed; a
  // later notification would otherwise reach a dead object.
  void AddClient(ISyntAnalyzerClient* client);
  void RemoveClient(ISyntAnalyzerClient* client);
  int ClientCount() const { return int(FClients.size()); }
  void AddMasterAnalyzer(TSyntAnalyzer* master);
  void RemoveMasterAnalyzer(TSyntAnalyzer* master);
  // Returns a separate list, so masters may be added or removed while the caller walks it. Its
  // pointers are plain ones and, unlike the entries of FMasters, do not turn null when a master is
  // destroyed.
  std::vector<TSyntAnalyzer*> MasterAnalyzers() const;

  // Whether block analysis may run behind the token pass (cached).
  // Asked for every token: the decided answer is read inline.
  bool IsDeferredBlockAnalysis()
  {
    // dfDeferred answers true at the first test, and dfImmediate fails both tests and answers
    // false, each without a call. Only dfUnknown and dfComputing reach DecideDeferred, so that
    // method must also cope with being asked while a decision is under way.
    return FDeferred == dfDeferred || (FDeferred != dfImmediate && DecideDeferred());
  }
  // Needed after any change that could alter the decision, because a decided answer is returned
  // without looking at the rules again.
  void ForgetDeferredDecision();
  void ResetClients();
  void NotifyFormatChanged();
  // Re-parses the grammar with the token type names and re-resolves the
  // block rules' grammar rules.
  void ParseGramma();

  bool Customize();
  // Static, so one hook serves all lexers; the lexer concerned is passed to it as an argument.
  static TCustomizeHook SetCustomizeHook(TCustomizeHook hook);

  TNotifyEvent OnChange;
  // The two indexes are passed by reference, so a handler can move the bounds of the range. As
  // with the other events, an unassigned one is empty and calling it would throw, so it has to be
  // tested first.
  TBoundDefEvent OnGetStapleRange;
  TBoundDefEvent OnGetCollapseRange;
  TBoundDefEvent OnCloseTextRange;
  // Token length and rule are passed by reference, so a handler can replace both.
  TParseTokenEvent OnParseToken;

protected:
  void Loaded() override;
  // Fires OnChange.
  virtual void Changed();

private:
  enum TDeferred : uint8_t { dfUnknown, dfDeferred, dfImmediate, dfComputing };
  bool DecideDeferred();

  void HookCollections();
  // FSuspended is a count so that suspensions can nest: after two begun and one ended it is 1 and
  // the lexer is still quiet. Each increment needs its decrement on every way out, or the lexer
  // stays quiet for good.
  bool Quiet() const { return FSuspended > 0 || FDestroying; }
  void FormatsChanged(bool removed);
  void BlockRulesChanged(bool removed);
  void RulesChanged();
  void TokenTypeNamesChanged();
  void PruneStyleRefs();
  void PruneBlockRefs();
  void ResolveNames();
  // Declared without a body, so it can be used only where the definition of the template is
  // visible.
  template <class F> void ForEachRule(F f) const;
  bool ComputeDeferred();
  void ClearClients();
  void SetResetting(bool& field, bool v);

  // Members are destroyed in reverse order of declaration, so unless they are reset earlier the
  // rule collections go before FFormats, and the styles outlive the rules that may refer to them.
  // Keep this order when adding members.
  std::unique_ptr<TStylesCollection> FFormats;
  std::unique_ptr<TTokenRuleCollection> FTokenRules;
  std::unique_ptr<TBlockRuleCollection> FBlockRules;
  std::unique_ptr<TCodeTemplates> FCodeTemplates;
  std::unique_ptr<TSubAnalyzerRules> FSubAnalyzers;
  std::unique_ptr<TWideStringList> FSampleText;
  std::unique_ptr<TWideStringList> FTokenTypeNames;
  std::unique_ptr<TGrammaAnalyzer> FGramma;
  std::unique_ptr<TWideStringList> FNotes;
  // The guard inside each reference notices only a destroyed style. One that leaves FFormats alive
  // has to be cleared with Prune.
  TSyntItemRef FSpecial[5];
  QString FExtentions;
  QString FLexerName;
  // The initial values from here on repeat the "default:" class infos above, for example 200 and
  // 50 for the two idle delays. Change both together, or the declared default no longer matches a
  // fresh lexer.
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
  // Guarded pointers: an entry turns null when its master is destroyed but stays in the list, so
  // code walking it has to skip nulls.
  std::vector<QPointer<TSyntAnalyzer>> FMasters;
  TDeferred FDeferred = dfUnknown;
  int FSuspended = 0;
  bool FDestroying = false;
  bool FResetting = false;
  bool FNotifyingFormats = false;
};

} // namespace zn
