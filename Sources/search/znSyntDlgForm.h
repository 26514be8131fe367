#pragma once
// The find and replace form: search box, options, direction, scope and
// origin, and the buttons. The replace kind adds the replacement box and
// its two options; the tree kind hides the scope and "Search &All".
#include "search/znSyntDlg.h"
#include "search/znSyntDlgBox.h"
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zn {

class TSyntFindForm : public QDialog
{
  Q_OBJECT

public:
  enum TKind : uint8_t { fkFind, fkReplace, fkTree };

  explicit TSyntFindForm(TKind Kind, QWidget* parent = nullptr);

  TKind Kind() const { return FKind; }
  TSearchTextBox* FindBox() const { return FFindBox; }
  // Null unless the form replaces.
  TSearchTextBox* ReplaceBox() const { return FReplaceBox; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* SearchAllButton() const { return FSearchAll; }
  QCheckBox* OptionBox(TSearchOption Option) const;
  // The line break Ctrl+Enter inserts into the search box.
  void SetLineBreak(const QString& value) { FLineBreak = value; }

  // The option set the controls show; only the bits the form has.
  TSearchOptions Options() const;
  void SetOptions(TSearchOptions value);
  QString SearchText() const;
  void SetSearchText(const QString& value);
  QString ReplaceWith() const;
  void SetReplaceWith(const QString& value);
  void SetHistory(const QStringList& history);
  void SetReplaceHistory(const QStringList& history);

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QGroupBox* RadioGroup(const QString& title, const QString& first, const QString& second, QButtonGroup*& group);
  void UpdateButtons();
  // The boxes highlight expressions and templates while their options
  // are on.
  void UpdateSyntax();

  TKind FKind;
  QString FLineBreak = QStringLiteral("\r\n");
  // Children of the form.
  TSearchTextBox* FFindBox = nullptr;
  TSearchTextBox* FReplaceBox = nullptr;
  QCheckBox* FCase = nullptr;
  QCheckBox* FWholeWord = nullptr;
  QCheckBox* FRegExpr = nullptr;
  QCheckBox* FPrompt = nullptr;
  QCheckBox* FTemplate = nullptr;
  QButtonGroup* FDirection = nullptr;
  QButtonGroup* FScope = nullptr;
  QButtonGroup* FOrigin = nullptr;
  QGroupBox* FScopeBox = nullptr;
  QPushButton* FOk = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FSearchAll = nullptr;
};

} // namespace zn
