#pragma once
// The code template list editor: a frame that lists a collection of code
// templates (name, description, the Advanced check) above an editor for
// the selected template's code, the small dialog that asks for a name and
// a description, and the stand-alone "Code Templates" dialog around the
// frame, which edits a copy of its own.
#include <QDialog>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zn {

class TCodeTemplate;
class TCodeTemplates;
class TSyntaxMemo;

// Raises the error a name is refused with: empty, holding a blank or a
// control character, or used by another template of the collection
// (ignoring case; self does not count).
void CheckTemplateName(const TCodeTemplates& templates, const QString& name, const TCodeTemplate* self);

class TAddTemplateDlg : public QDialog
{
  Q_OBJECT
public:
  explicit TAddTemplateDlg(QWidget* parent = nullptr);

  QLineEdit* NameBox() const { return FName; }
  QLineEdit* DescriptionBox() const { return FDescription; }

private:
  QLineEdit* FName = nullptr;
  QLineEdit* FDescription = nullptr;
};

class TSyntCodeTemplFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TSyntCodeTemplFrame(QWidget* parent = nullptr);
  ~TSyntCodeTemplFrame() override;

  // Attaches a collection (not owned; null shows nothing) and lists it.
  void SetTemplates(TCodeTemplates* value);
  TCodeTemplates* Templates() const { return FTemplates; }

  // The commands of the three buttons. Add and Edit ask through the name
  // dialog (tests replace AskName); a refused name shows its error and
  // changes nothing.
  void AddTemplate();
  void EditTemplate();
  void DeleteTemplate();
  std::function<bool(TAddTemplateDlg& Dialog)> AskName;

  QTreeWidget* List() const { return FList; }
  TSyntaxMemo* CodeEditor() const { return FCode; }
  QPushButton* EditButton() const { return FEdit; }
  QPushButton* DeleteButton() const { return FDelete; }

  // Stores the code editor's text in the selected template when it was
  // changed (done when the editor loses the focus).
  void StoreCode();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TCodeTemplate* TemplateOf(const QTreeWidgetItem* row) const;
  QTreeWidgetItem* AddRow(TCodeTemplate* item);
  static void ShowRow(QTreeWidgetItem* row, const TCodeTemplate& item);
  bool AskFor(const QString& caption, QString& name, QString& description, const TCodeTemplate* self);
  void SelectionChanged();

  TCodeTemplates* FTemplates = nullptr;
  QTreeWidget* FList = nullptr;
  TSyntaxMemo* FCode = nullptr;
  QPushButton* FEdit = nullptr;
  QPushButton* FDelete = nullptr;
  // The template the code editor shows (null: none).
  TCodeTemplate* FShown = nullptr;
  bool FFilling = false;
};

// "Code Templates": the frame over a copy of the templates given; on OK
// the copy is assigned back.
class TCodeTemplatesDlg : public QDialog
{
  Q_OBJECT
public:
  explicit TCodeTemplatesDlg(const TCodeTemplates& source, QWidget* parent = nullptr);
  ~TCodeTemplatesDlg() override;

  TSyntCodeTemplFrame* Frame() const { return FFrame; }
  TCodeTemplates& Copy() const { return *FCopy; }
  // Assigns the edited copy to target.
  void StoreTo(TCodeTemplates& target) const;

private:
  std::unique_ptr<TCodeTemplates> FCopy;
  TSyntCodeTemplFrame* FFrame = nullptr;
};

} // namespace zn
