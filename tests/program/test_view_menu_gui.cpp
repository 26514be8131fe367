// The View menu's toggles reach the active editor; File > Export writes
// the active editor's text; Copy As RTF is in the Edit menu.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "main.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TMainWindowFixture;

// Looks among all the window's descendants by object name and gives null when none matches.
QAction* MenuAction(TSyntEditMain& window, const char* name)
{
  return window.findChild<QAction*>(QLatin1String(name));
}

// Each toggle is checked from whatever state it starts in, so the test doesn't depend on the
// defaults. State asks the editor anew at every call, while the action's check mark is read
// separately; the two must agree before and after the trigger.
TEST(ViewMenu, TogglesReachTheActiveEditorAndShowItsState)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("some text"));
  TSyntaxMemo* editor = frame->EditorMaster();
  f.Window->SetActiveEditor(editor);
  struct TCase
  {
    const char* Action;
    std::function<bool()> State;
  } cases[] = {
      {"actWordWrap", [&] { return editor->WordWrap(); }},
      {"actNonPrinted", [&] { return editor->NonPrinted()->Visible(); }},
      {"actRuler", [&] { return editor->HorzRuler()->Visible(); }},
  };
  QMenu* view = f.Window->findChild<QMenu*>(QStringLiteral("ViewMenu"));
  ASSERT_NE(view, nullptr);
  for (const TCase& c : cases) {
    QAction* action = MenuAction(*f.Window, c.Action);
    ASSERT_NE(action, nullptr) << c.Action;
    const bool before = c.State();
    // Opening the menu brings the check marks up to date, so the signal is sent by hand before
    // each look at isChecked.
    emit view->aboutToShow();
    EXPECT_EQ(action->isChecked(), before) << c.Action;
    action->trigger();
    EXPECT_EQ(c.State(), !before) << c.Action;
    emit view->aboutToShow();
    EXPECT_EQ(action->isChecked(), !before) << c.Action;
  }
}

TEST(ViewMenu, ExportWritesTheActiveEditorAndCopyAsRtfFillsTheClipboard)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("exported <text> & more"));
  f.Window->SetActiveEditor(frame->EditorMaster());
  // Each export takes the next name from the front of this list, so the order has to match the two
  // triggers below: HTML, then RTF.
  f.SaveAsNames = {f.Folder.Path(QStringLiteral("out.html")), f.Folder.Path(QStringLiteral("out.rtf"))};
  MenuAction(*f.Window, "actExportHTML")->trigger();
  MenuAction(*f.Window, "actExportRTF")->trigger();
  // Read gives an empty array for a missing file, so an export that wrote nothing fails here too.
  // The text holds <, > and & to show that they are escaped.
  EXPECT_TRUE(f.Folder.Read(QStringLiteral("out.html")).contains("exported &lt;text&gt; &amp; more"));
  EXPECT_TRUE(f.Folder.Read(QStringLiteral("out.rtf")).startsWith("{\\rtf"));

  // The copy works on the selection, so the whole text is selected first.
  frame->EditorMaster()->SelectAll();
  MenuAction(*f.Window, "actCopyAsRTF")->trigger();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // Looks for the name as a part of each format, because Qt may wrap a native clipboard format in
  // a longer MIME name.
  bool rtf = false;
  for (const QString& format : data->formats())
    rtf = rtf || format.contains(QLatin1String("Rich Text Format"));
  EXPECT_TRUE(rtf) << data->formats().join(u',').toStdString();
}

} // namespace
} // namespace zn
