#pragma once
// The dialog "Editor Options": the editor settings the program keeps, as
// check boxes (the option flags, overwrite mode, right margin, gutter and
// line numbers) and number edits (right margin, block indent, undo limit,
// gutter width), the tab stops and the font. The controls hold the copy:
// the editor is read once and written only by ApplyTo.
#include "editor/znSyntMemo.h"
#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QLineEdit;

namespace zn {

class TFontNameBox;
class TSpinSyntaxEdit;

class TEditorOptionsDlg : public QDialog
{
  Q_OBJECT

public:
  explicit TEditorOptionsDlg(const TCustomSyntaxMemo& source, QWidget* parent = nullptr);

  // Controls by their caption (without "&"), for tests and the localizer.
  QCheckBox* Box(const QString& caption) const;
  TSpinSyntaxEdit* Number(const QString& caption) const;
  QLineEdit* TabStops() const { return FTabStops; }
  TFontNameBox* FontName() const { return FFontName; }
  TSpinSyntaxEdit* FontSize() const { return FFontSize; }

  // Writes every setting of the dialog to editor.
  void ApplyTo(TCustomSyntaxMemo& editor) const;
  // Closes with OK unless the tab stops name a column twice; then the
  // message is shown and the dialog stays.
  void accept() override;

private:
  void AddBoxes(QGridLayout& grid, const TCustomSyntaxMemo& source);
  void AddNumbers(QFormLayout& form, const TCustomSyntaxMemo& source);

  // One entry per option flag and per boolean or integer property.
  std::vector<QCheckBox*> FFlagBoxes;
  std::vector<QCheckBox*> FPathBoxes;
  std::vector<TSpinSyntaxEdit*> FNumbers;
  QLineEdit* FTabStops;
  TFontNameBox* FFontName;
  TSpinSyntaxEdit* FFontSize;
};

// What OK does with a confirmed dialog; by default it writes the dialog to
// the editor it was opened on.
using TEditorOptionsApply = std::function<void(const TEditorOptionsDlg& dialog, TCustomSyntaxMemo& editor)>;
// Installs the dialog of the editor options action.
void InstallEditorOptionsDialog(TEditorOptionsApply apply = {});

} // namespace zn
