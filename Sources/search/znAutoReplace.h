#pragma once
// Auto-replace: an editor plug-in that corrects a word when the user
// finishes it (a space, a line break, or what the activation expression
// accepts), looking it up in a table of wrong words and their
// replacements. It also answers two commands: correct the word at the
// caret, and correct every word of the text.
//
// A correction made while typing is applied once the command that typed
// the finishing character is done, so that it is an undo step of its own.
#include "editor/znSyntMemoPlugins.h"
#include "search/znAutoReplaceItems.h"
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace zn {

class TznRegExpr;

class TSyntAutoReplace : public TSyntMemoPlugin, public ICommandHandler, public ITextChangeClient
{
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems STORED true)
  Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator STORED true)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled STORED true)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(bool IgnoreCase READ IgnoreCase WRITE SetIgnoreCase STORED true)
  Q_CLASSINFO("default:IgnoreCase", "True")
  Q_PROPERTY(bool MaintainCase READ MaintainCase WRITE SetMaintainCase STORED true)
  Q_CLASSINFO("default:MaintainCase", "True")
  Q_PROPERTY(bool CaseConsistancy READ CaseConsistancy WRITE SetCaseConsistancy STORED true)
  Q_CLASSINFO("default:CaseConsistancy", "True")
  Q_PROPERTY(bool SmartReplace READ SmartReplace WRITE SetSmartReplace STORED true)
  Q_CLASSINFO("default:SmartReplace", "False")
  Q_PROPERTY(QString ActivateExpression READ ActivateExpression WRITE SetActivateExpression STORED true)
  Q_PROPERTY(int CorrCurCmd READ CorrCurCmd WRITE SetCorrCurCmd STORED true)
  Q_CLASSINFO("default:CorrCurCmd", "704")
  Q_PROPERTY(int CorrAllCmd READ CorrAllCmd WRITE SetCorrAllCmd STORED true)
  Q_CLASSINFO("default:CorrAllCmd", "705")
  // Older streams hold keys for the two commands; they are read and
  // ignored (they read as their default, so they are never written).
  Q_PROPERTY(int CorrCurKey READ IgnoredKey WRITE SetIgnoredKey STORED true)
  Q_CLASSINFO("default:CorrCurKey", "0")
  Q_PROPERTY(int CorrAllKey READ IgnoredKey WRITE SetIgnoredKey STORED true)
  Q_CLASSINFO("default:CorrAllKey", "0")

public:
  // APos: offset of the text to be replaced; Accept false keeps it.
  using TOnAutoReplaceEvent =
    std::function<void(TSyntAutoReplace* Sender, int APos, const QString& AWord, QString& AReplace, bool& Accept)>;
  using TCheckCharEvent = std::function<void(TSyntAutoReplace* Sender, QChar C, bool& IsWord)>;

  Q_INVOKABLE explicit TSyntAutoReplace(zn::TComponent* owner = nullptr);
  ~TSyntAutoReplace() override;

  QStringList Items() const { return FTable.Items(); }
  void SetItems(const QStringList& value) { FTable.SetItems(value); }
  QChar Separator() const { return FTable.Separator(); }
  void SetSeparator(QChar value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool IgnoreCase() const { return FTable.IgnoreCase(); }
  void SetIgnoreCase(bool value) { FTable.SetIgnoreCase(value); }
  bool MaintainCase() const { return FTable.MaintainCase; }
  void SetMaintainCase(bool value) { FTable.MaintainCase = value; }
  bool CaseConsistancy() const { return FTable.CaseConsistancy; }
  void SetCaseConsistancy(bool value) { FTable.CaseConsistancy = value; }
  bool SmartReplace() const { return FSmartReplace; }
  void SetSmartReplace(bool value) { FSmartReplace = value; }
  const QString& ActivateExpression() const { return FActivateExpression; }
  void SetActivateExpression(const QString& value);
  int CorrCurCmd() const { return FCorrCurCmd; }
  void SetCorrCurCmd(int value) { FCorrCurCmd = value; }
  int CorrAllCmd() const { return FCorrAllCmd; }
  void SetCorrAllCmd(int value) { FCorrAllCmd = value; }
  const TAutoReplaceTable& Table() const { return FTable; }

  // A letter, digit or underscore, then OnCheckChar may change the answer.
  virtual bool IsWordChar(QChar C);
  // The word around offset: false when there is none.
  bool FindWordBounds(int Offset, int& Start, int& End);
  bool Lookup(const QString& Word, QString& Replacement) const { return FTable.Lookup(Word, Replacement); }
  // Corrects the word around offset; Delta receives the length change.
  bool CorrectWordAt(int Offset, int& Delta);
  bool CorrectCurrent();
  // One update of the editor; answers the number of corrections.
  int CorrectAll();
  // The items dialog on a copy; see SetAutoReplaceDialog.
  bool Customize();

  // The ".ari" file: one item per line.
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName) const;

  void Assign(const TPersistent& Source) override;

  // -- plug-in hooks
  void ExecuteCommand(int Command, void* Data, bool& Handled) override;
  void AfterExecuteCommand(int Command, void* Data, bool& Handled) override;
  void IsCommandEnabled(int Command, void* Data, bool& Enabled) override;
  void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) override;
  void SetSyntMemo(TCustomSyntaxMemo* value) override;

  TOnAutoReplaceEvent OnAutoReplace;
  TCheckCharEvent OnCheckChar;

private:
  int IgnoredKey() const { return 0; }
  void SetIgnoredKey(int) {}
  bool Activates(int Pos, int Count);
  // Replaces [Start, Start + Length) after asking OnAutoReplace.
  bool ReplaceWord(int Start, int Length, QString Replacement, int& Delta);
  // Runs the correction the last insertion asked for, if any.
  void CorrectPending();

  TAutoReplaceTable FTable;
  bool FEnabled = true;
  bool FSmartReplace = false;
  QString FActivateExpression;
  std::unique_ptr<TznRegExpr> FActivateRegExpr;
  int FCorrCurCmd = 704;
  int FCorrAllCmd = 705;
  // A finished word waiting for its correction: the insertion that
  // finished it (offset and length), or Pos -1.
  struct TPending
  {
    int Pos = -1;
    int Count = 0;
  };
  TPending FPending;
  bool FCorrecting = false;
};

// The dialog Customize opens; the dialogs layer installs it. It edits the
// copy and answers whether the user confirmed.
using TAutoReplaceDialog = std::function<bool(TSyntAutoReplace& Copy)>;
void SetAutoReplaceDialog(TAutoReplaceDialog dialog);

} // namespace zn
