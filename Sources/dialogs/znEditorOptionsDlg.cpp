/*
 * Copies an editor's settings into controls, lets the user change them and writes them back on
 * request. Static tables drive most of it: each row of flags, boolean paths and number paths
 * yields one control, and ApplyTo later pairs controls with rows by index. Tab stops and font are
 * handled apart because they are not table rows. accept tries the tab stop text before the dialog
 * closes, and the installed action calls ApplyTo, or the host's own function, only after that.
 */
#include "dialogs/znEditorOptionsDlg.h"
#include "dialogs/znActions.h"
#include "dialogs/znDlgParts.h"
#include "edits/znEdits.h"
#include "editor/znTabList.h"
#include "platform/gui/znGraphics.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "services/znPropPaths.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zn {

namespace {

struct TFlagRow
{
  const char* Caption;
  TSyntaxMemoOption Flag;
};

// The order here is the order of FFlagBoxes, which ApplyTo relies on. A new flag needs only a new
// row, as the boxes and the layout are derived from the table.
const TFlagRow kFlags[] = {
  {"Auto indent", soAutoIndentMode},
  {"Backspace unindents", soBackUnindent},
  {"Keep caret in text", soKeepCaretInText},
  {"Smart caret", soSmartCaret},
  {"Typing replaces the selection", soOverwriteBlocks},
  {"Persistent blocks", soPersistentBlocks},
  {"Column blocks", soEnableBlockSel},
  {"Double click selects the line", soDoubleClickLine},
  {"Drag and drop text", soDragText},
  {"Group undo", soGroupUndo},
  {"Copy as RTF", soCopyAsRTF},
  {"Keep trailing blanks", soKeepTrailingBlanks},
  {"Undo after save", soUndoAfterSave},
  {"Scroll beyond the last line", soScrollLastLine},
  {"Hide mouse cursor while typing", soHideCursorOnType},
};

// Properties reached by path from the editor, the same paths the
// settings file stores.
struct TPathRow
{
  const char* Caption;
  const char* Path;
  int Min, Max;
};

// Min and Max are not read for the boolean rows; AddBoxes uses only the caption and the path.
const TPathRow kBoolPaths[] = {
  {"Overwrite mode", "ReplaceMode", 0, 0},
  {"Show right margin", "ShowRightMargin", 0, 0},
  {"Show gutter", "Gutter.Visible", 0, 0},
  {"Show line numbers", "LineNumbers.Visible", 0, 0},
};

// Min and Max become the limits of the number edit built for the row.
const TPathRow kNumberPaths[] = {
  {"Right margin", "RightMargin", 1, 1000},
  {"Block indent", "BlockIndent", 1, 64},
  {"Undo limit", "UndoLimit", 0, 1000000},
  {"Gutter width", "Gutter.Width", 0, 400},
};

// Finds the property behind a dotted path such as "Gutter.Visible". The path has to lead to a
// property of the editor, because the callers dereference the result straight away.
std::optional<TPropRef> PathOf(const TCustomSyntaxMemo& editor, const char* path)
{
  // Reading does not change the editor; the path walker wants a plain
  // object to start from.
  auto* root = const_cast<TCustomSyntaxMemo*>(&editor);
  const std::optional<TPropRef> ref = FindPathProperty(ResolvePropPath(root, nullptr, QLatin1String(path)));
  Q_ASSERT(ref);
  return ref;
}

QString Stripped(const QString& caption) { return QString(caption).remove(u'&'); }

} // namespace

TEditorOptionsDlg::TEditorOptionsDlg(const TCustomSyntaxMemo& source, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("EditorOptionsDlg"));
  setWindowTitle(QStringLiteral("Editor Options"));
  setModal(true);

  auto* boxes = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(boxes);
  AddBoxes(*grid, source);

  auto* values = new QGroupBox(QStringLiteral("Values"), this);
  auto* form = new QFormLayout(values);
  AddNumbers(*form, source);
  FTabStops = new QLineEdit(source.TabList()->AsString(), this);
  FTabStops->setObjectName(QStringLiteral("TabStops"));
  FTabStops->setToolTip(QStringLiteral("Tab positions, separated by blanks; the last step repeats"));
  form->addRow(QStringLiteral("&Tab stops:"), FTabStops);
  const TFont font = source.GetFont();
  FFontName = new TFontNameBox(this);
  FFontName->setObjectName(QStringLiteral("FontName"));
  // ShowFont remembers the family the box really displays, which ApplyTo needs to tell a user's
  // choice from a substitute.
  FFontName->ShowFont(font);
  form->addRow(QStringLiteral("&Font:"), FFontName);
  FFontSize = NewNumberEdit(1, 200, this);
  FFontSize->setObjectName(QStringLiteral("FontSize"));
  FFontSize->SetValue(font.Size());
  form->addRow(QStringLiteral("Font si&ze:"), FFontSize);

  QDialogButtonBox* buttons = NewOkCancelButtons(*this);
  auto* panes = new QHBoxLayout;
  panes->addWidget(boxes);
  panes->addWidget(values);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addWidget(buttons);
}

void TEditorOptionsDlg::AddBoxes(QGridLayout& grid, const TCustomSyntaxMemo& source)
{
  int row = 0;
  // Half the boxes, rounded up, so the first column takes the odd one: 15 flags and 4 paths give
  // (19 + 1) / 2 = 10 rows. Box 12 then lands in row 12 % 10 = 2, column 12 / 10 = 1. The row
  // counter runs on across both loops, so the path boxes follow the flags without a gap.
  const int half = int(std::size(kFlags) + std::size(kBoolPaths) + 1) / 2;
  auto place = [&](QCheckBox* box) {
    grid.addWidget(box, row % half, row / half);
    ++row;
  };
  for (const TFlagRow& f : kFlags) {
    auto* box = new QCheckBox(QLatin1String(f.Caption), this);
    box->setChecked(source.Options().testFlag(f.Flag));
    FFlagBoxes.push_back(box);
    place(box);
  }
  for (const TPathRow& p : kBoolPaths) {
    auto* box = new QCheckBox(QLatin1String(p.Caption), this);
    box->setChecked(PathOf(source, p.Path)->Read().toBool());
    FPathBoxes.push_back(box);
    place(box);
  }
}

void TEditorOptionsDlg::AddNumbers(QFormLayout& form, const TCustomSyntaxMemo& source)
{
  for (const TPathRow& p : kNumberPaths) {
    TSpinSyntaxEdit* edit = NewNumberEdit(p.Min, p.Max, this);
    edit->setObjectName(QLatin1String(p.Path));
    edit->SetValue(PathOf(source, p.Path)->Read().toInt());
    // Number() finds the edit by this name, since a spin edit has no caption of its own; the
    // object name holds the path instead.
    edit->setAccessibleName(QLatin1String(p.Caption));
    FNumbers.push_back(edit);
    form.addRow(QLatin1String(p.Caption) + u':', edit);
  }
}

// Compares captions with "&" removed, so a mnemonic in the box text does not matter, but the
// argument has to come without one. Flag boxes are searched before path boxes; an unknown caption
// gives null.
QCheckBox* TEditorOptionsDlg::Box(const QString& caption) const
{
  for (const auto* list : {&FFlagBoxes, &FPathBoxes})
    for (QCheckBox* box : *list)
      if (Stripped(box->text()) == caption)
        return box;
  return nullptr;
}

TSpinSyntaxEdit* TEditorOptionsDlg::Number(const QString& caption) const
{
  for (TSpinSyntaxEdit* edit : FNumbers)
    if (edit->accessibleName() == caption)
      return edit;
  return nullptr;
}

void TEditorOptionsDlg::ApplyTo(TCustomSyntaxMemo& editor) const
{
  Q_ASSERT(FFlagBoxes.size() == std::size(kFlags) && FPathBoxes.size() == std::size(kBoolPaths)
           && FNumbers.size() == std::size(kNumberPaths));
  // Starts from the editor's present options, so flags that have no box here keep their state.
  TSyntaxMemoOptions options = editor.Options();
  for (size_t i = 0; i < std::size(kFlags); ++i)
    options.setFlag(kFlags[i].Flag, FFlagBoxes[i]->isChecked());
  editor.SetOptions(options);
  for (size_t i = 0; i < std::size(kBoolPaths); ++i)
    PathOf(editor, kBoolPaths[i].Path)->Write(FPathBoxes[i]->isChecked());
  for (size_t i = 0; i < std::size(kNumberPaths); ++i)
    PathOf(editor, kNumberPaths[i].Path)->Write(NumberOf(*FNumbers[i]));
  // SetAsString throws on text it rejects. accept has already tried the same text, so after OK
  // this is not expected to fail.
  editor.TabList()->SetAsString(FTabStops->text());
  TFont font = editor.GetFont();
  // NameFor gets the target editor's font, so if the user left the family alone, this editor keeps
  // its own font name even when it is not the one the dialog was filled from.
  font.SetName(FFontName->NameFor(font));
  if (const int size = NumberOf(*FFontSize); size > 0)
    font.SetSize(size);
  editor.SetFont(font);
}

void TEditorOptionsDlg::accept()
{
  try {
    // A throwaway list parses the text, so a bad entry is caught while the editor is still
    // untouched. The focus moves to the field before the message, ready for correction.
    TTabList check;
    check.SetAsString(FTabStops->text());
  } catch (const Exception& e) {
    FTabStops->setFocus();
    ShowError(e.Message());
    return;
  }
  QDialog::accept();
}

void InstallEditorOptionsDialog(TEditorOptionsApply apply)
{
  // The lambda keeps its own copy of apply, as it runs long after this function has returned. It
  // answers false on Cancel, with the editor unchanged.
  SetEditorOptionsDialog([apply](TCustomSyntaxMemo& editor) {
    TEditorOptionsDlg dialog(editor, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    if (apply)
      apply(dialog, editor);
    else
      dialog.ApplyTo(editor);
    return true;
  });
}

} // namespace zn
