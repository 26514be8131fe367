#pragma once
// The go-to-line dialog: a position as "line" or "line:column" (1-based),
// checked against the line count, with a process-wide history of the
// positions entered (oldest first, at most kGotoHistoryLimit).
#include <QDialog>
#include <QStringList>


namespace zn {

class TSyntaxComboBox;

constexpr int kGotoHistoryLimit = 20;

// Reads a position text. Answers the message that rejects it (empty when it
// is valid); on success Line and Column are replaced by what the text gives
// (Column only when the text has one).
QString ParseGotoPosition(const QString& Text, int LineCount, int& Line, int& Column);

// The history, oldest first; a confirmed text moves to its end.
const QStringList& GotoLineHistory();
void AddGotoLineHistory(const QString& Text);
void ClearGotoLineHistory();

class TznGotoLineDlg : public QDialog
{
  Q_OBJECT

public:
  TznGotoLineDlg(int LineCount, QWidget* parent = nullptr);

  TSyntaxComboBox* PositionCombo() const { return FCombo; }
  QString PositionText() const;
  void SetPositionText(const QString& value);
  void accept() override;

protected:
  // Enter in the box confirms and Esc cancels, as in a line edit.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TSyntaxComboBox* FCombo = nullptr;
  int FLineCount;
};

// Shows the dialog with "line:column"; on OK answers true and sets both.
bool ShowGotoLine(int& Line, int& Column, int LineCount, QWidget* Parent = nullptr);

} // namespace zn
