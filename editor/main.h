#pragma once
// The main window of the program. It will own the document set and every
// shared service; for now it hosts one editor and the lexer library.
#include <QMainWindow>
#include <memory>

namespace zn {

class TSyntaxManager;
class TSyntaxMemo;
class TSyntKeyMapping;

class TSyntEditMain : public QMainWindow
{
  Q_OBJECT

public:
  explicit TSyntEditMain(QWidget* parent = nullptr);
  ~TSyntEditMain() override;

  TSyntaxMemo* Editor() const { return FEditor; }
  // Shows the file in the editor with the lexer for its extension; a
  // failure is reported and leaves the editor as it was.
  void OpenFile(const QString& fileName, bool readOnly);

private:
  std::unique_ptr<TSyntaxManager> FLibrary;
  TSyntKeyMapping* FKeyMapping;
  TSyntaxMemo* FEditor;
};

} // namespace zn
