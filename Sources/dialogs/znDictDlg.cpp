#include "dialogs/znDictDlg.h"
#include "platform/znErrors.h"
#include "services/znSpell.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zn {

namespace {

const QString kFilter = QStringLiteral("Dictionaries (*.dic);;Text files (*.txt);;All files (*.*)");
constexpr int kListRole = Qt::UserRole + 1;

} // namespace

TznDictionaryDialog::TznDictionaryDialog(TznDictionary& dictionary, QWidget* parent)
  : QDialog(parent), FDictionary(dictionary), FList(new QTreeWidget(this))
{
  setWindowTitle(QStringLiteral("Dictionaries"));
  setSizeGripEnabled(true);
  resize(560, 300);
  FList->setColumnCount(3);
  FList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("File"), QStringLiteral("Words")});
  FList->setRootIsDecorated(false);
  FList->header()->setStretchLastSection(false);
  FList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  FList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

  auto* add = new QPushButton(QStringLiteral("Add dictionary"), this);
  FSave = new QPushButton(QStringLiteral("Save dictionary as ..."), this);
  FDelete = new QPushButton(QStringLiteral("Delete dictionary"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* bar = new QHBoxLayout();
  for (QPushButton* b : {add, FSave, FDelete})
    bar->addWidget(b);
  bar->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(FList);
  layout->addWidget(buttons);

  connect(add, &QPushButton::clicked, this, &TznDictionaryDialog::AddDictionary);
  connect(FSave, &QPushButton::clicked, this, &TznDictionaryDialog::SaveDictionaryAs);
  connect(FDelete, &QPushButton::clicked, this, &TznDictionaryDialog::DeleteDictionary);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  connect(FList, &QTreeWidget::itemChanged, this, &TznDictionaryDialog::RowChanged);
  connect(FList, &QTreeWidget::currentItemChanged, this, &TznDictionaryDialog::UpdateButtons);

  for (int i = 0; i < FDictionary.WordListCount(); ++i)
    AddRow(FDictionary.WordLists(i));
  for (int c = 0; c < 3; c += 2)
    FList->resizeColumnToContents(c);
  UpdateButtons();
}

TznDictionaryWords* TznDictionaryDialog::SelectedList() const
{
  const QTreeWidgetItem* row = FList->currentItem();
  return row ? static_cast<TznDictionaryWords*>(row->data(0, kListRole).value<void*>()) : nullptr;
}

void TznDictionaryDialog::AddRow(TznDictionaryWords* list)
{
  auto* row = new QTreeWidgetItem();
  row->setData(0, kListRole, QVariant::fromValue(static_cast<void*>(list)));
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  FList->addTopLevelItem(row);
  RefreshRow(row);
}

void TznDictionaryDialog::RefreshRow(QTreeWidgetItem* row)
{
  const auto* list = static_cast<TznDictionaryWords*>(row->data(0, kListRole).value<void*>());
  FRefreshing = true;
  row->setText(0, list->Title());
  row->setCheckState(0, list->Active() ? Qt::Checked : Qt::Unchecked);
  row->setText(1, list->FileName());
  row->setText(2, QString::number(list->WordCount()));
  row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  row->setToolTip(1, list->LoadError());
  FRefreshing = false;
}

void TznDictionaryDialog::RowChanged(QTreeWidgetItem* row, int column)
{
  if (FRefreshing || column != 0)
    return;
  auto* list = static_cast<TznDictionaryWords*>(row->data(0, kListRole).value<void*>());
  const bool checked = row->checkState(0) == Qt::Checked;
  if (checked != list->Active())
    list->SetActive(checked);
  else
    list->SetTitle(row->text(0));
  RefreshRow(row);
}

void TznDictionaryDialog::UpdateButtons()
{
  TznDictionaryWords* list = SelectedList();
  FSave->setEnabled(list && !list->IsHunspell());
  FDelete->setEnabled(list && !FDictionary.IsBuiltIn(list));
}

bool TznDictionaryDialog::AskFileName(QString& fileName, bool save)
{
  if (FileDialogHook)
    return FileDialogHook(fileName, save);
  QFileDialog dialog(this, save ? QStringLiteral("Save dictionary") : QStringLiteral("Load dictionary"),
                     QFileInfo(fileName).path(), kFilter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("dic"));
  if (!fileName.isEmpty())
    dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  fileName = dialog.selectedFiles().first();
  return true;
}

bool TznDictionaryDialog::SaveListAs(TznDictionaryWords* list, const QString& suggested)
{
  QString name = suggested;
  if (!AskFileName(name, true))
    return false;
  try {
    list->SaveToFile(name);
  } catch (const std::exception& e) {
    ShowException(e);
    return false;
  }
  return true;
}

void TznDictionaryDialog::AddDictionary()
{
  QString name;
  if (!AskFileName(name, false))
    return;
  TznDictionaryWords* list = FDictionary.AddWordList(QStringLiteral("New dictionary"), name);
  if (!list->InFileFormat() && !list->IsHunspell()
      && MessageDlg(QStringLiteral("Save in sorted format to optimize dictionary loading?"), mtConfirmation,
                    mbYes | mbNo, QStringLiteral("Confirmation"))
           == mrYes)
    SaveListAs(list, name);
  AddRow(list);
  FList->setCurrentItem(FList->topLevelItem(FList->topLevelItemCount() - 1));
}

void TznDictionaryDialog::SaveDictionaryAs()
{
  TznDictionaryWords* list = SelectedList();
  if (!list || list->IsHunspell())
    return;
  if (SaveListAs(list, list->FileName()))
    RefreshRow(FList->currentItem());
}

void TznDictionaryDialog::DeleteDictionary()
{
  TznDictionaryWords* list = SelectedList();
  if (!list || FDictionary.IsBuiltIn(list))
    return;
  delete FList->currentItem();
  FDictionary.DeleteWordList(list);
  UpdateButtons();
}

bool ShowDictionariesDialog(TznDictionary& dictionary, QWidget* parent)
{
  TznDictionaryDialog dialog(dictionary, parent);
  dialog.exec();
  return true;
}

} // namespace zn
