/*
 * Drives the syntax tree panel of a real main window: the editor it follows, jumping from a node
 * to the text, sorting, finding, the stored width and the node images. Each test works in its own
 * temporary program folder and puts the lexer library there before SetParameters opens a C++ file.
 * Tests that read nodes first wait for the tree to fill. Settings pass from one window to the next
 * through the folder's ini file, so a window has to be closed before its successor is built.
 */
#include "mainTree.h"
#include "editor/znStylesCombo.h"
#include "editor/znSyntTree.h"
#include "search/znSyntDlg.h"
#include "syntax/znSyntAnal.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QSplitter>
#include <QTest>

namespace zn::testing {
namespace {

// Serves both as the name beside the built program, where the library is read, and as the name in
// the test's folder, where the copy is written.
const QString kLexLib = QStringLiteral("LexLib.LXL");

// Gives an empty array when the library can't be opened, so the failure shows up later, in the
// checks on the lexer or the tree. Inside this unnamed namespace it hides the test kit's function
// of the same name; a call from outside the namespace would be ambiguous.
QByteArray ShippedLibrary()
{
  QFile file(QFileInfo(QStringLiteral(ZN_EDIT_PATH)).dir().filePath(kLexLib));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const kSource = "#include <vector>\n"
                            "\n"
                            "namespace demo {\n"
                            "\n"
                            "class Shape {\n"
                            "public:\n"
                            "  virtual double Area() const { return 0; }\n"
                            "};\n"
                            "\n"
                            "class Circle : public Shape {\n"
                            "public:\n"
                            "  double Area() const override { return 3.14159 * r * r; }\n"
                            "  double r = 1;\n"
                            "};\n"
                            "\n"
                            "double Total(const std::vector<Shape*>& shapes)\n"
                            "{\n"
                            "  double sum = 0;\n"
                            "  for (const Shape* s : shapes)\n"
                            "    sum += s->Area();\n"
                            "  return sum;\n"
                            "}\n"
                            "\n"
                            "} // namespace demo\n"
                            "\n"
                            "int main()\n"
                            "{\n"
                            "  demo::Circle c;\n"
                            "  return demo::Total({&c}) > 3 ? 0 : 1;\n"
                            "}\n";

// Reads the root rows only, in the order the model holds them, so expanding nodes doesn't change
// the result.
QStringList TopTexts(const TSyntaxTreeView& tree)
{
  QStringList texts;
  for (int row = 0; row < tree.Model()->rowCount(); ++row)
    texts << tree.Model()->index(row, 0).data().toString();
  return texts;
}

// A window on a C++ file with the shipped lexers; the tree panel shown.
struct TreeWindow : TMainWindowFixture
{
  // The base class has already built the window by now, so the files only have to be in place
  // before SetParameters names the source. The library goes first because the document needs its
  // lexer when it opens.
  TreeWindow()
  {
    Folder.Write(kLexLib, ShippedLibrary());
    Folder.Write(QStringLiteral("shapes.cpp"), kSource);
    Window->SetParameters({Folder.Path(QStringLiteral("shapes.cpp"))});
    Window->resize(900, 600);
    Window->show();
  }
  TMainTree& Panel() const { return *Window->TreePanel(); }
  TSyntaxTreeView& Tree() const { return *Panel().Tree(); }
};

TEST(TreePanel, ShowsFollowsAndHidesTheActiveDocumentsTree)
{
  TreeWindow w;
  ASSERT_EQ(w.Window->DocumentCount(), 1);
  TCustomSyntaxMemo* editor = w.Window->ActiveEditor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(w.Panel().TreeShown());
  EXPECT_EQ(w.Tree().SyntaxMemo(), editor);
  // The tree isn't filled at once, so this keeps events running until a root row appears, for at
  // most five seconds.
  QTRY_VERIFY_WITH_TIMEOUT(w.Tree().Model()->rowCount() > 0, 5000);
  EXPECT_TRUE(TopTexts(w.Tree()).contains(QStringLiteral("Functions")));
  EXPECT_EQ(w.Panel().StylesCombo()->Editor(), editor);

  // Saves a picture of the panel only when the environment variable names a folder; an ordinary
  // run skips this.
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty()) {
    w.Tree().expandAll();
    QTest::qWait(100);
    w.Window->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("syntax_tree_panel.png")));
  }

  // Double-click on a function's node puts the caret on its line.
  w.Tree().expandAll();
  // The click action decides what a jump does, so it is set first. The test then calls JumpToNode
  // itself instead of sending mouse events.
  w.Tree().SetClickAction(staMoveCaret);
  // The search starts at the first root row and descends into children. It stops at one hit, so
  // the size check below means "found", not "unique".
  const QModelIndexList found =
    w.Tree().Model()->match(w.Tree().Model()->index(0, 0), Qt::DisplayRole, QStringLiteral("main"), 1,
                            Qt::MatchContains | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  w.Tree().JumpToNode(found[0]);
  EXPECT_EQ(editor->CaretPos().Y, 25);

  QAction* show = w.Window->findChild<QAction*>(QStringLiteral("actSyntaxTree"));
  ASSERT_TRUE(show);
  show->trigger();
  EXPECT_FALSE(w.Panel().TreeShown());
  EXPECT_EQ(w.Tree().SyntaxMemo(), nullptr) << "a hidden tree lets go of the editor";
  show->trigger();
  EXPECT_TRUE(w.Panel().TreeShown());
  EXPECT_EQ(w.Tree().SyntaxMemo(), editor);
  // Nothing waits here: the rows have to be back as soon as the panel is shown again.
  EXPECT_GT(w.Tree().Model()->rowCount(), 0);

  QAction* sorted = w.Window->findChild<QAction*>(QStringLiteral("actSortedTree"));
  ASSERT_TRUE(sorted);
  sorted->trigger();
  EXPECT_EQ(w.Tree().SortType(), stText);
  QStringList texts = TopTexts(w.Tree());
  QStringList expected = texts;
  // The expected list is the shown list sorted without regard to case, so only the order is
  // tested, not which nodes exist. Being stable, the sort leaves texts that differ only in case as
  // the tree had them, and such ties can't fail the test.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(texts, expected);
  sorted->trigger();
  EXPECT_EQ(w.Tree().SortType(), stNone);
  EXPECT_TRUE(w.Window->close());
}

// The tree finder searches the real tree: the first node whose text holds
// the search text is selected, and searching again goes on from there.
TEST(TreePanel, TheTreeFinderSelectsMatchingNodes)
{
  TreeWindow w;
  QTRY_VERIFY_WITH_TIMEOUT(w.Tree().Model()->rowCount() > 0, 5000);
  ASSERT_TRUE(w.Window->findChild<QAction*>(QStringLiteral("actFindInTree"))) << "in the Search menu";
  TznFindInTreeDialog* finder = w.Panel().Finder();
  ASSERT_TRUE(finder);
  // Compares addresses: the finder has to work on the panel's own tree, because the test reads the
  // result from that tree's current index.
  EXPECT_EQ(finder->Control(), &w.Tree());
  finder->SetFindText(QStringLiteral("Area"));
  ASSERT_TRUE(finder->FindFirst());
  const QModelIndex first = w.Tree().currentIndex();
  EXPECT_TRUE(first.data().toString().contains(QStringLiteral("Area"))) << first.data().toString().toStdString();
  ASSERT_TRUE(finder->FindAgain());
  const QModelIndex second = w.Tree().currentIndex();
  EXPECT_TRUE(second.data().toString().contains(QStringLiteral("Area")));
  // Compares the indexes rather than the texts, since two different nodes may well show the same
  // text.
  EXPECT_NE(first, second) << "Shape::Area, then Circle::Area";
  finder->SetFindText(QStringLiteral("nowhere in the tree"));
  EXPECT_FALSE(finder->FindFirst());
  EXPECT_TRUE(w.Window->close());
}

TEST(TreePanel, StoresItsWidth)
{
  TreeWindow first;
  first.Tree().SetWidth(260);
  EXPECT_EQ(first.Tree().Width(), 260);
  // The width reaches the ini file when the window closes, so the file is read only after this.
  ASSERT_TRUE(first.Window->close());
  EXPECT_TRUE(first.Folder.Read(QStringLiteral("zn_edit.ini")).contains("SyntaxTreeView1.Width=260"));

  // Built on the first window's folder, which is deleted along with that fixture; first therefore
  // has to outlive both later windows.
  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.resize(900, 600);
  second.show();
  EXPECT_EQ(second.TreePanel()->Tree()->Width(), 260);

  // A hidden panel is stored as 0 and comes back hidden.
  second.TreePanel()->SetTreeShown(false);
  // Closing stores the hidden state, which the third window then reads when it is built.
  ASSERT_TRUE(second.close());
  TSyntEditMain third(TProgramFiles(first.Folder.Program()));
  third.show();
  EXPECT_FALSE(third.TreePanel()->TreeShown());
  EXPECT_EQ(third.TreePanel()->Tree()->SyntaxMemo(), nullptr);
  EXPECT_TRUE(third.close());
}

TEST(TreePanel, UsesTheImageStripOnlyForLexersWithTreeImages)
{
  TMainWindowFixture f;
  // Two 16-pixel images; the top-left colour is the transparent one.
  QImage strip(32, 16, QImage::Format_RGB32);
  // The format has no alpha channel, so any transparency found later must come from the corner
  // colour. The blue pixel at x 20 lies in the second image, at 20 - 16 = 4, and y stays 5.
  strip.fill(Qt::magenta);
  strip.setPixel(20, 5, qRgb(0, 0, 255));
  ASSERT_TRUE(strip.save(f.Folder.Path(QStringLiteral("znTreeImg.bmp")), "BMP"));
  f.Folder.Write(kLexLib, ShippedLibrary());
  f.Folder.Write(QStringLiteral("a.cpp"), "int main() { return 0; }\n");
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("a.cpp"))});
  f.Window->show();
  TMainTree& panel = *f.Window->TreePanel();
  TSyntAnalyzer* lexer = f.Window->ActiveEditor()->SyntaxAnalyzer();
  ASSERT_TRUE(lexer);
  EXPECT_TRUE(panel.Tree()->Model()->Images().isEmpty()) << "the shipped C++ rules name no images";

  TTagBlockCondition* rule = lexer->BlockRules()->Items(0);
  // One rule with an image number is enough for the panel to take the strip. The rule is changed
  // behind the panel's back, so ChooseTreeImages has to be called by hand.
  rule->SetTreeItemImage(1);
  panel.ChooseTreeImages(lexer);
  const QList<QIcon>& images = panel.Tree()->Model()->Images();
  // 32 pixels of width divided by 16 for each image gives two.
  ASSERT_EQ(images.size(), 2);
  const QImage second = images[1].pixmap(16, 16).toImage();
  EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "the strip's top-left colour is transparent";
  EXPECT_EQ(second.pixelColor(4, 5), QColor(0, 0, 255));
  // With -1 the rule names no image again, and the next choice must drop the strip that was
  // loaded.
  rule->SetTreeItemImage(-1);
  panel.ChooseTreeImages(lexer);
  EXPECT_TRUE(panel.Tree()->Model()->Images().isEmpty());
  EXPECT_TRUE(f.Window->close());
}

} // namespace
} // namespace zn::testing
