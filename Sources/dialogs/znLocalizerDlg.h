#pragma once
// The translation editor: a localizer's assignments (window class, path,
// value) and its dictionary pairs in two tables, with its character set.
// Apply gives the edited translation to the localizer and applies it to
// every open window; OK applies it and writes the ".lng" file through the
// safe writer.
#include "services/znLocalizer.h"
#include <QDialog>

class QTableWidget;

namespace zn {

class TSpinSyntaxEdit;

class TLocalizerTextEditDlg : public QDialog
{
  Q_OBJECT

public:
  TLocalizerTextEditDlg(TznLocalizer& localizer, const QString& fileName, QWidget* parent = nullptr);

  QTableWidget* Assignments() const { return FAssignments; }
  QTableWidget* Dictionary() const { return FDictionary; }
  TSpinSyntaxEdit* CharsetEdit() const { return FCharset; }
  const QString& FileName() const { return FFileName; }

  // The translation the tables hold. A value shown as "$" keeps its
  // property, one in braces is a picture's bytes, any other is text.
  TLocalization Edited() const;
  // The edited translation goes to the localizer, which applies it when
  // enabled.
  void Apply();
  // Apply, then write the file; raises when it cannot be written (the old
  // file stays as it was).
  void Save();
  // Saves; an error is shown and the dialog stays open.
  void accept() override;

private:
  void Fill();
  static void AddRow(QTableWidget* table, const QStringList& cells);

  TznLocalizer& FLocalizer;
  QString FFileName;
  QTableWidget* FAssignments = nullptr;
  QTableWidget* FDictionary = nullptr;
  TSpinSyntaxEdit* FCharset = nullptr;
};

// Opens the editor on the localizer and its file; answers whether the
// user confirmed and the file was written.
bool EditLocalization(TznLocalizer& localizer, const QString& fileName, QWidget* parent = nullptr);

} // namespace zn
