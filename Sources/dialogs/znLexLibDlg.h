#pragma once
// The lexer library dialog: lists the lexers of a library and creates,
// copies, imports, exports, reorders, deletes and (un)hides them, opens a
// lexer's own editor and opens or saves whole library files. It works on
// the library itself; there is nothing to cancel.
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zn {

class TCodeTemplates;
class TSyntAnalyzer;
class TSyntaxManager;
class TSyntCodeTemplFrame;

class TLexerLibraryDlg : public QDialog
{
  Q_OBJECT
  // The list's column headings, for translations.
  Q_PROPERTY(QStringList ColumnCaptions READ ColumnCaptions WRITE SetColumnCaptions STORED false)
public:
  explicit TLexerLibraryDlg(TSyntaxManager* manager, QWidget* parent = nullptr);

  // The file dialogs, replaceable so tests can answer them: fileName enters
  // with the proposed name; false when cancelled.
  struct TFileRequest
  {
    QString Title;
    QString Filter; // "desc|patterns|desc|patterns"
    QString DefaultExt;
    bool Save = false;
  };
  using TFileDialogHook = std::function<bool(const TFileRequest& Request, QString& FileName)>;
  TFileDialogHook FileDialogHook;

  QTreeWidget* List() const { return FList; }
  QStringList ColumnCaptions() const;
  void SetColumnCaptions(const QStringList& value);
  QAction* Action(const QString& name) const;
  TSyntAnalyzer* SelectedLexer() const;
  void SelectRow(int row);

  // -- the commands
  void FillList();
  void OpenLibrary();
  void SaveLibrary();
  void NewLexer();
  void EditLexer();
  void CopyLexer();
  void ImportLexer();
  void ExportLexer();
  void DeleteLexer();
  void ClearLibrary();
  // Moves the lexer of row from to the index of row to (a drop).
  void MoveLexer(int from, int to);
  // The library as HTML table rows, one per lexer (Ctrl+K copies it).
  QString HtmlTableRows() const;
  void ToggleDetails();
  bool DetailsShown() const;
  void UpdateActions();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QAction* AddCommand(const char* name, const QString& caption, void (TLexerLibraryDlg::*command)());
  void FillRow(QTreeWidgetItem* row, TSyntAnalyzer* lexer);
  QTreeWidgetItem* AddRow(TSyntAnalyzer* lexer);
  bool AskFile(const TFileRequest& request, QString& fileName);
  void RowChanged(QTreeWidgetItem* row, int column);

  TSyntaxManager* FManager;
  QTreeWidget* FList = nullptr;
  bool FFilling = false;
};

// Makes the library's Customize run this dialog and, unless another editor
// is installed, a lexer's Customize show a read-only view of the lexer.
void InstallLexerLibraryDialog();

// The read-only view of one lexer: its settings, styles and rules; and a
// page that edits a copy of the lexer's code templates, assigned back to
// the lexer on OK.
class TSyntLexerDlg : public QDialog
{
  Q_OBJECT
  // The headings of the view and of its groups, for translations.
  Q_PROPERTY(QStringList ColumnCaptions READ ColumnCaptions WRITE SetColumnCaptions STORED false)
  Q_PROPERTY(QStringList GroupCaptions READ GroupCaptions WRITE SetGroupCaptions STORED false)
public:
  explicit TSyntLexerDlg(TSyntAnalyzer* lexer, QWidget* parent = nullptr);
  ~TSyntLexerDlg() override;
  QStringList ColumnCaptions() const;
  void SetColumnCaptions(const QStringList& value);
  QStringList GroupCaptions() const;
  void SetGroupCaptions(const QStringList& value);
  QTreeWidget* Tree() const { return FTree; }
  QTabWidget* Pages() const { return FPages; }
  TSyntCodeTemplFrame* TemplatesFrame() const { return FTemplatesFrame; }

  void accept() override;

private:
  TSyntAnalyzer* FLexer;
  QTabWidget* FPages;
  QTreeWidget* FTree;
  std::unique_ptr<TCodeTemplates> FTemplates;
  TSyntCodeTemplFrame* FTemplatesFrame;
};

} // namespace zn
