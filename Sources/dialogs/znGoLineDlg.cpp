/*
 * Asks for a target position and hands it back as line and column. ShowGotoLine fills the box with
 * the present position, runs the dialog, and on OK records the text and parses it into the
 * caller's variables. The dialog's accept runs the same parser first, so text that fails keeps the
 * dialog open and never reaches the history. The history is one list shared by all dialogs in the
 * process.
 */
#include "dialogs/znGoLineDlg.h"
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "input/znSyntMemoKeys.h"
#include "platform/znErrors.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {

namespace {

QStringList& History()
{
  // Created on first use and kept until the program ends.
  static QStringList history;
  return history;
}

bool ToInt(const QString& text, int& value)
{
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  if (ok)
    value = v;
  return ok;
}

} // namespace

QString ParseGotoPosition(const QString& Text, int LineCount, int& Line, int& Column)
{
  const qsizetype colon = Text.indexOf(u':');
  // Works on copies, so rejected text leaves the caller's Line and Column as they were. With 100
  // lines, "12:5" gives 12 and 5, "12" gives 12 and keeps the old column, and "200" is refused.
  // Both "12:" and ":5" fail, because an empty part is not a number.
  int column = Column, line = Line;
  if (colon >= 0 && !ToInt(Text.mid(colon + 1), column))
    return QStringLiteral("Invalid column number.");
  if (!ToInt(colon >= 0 ? Text.left(colon) : Text, line))
    return QStringLiteral("Invalid line number.");
  if (line < 1 || line > LineCount)
    return QStringLiteral("Line number must be between 1 and %1").arg(LineCount);
  Line = line;
  Column = column;
  return {};
}

const QStringList& GotoLineHistory() { return History(); }

void AddGotoLineHistory(const QString& Text)
{
  QStringList& history = History();
  // Runs backwards so that removing an entry does not shift those still to be checked.
  for (qsizetype i = history.size() - 1; i >= 0; --i)
    if (history[i].compare(Text, Qt::CaseInsensitive) == 0)
      history.removeAt(i);
  history.append(Text);
  while (history.size() > kGotoHistoryLimit)
    history.removeFirst();
}

void ClearGotoLineHistory() { History().clear(); }

TznGotoLineDlg::TznGotoLineDlg(int LineCount, QWidget* parent) : QDialog(parent), FLineCount(LineCount)
{
  setObjectName(QStringLiteral("znGotoLineDlg"));
  setWindowTitle(QStringLiteral("Go to Line Number"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Enter new position:"), this);
  FCombo = new TSyntaxComboBox(this);
  FCombo->setObjectName(QStringLiteral("PositionCombo"));
  FCombo->SetKeyMapping(std::make_unique<TSyntMemoKeys>(SyntaxEditsRes().CtrlKeyMapping()));
  // The combo box receives the keys first, so Enter and Esc have to be caught on their way to it.
  FCombo->installEventFilter(this);
  label->setBuddy(FCombo);
  // The list shows the newest first.
  const QStringList& history = History();
  FCombo->SetItems(QStringList(history.rbegin(), history.rend()));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(FCombo);
  layout->addWidget(buttons);
  FCombo->setFocus();
}

QString TznGotoLineDlg::PositionText() const { return FCombo->Text(); }

void TznGotoLineDlg::SetPositionText(const QString& value)
{
  FCombo->SetText(value);
  // Selected text is replaced by the first key typed.
  FCombo->SelectAll();
}

bool TznGotoLineDlg::eventFilter(QObject* watched, QEvent* event)
{
  // While the list is dropped down, Enter and Esc are left to it, so they do not close the whole
  // dialog.
  if (watched == FCombo && event->type() == QEvent::KeyPress && !FCombo->IsDroppedDown()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TznGotoLineDlg::accept()
{
  // These values only serve the check; ShowGotoLine parses the text again for the result.
  int line = 1, column = 1;
  const QString error = ParseGotoPosition(PositionText(), FLineCount, line, column);
  if (!error.isEmpty()) {
    MessageDlg(error, mtError, mbOK, QStringLiteral("Error"));
    return;
  }
  QDialog::accept();
}

bool ShowGotoLine(int& Line, int& Column, int LineCount, QWidget* Parent)
{
  TznGotoLineDlg dialog(LineCount, Parent);
  dialog.SetPositionText(QStringLiteral("%1:%2").arg(Line).arg(Column));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const QString text = dialog.PositionText();
  AddGotoLineHistory(text);
  // The result needs no check, as accept passed the same text with the same line count. Without a
  // column in the text, the caller's Column stays.
  ParseGotoPosition(text, LineCount, Line, Column);
  return true;
}

} // namespace zn
