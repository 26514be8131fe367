#pragma once
// The style dialogs: a list of styles and, for the chosen one, its font
// (family, size, bold, italic, underline, strike-out), text colour,
// background colour and a preview line. "Syntax Highlighting" edits a
// lexer's styles (the list itself is fixed: the lexer's rules refer to its
// styles); "User Styles" edits the user style collection and can also add,
// delete and rename styles. Both work on a copy that OK assigns back.
#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zn {

class TColorButton;
class TFontNameBox;
class TSpinSyntaxEdit;
class TStylesCollection;
class TSyntaxFormat;

class TStylesDlg : public QDialog
{
  Q_OBJECT

public:
  // editList offers Add, Delete and a name edit.
  TStylesDlg(TStylesCollection& target, bool editList, const QString& title, QWidget* parent = nullptr);
  ~TStylesDlg() override;

  // The copy being edited; the target is untouched until Apply.
  TStylesCollection& Styles() const { return *FCopy; }
  QListWidget* List() const { return FList; }
  // The chosen style of the copy, or null.
  TSyntaxFormat* Current() const;
  void Select(int index);

  // Controls of the chosen style, for tests and keyboard users.
  TFontNameBox* FontName() const { return FFontName; }
  TSpinSyntaxEdit* FontSize() const { return FFontSize; }
  QCheckBox* StyleBox(const QString& caption) const;
  TColorButton* TextColor() const { return FTextColor; }
  TColorButton* BackColor() const { return FBackColor; }
  QLineEdit* StyleName() const { return FName; }
  QLabel* Preview() const { return FPreview; }

  // Reads the controls into the chosen style; the controls call it on
  // every change, so the preview follows.
  void StoreStyle();
  void AddStyle();
  void DeleteStyle();

  // Assigns the copy to the target; OK does it.
  void Apply();
  void accept() override;

private:
  void ShowStyle();
  void UpdatePreview();
  void FillList();

  TStylesCollection& FTarget;
  std::unique_ptr<TStylesCollection> FCopy;
  const bool FEditList;
  // While the controls are being filled from a style, their change
  // signals must not write back into it.
  bool FLoading = false;
  QListWidget* FList;
  QLineEdit* FName = nullptr;
  TFontNameBox* FFontName;
  TSpinSyntaxEdit* FFontSize;
  QCheckBox* FBold;
  QCheckBox* FItalic;
  QCheckBox* FUnderline;
  QCheckBox* FStrikeOut;
  TColorButton* FTextColor;
  TColorButton* FBackColor;
  QLabel* FPreview;
};

// Installs the "Syntax Highlighting" and "User Styles" dialogs of the
// customize actions.
void InstallStylesDialogs();

} // namespace zn
