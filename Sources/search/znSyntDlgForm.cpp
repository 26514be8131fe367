/*
 * Builds the form, moves texts, options and history between its controls and the caller, and
 * checks the input before an accepting result may close it. The buttons all end in done(), which
 * keeps the form open on an empty search text or a faulty expression. Controls that only the
 * replace kind has stay null in the other kinds, so the code that reads or sets them tests for
 * that first. Signals keep the button states and the highlighting in step with the controls, and
 * keys typed in the boxes pass through eventFilter before the boxes see them.
 */
#include "search/znSyntDlgForm.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "regex/znZRegExpr.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zn {

namespace {

QCheckBox* OptionCheck(const QString& caption, QWidget* parent, QVBoxLayout* layout)
{
  auto* box = new QCheckBox(caption, parent);
  layout->addWidget(box);
  return box;
}

} // namespace

TSyntFindForm::TSyntFindForm(TKind Kind, QWidget* parent) : QDialog(parent), FKind(Kind)
{
  setObjectName(QStringLiteral("SyntFindForm"));
  setWindowTitle(Kind == fkReplace ? QStringLiteral("Replace Text") : QStringLiteral("Find Text"));
  auto* top = new QVBoxLayout(this);

  auto* texts = new QGridLayout;
  auto* findLabel = new QLabel(QStringLiteral("&Text to find:"), this);
  FFindBox = NewSearchTextBox(this, QStringLiteral("FindCombo"));
  findLabel->setBuddy(FFindBox->Widget());
  texts->addWidget(findLabel, 0, 0);
  texts->addWidget(FFindBox->Widget(), 0, 1);
  if (Kind == fkReplace) {
    auto* replaceLabel = new QLabel(QStringLiteral("&Replace with:"), this);
    FReplaceBox = NewSearchTextBox(this, QStringLiteral("ReplaceCombo"));
    replaceLabel->setBuddy(FReplaceBox->Widget());
    texts->addWidget(replaceLabel, 1, 0);
    texts->addWidget(FReplaceBox->Widget(), 1, 1);
    FReplaceBox->KeyTarget()->installEventFilter(this);
  }
  texts->setColumnStretch(1, 1);
  top->addLayout(texts);

  auto* groups = new QGridLayout;
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionList = new QVBoxLayout(options);
  FCase = OptionCheck(QStringLiteral("&Case sensitive"), options, optionList);
  FWholeWord = OptionCheck(QStringLiteral("&Whole words only"), options, optionList);
  FRegExpr = OptionCheck(QStringLiteral("Reg&ular expressions"), options, optionList);
  if (Kind == fkReplace) {
    FPrompt = OptionCheck(QStringLiteral("&Prompt on replace"), options, optionList);
    FTemplate = OptionCheck(QStringLiteral("Replace &with template"), options, optionList);
    FTemplate->setEnabled(false);
    // This connection must come before the one from FRegExpr to UpdateSyntax. Slots run in the
    // order they were connected, and UpdateSyntax reads whether FTemplate is enabled, so the
    // enabled state has to be current by then.
    connect(FRegExpr, &QCheckBox::toggled, FTemplate, &QWidget::setEnabled);
    connect(FTemplate, &QCheckBox::toggled, this, &TSyntFindForm::UpdateSyntax);
  }
  connect(FRegExpr, &QCheckBox::toggled, this, &TSyntFindForm::UpdateSyntax);
  optionList->addStretch();
  groups->addWidget(options, 0, 0);
  groups->addWidget(RadioGroup(QStringLiteral("Direction"), QStringLiteral("Forwar&d"), QStringLiteral("&Backward"),
                               FDirection),
                    0, 1);
  FScopeBox = RadioGroup(QStringLiteral("Scope"), QStringLiteral("&Global"), QStringLiteral("&Selected text"), FScope);
  groups->addWidget(FScopeBox, 1, 0);
  groups->addWidget(RadioGroup(QStringLiteral("Origin"), QStringLiteral("&From cursor"), QStringLiteral("&Entire scope"),
                               FOrigin),
                    1, 1);
  top->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FOk = new QPushButton(QStringLiteral("&OK"), this);
  FOk->setObjectName(QStringLiteral("OkButton"));
  FOk->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  FCancel->setObjectName(QStringLiteral("CancelButton"));
  FSearchAll = new QPushButton(Kind == fkReplace ? QStringLiteral("Replace &All") : QStringLiteral("Search &All"), this);
  FSearchAll->setObjectName(QStringLiteral("SearchAllButton"));
  for (QPushButton* b : {FOk, FSearchAll, FCancel})
    buttons->addWidget(b);
  top->addLayout(buttons);
  connect(FOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FSearchAll, &QPushButton::clicked, this, [this] { done(TBaseFindDialog::kSearchAll); });
  connect(FCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The controls are hidden rather than left out, so FScope and FSearchAll are valid in every kind
  // and the other methods can use them without a null test.
  if (Kind == fkTree) {
    FScopeBox->hide();
    FSearchAll->hide();
  }

  FFindBox->KeyTarget()->installEventFilter(this);
  FFindBox->OnTextChanged = [this] { UpdateButtons(); };
  UpdateButtons();
  FFindBox->Widget()->setFocus();
}

// Makes two exclusive radio buttons with the ids 0 and 1, the first one checked, and passes the
// group back through the reference. Options() and SetOptions() rely on these ids: in the direction
// group, for example, 1 is "Backward". The group is a child of the box and goes with it.
QGroupBox* TSyntFindForm::RadioGroup(const QString& title, const QString& first, const QString& second,
                                     QButtonGroup*& group)
{
  auto* box = new QGroupBox(title, this);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  for (const QString& caption : {first, second}) {
    auto* radio = new QRadioButton(caption, box);
    group->addButton(radio, id++);
    layout->addWidget(radio);
  }
  layout->addStretch();
  group->button(0)->setChecked(true);
  return box;
}

// A template option that is checked but disabled counts as off, here as in Options(), because
// templates need a regular expression.
void TSyntFindForm::UpdateSyntax()
{
  FFindBox->SetSyntax(FRegExpr->isChecked() ? sbRegularExpression : sbPlain);
  if (FReplaceBox)
    FReplaceBox->SetSyntax(FTemplate->isChecked() && FTemplate->isEnabled() ? sbTemplate : sbPlain);
}

void TSyntFindForm::UpdateButtons()
{
  const bool any = !FFindBox->Text().isEmpty();
  FOk->setEnabled(any);
  FSearchAll->setEnabled(any);
}

// Null for an option without a check box, such as direction or scope, and for the two replace
// options when the form does not replace. Callers must test the result.
QCheckBox* TSyntFindForm::OptionBox(TSearchOption Option) const
{
  switch (Option) {
  case ftCaseSensitive: return FCase;
  case ftWholeWordOnly: return FWholeWord;
  case ftRegularExpr: return FRegExpr;
  case ftPromtOnReplace: return FPrompt;
  case ftReplaceTemplate: return FTemplate;
  default: return nullptr;
  }
}

TSearchOptions TSyntFindForm::Options() const
{
  TSearchOptions out;
  // The template option is left out of this loop because being checked is not enough for it; it
  // must be enabled too.
  for (TSearchOption o : {ftCaseSensitive, ftWholeWordOnly, ftRegularExpr, ftPromtOnReplace})
    if (QCheckBox* box = OptionBox(o); box && box->isChecked())
      out |= o;
  if (FTemplate && FTemplate->isChecked() && FTemplate->isEnabled())
    out |= ftReplaceTemplate;
  if (FDirection->checkedId() == 1)
    out |= ftBackward;
  if (FKind != fkTree && FScope->checkedId() == 1)
    out |= ftSelectedText;
  if (FOrigin->checkedId() == 1)
    out |= ftEntireScope;
  return out;
}

void TSyntFindForm::SetOptions(TSearchOptions value)
{
  for (TSearchOption o : {ftCaseSensitive, ftWholeWordOnly, ftRegularExpr, ftPromtOnReplace, ftReplaceTemplate})
    if (QCheckBox* box = OptionBox(o))
      box->setChecked(value.testFlag(o));
  // The wanted button is checked instead of the other being unchecked, since an exclusive group
  // does not let its checked button be switched off directly. In the tree kind the hidden scope
  // button is set as well, but Options() ignores it.
  FDirection->button(value.testFlag(ftBackward) ? 1 : 0)->setChecked(true);
  FScope->button(value.testFlag(ftSelectedText) ? 1 : 0)->setChecked(true);
  FOrigin->button(value.testFlag(ftEntireScope) ? 1 : 0)->setChecked(true);
}

QString TSyntFindForm::SearchText() const { return FFindBox->Text(); }

void TSyntFindForm::SetSearchText(const QString& value)
{
  FFindBox->SetText(value);
  // Selected, so that the first key typed replaces the suggested text.
  FFindBox->SelectAll();
}

QString TSyntFindForm::ReplaceWith() const { return FReplaceBox ? FReplaceBox->Text() : QString(); }

void TSyntFindForm::SetReplaceWith(const QString& value)
{
  if (FReplaceBox)
    FReplaceBox->SetText(value);
}

void TSyntFindForm::SetHistory(const QStringList& history) { FFindBox->SetItems(history); }

void TSyntFindForm::SetReplaceHistory(const QStringList& history)
{
  if (FReplaceBox)
    FReplaceBox->SetItems(history);
}

// Returning without calling QDialog::done keeps the form open. Any result other than the two
// accepting ones leaves as mrCancel and skips the checks, so the form can be cancelled while it
// holds a broken expression. Only a text of no characters counts as blank; spaces are accepted.
void TSyntFindForm::done(int result)
{
  if (result == mrOk || result == TBaseFindDialog::kSearchAll) {
    const QString text = SearchText();
    if (text.isEmpty()) {
      MessageDlg(QStringLiteral("The search string can not be blank."), mtWarning, mbOK);
      return;
    }
    if (FRegExpr->isChecked()) {
      // An expression that does not compile is reported here, with the
      // engine's message and where it found the fault, and the form stays
      // open; nothing is searched.
      try {
        // The compiled object is thrown away at once; it serves only to raise the exception.
        TznRegExpr(text).Compile();
      } catch (const Exception& error) {
        MessageDlg(ErrorTextWithPosition(error), mtError, mbOK);
        FFindBox->Widget()->setFocus();
        return;
      }
    }
  } else {
    result = mrCancel;
  }
  QDialog::done(result);
}

bool TSyntFindForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  TSearchTextBox* box = watched == FFindBox->KeyTarget()                      ? FFindBox
                        : FReplaceBox && watched == FReplaceBox->KeyTarget() ? FReplaceBox
                                                                              : nullptr;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Tested before plain Enter, which would otherwise press OK. This works in the replacement box
  // too, and the break goes to whichever box got the key.
  if (box && enter && key->modifiers().testFlag(Qt::ControlModifier)) {
    box->InsertText(FLineBreak);
    return true;
  }
  if (enter) {
    if (FOk->isEnabled())
      FOk->click();
    // Enter is consumed even when OK is disabled, so it never reaches the box or another button.
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    FCancel->click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace zn
