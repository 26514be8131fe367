#include "dialogs/znMultReplDlg.h"
#include "edits/znEdits.h"
#include "editor/znSyntMemo.h"
#include "platform/gui/znKeys.h"
#include "platform/znErrors.h"
#include "search/znMultRepl.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zn {

namespace {

const QString kFilter = QStringLiteral("Multi-Replace Configuration (*.mrt)");
constexpr int kNodeRole = Qt::UserRole;

QObject* NodeObject(const QTreeWidgetItem* node)
{
  return node ? node->data(0, kNodeRole).value<QObject*>() : nullptr;
}

// An item's caption in the tree, with control characters made visible.
QString NodeCaption(const TznReplaceItem& item)
{
  QString caption;
  for (QChar c : item.DisplayName())
    if (c == u'\t')
      caption += QStringLiteral("\\t");
    else if (c.unicode() < 32)
      caption += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      caption += c;
  return caption;
}

QPushButton* AddButton(QBoxLayout* box, const QString& caption, QWidget* owner, const std::function<void()>& f)
{
  auto* button = new QPushButton(caption, owner);
  QObject::connect(button, &QPushButton::clicked, owner, f);
  box->addWidget(button);
  return button;
}

// A labelled field whose label carries the caption (and its mnemonic).
template <class W> W* AddField(QFormLayout* form, const char* caption, W* field)
{
  auto* label = new QLabel(QLatin1String(caption));
  label->setBuddy(field);
  field->setObjectName(QLatin1String(caption));
  form->addRow(label, field);
  return field;
}

const TznReplaceFlag kFlagOrder[6] = {rfRegularExpr,   rfReplaceTemplate, rfCaseSensitive,
                                      rfKeepPosition,  rfWordBreakBound,  rfNoReplace};
const char* const kFlagCaptions[6] = {"R&egular expression", "Re&place with template", "Case &sensitive",
                                      "&Keep current position", "&Word breaks at bounds", "No replace"};

} // namespace

// ---------------------------------------------------------------- editor dialog

TMultiReplaceDlg::TMultiReplaceDlg(TznMultiReplace& target, QWidget* parent) : QDialog(parent), FTarget(target)
{
  setWindowTitle(QStringLiteral("Multi-Replace Tool"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(this);
  FTree = new QTreeWidget(splitter);
  FTree->setHeaderHidden(true);
  FPages = new QStackedWidget(splitter);
  BuildPages();
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  auto* nodeButtons = new QHBoxLayout;
  AddButton(nodeButtons, QStringLiteral("New group"), this, [this] { NewGroup(); });
  AddButton(nodeButtons, QStringLiteral("New item"), this, [this] { NewItem(false); });
  AddButton(nodeButtons, QStringLiteral("New sub-item"), this, [this] { NewItem(true); });
  AddButton(nodeButtons, QStringLiteral("Delete"), this, [this] { DeleteNode(); });
  AddButton(nodeButtons, QStringLiteral("Up"), this, [this] { MoveNode(-1); });
  AddButton(nodeButtons, QStringLiteral("Down"), this, [this] { MoveNode(1); });
  nodeButtons->addStretch();
  layout->addLayout(nodeButtons);

  auto* bottom = new QHBoxLayout;
  AddButton(bottom, QStringLiteral("Load..."), this, [this] {
    if (QString name; LoadFile(name)) {
      FTarget.LoadFromFile(name);
      Rebuild(nullptr);
    }
  });
  AddButton(bottom, QStringLiteral("Save..."), this, [this] {
    if (QString name; SaveFile(name)) {
      try {
        FTarget.SaveToFile(name);
      } catch (const std::exception& e) {
        ShowException(e);
      }
    }
  });
  AddButton(bottom, QStringLiteral("Preview ... >>"), this, [this] { ShowPreview(); });
  bottom->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);

  LoadFile = [this](QString& name) {
    name = QFileDialog::getOpenFileName(this, QStringLiteral("Load"), {}, kFilter);
    return !name.isEmpty();
  };
  SaveFile = [this](QString& name) {
    QFileDialog dialog(this, QStringLiteral("Save"), {}, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mrt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    name = dialog.selectedFiles().first();
    return true;
  };
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { ShowNode(); });
  // Nodes dragged within the tree: the new shape is taken over once the
  // drop is complete.
  FTree->setDragDropMode(QAbstractItemView::InternalMove);
  FTree->setDefaultDropAction(Qt::MoveAction);
  connect(FTree->model(), &QAbstractItemModel::rowsInserted, this, [this] {
    if (!FFilling)
      QMetaObject::invokeMethod(this, [this] { TreeReshaped(); }, Qt::QueuedConnection);
  });
  Rebuild(nullptr);
  resize(760, 480);
}

namespace {

// An integer spin edit held to [min, max].
TSpinSyntaxEdit* IntegerField(QWidget* parent, int min, int max)
{
  auto* field = new TSpinSyntaxEdit(parent);
  field->SetValueType(vtInteger);
  field->SetMinValue(min);
  field->SetMaxValue(max);
  field->SetUseMinValue(true);
  field->SetUseMaxValue(true);
  return field;
}

} // namespace

void TMultiReplaceDlg::BuildPages()
{
  FPages->addWidget(new QWidget(FPages)); // nothing selected

  auto* group = new QWidget(FPages);
  auto* form = new QFormLayout(group);
  FDisplayName = AddField(form, "&Display name:", new QLineEdit(group));
  FCategory = AddField(form, "Ca&tegory:", new QLineEdit(group));
  FShortCut = AddField(form, "&Shortcut:", new QLineEdit(group));
  FShortCut->setPlaceholderText(QStringLiteral("Ctrl+Shift+Q"));
  FGroupIndex = AddField(form, "&Group index:", IntegerField(group, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
  FCheckStart = AddField(form, "&Active condition", new QLineEdit(group));
  FTargetBox = AddField(form, "Target", new QComboBox(group));
  FTargetBox->addItems({QStringLiteral("Selection or text"), QStringLiteral("Only whole text"),
                        QStringLiteral("Only selection"), QStringLiteral("Selected lines")});
  FNotes = AddField(form, "&Notes", new QPlainTextEdit(group));
  FPages->addWidget(group);
  for (QLineEdit* edit : {FDisplayName, FCategory, FShortCut, FCheckStart})
    connect(edit, &QLineEdit::textEdited, this, [this] { StoreGroup(); });
  FGroupIndex->OnChange = [this](TCustomSyntaxMemo*) { StoreGroup(); };
  connect(FTargetBox, &QComboBox::currentIndexChanged, this, [this] { StoreGroup(); });
  connect(FNotes, &QPlainTextEdit::textChanged, this, [this] { StoreGroup(); });

  auto* item = new QWidget(FPages);
  auto* itemForm = new QFormLayout(item);
  FFindText = AddField(itemForm, "&Find text", new QLineEdit(item));
  FReplaceText = AddField(itemForm, "&Replace text", new QLineEdit(item));
  FPassNumber = AddField(itemForm, "&Pass Number", IntegerField(item, -1000, 1000000));
  for (int i = 0; i < 6; ++i) {
    FFlagBoxes[i] = new QCheckBox(QLatin1String(kFlagCaptions[i]), item);
    itemForm->addRow(FFlagBoxes[i]);
    connect(FFlagBoxes[i], &QCheckBox::toggled, this, [this] { StoreItem(); });
  }
  for (QLineEdit* edit : {FFindText, FReplaceText})
    connect(edit, &QLineEdit::textEdited, this, [this] { StoreItem(); });
  FPassNumber->OnChange = [this](TCustomSyntaxMemo*) { StoreItem(); };
  FPages->addWidget(item);
}

QWidget* TMultiReplaceDlg::Field(const QString& caption) const
{
  for (QWidget* w : findChildren<QWidget*>())
    if (w->objectName() == caption || (qobject_cast<QCheckBox*>(w) && static_cast<QCheckBox*>(w)->text() == caption))
      return w;
  return nullptr;
}

void TMultiReplaceDlg::AddItemNodes(QTreeWidgetItem* parent, TznReplaceItems& items)
{
  for (int i = 0; i < items.Count(); ++i) {
    TznReplaceItem* item = items.Items(i);
    auto* node = new QTreeWidgetItem(parent, {NodeCaption(*item)});
    node->setData(0, kNodeRole, QVariant::fromValue<QObject*>(item));
    AddItemNodes(node, *item->SubItems());
  }
}

void TMultiReplaceDlg::Rebuild(const QObject* select)
{
  FFilling = true;
  FTree->clear();
  TznReplaceGroups* groups = FTarget.Items();
  for (int i = 0; i < groups->Count(); ++i) {
    TznReplaceGroup* group = groups->Items(i);
    auto* node = new QTreeWidgetItem(FTree, {group->DisplayName()});
    node->setData(0, kNodeRole, QVariant::fromValue<QObject*>(group));
    AddItemNodes(node, *group->Items());
  }
  FTree->expandAll();
  FFilling = false;
  SelectNode(select);
  ShowNode();
}

void TMultiReplaceDlg::SelectNode(const QObject* node)
{
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (NodeObject(*it) == node) {
      FTree->setCurrentItem(*it);
      return;
    }
}

TznReplaceGroup* TMultiReplaceDlg::CurrentGroup() const
{
  QTreeWidgetItem* node = FTree->currentItem();
  while (node && node->parent())
    node = node->parent();
  return qobject_cast<TznReplaceGroup*>(NodeObject(node));
}

TznReplaceItem* TMultiReplaceDlg::CurrentItem() const
{
  return qobject_cast<TznReplaceItem*>(NodeObject(FTree->currentItem()));
}

TznReplaceItems* TMultiReplaceDlg::OwningItems(TznReplaceItem* item) const
{
  return item ? qobject_cast<TznReplaceItems*>(item->Collection()) : nullptr;
}

void TMultiReplaceDlg::ShowNode()
{
  if (FFilling)
    return;
  FFilling = true;
  if (TznReplaceItem* item = CurrentItem()) {
    FFindText->setText(item->FindText());
    FReplaceText->setText(item->ReplaceText());
    FPassNumber->SetValue(item->PassNumber());
    for (int i = 0; i < 6; ++i)
      FFlagBoxes[i]->setChecked(item->Flags().testFlag(kFlagOrder[i]));
    FPages->setCurrentIndex(2);
  } else if (TznReplaceGroup* group = CurrentGroup()) {
    FDisplayName->setText(group->DisplayName());
    FCategory->setText(group->Category());
    FShortCut->setText(group->ShortCut() ? ShortCutToText(group->ShortCut()) : QString());
    FGroupIndex->SetValue(group->GroupIndex());
    FCheckStart->setText(group->CheckStart());
    FTargetBox->setCurrentIndex(int(group->Target()));
    FNotes->setPlainText(group->Notes()->GetTextStr().trimmed());
    FPages->setCurrentIndex(1);
  } else {
    FPages->setCurrentIndex(0);
  }
  FFilling = false;
}

void TMultiReplaceDlg::StoreGroup()
{
  TznReplaceGroup* group = CurrentGroup();
  if (FFilling || !group || CurrentItem())
    return;
  group->SetDisplayName(FDisplayName->text());
  group->SetCategory(FCategory->text());
  group->SetShortCut(FShortCut->text().isEmpty() ? 0 : TextToShortCut(FShortCut->text()));
  group->SetGroupIndex(int(FGroupIndex->LimitedValue()));
  group->SetCheckStart(FCheckStart->text());
  group->SetTarget(TMultiReplaceTarget(std::max(0, FTargetBox->currentIndex())));
  group->Notes()->SetTextStr(FNotes->toPlainText());
  FTree->currentItem()->setText(0, group->DisplayName());
}

void TMultiReplaceDlg::StoreItem()
{
  TznReplaceItem* item = CurrentItem();
  if (FFilling || !item)
    return;
  item->SetFindText(FFindText->text());
  item->SetReplaceText(FReplaceText->text());
  item->SetPassNumber(int(FPassNumber->LimitedValue()));
  TznReplaceFlags flags;
  for (int i = 0; i < 6; ++i)
    flags.setFlag(kFlagOrder[i], FFlagBoxes[i]->isChecked());
  item->SetFlags(flags);
  FTree->currentItem()->setText(0, NodeCaption(*item));
}

// Groups stay at the top and items below a group or an item; a drop that
// breaks this is undone. Otherwise every item moves to the collection and
// place its tree node now has.
void TMultiReplaceDlg::TreeReshaped()
{
  QObject* current = NodeObject(FTree->currentItem());
  std::function<bool(const QTreeWidgetItem*)> onlyItems = [&](const QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i)
      if (!qobject_cast<TznReplaceItem*>(NodeObject(node->child(i))) || !onlyItems(node->child(i)))
        return false;
    return true;
  };
  bool valid = true;
  for (int g = 0; g < FTree->topLevelItemCount() && valid; ++g)
    valid = qobject_cast<TznReplaceGroup*>(NodeObject(FTree->topLevelItem(g))) && onlyItems(FTree->topLevelItem(g));
  std::function<void(QTreeWidgetItem*, TznReplaceItems&)> place = [&](QTreeWidgetItem* parent, TznReplaceItems& into) {
    for (int i = 0; i < parent->childCount(); ++i) {
      auto* item = static_cast<TznReplaceItem*>(NodeObject(parent->child(i)));
      if (item->Collection() != &into)
        item->SetCollection(&into);
      item->SetIndex(i);
      place(parent->child(i), *item->SubItems());
    }
  };
  if (valid)
    for (int g = 0; g < FTree->topLevelItemCount(); ++g) {
      auto* group = static_cast<TznReplaceGroup*>(NodeObject(FTree->topLevelItem(g)));
      group->SetIndex(g);
      place(FTree->topLevelItem(g), *group->Items());
    }
  Rebuild(current);
}

void TMultiReplaceDlg::NewGroup()
{
  TznReplaceGroup* group = FTarget.Items()->Add();
  group->SetDisplayName(QStringLiteral("New group"));
  Rebuild(group);
}

void TMultiReplaceDlg::NewItem(bool sub)
{
  TznReplaceItems* items = nullptr;
  if (sub && CurrentItem())
    items = CurrentItem()->SubItems();
  else if (TznReplaceItem* current = CurrentItem())
    items = OwningItems(current);
  else if (TznReplaceGroup* group = CurrentGroup())
    items = group->Items();
  if (!items)
    return;
  Rebuild(items->Add());
}

void TMultiReplaceDlg::DeleteNode()
{
  TznReplaceItem* item = CurrentItem();
  TznReplaceGroup* group = CurrentGroup();
  if (!item && !group)
    return;
  const QString question = item ? QStringLiteral("Do you want to delete the current item?")
                                : QStringLiteral("Do you want to delete the current group?");
  if (MessageDlg(question, mtConfirmation, mbYes | mbNo, QStringLiteral("Confirmation")) != mrYes)
    return;
  if (item)
    delete item;
  else
    delete group;
  Rebuild(nullptr);
}

void TMultiReplaceDlg::MoveNode(int delta)
{
  TCollectionItem* node = CurrentItem();
  if (!node)
    node = CurrentGroup();
  if (!node)
    return;
  const int to = node->Index() + delta;
  if (to < 0 || to >= node->Collection()->Count())
    return;
  node->SetIndex(to);
  Rebuild(node);
}

void TMultiReplaceDlg::ShowPreview()
{
  if (const TznReplaceGroup* group = CurrentGroup()) {
    TMultiReplacePreview preview(*group, this);
    preview.exec();
  }
}

// ---------------------------------------------------------------- preview

TMultiReplacePreview::TMultiReplacePreview(const TznReplaceGroup& group, QWidget* parent)
  : QDialog(parent), FGroup(group)
{
  setWindowTitle(QStringLiteral("Multi-Replace Preview "));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* sourceBox = new QGroupBox(QStringLiteral("Source Text"), this);
  FSource = new TSyntaxMemo(sourceBox);
  (new QVBoxLayout(sourceBox))->addWidget(FSource);
  auto* resultBox = new QGroupBox(QStringLiteral("Multi-Replace Result"), this);
  FResult = new TSyntaxMemo(resultBox);
  FResult->SetReadOnly(true);
  (new QVBoxLayout(resultBox))->addWidget(FResult);
  layout->addWidget(sourceBox, 1);
  auto* transform = new QPushButton(QStringLiteral("Transform"), this);
  connect(transform, &QPushButton::clicked, this, &TMultiReplacePreview::Transform);
  layout->addWidget(transform);
  layout->addWidget(resultBox, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 520);
}

void TMultiReplacePreview::Transform()
{
  QString text = FSource->Text();
  try {
    FGroup.Apply(text);
  } catch (const std::exception& e) {
    ShowException(e);
    return;
  }
  FResult->SetText(text);
}

// ---------------------------------------------------------------- selection dialog

TMultiReplaceSelectDlg::TMultiReplaceSelectDlg(TznMultiReplace& source, TCustomSyntaxMemo* memo, QWidget* parent)
  : QDialog(parent), FSource(source), FMemo(memo)
{
  setWindowTitle(QStringLiteral("Multi-Replace Select"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* categoryLabel = new QLabel(QStringLiteral("C&ategorie"), this);
  FCategories = new QListWidget(this);
  categoryLabel->setBuddy(FCategories);
  left->addWidget(categoryLabel);
  left->addWidget(FCategories);
  auto* right = new QVBoxLayout;
  auto* groupLabel = new QLabel(QStringLiteral("&Multi-Replace"), this);
  FGroups = new QListWidget(this);
  groupLabel->setBuddy(FGroups);
  right->addWidget(groupLabel);
  right->addWidget(FGroups);
  lists->addLayout(left);
  lists->addLayout(right, 1);
  layout->addLayout(lists, 1);
  FNotes = new QLabel(this);
  FNotes->setWordWrap(true);
  FNotes->setMinimumHeight(48);
  layout->addWidget(FNotes);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  AddButton(buttons, QStringLiteral("&Execute"), this, [this] {
    const int row = FGroups->currentRow();
    if (row >= 0 && row < int(FShown.size()) && FShown[size_t(row)]->CanExecute(FMemo)) {
      FChosen = FShown[size_t(row)];
      accept();
    }
  })->setDefault(true);
  AddButton(buttons, QStringLiteral("&Cancel"), this, [this] { reject(); });
  layout->addLayout(buttons);

  TznReplaceGroups* groups = source.Items();
  QStringList categories;
  for (int i = 0; i < groups->Count(); ++i)
    if (TznReplaceGroup* group = groups->Items(i); group->CanExecute(memo)) {
      FRunnable.push_back(group);
      if (!categories.contains(group->Category()))
        categories << group->Category();
    }
  FCategories->addItems(categories);
  connect(FCategories, &QListWidget::currentRowChanged, this, [this] { FillGroups(); });
  connect(FGroups, &QListWidget::currentRowChanged, this, [this] { ShowNotes(); });
  connect(FGroups, &QListWidget::itemDoubleClicked, this, [this] { findChild<QPushButton*>()->click(); });
  FCategories->setCurrentRow(0);
  FillGroups();
  if (categories.size() <= 1)
    FGroups->setFocus();
  else
    FCategories->setFocus();
  resize(520, 360);
}

void TMultiReplaceSelectDlg::FillGroups()
{
  FGroups->clear();
  FShown.clear();
  const QListWidgetItem* category = FCategories->currentItem();
  for (TznReplaceGroup* group : FRunnable)
    if (!category || group->Category() == category->text()) {
      FShown.push_back(group);
      FGroups->addItem(group->DisplayName());
    }
  FGroups->setCurrentRow(FShown.empty() ? -1 : 0);
  ShowNotes();
}

void TMultiReplaceSelectDlg::ShowNotes()
{
  const int row = FGroups->currentRow();
  FNotes->setText(row >= 0 && row < int(FShown.size()) ? FShown[size_t(row)]->Notes()->GetTextStr().trimmed()
                                                        : QString());
}

void InstallMultiReplaceDialogs()
{
  SetMultiReplaceDialogs(
    [](TznMultiReplace& copy) {
      TMultiReplaceDlg dialog(copy);
      return dialog.exec() == QDialog::Accepted;
    },
    [](TznMultiReplace& source, TCustomSyntaxMemo* memo) -> TznReplaceGroup* {
      TMultiReplaceSelectDlg dialog(source, memo);
      return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : nullptr;
    });
}

} // namespace zn
