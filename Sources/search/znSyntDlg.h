#pragma once
// Find and replace: the text finder and the components built on it.
// TTextFinder knows the search text and options and finds a match in a text;
// TBaseFindDialog adds histories, the not-found handling and the dialog
// exchange; TSyntFindDialog searches an editor and TSyntReplaceDialog
// replaces in it; TznFindInTreeDialog searches the node texts of a tree.
//
// Positions inside the finder are 1-based; a search range (start, end) is
// inclusive at both ends, a match (start, end) has an exclusive end. The
// editor's offsets are 0-based.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/znPersistent.h"
#include "text/znTextView.h"
#include <QAbstractItemView>
#include <QFlags>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QModelIndex;
class QWidget;

namespace zn {

class TCustomSyntaxMemo;
class TznRegExpr;
class TSyntFindForm;

namespace SearchTypes {
Q_NAMESPACE
enum TSearchOption : uint16_t {
  ftCaseSensitive = 1u << 0, ftWholeWordOnly = 1u << 1, ftBackward = 1u << 2, ftSelectedText = 1u << 3,
  ftEntireScope = 1u << 4, ftRegularExpr = 1u << 5, ftPromtOnReplace = 1u << 6, ftReplaceTemplate = 1u << 7
};
Q_DECLARE_FLAGS(TSearchOptions, TSearchOption)
Q_FLAG_NS(TSearchOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSearchOptions)
} // namespace SearchTypes
using namespace SearchTypes;

// The settings form of a history: entries joined by CR LF, each code unit
// 0-31, "#" and "$" as "#XX", above 255 as "$XXXX", the rest as itself.
QString EncodeHistory(const QStringList& history);
QStringList DecodeHistory(const QString& text);

// A finder message with its "%s" replaced by the text.
QString FormatFindMessage(const QString& message, const QString& text);

// The text as the plain search compares it: a locale-aware equality of
// equal-length pieces, ignoring case or not. Exposed for the tests that
// prove the fast scan against it.
bool LocaleSameText(const TTextView& text, int pos, QStringView pattern, bool ignoreCase);

class TTextFinder : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString FindText READ FindText WRITE SetFindText STORED true)
  Q_PROPERTY(zn::SearchTypes::TSearchOptions Flags READ Flags WRITE SetFlags STORED true)
  Q_CLASSINFO("default:Flags", "[]")

public:
  Q_INVOKABLE explicit TTextFinder(zn::TComponent* owner = nullptr);
  ~TTextFinder() override;

  QString FindText() const { return FFindText; }
  void SetFindText(const QString& value) { FFindText = value; }
  TSearchOptions Flags() const { return FFlags; }
  void SetFlags(TSearchOptions value) { FFlags = value; }

  // Searches the attached control; the base finds nothing.
  virtual bool Search(bool All, bool Backward, bool FromCaret);
  bool FindNext() { return Search(false, false, true); }
  bool FindPrevious() { return Search(false, true, true); }
  bool FindAll() { return Search(true, false, false); }
  bool FindFirst() { return Search(false, false, false); }
  bool FindLast() { return Search(false, true, false); }
  bool FindAgain() { return Search(false, FFlags.testFlag(ftBackward), true); }

  // The anchored test at the 1-based Pos: the match length, or -1.
  int MatchAt(const TTextView& Text, int Pos);
  // Finds a match in [Start, End] (1-based, inclusive); on success Start
  // and End become the match (End exclusive).
  bool FindInString(const TTextView& Text, int& Start, int& End, int CodePage, bool Backward);
  bool FindInString(const QString& Text, int& Start, int& End, int CodePage, bool Backward)
  {
    return FindInString(TTextView(Text), Start, End, CodePage, Backward);
  }
  // The last expression search ran out of the engine's step budget.
  bool BudgetExceeded() const { return FBudgetExceeded; }
  // The expression object of the last regular-expression search (null
  // before the first); its last match feeds substitution templates.
  TznRegExpr* RegExpr() const { return FRegExpr.get(); }

protected:
  // The empty-match guard, kept aside while a search looks ahead.
  int LastMatchPos() const { return FLastMatch; }
  void SetLastMatchPos(int value) { FLastMatch = value; }

private:
  bool WholeWordOk(const TTextView& Text, int Pos, int Length) const;
  int PlainMatchAt(const TTextView& Text, int Pos) const;
  bool FindPlain(const TTextView& Text, int& Start, int& End, bool Backward);
  bool FindRegExpr(const TTextView& Text, int& Start, int& End, int CodePage, bool Backward);
  void PrepareRegExpr(int CodePage);

  QString FFindText;
  TSearchOptions FFlags;
  std::unique_ptr<TznRegExpr> FRegExpr;
  // Where the previous match began (forward) or ended (backward); 0: none.
  int FLastMatch = 0;
  bool FBudgetExceeded = false;
};

class TBaseFindDialog : public TTextFinder
{
  Q_OBJECT
  Q_PROPERTY(QString NoSearchMsg READ NoSearchMsg WRITE SetNoSearchMsg STORED true)
  Q_PROPERTY(QString EncHistory READ EncHistory WRITE SetEncHistory STORED true)

public:
  using TOnFindEvent = std::function<void(TBaseFindDialog* Sender, int StartPos, int EndPos, bool Accept)>;
  using TNotifyEvent = std::function<void(TBaseFindDialog* Sender)>;
  using TOnShowFindDialog = std::function<void(TBaseFindDialog* Sender, int& ModalResult)>;

  Q_INVOKABLE explicit TBaseFindDialog(zn::TComponent* owner = nullptr);

  QString NoSearchMsg() const { return FNoSearchMsg; }
  void SetNoSearchMsg(const QString& value) { FNoSearchMsg = value; }
  QStringList& History() { return FHistory; }
  const QStringList& History() const { return FHistory; }
  QString EncHistory() const { return EncodeHistory(FHistory); }
  void SetEncHistory(const QString& value) { FHistory = DecodeHistory(value); }

  // The modal result of the dialog (or of OnShowDialog): mrOk, mrCancel or
  // kSearchAll.
  static constexpr int kSearchAll = 100;
  virtual int ShowDialog();
  static void AddToHistory(const QString& Text, QStringList& List);

  TOnFindEvent OnFind;
  TNotifyEvent OnNotFound;
  TOnShowFindDialog OnShowDialog;

protected:
  virtual TSyntFindForm* CreateDialog();
  virtual void SetupDialog(TSyntFindForm& Form);
  virtual void ReadDialog(TSyntFindForm& Form);
  virtual bool DoFind(int StartPos, int EndPos);
  virtual void DoNotFound();
  // The control to repaint and focus around the not-found message.
  virtual QWidget* TargetControl() const { return nullptr; }
  // Reports that an expression ran out of its step budget.
  void ReportBudgetExceeded();

private:
  QString FNoSearchMsg;
  QStringList FHistory;
};

class TSyntFindDialog : public TBaseFindDialog, public ISearchCommands
{
  Q_OBJECT
  Q_PROPERTY(bool AutoFill READ AutoFill WRITE SetAutoFill STORED true)
  Q_CLASSINFO("default:AutoFill", "True")
  Q_PROPERTY(bool SelectResult READ SelectResult WRITE SetSelectResult STORED true)
  Q_CLASSINFO("default:SelectResult", "False")
  Q_PROPERTY(bool KeepSelection READ KeepSelection WRITE SetKeepSelection STORED true)
  Q_CLASSINFO("default:KeepSelection", "False")
  Q_PROPERTY(bool CenterFinding READ CenterFinding WRITE SetCenterFinding STORED true)
  Q_CLASSINFO("default:CenterFinding", "False")
  Q_PROPERTY(bool CycleSearch READ CycleSearch WRITE SetCycleSearch STORED true)
  Q_CLASSINFO("default:CycleSearch", "False")
  Q_PROPERTY(QString CycleSearchMsg READ CycleSearchMsg WRITE SetCycleSearchMsg STORED true)
  Q_PROPERTY(bool FocusOnFound READ FocusOnFound WRITE SetFocusOnFound STORED true)
  Q_CLASSINFO("default:FocusOnFound", "True")

public:
  using TOnNeedCycleSearch = std::function<void(TSyntFindDialog* Sender, bool& ContinueSearch)>;

  Q_INVOKABLE explicit TSyntFindDialog(zn::TComponent* owner = nullptr);
  ~TSyntFindDialog() override;

  TCustomSyntaxMemo* Control() const { return FControl; }
  // Leaves the previous editor's plug-in list and joins the new one's.
  void SetControl(TCustomSyntaxMemo* value);
  bool AutoFill() const { return FAutoFill; }
  void SetAutoFill(bool value) { FAutoFill = value; }
  bool SelectResult() const { return FSelectResult; }
  void SetSelectResult(bool value) { FSelectResult = value; }
  bool KeepSelection() const { return FKeepSelection; }
  void SetKeepSelection(bool value) { FKeepSelection = value; }
  bool CenterFinding() const { return FCenterFinding; }
  void SetCenterFinding(bool value) { FCenterFinding = value; }
  bool CycleSearch() const { return FCycleSearch; }
  void SetCycleSearch(bool value) { FCycleSearch = value; }
  QString CycleSearchMsg() const { return FCycleSearchMsg; }
  void SetCycleSearchMsg(const QString& value) { FCycleSearchMsg = value; }
  bool FocusOnFound() const { return FFocusOnFound; }
  void SetFocusOnFound(bool value) { FFocusOnFound = value; }

  bool Search(bool All, bool Backward, bool FromCaret) override;
  // Shows the dialog and searches the scope it sets.
  void Execute() override;
  bool SearchScope(bool All);

  // -- the editor's search commands
  bool Replaces() const override { return false; }
  QString FindText() const override { return TTextFinder::FindText(); }
  void SetFindText(const QString& value) override { TTextFinder::SetFindText(value); }
  bool FindNext() override { return TTextFinder::FindNext(); }
  bool FindPrevious() override { return TTextFinder::FindPrevious(); }
  bool FindAll() override { return TTextFinder::FindAll(); }
  bool FindFirst() override { return TTextFinder::FindFirst(); }
  bool FindLast() override { return TTextFinder::FindLast(); }
  bool FindAgain() override { return TTextFinder::FindAgain(); }

  TOnNeedCycleSearch OnNeedCycleSearch;

protected:
  struct TSearchRange
  {
    int StartPos = 0;
    int EndPos = 0;
  };

  // Finds (or, in the replace component, replaces) in [Start, End].
  virtual bool SearchRange(int Start, int End, bool& Prompt, bool& All, bool Backward);
  virtual bool DoNeedCycleSearch();
  TSyntFindForm* CreateDialog() override;
  void SetupDialog(TSyntFindForm& Form) override;
  QWidget* TargetControl() const override;
  // Moves the caret to the match and marks or selects it.
  void ShowMatch(int Start, int End, bool Backward);
  // Switches the editor's soPersistentBlocks on for its lifetime when asked
  // to keep the selection and the option is off.
  class TKeepSelectionScope;
  void BuildScope(bool Backward);

  // Scope ranges of one search (1-based, inclusive), in text order, and
  // the one being searched. Invariant: FCurrentRange is -1 exactly when no
  // search runs, else an index into FRanges.
  std::vector<TSearchRange> FRanges;
  int FCurrentRange = -1;
  bool FCancelled = false;

private:
  QPointer<TCustomSyntaxMemo> FControl;
  bool FAutoFill = true;
  bool FSelectResult = false;
  bool FKeepSelection = false;
  bool FCenterFinding = false;
  bool FCycleSearch = false;
  QString FCycleSearchMsg;
  bool FFocusOnFound = true;
};

class TSyntReplaceDialog : public TSyntFindDialog
{
  Q_OBJECT
  Q_PROPERTY(QString ReplaceText READ ReplaceText WRITE SetReplaceText STORED true)
  Q_PROPERTY(QString EncReplaceHistory READ EncReplaceHistory WRITE SetEncReplaceHistory STORED true)
  Q_PROPERTY(QString ReplacePrompt READ ReplacePrompt WRITE SetReplacePrompt STORED true)
  Q_PROPERTY(bool AutoPosPrompt READ AutoPosPrompt WRITE SetAutoPosPrompt STORED true)
  Q_CLASSINFO("default:AutoPosPrompt", "True")

public:
  using TOnReplaceTextEvent = std::function<void(TSyntReplaceDialog* Sender, const QString& Source, QString& ReplaceWith)>;

  Q_INVOKABLE explicit TSyntReplaceDialog(zn::TComponent* owner = nullptr);

  QString ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const QString& value) { FReplaceText = value; }
  QStringList& ReplaceHistory() { return FReplaceHistory; }
  const QStringList& ReplaceHistory() const { return FReplaceHistory; }
  QString EncReplaceHistory() const { return EncodeHistory(FReplaceHistory); }
  void SetEncReplaceHistory(const QString& value) { FReplaceHistory = DecodeHistory(value); }
  QString ReplacePrompt() const { return FReplacePrompt; }
  void SetReplacePrompt(const QString& value) { FReplacePrompt = value; }
  bool AutoPosPrompt() const { return FAutoPosPrompt; }
  void SetAutoPosPrompt(bool value) { FAutoPosPrompt = value; }

  bool Replaces() const override { return true; }

  // Where the prompt box goes: above the match (Match: its screen point,
  // LineHeight: the caret line's height), else below it, kept on Screen.
  static QPoint PromptPosition(QPoint Match, int LineHeight, QSize Box, const QRect& Screen);

  TOnReplaceTextEvent OnReplaceText;

protected:
  bool SearchRange(int Start, int End, bool& Prompt, bool& All, bool Backward) override;
  TSyntFindForm* CreateDialog() override;
  void SetupDialog(TSyntFindForm& Form) override;
  void ReadDialog(TSyntFindForm& Form) override;
  // Asks whether to replace the match at the 0-based Start: mrYes, mrNo,
  // mrCancel or mrAll.
  virtual int PromptReplace(const QString& Text, int Start);

private:
  // Replaces [Start, Start + Length) (0-based); false when the editor
  // refused it (read-only text), and then nothing changed.
  bool ReplaceMatch(int Start, int Length, int& NewLength);
  // The replacement of the match just found at the 0-based Start.
  QString ReplacementFor(const TTextView& Text, int Start, int Length);
  // Replaces every match in [Start, End] with one edit; the number of
  // replacements, or -1 when the editor refused (nothing changed then).
  int ReplaceSpan(int Start, int End, int& Counted);
  void ShiftRanges(int Start, int Delta);

  QString FReplaceText;
  QStringList FReplaceHistory;
  QString FReplacePrompt;
  bool FAutoPosPrompt = true;
};

// Searches the node texts of a tree view in its full depth-first order.
class TznFindInTreeDialog : public TBaseFindDialog
{
  Q_OBJECT

public:
  Q_INVOKABLE explicit TznFindInTreeDialog(zn::TComponent* owner = nullptr);

  QAbstractItemView* Control() const { return FControl; }
  void SetControl(QAbstractItemView* value) { FControl = value; }

  void Execute();
  bool Search(bool All, bool Backward, bool FromCaret) override;
  bool MatchNode(const QModelIndex& Node);

protected:
  TSyntFindForm* CreateDialog() override;
  QWidget* TargetControl() const override;

private:
  QPointer<QAbstractItemView> FControl;
  QPersistentModelIndex FLastNode;
};

// Depth-first order over all nodes of a model (children of collapsed
// nodes too): the next or previous node, invalid past either end.
QModelIndex NextTreeNode(const QAbstractItemModel& Model, const QModelIndex& Node);
QModelIndex PrevTreeNode(const QAbstractItemModel& Model, const QModelIndex& Node);
// The 0-based position of the node in that order.
int AbsoluteTreeIndex(const QAbstractItemModel& Model, const QModelIndex& Node);

} // namespace zn
