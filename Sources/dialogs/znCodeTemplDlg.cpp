#include "dialogs/znCodeTemplDlg.h"
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "syntax/znSyntAnalRules.h"
#include "text/znMemoStrings.h"
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zn {

void CheckTemplateName(const TCodeTemplates& templates, const QString& name, const TCodeTemplate* self)
{
  if (name.isEmpty())
    throw Exception(QStringLiteral("Shortcut name can not be empty"));
  for (const QChar c : name)
    if (c.unicode() <= 32)
      throw Exception(QStringLiteral("Shortcut name can not contain Space charecters"));
  for (int i = 0; i < templates.Count(); ++i) {
    const TCodeTemplate* other = templates.Items(i);
    if (other != self && other->Name().compare(name, Qt::CaseInsensitive) == 0)
      throw Exception(QStringLiteral("Shortcut name \"%1\" is already used").arg(name));
  }
}

// ------------------------------------------------------------ name dialog

TAddTemplateDlg::TAddTemplateDlg(QWidget* parent) : QDialog(parent)
{
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  FName = new QLineEdit(this);
  FName->setObjectName(QStringLiteral("ShortcutName"));
  FDescription = new QLineEdit(this);
  FDescription->setObjectName(QStringLiteral("Description"));
  form->addRow(QStringLiteral("&Shortcut Name:"), FName);
  form->addRow(QStringLiteral("&Description:"), FDescription);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(360, sizeHint().height());
}

// ------------------------------------------------------------------ frame

TSyntCodeTemplFrame::TSyntCodeTemplFrame(QWidget* parent) : QWidget(parent)
{
  AskName = [](TAddTemplateDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  FList = new QTreeWidget(this);
  FList->setColumnCount(2);
  FList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
  FList->setRootIsDecorated(false);
  FList->header()->setStretchLastSection(true);
  top->addWidget(FList, 1);
  auto* buttons = new QVBoxLayout();
  auto* add = new QPushButton(QStringLiteral("&Add"), this);
  FEdit = new QPushButton(QStringLiteral("&Edit"), this);
  FDelete = new QPushButton(QStringLiteral("&Delete"), this);
  for (QPushButton* b : {add, FEdit, FDelete})
    buttons->addWidget(b);
  buttons->addStretch();
  top->addLayout(buttons);
  layout->addLayout(top, 1);
  FCode = new TSyntaxMemo(this);
  FCode->installEventFilter(this);
  layout->addWidget(FCode, 1);

  connect(add, &QPushButton::clicked, this, &TSyntCodeTemplFrame::AddTemplate);
  connect(FEdit, &QPushButton::clicked, this, &TSyntCodeTemplFrame::EditTemplate);
  connect(FDelete, &QPushButton::clicked, this, &TSyntCodeTemplFrame::DeleteTemplate);
  connect(FList, &QTreeWidget::currentItemChanged, this, &TSyntCodeTemplFrame::SelectionChanged);
  connect(FList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (FFilling || column != 0)
      return;
    if (TCodeTemplate* item = TemplateOf(row))
      item->SetAdvanced(row->checkState(0) == Qt::Checked);
  });
  SelectionChanged();
}

TSyntCodeTemplFrame::~TSyntCodeTemplFrame() { FCode->removeEventFilter(this); }

void TSyntCodeTemplFrame::SetTemplates(TCodeTemplates* value)
{
  FTemplates = value;
  FShown = nullptr;
  FFilling = true;
  FList->clear();
  if (FTemplates)
    for (int i = 0; i < FTemplates->Count(); ++i)
      AddRow(FTemplates->Items(i));
  FFilling = false;
  SelectionChanged();
}

TCodeTemplate* TSyntCodeTemplFrame::TemplateOf(const QTreeWidgetItem* row) const
{
  if (!row || !FTemplates)
    return nullptr;
  auto* item = static_cast<TCodeTemplate*>(row->data(0, Qt::UserRole).value<void*>());
  // A row always refers to a template of the attached collection.
  for (int i = 0; i < FTemplates->Count(); ++i)
    if (FTemplates->Items(i) == item)
      return item;
  Q_ASSERT(!"a row refers to a template outside the collection");
  return nullptr;
}

void TSyntCodeTemplFrame::ShowRow(QTreeWidgetItem* row, const TCodeTemplate& item)
{
  row->setText(0, item.Name());
  row->setText(1, item.Description());
  row->setCheckState(0, item.Advanced() ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* TSyntCodeTemplFrame::AddRow(TCodeTemplate* item)
{
  auto* row = new QTreeWidgetItem(FList);
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
  ShowRow(row, *item);
  return row;
}

bool TSyntCodeTemplFrame::AskFor(const QString& caption, QString& name, QString& description,
                                 const TCodeTemplate* self)
{
  TAddTemplateDlg dialog(this);
  dialog.setWindowTitle(caption);
  dialog.NameBox()->setText(name);
  dialog.DescriptionBox()->setText(description);
  if (!AskName(dialog))
    return false;
  try {
    CheckTemplateName(*FTemplates, dialog.NameBox()->text(), self);
  } catch (const std::exception& e) {
    ShowException(e);
    return false;
  }
  name = dialog.NameBox()->text();
  description = dialog.DescriptionBox()->text();
  return true;
}

void TSyntCodeTemplFrame::AddTemplate()
{
  if (!FTemplates)
    return;
  QString name, description;
  if (!AskFor(QStringLiteral("Add Code Template"), name, description, nullptr))
    return;
  TCodeTemplate* item = FTemplates->Add();
  item->SetName(name);
  item->SetDescription(description);
  FFilling = true;
  QTreeWidgetItem* row = AddRow(item);
  FFilling = false;
  FList->setCurrentItem(row);
}

void TSyntCodeTemplFrame::EditTemplate()
{
  QTreeWidgetItem* row = FList->currentItem();
  TCodeTemplate* item = TemplateOf(row);
  if (!item)
    return;
  QString name = item->Name(), description = item->Description();
  if (!AskFor(QStringLiteral("Edit Code Template"), name, description, item))
    return;
  item->SetName(name);
  item->SetDescription(description);
  FFilling = true;
  ShowRow(row, *item);
  FFilling = false;
}

void TSyntCodeTemplFrame::DeleteTemplate()
{
  QTreeWidgetItem* row = FList->currentItem();
  TCodeTemplate* item = TemplateOf(row);
  if (!item)
    return;
  if (MessageDlg(QStringLiteral("Do you want to Delete this Code Template?"), mtWarning, mbYes | mbNo,
                 QStringLiteral("Confirmation"))
      != mrYes)
    return;
  // The row goes first: its removal moves the selection, which must not
  // store code into the template being destroyed.
  FShown = nullptr;
  delete row;
  for (int i = 0; i < FTemplates->Count(); ++i)
    if (FTemplates->Items(i) == item) {
      FTemplates->Delete(i);
      break;
    }
  SelectionChanged();
}

void TSyntCodeTemplFrame::StoreCode()
{
  if (FShown && FCode->Modified()) {
    FShown->Code()->SetTextStr(FCode->Text());
    FCode->SetModified(false);
  }
}

void TSyntCodeTemplFrame::SelectionChanged()
{
  StoreCode();
  TCodeTemplate* item = TemplateOf(FList->currentItem());
  FShown = item;
  FEdit->setEnabled(item != nullptr);
  FDelete->setEnabled(item != nullptr);
  FCode->SetText(item ? item->Code()->Text() : QString());
  FCode->Lines().ClearUndo();
  FCode->SetModified(false);
}

bool TSyntCodeTemplFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FCode && event->type() == QEvent::FocusOut)
    StoreCode();
  return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------- the dialog

TCodeTemplatesDlg::TCodeTemplatesDlg(const TCodeTemplates& source, QWidget* parent)
  : QDialog(parent), FCopy(std::make_unique<TCodeTemplates>())
{
  setWindowTitle(QStringLiteral("Code Templates"));
  setSizeGripEnabled(true);
  FCopy->Assign(source);
  auto* layout = new QVBoxLayout(this);
  FFrame = new TSyntCodeTemplFrame(this);
  FFrame->SetTemplates(FCopy.get());
  layout->addWidget(FFrame, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 480);
}

TCodeTemplatesDlg::~TCodeTemplatesDlg()
{
  // The frame refers to the copy: it goes first.
  delete FFrame;
}

void TCodeTemplatesDlg::StoreTo(TCodeTemplates& target) const
{
  FFrame->StoreCode();
  target.Assign(*FCopy);
}

} // namespace zn
