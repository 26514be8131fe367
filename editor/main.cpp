#include "main.h"
#include "editor/znSyntMemo.h"
#include "input/znSyntMemoKeys.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zn {

TSyntEditMain::TSyntEditMain(QWidget* parent)
  : QMainWindow(parent), FLibrary(std::make_unique<TSyntaxManager>()), FKeyMapping(new TSyntKeyMapping()),
    FEditor(new TSyntaxMemo(this))
{
  FKeyMapping->LoadDefaults();
  FKeyMapping->SetUseFirstControlKeys(true);
  FEditor->SetKeyMapping(std::make_unique<TSyntMemoKeys>(FKeyMapping));
  setWindowTitle(QStringLiteral("Zenobar syntax (unicode) editor"));
  resize(900, 640);
  setCentralWidget(FEditor);
}

TSyntEditMain::~TSyntEditMain()
{
  delete FEditor;
  delete FKeyMapping;
}

void TSyntEditMain::OpenFile(const QString& fileName, bool readOnly)
{
  try {
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LexLib.LXL"));
    if (FLibrary->Count() == 0 && QFileInfo::exists(library))
      FLibrary->LoadFromFile(library);
    TSyntMemoStrings text;
    text.LoadFromFile(fileName);
    FEditor->SetSyntaxAnalyzer(nullptr);
    FEditor->Lines().Assign(text);
    FEditor->Lines().SetTextFormat(text.TextFormat());
    FEditor->Lines().SetLineBreakFormat(text.LineBreakFormat());
    FEditor->SetSyntaxAnalyzer(FLibrary->FindAnalyzer(fileName));
    FEditor->SetReadOnly(readOnly);
    FEditor->Lines().ClearUndo();
    FEditor->Lines().SetModified(false);
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

} // namespace zn
