#pragma once
// The page setup dialog of the editor printer: margins in a chosen unit,
// orientation, colours, header and footer texts with their fonts, the
// print options, the line-number position and font. It edits the values
// it was loaded with and hands them back on OK.
#include "output/znPrint.h"
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zn {

class TSpinSyntaxEdit;

class TAutoCompletePopup;
class TSyntAnalyzer;
class TSyntaxMemo;

class TznPageSetupDlg : public QDialog
{
  Q_OBJECT
public:
  explicit TznPageSetupDlg(QWidget* parent = nullptr);
  ~TznPageSetupDlg() override;

  void LoadFrom(const TznSyntPrinter& printer);
  void StoreTo(TznSyntPrinter& printer) const;
  // The margins parse as numbers; otherwise "Invalid value" is shown, the
  // field takes the focus and the answer is false.
  bool Validate();
  void accept() override;

  // The four margin fields: left, right, top, bottom.
  TSpinSyntaxEdit* Margin(int side) const { return FMargins[size_t(side)]; }
  QComboBox* UnitsBox() const { return FUnits; }
  QComboBox* OrientationBox() const { return FOrientation; }
  QComboBox* ColorsBox() const { return FColors; }
  QComboBox* LineNumbersBox() const { return FLineNumbers; }
  // Small editors in which a field (#NAME#) stands out.
  TSyntaxMemo* HeaderBox() const { return FHeader; }
  TSyntaxMemo* FooterBox() const { return FFooter; }
  // The field lists of the two boxes (Ctrl+Space): the built-in fields,
  // then the printer's user fields.
  TAutoCompletePopup* FieldList(int box) const { return FFieldLists[size_t(box)]; }
  // The option boxes, in the order of TSyntMemoPrintOption, then "Print
  // selection".
  QCheckBox* Option(int index) const { return FOptions[size_t(index)]; }

  // Picks a font (the font dialog; tests replace it).
  std::function<bool(TFont& Font, QWidget* Parent)> ChooseFont;

private:
  void UnitsChanged(int index);
  static QString FormatMargin(double value);

  std::array<TSpinSyntaxEdit*, 4> FMargins{};
  QComboBox* FUnits = nullptr;
  QComboBox* FOrientation = nullptr;
  QComboBox* FColors = nullptr;
  QComboBox* FLineNumbers = nullptr;
  // The boxes' lexer outlives them (they refer to it).
  std::unique_ptr<TSyntAnalyzer> FFieldLexer;
  TSyntaxMemo* FHeader = nullptr;
  TSyntaxMemo* FFooter = nullptr;
  std::array<TAutoCompletePopup*, 2> FFieldLists{};
  std::array<QCheckBox*, 7> FOptions{};
  TFont FFontHeader, FFontFooter, FFontLineNumbers;
  // The unit the margin fields show now.
  int FShownUnits = puInch;
};

// Makes the editor printer's PageSetup show this dialog.
void InstallPageSetupDialog();

} // namespace zn
