#include "dialogs/znMacroEditDlg.h"
#include "editor/znCmdConst.h"
#include "input/znKeyMap.h"
#include "input/znMacroRec.h"
#include "platform/znErrors.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zn {

namespace {

const QString kFilter = QStringLiteral("ZN Macros files (*.mcs)");

QString MacroCaption(const TMacroRecord& macro)
{
  return macro.Name.isEmpty() ? QStringLiteral("<Unnamed>") : macro.Name;
}

// The name the key mapping gives a command.
QString CommandName(int command)
{
  if (const TznCommandItem* item = DefaultKeyMapping()->ItemByCommand(command))
    return item->DisplayName();
  return {};
}

QPushButton* AddButton(QBoxLayout* box, const QString& caption, QWidget* owner, const std::function<void()>& f)
{
  auto* button = new QPushButton(caption, owner);
  QObject::connect(button, &QPushButton::clicked, owner, f);
  box->addWidget(button);
  return button;
}

// A list whose rows the user drags into a new order; done is told after
// each move (a list moves rows, a tree takes a row out and puts it back).
template <class View> void AllowReorder(View* view, const std::function<void()>& done)
{
  view->setDragDropMode(QAbstractItemView::InternalMove);
  view->setDefaultDropAction(Qt::MoveAction);
  QObject::connect(view->model(), &QAbstractItemModel::rowsMoved, view, [done] { done(); });
  QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view, [done] { done(); });
}

} // namespace

QString MacroCommandError(int command, const QString& data)
{
  if (command == 0)
    return QStringLiteral("Command is not selected");
  if (command == smGotoXY || (command == smDropMarker && !data.isEmpty())) {
    int dx, dy;
    if (!ParseRelativePos(data, dx, dy))
      return QStringLiteral("Invalid data format. Must be:\r\n0;0");
    return {};
  }
  if (command == smChar)
    return data.size() == 1 ? QString() : QStringLiteral("Data must be of one character");
  if (command == smString || command == smMacroPlay || data.isEmpty())
    return {};
  return QStringLiteral("This command does not support data");
}

// ---------------------------------------------------------------- command

TMacroCommandDlg::TMacroCommandDlg(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Select macro command"));
  auto* layout = new QVBoxLayout(this);
  FCommands = new QTreeWidget(this);
  FCommands->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Description")});
  FCommands->setRootIsDecorated(false);
  TznCommandItems* items = DefaultKeyMapping()->Items();
  for (int i = 0; i < items->Count(); ++i) {
    const TznCommandItem* item = items->Items(i);
    auto* row = new QTreeWidgetItem(FCommands, {QString::number(item->Command()), item->DisplayName()});
    row->setData(0, Qt::UserRole, item->Command());
  }
  FCommands->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(FCommands);
  auto* data = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("&Data:"), this);
  FData = new QLineEdit(this);
  label->setBuddy(FData);
  data->addWidget(label);
  data->addWidget(FData);
  layout->addLayout(data);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TMacroCommandDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 420);
}

void TMacroCommandDlg::SetEvent(const TMacroEvent& event)
{
  for (int i = 0; i < FCommands->topLevelItemCount(); ++i)
    if (FCommands->topLevelItem(i)->data(0, Qt::UserRole).toInt() == event.Command) {
      FCommands->setCurrentItem(FCommands->topLevelItem(i));
      FCommands->scrollToItem(FCommands->currentItem());
    }
  FData->setText(event.Data);
}

TMacroEvent TMacroCommandDlg::Event() const
{
  const QTreeWidgetItem* row = FCommands->currentItem();
  return {row ? row->data(0, Qt::UserRole).toInt() : 0, FData->text()};
}

void TMacroCommandDlg::accept()
{
  const TMacroEvent event = Event();
  if (const QString error = MacroCommandError(event.Command, event.Data); !error.isEmpty()) {
    ShowError(error);
    return;
  }
  QDialog::accept();
}

// ---------------------------------------------------------------- macros

TMacroEditDlg::TMacroEditDlg(TznMacroRecorder& recorder, bool canPlay, QWidget* parent)
  : QDialog(parent), FRecorder(recorder)
{
  setWindowTitle(QStringLiteral("Macros Edit"));
  auto* layout = new QHBoxLayout(this);

  auto* macroBox = new QGroupBox(QStringLiteral("Macros"), this);
  auto* macroLayout = new QHBoxLayout(macroBox);
  FMacros = new QListWidget(macroBox);
  macroLayout->addWidget(FMacros);
  auto* macroButtons = new QVBoxLayout;
  AddButton(macroButtons, QStringLiteral("&Add"), this, [this] {
    FRecorder.AddMacro({});
    FillMacros(FRecorder.MacroCount() - 1);
  });
  AddButton(macroButtons, QStringLiteral("&Rename"), this, [this] { Rename(); });
  AddButton(macroButtons, QStringLiteral("&Delete"), this, [this] {
    if (const int index = CurrentMacro(); index >= 0) {
      FRecorder.DeleteMacro(index);
      FillMacros(std::min(index, FRecorder.MacroCount() - 1));
    }
  });
  AddButton(macroButtons, QStringLiteral("&Play"), this, [this] {
    if ((FPlayIndex = CurrentMacro()) >= 0)
      QDialog::accept();
  })->setVisible(canPlay);
  macroButtons->addStretch();
  AddButton(macroButtons, QStringLiteral("&Import"), this, [this] { Import(); });
  AddButton(macroButtons, QStringLiteral("&Export"), this, [this] { Export(); });
  macroLayout->addLayout(macroButtons);
  layout->addWidget(macroBox);

  auto* commandBox = new QGroupBox(QStringLiteral("Commands"), this);
  auto* commandLayout = new QVBoxLayout(commandBox);
  FCommands = new QTreeWidget(commandBox);
  FCommands->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Data"), QStringLiteral("Command Name")});
  FCommands->setRootIsDecorated(false);
  FCommands->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FCommands->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  commandLayout->addWidget(FCommands);
  auto* commandButtons = new QHBoxLayout;
  AddButton(commandButtons, QStringLiteral("Add"), this, [this] { AddEvent(); });
  AddButton(commandButtons, QStringLiteral("Change"), this, [this] { ChangeEvent(); });
  AddButton(commandButtons, QStringLiteral("Delete"), this, [this] { DeleteEvents(); });
  AddButton(commandButtons, QStringLiteral("Clear"), this, [this] {
    if (const int index = CurrentMacro(); index >= 0) {
      FRecorder.Macros(index).Events.clear();
      FillCommands();
    }
  });
  commandLayout->addLayout(commandButtons);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  commandLayout->addWidget(buttons);
  layout->addWidget(commandBox, 1);

  AllowReorder(FMacros, [this] { MacrosReordered(); });
  AllowReorder(FCommands, [this] { EventsReordered(); });
  connect(FMacros, &QListWidget::currentRowChanged, this, [this] { FillCommands(); });
  connect(FCommands, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeEvent(); });

  EditEvent = [this](TMacroEvent& event) {
    TMacroCommandDlg dialog(this);
    dialog.SetEvent(event);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    event = dialog.Event();
    return true;
  };
  ImportFile = [this](QString& name) {
    name = QFileDialog::getOpenFileName(this, QStringLiteral("Import Macros"), {}, kFilter);
    return !name.isEmpty();
  };
  ExportFile = [this](QString& name) {
    QFileDialog dialog(this, QStringLiteral("Save Macros"), {}, kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mcs"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    name = dialog.selectedFiles().first();
    return true;
  };
  AskName = [this](QString& name) {
    bool ok = false;
    name = QInputDialog::getText(this, QStringLiteral("Macro Name"), QStringLiteral("Enter macro name"),
                                 QLineEdit::Normal, name, &ok);
    return ok;
  };
  FillMacros(0);
  resize(720, 420);
}

QPushButton* TMacroEditDlg::Button(const QString& caption) const
{
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button->text() == caption)
      return button;
  return nullptr;
}

int TMacroEditDlg::CurrentMacro() const
{
  const int row = FMacros->currentRow();
  return row >= 0 && row < FRecorder.MacroCount() ? row : -1;
}

void TMacroEditDlg::FillMacros(int current)
{
  FFilling = true;
  FMacros->clear();
  for (int i = 0; i < FRecorder.MacroCount(); ++i) {
    FMacros->addItem(MacroCaption(FRecorder.Macros(i)));
    FMacros->item(i)->setData(Qt::UserRole, i);
  }
  FFilling = false;
  FMacros->setCurrentRow(std::min(current, FRecorder.MacroCount() - 1));
  FillCommands();
}

void TMacroEditDlg::FillCommands()
{
  FFilling = true;
  FCommands->clear();
  const int index = CurrentMacro();
  if (index >= 0)
    for (const TMacroEvent& event : FRecorder.Macros(index).Events) {
      auto* row = new QTreeWidgetItem(FCommands, {QString::number(event.Command), event.Data, CommandName(event.Command)});
      // Rows are dropped between rows, never into one.
      row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    }
  FFilling = false;
}

void TMacroEditDlg::Rename()
{
  const int index = CurrentMacro();
  if (index < 0)
    return;
  QString name = FRecorder.Macros(index).Name;
  if (!AskName(name))
    return;
  FRecorder.Macros(index).Name = name;
  FMacros->item(index)->setText(MacroCaption(FRecorder.Macros(index)));
}

void TMacroEditDlg::AddEvent()
{
  const int index = CurrentMacro();
  if (index < 0)
    return;
  TMacroEvent event;
  if (!EditEvent(event))
    return;
  auto& events = FRecorder.Macros(index).Events;
  // After the current command, or at the end.
  const int at = FCommands->currentIndex().isValid() ? FCommands->currentIndex().row() + 1 : int(events.size());
  events.insert(events.begin() + at, event);
  FillCommands();
  FCommands->setCurrentItem(FCommands->topLevelItem(at));
}

void TMacroEditDlg::ChangeEvent()
{
  const int index = CurrentMacro();
  const int row = FCommands->currentIndex().row();
  if (index < 0 || row < 0)
    return;
  TMacroEvent event = FRecorder.Macros(index).Events[size_t(row)];
  if (!EditEvent(event))
    return;
  FRecorder.Macros(index).Events[size_t(row)] = event;
  FillCommands();
  FCommands->setCurrentItem(FCommands->topLevelItem(row));
}

void TMacroEditDlg::DeleteEvents()
{
  const int index = CurrentMacro();
  if (index < 0)
    return;
  auto& events = FRecorder.Macros(index).Events;
  for (int row = FCommands->topLevelItemCount() - 1; row >= 0; --row)
    if (FCommands->topLevelItem(row)->isSelected())
      events.erase(events.begin() + row);
  FillCommands();
}

// The list's new order is taken over by the recorder; each row knows the
// macro it showed.
void TMacroEditDlg::MacrosReordered()
{
  if (FFilling || FMacros->count() != FRecorder.MacroCount())
    return;
  std::vector<TMacroRecord> reordered;
  for (int row = 0; row < FMacros->count(); ++row)
    reordered.push_back(FRecorder.Macros(FMacros->item(row)->data(Qt::UserRole).toInt()));
  FRecorder.ClearMacros();
  for (const TMacroRecord& macro : reordered)
    FRecorder.AddMacro(macro);
  for (int row = 0; row < FMacros->count(); ++row)
    FMacros->item(row)->setData(Qt::UserRole, row);
}

void TMacroEditDlg::EventsReordered()
{
  const int index = CurrentMacro();
  if (index < 0 || FFilling)
    return;
  std::vector<TMacroEvent> events;
  for (int row = 0; row < FCommands->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = FCommands->topLevelItem(row);
    events.push_back({item->text(0).toInt(), item->text(1)});
  }
  FRecorder.Macros(index).Events = std::move(events);
}

void TMacroEditDlg::Import()
{
  QString name;
  if (!ImportFile(name))
    return;
  try {
    FRecorder.LoadFromFile(name);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  FillMacros(0);
}

void TMacroEditDlg::Export()
{
  QString name;
  if (!ExportFile(name))
    return;
  try {
    FRecorder.SaveToFile(name);
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void InstallMacroEditDialog()
{
  SetMacroCustomizeDialog([](TznMacroRecorder& copy, bool canPlay, int& playIndex) {
    TMacroEditDlg dialog(copy, canPlay);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    playIndex = dialog.PlayIndex();
    return true;
  });
}

} // namespace zn
