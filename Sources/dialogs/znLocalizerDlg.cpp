/*
 * Edits a localizer's translation in two tables and hands it back. Fill writes the parsed
 * translation into the tables once, and Edited builds a new translation from the cells; ShownValue
 * and EditedItem convert the values in the two directions. Apply sends the result through the
 * language file format into the localizer, Save then has the localizer write the file, and accept
 * closes the dialog only if that worked.
 */
#include "dialogs/znLocalizerDlg.h"
#include "edits/znEdits.h"
#include "platform/znErrors.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zn {

namespace {

// The headers fix the number of columns; the table starts without rows.
QTableWidget* NewTable(const QStringList& headers, const char* name, QWidget* parent)
{
  auto* table = new QTableWidget(0, int(headers.size()), parent);
  table->setObjectName(QLatin1String(name));
  table->setHorizontalHeaderLabels(headers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  return table;
}

// A cell that was never filled has no item, as in a row fresh from the Add button, and reads as
// empty text.
QString CellText(const QTableWidget* table, int row, int column)
{
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

// A table page with buttons that add a row and remove the selected ones.
QWidget* TablePage(QTableWidget* table, QWidget* parent)
{
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(table);
  auto* buttons = new QHBoxLayout();
  auto* add = new QPushButton(QStringLiteral("&Add"), page);
  auto* remove = new QPushButton(QStringLiteral("&Remove"), page);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  layout->addLayout(buttons);
  // The new row has no items yet. With three rows before, the count is now four and the current
  // cell moves to row 3.
  QObject::connect(add, &QPushButton::clicked, table, [table] {
    table->insertRow(table->rowCount());
    table->setCurrentCell(table->rowCount() - 1, 0);
  });
  QObject::connect(remove, &QPushButton::clicked, table, [table] {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      table->removeRow(it->row());
  });
  return page;
}

// Gives the text form that EditedItem reads back: the bytes 0A and FF of a picture appear as
// "{0AFF}".
QString ShownValue(const TPropItem& item)
{
  switch (item.Kind) {
  case pikKeep: return QStringLiteral("$");
  case pikPicture: return u'{' + QString::fromLatin1(item.Picture.toHex().toUpper()) + u'}';
  default: return item.Value;
  }
}

// Only "$" and text in braces go to the parser. Everything else is stored as quoted text exactly
// as typed, so "10" or "True" stays a string.
TPropItem EditedItem(const QString& path, const QString& shown)
{
  if (shown == QLatin1String("$") || (shown.startsWith(u'{') && shown.endsWith(u'}')))
    return ParsePropValue(path, shown);
  TPropItem item;
  item.Path = path;
  item.Kind = pikQuoted;
  item.Value = shown;
  return item;
}

} // namespace

TLocalizerTextEditDlg::TLocalizerTextEditDlg(TznLocalizer& localizer, const QString& fileName, QWidget* parent)
  : QDialog(parent), FLocalizer(localizer), FFileName(fileName)
{
  setObjectName(QStringLiteral("LocalizerTextEditDlg"));
  setWindowTitle(QStringLiteral("Edit Localization"));
  auto* layout = new QVBoxLayout(this);
  auto* file = new QLabel(fileName, this);
  file->setObjectName(QStringLiteral("FileLabel"));
  layout->addWidget(file);
  auto* form = new QFormLayout();
  FCharset = new TSpinSyntaxEdit(this);
  FCharset->setObjectName(QStringLiteral("CharsetEdit"));
  FCharset->SetValueType(vtInteger);
  // Limits the character set to one byte, 0 to 255; Apply reads it through LimitedValue.
  FCharset->SetMinValue(0);
  FCharset->SetMaxValue(255);
  FCharset->SetUseMinValue(true);
  FCharset->SetUseMaxValue(true);
  form->addRow(QStringLiteral("&Character set:"), FCharset);
  layout->addLayout(form);
  auto* pages = new QTabWidget(this);
  FAssignments = NewTable({QStringLiteral("Class"), QStringLiteral("Path"), QStringLiteral("Value")}, "Assignments", this);
  FDictionary = NewTable({QStringLiteral("Text"), QStringLiteral("Translation")}, "DictionaryTable", this);
  pages->addTab(TablePage(FAssignments, pages), QStringLiteral("Properties"));
  pages->addTab(TablePage(FDictionary, pages), QStringLiteral("Dictionary"));
  layout->addWidget(pages);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, &TLocalizerTextEditDlg::Apply);
  layout->addWidget(buttons);
  resize(640, 480);
  Fill();
}

// Expects no more cells than the table has columns; cells left out stay without an item.
void TLocalizerTextEditDlg::AddRow(QTableWidget* table, const QStringList& cells)
{
  const int row = table->rowCount();
  table->insertRow(row);
  for (int column = 0; column < cells.size(); ++column)
    table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// Only appends and does not empty the tables, so it is meant to run once, from the constructor.
void TLocalizerTextEditDlg::Fill()
{
  FCharset->SetValue(FLocalizer.Charset());
  const TLocalization& parsed = FLocalizer.Parsed();
  for (const auto& [className, items] : parsed.Classes)
    for (const TPropItem& item : items)
      AddRow(FAssignments, {className, item.Path, ShownValue(item)});
  for (int i = 0; i < parsed.Dictionary.Count(); ++i)
    AddRow(FDictionary, {parsed.Dictionary.Items(i).Source, parsed.Dictionary.Items(i).Translation});
}

TLocalization TLocalizerTextEditDlg::Edited() const
{
  // With loSingleClass the class column is ignored and all rows are gathered under the empty class
  // name; otherwise a row without a class is dropped.
  const bool single = FLocalizer.Options().testFlag(loSingleClass);
  TLocalization result;
  for (int row = 0; row < FAssignments->rowCount(); ++row) {
    const QString className = single ? QString() : CellText(FAssignments, row, 0).trimmed();
    const QString path = CellText(FAssignments, row, 1).trimmed();
    // A row the parser would skip is not kept either.
    if (path.isEmpty() || (!single && className.isEmpty()))
      continue;
    // Rows of one class need not stand together: they are collected under its name in table order.
    // Unlike class and path, the value is not trimmed, so spaces at its ends survive.
    result.Classes[className].push_back(EditedItem(path, CellText(FAssignments, row, 2)));
  }
  for (int row = 0; row < FDictionary->rowCount(); ++row)
    if (const QString source = CellText(FDictionary, row, 0); !source.isEmpty())
      result.Dictionary.SetPair(source, CellText(FDictionary, row, 1));
  return result;
}

// Takes effect at once, so a later Cancel does not bring the former translation back.
void TLocalizerTextEditDlg::Apply()
{
  // Through the file form: what the localizer gets is exactly what the
  // saved file will give the next start.
  const int charset = int(FCharset->LimitedValue());
  const TLanguageFile file =
    DecodeLanguageFile(EncodeLanguageFile(Edited(), charset, FLocalizer.Options().testFlag(loSingleClass)), charset);
  // Uses the character set that came out of the decoded file, not the one in the edit, so it
  // belongs to the lines set next.
  FLocalizer.SetCharset(file.Charset);
  FLocalizer.SetProperties(file.Lines);
  // A disabled localizer takes over the translation but leaves the open windows as they are.
  if (FLocalizer.Enabled())
    TznLocalizer::LocalizeAllForms();
}

// The file is written from the localizer, not from the tables, so Apply has to come first. If
// writing fails, the localizer already holds the edited translation.
void TLocalizerTextEditDlg::Save()
{
  Apply();
  FLocalizer.SaveLanguage(FFileName);
}

// Returning before QDialog::accept keeps the dialog open with the tables intact, so the user can
// try again or cancel.
void TLocalizerTextEditDlg::accept()
{
  try {
    Save();
  } catch (const std::exception& e) {
    ShowException(e);
    return;
  }
  QDialog::accept();
}

// Runs modally. The dialog keeps a reference to the localizer, which must exist until this
// returns; false means the dialog was cancelled, even if Apply was used before.
bool EditLocalization(TznLocalizer& localizer, const QString& fileName, QWidget* parent)
{
  TLocalizerTextEditDlg dialog(localizer, fileName, parent);
  return dialog.exec() == QDialog::Accepted;
}

} // namespace zn
