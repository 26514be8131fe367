#include "dialogs/znAutoReplaceDlg.h"
#include "dialogs/znMarkLexer.h"
#include "editor/znSyntMemo.h"
#include "search/znAutoReplace.h"
#include "syntax/znSyntAnal.h"
#include "text/znMemoStrings.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace zn {

namespace {

// A lexer whose only rule picks out the separator character.
std::unique_ptr<TSyntAnalyzer> SeparatorLexer(QChar separator)
{
  TSyntaxFormat* style = nullptr;
  auto lexer = MarkLexer(QStringLiteral("Separator"), QString::asprintf("\\x%02x", unsigned(separator.unicode())), style);
  style->SetBgColor(TColor(0x80E0FF)); // a light orange, BGR
  return lexer;
}

} // namespace

TAutoReplaceDlg::TAutoReplaceDlg(TSyntAutoReplace& target, QWidget* parent) : QDialog(parent), FTarget(target)
{
  setWindowTitle(QStringLiteral("Auto Replace Items"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(options);
  auto option = [&](const char* caption, bool value, int row, int column) {
    auto* box = new QCheckBox(QLatin1String(caption), options);
    box->setChecked(value);
    grid->addWidget(box, row, column);
    return box;
  };
  FEnabled = option("&Enabled", target.Enabled(), 0, 0);
  FIgnoreCase = option("&Ignore Case", target.IgnoreCase(), 0, 1);
  FMaintainCase = option("&Maintain Case", target.MaintainCase(), 0, 2);
  FCaseConsistancy = option("C&ase Consistency", target.CaseConsistancy(), 1, 0);
  FSmartReplace = option("&Smart Replace", target.SmartReplace(), 1, 1);
  layout->addWidget(options);

  FEditor = new TSyntaxMemo(this);
  if (target.Separator().unicode() > u' ') {
    FLexer = SeparatorLexer(target.Separator());
    FEditor->SetSyntaxAnalyzer(FLexer.get());
  }
  FEditor->SetText(target.Items().join(QStringLiteral("\r\n")));
  FEditor->Lines().ClearUndo();
  layout->addWidget(FEditor, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TAutoReplaceDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 480);
}

TAutoReplaceDlg::~TAutoReplaceDlg()
{
  // The editor refers to the lexer: it goes first.
  delete FEditor;
}

QCheckBox* TAutoReplaceDlg::Option(const QString& caption) const
{
  for (QCheckBox* box : findChildren<QCheckBox*>())
    if (box->text() == caption)
      return box;
  return nullptr;
}

void TAutoReplaceDlg::Apply()
{
  FTarget.SetEnabled(FEnabled->isChecked());
  FTarget.SetIgnoreCase(FIgnoreCase->isChecked());
  FTarget.SetMaintainCase(FMaintainCase->isChecked());
  FTarget.SetCaseConsistancy(FCaseConsistancy->isChecked());
  FTarget.SetSmartReplace(FSmartReplace->isChecked());
  QStringList lines;
  for (int i = 0; i < FEditor->LineCount(); ++i)
    lines << FEditor->Lines().Get(i);
  // The editor's last line is empty after a final line break.
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  FTarget.SetItems(lines);
}

void TAutoReplaceDlg::accept()
{
  Apply();
  QDialog::accept();
}

void InstallAutoReplaceDialog()
{
  SetAutoReplaceDialog([](TSyntAutoReplace& copy) {
    TAutoReplaceDlg dialog(copy);
    return dialog.exec() == QDialog::Accepted;
  });
}

} // namespace zn
