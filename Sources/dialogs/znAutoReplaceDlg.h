#pragma once
// The dialog "Auto Replace Items": the auto-replace switches and an editor
// holding the table, one item per line, with the separator highlighted.
#include <QDialog>
#include <memory>

class QCheckBox;

namespace zn {

class TSyntAutoReplace;
class TSyntAnalyzer;
class TSyntaxMemo;

class TAutoReplaceDlg : public QDialog
{
  Q_OBJECT

public:
  explicit TAutoReplaceDlg(TSyntAutoReplace& target, QWidget* parent = nullptr);
  ~TAutoReplaceDlg() override;
  TSyntaxMemo* Editor() const { return FEditor; }
  QCheckBox* Option(const QString& caption) const;
  // Copies the switches and the lines to the component; OK does it.
  void Apply();
  void accept() override;

private:
  TSyntAutoReplace& FTarget;
  std::unique_ptr<TSyntAnalyzer> FLexer;
  TSyntaxMemo* FEditor;
  QCheckBox* FEnabled;
  QCheckBox* FIgnoreCase;
  QCheckBox* FMaintainCase;
  QCheckBox* FCaseConsistancy;
  QCheckBox* FSmartReplace;
};

void InstallAutoReplaceDialog();

} // namespace zn
