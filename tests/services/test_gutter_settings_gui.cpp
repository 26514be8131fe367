// The editor options that name the gutter, the line numbers and the
// editor's own colour and font reach them: saved from the template editor,
// loaded into another, copied to documents.
#include "services/znPropManager.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoMarkers.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

// A template editor with a manager set up for it. Manager is declared after Template and so
// destroyed before it, which keeps the pointer given to SetTemplate valid for the manager's whole
// life.
struct TOptions
{
  TSyntaxMemo Template;
  TPropsManager Manager;
  explicit TOptions(const QString& ini)
  {
    Template.setObjectName(QStringLiteral("TemplateEditor"));
    const TPropsManagerSetup setup = EditorOptionsSetup();
    // Keeps the settings in the given ini file, here one in a temporary directory, so the test
    // leaves the user's own settings alone.
    Manager.SetUseRegistry(false);
    Manager.SetIniFileName(ini);
    Manager.SetIniSection(setup.Section);
    // The hints and the animation ride along as whole objects.
    Manager.SetProperties(setup.Paths + QStringList{QStringLiteral("HintProps"), QStringLiteral("Animation")});
    Manager.SetTemplate(&Template);
  }
};

TEST(GutterSettings, EditorOptionsReachTheGutterLineNumbersAndHints)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ini = dir.filePath(QStringLiteral("zn.ini"));
  {
    // This pair ends with the block, so the ini file alone carries the values over to the second
    // pair.
    TOptions saved(ini);
    TGutter& g = saved.Template.Gutter();
    g.SetColor(0x123456);
    g.SetVisible(false);
    TLineNumbers& n = g.LineNumbers();
    n.SetVisible(false);
    n.NumberingStyle = lsBDS;
    n.Font.SetHeight(-15);
    saved.Template.HintProps().SetTimeTokens(1234);
    // Two flags joined in one value, which checks that a set with several members comes back
    // complete.
    saved.Template.HintProps().ShowHints = THintProps::shGutter | THintProps::shScroll;
    saved.Template.Animation().MarkerAnim = atEllipse;
    saved.Template.SetColor(0x202830);
    TFont font = saved.Template.GetFont();
    font.SetName(QStringLiteral("DejaVu Sans Mono"));
    font.SetHeight(-17);
    font.SetColor(0xE0E0E0);
    // The changes above were made to a local copy and reach the editor only through this call.
    saved.Template.SetFont(font);
    saved.Manager.SaveProps();
  }
  TOptions loaded(ini);
  // The new template has had none of these options set, so what the checks below find must come
  // from the file.
  loaded.Manager.LoadProps();
  const TGutter& g = loaded.Template.Gutter();
  EXPECT_EQ(g.Color(), TColor(0x123456));
  EXPECT_FALSE(g.Visible());
  TLineNumbers& n = loaded.Template.Gutter().LineNumbers();
  EXPECT_FALSE(n.Visible());
  EXPECT_EQ(n.NumberingStyle, lsBDS);
  EXPECT_EQ(n.Font.Height(), -15);
  EXPECT_EQ(loaded.Template.HintProps().TimeTokens(), 1234);
  EXPECT_EQ(loaded.Template.HintProps().ShowHints, THintProps::shGutter | THintProps::shScroll);
  EXPECT_EQ(loaded.Template.Animation().MarkerAnim, atEllipse);
  EXPECT_EQ(loaded.Template.Color(), TColor(0x202830));
  EXPECT_EQ(loaded.Template.GetFont().Name(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(loaded.Template.GetFont().Height(), -17);
  EXPECT_EQ(loaded.Template.GetFont().Color(), TColor(0xE0E0E0));

  TSyntaxMemo document;
  // Registering is enough to copy the options: the document itself neither loads the file nor has
  // any of them set here.
  loaded.Manager.RegisterComponent(&document);
  EXPECT_EQ(document.Gutter().LineNumbers().NumberingStyle, lsBDS);
  EXPECT_EQ(document.Gutter().Color(), TColor(0x123456));
  EXPECT_EQ(document.HintProps().TimeTokens(), 1234);
  EXPECT_EQ(document.Color(), TColor(0x202830));
  EXPECT_EQ(document.GetFont().Height(), -17);
}

} // namespace
} // namespace zn
