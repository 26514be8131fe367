// The program's completion list offers the document's words and the
// keywords of its lexer.
#include "main.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "services/znPopupCtrl.h"
#include "znProgramTestKit.h"
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>

namespace zn::testing {
namespace {

TEST(ProgramCompletion, OffersTheDocumentsWordsAndTheLexersKeywords)
{
  TMainWindowFixture f;
  // Library and document are written before SetParameters opens the file, so that a lexer can be
  // matched to the .py extension.
  f.Folder.Write(QStringLiteral("LexLib.LXL"), ShippedLibrary());
  f.Folder.Write(QStringLiteral("demo.py"), "whiskers = 1\nwh");
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("demo.py"))});
  f.Window->show();
  // A widget gets the keyboard focus only in the active window, so this comes before setFocus.
  QApplication::setActiveWindow(f.Window.get());
  TCustomSyntaxMemo* editor = f.Window->ActiveEditor();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->SyntaxAnalyzer()) << "the Python lexer is chosen by the extension";
  const QStringList keywords = LexerKeywords(editor->SyntaxAnalyzer());
  EXPECT_TRUE(keywords.contains(QStringLiteral("while")));
  for (const QString& k : keywords)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\w+$")).match(k).hasMatch()) << "not a word: " << k.toStdString();
  editor->setFocus();
  editor->SetCaretPos(TPoint{2, 1});
  editor->ExecCommand(smAutoComplete);
  auto* list = f.Window->findChild<TAutoCompletePopup*>(QStringLiteral("AutoCompletePopup1"));
  ASSERT_TRUE(list && list->IsShown());
  QStringList rows;
  for (int i = 0; i < list->List()->count(); ++i)
    rows << list->List()->item(i)->text();
  // "while" comes only from the lexer and "whiskers" only from the text, so both sources are
  // proved. The typed "wh" itself is not offered.
  EXPECT_EQ(rows, (QStringList{"while", "whiskers"}));
  list->CloseUp(false);
}

} // namespace
} // namespace zn::testing
