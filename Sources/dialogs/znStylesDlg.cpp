/*
 * Edits a collection of text styles on a private copy and carries the result to the target on OK.
 * The list row is the index into FCopy, and Current turns it into the style that the other methods
 * work on. Selecting a row runs ShowStyle, which fills the controls; changing a control runs
 * StoreStyle, which writes back to the copy and refreshes the preview. FLoading keeps the first
 * path from triggering the second. With FEditList set, styles can also be added, deleted and
 * renamed; otherwise only their looks change.
 */
#include "dialogs/znStylesDlg.h"
#include "dialogs/znActions.h"
#include "dialogs/znDlgParts.h"
#include "edits/znEdits.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntAnalCollections.h"
#include "syntax/znSyntManager.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zn {

namespace {

const QString kPreviewText = QStringLiteral("AaBbYyZz 0123 {}[]();");

} // namespace

TStylesDlg::TStylesDlg(TStylesCollection& target, bool editList, const QString& title, QWidget* parent)
  : QDialog(parent), FTarget(target), FCopy(std::make_unique<TStylesCollection>()), FEditList(editList)
{
  setObjectName(QStringLiteral("StylesDlg"));
  setWindowTitle(title);
  setModal(true);
  FCopy->Assign(target);

  FList = new QListWidget(this);
  FList->setObjectName(QStringLiteral("StyleList"));
  FFontName = new TFontNameBox(this);
  FFontName->setObjectName(QStringLiteral("FontName"));
  FFontSize = NewNumberEdit(1, 200, this);
  FFontSize->setObjectName(QStringLiteral("FontSize"));
  FBold = new QCheckBox(QStringLiteral("&Bold"), this);
  FItalic = new QCheckBox(QStringLiteral("&Italic"), this);
  FUnderline = new QCheckBox(QStringLiteral("&Underline"), this);
  FStrikeOut = new QCheckBox(QStringLiteral("S&trike-out"), this);
  FTextColor = new TColorButton(QStringLiteral("Te&xt Colour"), false, this);
  FTextColor->setObjectName(QStringLiteral("TextColor"));
  FBackColor = new TColorButton(QStringLiteral("Bac&kground"), true, this);
  FBackColor->setObjectName(QStringLiteral("BackColor"));
  FPreview = new QLabel(kPreviewText, this);
  FPreview->setObjectName(QStringLiteral("Preview"));
  FPreview->setAutoFillBackground(true);
  FPreview->setFrameShape(QFrame::StyledPanel);
  FPreview->setMinimumHeight(48);
  FPreview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* form = new QFormLayout;
  // FName exists only in this mode, so the other methods test it for null before use.
  if (FEditList) {
    FName = new QLineEdit(this);
    FName->setObjectName(QStringLiteral("StyleName"));
    form->addRow(QStringLiteral("&Name:"), FName);
    // textEdited reports typing only, not setText, so showing a style's name does not store it
    // again.
    connect(FName, &QLineEdit::textEdited, this, [this] { StoreStyle(); });
  }
  form->addRow(QStringLiteral("&Font:"), FFontName);
  form->addRow(QStringLiteral("&Size:"), FFontSize);
  auto* styles = new QHBoxLayout;
  for (QCheckBox* box : {FBold, FItalic, FUnderline, FStrikeOut}) {
    styles->addWidget(box);
    // toggled also fires when ShowStyle sets a box from code, which is why StoreStyle checks
    // FLoading.
    connect(box, &QCheckBox::toggled, this, [this] { StoreStyle(); });
  }
  form->addRow(styles);
  auto* colors = new QHBoxLayout;
  colors->addWidget(FTextColor);
  colors->addWidget(FBackColor);
  form->addRow(colors);
  form->addRow(QStringLiteral("Preview:"), FPreview);

  auto* left = new QVBoxLayout;
  left->addWidget(FList);
  if (FEditList) {
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("AddButton"));
    auto* del = new QPushButton(QStringLiteral("&Delete"), this);
    del->setObjectName(QStringLiteral("DeleteButton"));
    for (QPushButton* b : {add, del}) {
      // Keeps Enter in an edit field from pressing Add or Delete.
      b->setAutoDefault(false);
      row->addWidget(b);
    }
    left->addLayout(row);
    connect(add, &QPushButton::clicked, this, &TStylesDlg::AddStyle);
    connect(del, &QPushButton::clicked, this, &TStylesDlg::DeleteStyle);
  }
  auto* right = new QVBoxLayout;
  right->addLayout(form);
  right->addStretch();
  auto* panes = new QHBoxLayout;
  panes->addLayout(left, 2);
  panes->addLayout(right, 3);
  QDialogButtonBox* buttons = NewOkCancelButtons(*this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addWidget(buttons);
  resize(640, 400);

  connect(FList, &QListWidget::currentRowChanged, this, [this] { ShowStyle(); });
  connect(FFontName, &QFontComboBox::currentFontChanged, this, [this] { StoreStyle(); });
  FFontSize->OnChange = [this](TCustomSyntaxMemo*) { StoreStyle(); };
  FTextColor->OnColorPicked = [this](TColorButton*) { StoreStyle(); };
  FBackColor->OnColorPicked = [this](TColorButton*) { StoreStyle(); };

  // The handlers are connected by now, so selecting the first row already shows it. The explicit
  // ShowStyle covers an empty collection, where no row can become current and the controls must be
  // disabled.
  FillList();
  Select(0);
  ShowStyle();
}

TStylesDlg::~TStylesDlg() = default;

// Rows must stay in the order of FCopy. Rebuilding drops the selection, so AddStyle and
// DeleteStyle select a row afterwards.
void TStylesDlg::FillList()
{
  FList->clear();
  for (int i = 0; i < FCopy->Count(); ++i)
    FList->addItem(FCopy->Items(i)->DisplayName());
}

// Null when no row is selected or the row has no style behind it; callers must test for that.
TSyntaxFormat* TStylesDlg::Current() const
{
  const int row = FList->currentRow();
  return row >= 0 && row < FCopy->Count() ? FCopy->Items(row) : nullptr;
}

void TStylesDlg::Select(int index) { FList->setCurrentRow(index); }

// The caption is compared with its "&" included: "&Bold" finds the box, "Bold" gives null.
QCheckBox* TStylesDlg::StyleBox(const QString& caption) const
{
  for (QCheckBox* box : {FBold, FItalic, FUnderline, FStrikeOut})
    if (box->text() == caption)
      return box;
  return nullptr;
}

void TStylesDlg::ShowStyle()
{
  const TSyntaxFormat* style = Current();
  // Setting the controls one by one fires their change signals. Without this flag the first change
  // would store a mixture of the new style's values and the previous style's remaining ones.
  FLoading = true;
  for (QWidget* w : std::initializer_list<QWidget*>{FFontName, FFontSize, FBold, FItalic, FUnderline, FStrikeOut,
                                                     FTextColor, FBackColor})
    w->setEnabled(style != nullptr);
  if (FName)
    FName->setEnabled(style != nullptr);
  // Without a style the controls keep their last contents and are merely disabled.
  if (style) {
    const TFont& font = style->Font();
    FFontName->ShowFont(font);
    FFontSize->SetValue(font.Size());
    FBold->setChecked(font.Style().testFlag(fsBold));
    FItalic->setChecked(font.Style().testFlag(fsItalic));
    FUnderline->setChecked(font.Style().testFlag(fsUnderline));
    FStrikeOut->setChecked(font.Style().testFlag(fsStrikeOut));
    FTextColor->SetColor(font.Color());
    FBackColor->SetColor(style->BgColor());
    if (FName)
      FName->setText(style->DisplayName());
  }
  FLoading = false;
  UpdatePreview();
}

void TStylesDlg::StoreStyle()
{
  TSyntaxFormat* style = Current();
  if (FLoading || !style)
    return;
  // Works on a copy of the style's font, so attributes that have no control here are kept.
  TFont font = style->Font();
  font.SetName(FFontName->NameFor(font));
  // A size that is not above zero, as may occur while typing, leaves the old one in place.
  if (const int size = NumberOf(*FFontSize); size > 0)
    font.SetSize(size);
  TFontStyles flags;
  flags.setFlag(fsBold, FBold->isChecked());
  flags.setFlag(fsItalic, FItalic->isChecked());
  flags.setFlag(fsUnderline, FUnderline->isChecked());
  flags.setFlag(fsStrikeOut, FStrikeOut->isChecked());
  font.SetStyle(flags);
  font.SetColor(FTextColor->Color());
  style->SetFont(font);
  style->SetBgColor(FBackColor->Color());
  // An empty name is not stored, so the style keeps its last one while the field is being retyped.
  // The list row is updated directly, because a refill would lose the selection.
  if (FName && !FName->text().isEmpty() && FName->text() != style->DisplayName()) {
    style->SetDisplayName(FName->text());
    FList->currentItem()->setText(style->DisplayName());
  }
  UpdatePreview();
}

void TStylesDlg::UpdatePreview()
{
  const TSyntaxFormat* style = Current();
  // Starting from the application's palette each time prevents colours of the previously shown
  // style from lingering.
  QPalette palette = QApplication::palette();
  if (style) {
    FPreview->setFont(FontToQFont(style->Font()));
    const QColor text = ColorToQColor(style->Font().Color());
    const QColor back = ColorToQColor(style->BgColor());
    if (text.isValid())
      palette.setColor(QPalette::WindowText, text);
    // A background that gives no valid colour is shown as the normal base colour; an invalid text
    // colour likewise leaves the default.
    palette.setColor(QPalette::Window, back.isValid() ? back : palette.color(QPalette::Base));
  }
  FPreview->setPalette(palette);
}

void TStylesDlg::AddStyle()
{
  if (!FEditList)
    return;
  // Added before the current row is examined, so Count already includes the new style; the test
  // against Count - 1 keeps it from being copied onto itself.
  TSyntaxFormat* style = FCopy->Add();
  // A new style starts from the chosen one's look under a name of its own.
  if (const int row = FList->currentRow(); row >= 0 && row < FCopy->Count() - 1)
    style->Assign(*FCopy->Items(row));
  QString name;
  // Counts up until the name is free: with three styles before the call it tries "Style4", then
  // "Style5" if that is taken. The empty name forces the first round.
  for (int n = FCopy->Count(); name.isEmpty() || FCopy->ItemByName(name) != nullptr; ++n)
    name = QStringLiteral("Style%1").arg(n);
  style->SetDisplayName(name);
  FillList();
  Select(FCopy->Count() - 1);
}

void TStylesDlg::DeleteStyle()
{
  const int row = FList->currentRow();
  if (!FEditList || row < 0 || row >= FCopy->Count())
    return;
  FCopy->Delete(row);
  FillList();
  // Stays at the same row, or moves up if the last one went: deleting row 2 of three selects row
  // 1. Deleting the only style gives -1, no selection.
  Select(std::min(row, FCopy->Count() - 1));
  // Called directly because the row number may be the same as before although another style now
  // stands there.
  ShowStyle();
}

void TStylesDlg::Apply()
{
  // An editable list may differ in length and order, so the whole collection is replaced.
  if (FEditList) {
    FTarget.Assign(*FCopy);
    return;
  }
  // The lexer's rules hold its style items: those items take the new
  // looks, none is replaced.
  Q_ASSERT(FTarget.Count() == FCopy->Count());
  // Bounded by both counts, since the assertion checks nothing in builds where Qt's assertions are
  // disabled.
  for (int i = 0; i < FTarget.Count() && i < FCopy->Count(); ++i)
    FTarget.Items(i)->Assign(*FCopy->Items(i));
}

// The target is written only here; cancelling discards the copy together with the dialog.
void TStylesDlg::accept()
{
  Apply();
  QDialog::accept();
}

void InstallStylesDialogs()
{
  // Lexer styles are opened with a fixed list, user styles below with an editable one. Both
  // callbacks return true only after the target has been updated.
  SetLexerStylesDialog([](TSyntAnalyzer& lexer) {
    TStylesDlg dialog(*lexer.Formats(), false, QStringLiteral("Syntax Highlighting - %1").arg(lexer.LexerName()),
                      QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
  SetUserStylesDialog([](TSyntStyles& styles) {
    TStylesDlg dialog(*styles.Styles(), true, QStringLiteral("User Styles"), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
}

} // namespace zn
