#pragma once
// External highlighters: components attached to one editor that find ranges
// of its text by rules of their own, independently of the lexer, keep them
// in step with edits and paint them with a style of their own.
//
// The scan runs in idle time: a 200 ms one-shot timer starts it after the
// last change, and it then examines the text one block of 200 characters
// per turn of the event loop, so typing is never held up. Invariants:
// - every found range lies inside the text and found ranges do not overlap;
// - the text below FScannedUpTo has been examined, except the stretches
//   listed in FPending (merged when they touch), which are examined again
//   before the scan goes on;
// - FBusy is true exactly while a scan is in progress (between its first
//   block and its last one).
#include "editor/znSyntMemoPlugins.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "services/znExtHighlightRanges.h"
#include "text/znLists.h"
#include "text/znTextView.h"
#include <QTimer>
#include <functional>
#include <memory>

namespace zn {

class TCustomSyntaxMemo;
class TSyntStyles;
class TznRegExpr;
class THyperlinkRule;
class THyperlinkHighlighter;

class TCustomHighlighter : public TSyntMemoPlugin, public ITextChangeClient, public IStyleProvider,
                           public IKeyMouseHandler
{
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive STORED true)
  Q_CLASSINFO("default:Active", "True")
  Q_PROPERTY(bool Highlighting READ Highlighting WRITE SetHighlighting STORED true)
  Q_CLASSINFO("default:Highlighting", "True")
  Q_PROPERTY(bool AutoRun READ AutoRun WRITE SetAutoRun STORED true)
  Q_CLASSINFO("default:AutoRun", "True")
  Q_PROPERTY(zn::TSyntaxFormat* Style READ Style STORED true)
  Q_PROPERTY(zn::TSyntStyles* Styles READ Styles WRITE SetStyles STORED true)

public:
  // Characters examined per step, and the idle delay before a scan.
  static constexpr int BlockSize = 200;
  static constexpr int TimerInterval = 200;

  explicit TCustomHighlighter(TComponent* owner = nullptr);
  ~TCustomHighlighter() override;

  TCustomSyntaxMemo* Editor() const { return SyntMemo(); }
  // Another editor: the results are cleared, the highlighter moves its
  // plug-in entry and, with AutoRun, starts its timer.
  void SetEditor(TCustomSyntaxMemo* value) { SetSyntMemo(value); }
  void SetSyntMemo(TCustomSyntaxMemo* value) override;
  bool Active() const { return FActive; }
  // Off clears the results; on restarts the timer (with AutoRun).
  void SetActive(bool value);
  bool Highlighting() const { return FHighlighting; }
  void SetHighlighting(bool value);
  bool AutoRun() const { return FAutoRun; }
  void SetAutoRun(bool value) { FAutoRun = value; }
  TSyntaxFormat* Style() const { return FStyle.get(); }
  void SetStyle(const TSyntaxFormat& value) { FStyle->Assign(value); }
  TSyntStyles* Styles() const { return FStyles.Get(); }
  void SetStyles(TSyntStyles* value);

  // -- results
  int FoundRangeCount() const { return FFound.Count(); }
  THltRange* FoundRanges(int index) const { return FFound.Items(index); }
  THltRange* FoundRangeAt(int pos) const;
  // The editor's text of the range at pos; empty without one.
  QString FoundTextAt(int pos) const;
  // (start, end) of the range at pos, or (0, 0).
  std::pair<int, int> FoundBoundsAt(int pos) const;
  int ScannedUpTo() const { return FScannedUpTo; }
  int PendingCount() const { return FPending.Count(); }
  bool Busy() const { return FBusy; }
  bool TimerActive() const { return FTimer.isActive(); }

  // Forgets every result: the next scan starts from the beginning.
  virtual void ClearResults();
  // Runs the scan: with yield it goes on block by block from the event
  // loop; without, it examines everything pending now.
  virtual void Run(bool yield);
  // Stops and starts the idle timer.
  void RestartTimer();

  // -- hooks
  void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) override;
  int GetStyleEntries(int Pos, TStyleEntries& StyleList) override;
  void PrepareUpTo(int Pos) override;
  bool HandleKey(quint16 Key) override;
  bool HandleMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
  void GetCursor(int X, int Y, Qt::KeyboardModifiers Shift, Qt::CursorShape& Cursor) override;

protected:
  // Examines [Start, End) (1-based, End exclusive) of Text and answers the
  // 0-based offset up to which the text has now been examined: at least
  // End - 1, more when the last item examined runs past End. The base
  // examines nothing.
  virtual int CheckText(const TTextView& Text, int Start, int End);
  // Adds a found range; nothing for an empty one. Ranges found before that
  // it overlaps are dropped.
  void AddFoundRange(int Start, int End, int StyleIndex);
  void AddFoundRange(std::unique_ptr<THltRange> range);
  // Deletes found range index.
  void DeleteFoundRange(int index) { FFound.Delete(index); }
  // The text position under a viewport point when it lies on a character.
  bool TextPosAtPoint(int X, int Y, int& Pos) const;
  void Repaint() const;

private:
  // One block of the scan; false when nothing is left to examine.
  bool Step(bool yield);
  void StepFromEventLoop();
  void FinishScan();

  std::unique_ptr<TSyntaxFormat> FStyle;
  TComponentRef<TSyntStyles> FStyles;
  TFoundRanges FFound;
  TRangeList FPending{true};
  int FScannedUpTo = 0;
  bool FActive = true;
  bool FHighlighting = true;
  bool FAutoRun = true;
  bool FBusy = false;
  QTimer FTimer;
  // Drives the blocks of a running scan from the event loop.
  QTimer FStepTimer;
};

// One rule of a hyperlink highlighter. Its expression always runs case-
// insensitive, greedy, multi-line, with white space and comments ignored
// and with the dot stopping at line breaks.
class THyperlinkRule : public TSyntCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Expression READ Expression WRITE SetExpression STORED true)
  Q_CLASSINFO("kind:Expression", "wide")
  Q_PROPERTY(QString ShellCommand READ ShellCommand WRITE SetShellCommand STORED true)
  Q_CLASSINFO("kind:ShellCommand", "wide")
  Q_PROPERTY(int StyleIndex READ StyleIndex WRITE SetStyleIndex STORED true)
  Q_CLASSINFO("default:StyleIndex", "-1")

public:
  static constexpr uint16_t Modifiers = 1 | 8 | 16 | 32; // i g m x
  // The matching steps one attempt may take. A link costs about two steps
  // per character, so links of a few thousand characters are found, while
  // a text where every position starts a long failing match (a line of
  // dot-separated letters) cannot hold up a scan step.
  static constexpr int MaxSteps = 8192;

  Q_INVOKABLE explicit THyperlinkRule(zn::TCollection* collection = nullptr);
  ~THyperlinkRule() override;

  QString ItemKindName() const override { return QStringLiteral("Rule"); }
  QString Expression() const;
  // An expression that does not compile is reported and stored anyway (it
  // then never matches).
  void SetExpression(const QString& value);
  // The replacement template giving the text to open; empty: the link
  // cannot be opened.
  const QString& ShellCommand() const { return FShellCommand; }
  void SetShellCommand(const QString& value);
  int StyleIndex() const { return FStyleIndex; }
  void SetStyleIndex(int value);
  void Assign(const TPersistent& source) override;

  // The length of the anchored match at the 1-based pos; 0 for none and
  // when matching fails.
  int MatchAt(const TTextView& text, int pos);
  // The command for the last successful MatchAt on the same text.
  QString CommandText(const TTextView& text) const;

private:
  std::unique_ptr<TznRegExpr> FRegExpr;
  QString FShellCommand;
  int FStyleIndex = -1;
};

class THyperlinkRuleCollection : public TSyntCollectionOf<THyperlinkRule>
{
  Q_OBJECT

public:
  explicit THyperlinkRuleCollection(THyperlinkHighlighter* owner);
};

// A link found by a rule, with the text that opens it (empty when the rule
// has no command).
struct THyperlinkRange : THltRange
{
  THyperlinkRange(int startPos, int endPos, THyperlinkRule* rule, QString command)
    : THltRange(startPos, endPos, rule->StyleIndex()), Command(std::move(command)), Rule(rule) {}
  QString Command;
  THyperlinkRule* Rule;
};

class THyperlinkHighlighter : public TCustomHighlighter
{
  Q_OBJECT
  Q_PROPERTY(zn::THyperlinkRuleCollection* Rules READ Rules STORED true)

public:
  using TExecuteHltRule = std::function<void(THyperlinkHighlighter* Sender, THyperlinkRange* Range, bool Handled)>;

  Q_INVOKABLE explicit THyperlinkHighlighter(zn::TComponent* owner = nullptr);
  ~THyperlinkHighlighter() override;

  THyperlinkRuleCollection* Rules() const { return FRules.get(); }
  THyperlinkRange* LinkAt(int pos) const { return static_cast<THyperlinkRange*>(FoundRangeAt(pos)); }
  // Tells OnExecute, then opens the range's command as a link; false when
  // the rule has no command.
  virtual bool ExecuteLink(THyperlinkRange* range);

  // Ctrl and any button over a link opens it.
  bool HandleMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;

  TExecuteHltRule OnExecute;

protected:
  int CheckText(const TTextView& Text, int Start, int End) override;

private:
  int MatchOne(const TTextView& text, int pos);
  std::unique_ptr<THyperlinkRuleCollection> FRules;
};

// Adds the four rules of a document's link highlighter: web addresses with
// a scheme, web addresses beginning with "www", e-mail addresses with and
// without "mailto:".
void AddDocumentLinkRules(THyperlinkHighlighter& highlighter);

} // namespace zn
