// Dragging text out of an editor and dropping text into one: what the drag
// carries, where a move deletes, the drag events, and foreign drops.
#include "editor/znSyntMemo.h"
#include "platform/gui/znClipboard.h"
#include "platform/znCodePages.h"
#include "text/gui/znClipboardText.h"
#include "text/gui/znOleDrag.h"
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <functional>

namespace zn {
namespace {

// An editor whose drag loop is a function of the test: it drops the drag's
// data somewhere and answers the final action.
class TDragMemo : public TSyntaxMemo
{
public:
  std::function<Qt::DropAction(QDrag&)> Loop;
  QByteArray Carried(const QString& mime) const { return FLastMime.contains(mime) ? FLastMime[mime] : QByteArray(); }

protected:
  Qt::DropAction ExecDrag(QDrag& drag) override
  {
    for (const QString& f : drag.mimeData()->formats())
      FLastMime[f] = drag.mimeData()->data(f);
    return Loop ? Loop(drag) : Qt::IgnoreAction;
  }

private:
  QMap<QString, QByteArray> FLastMime;
};

// Presses inside the selection and moves far enough to start a drag.
void DragSelection(TDragMemo& memo)
{
  const QPoint start = memo.CaretToClient({1, 0}) + QPoint(2, 3);
  QMouseEvent press(QEvent::MouseButtonPress, start, memo.viewport()->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &press);
  const QPoint to = start + QPoint(QApplication::startDragDistance() + 5, 0);
  QMouseEvent move(QEvent::MouseMove, to, memo.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &move);
}

bool SendDrop(QWidget& target, QPoint at, const QMimeData* data, Qt::KeyboardModifiers mods = {})
{
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
  QApplication::sendEvent(&target, &enter);
  QDragMoveEvent over(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
  QApplication::sendEvent(&target, &over);
  if (!over.isAccepted())
    return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

struct DragFixture : ::testing::Test
{
  TDragMemo Source;
  TSyntaxMemo Target;
  void SetUp() override
  {
    for (TSyntaxMemo* m : {static_cast<TSyntaxMemo*>(&Source), &Target}) {
      m->resize(300, 120);
      m->SetOptions(m->Options() | soDragText);
      m->show();
    }
    Source.SetText(QStringLiteral("abcdef"));
    Target.SetText(QStringLiteral("xyz"));
    Source.SetSelection(1, 3); // «bcd»
  }
};

// A drag to another editor moves unless Ctrl copies or the source allowed
// only a copy; the drag carries narrow and UTF-16 text and the block type.
TEST_F(DragFixture, AMoveToAnotherEditorDeletesTheTextAtItsSource)
{
  struct TCase
  {
    Qt::KeyboardModifiers Mods;
    bool OnlyCopy;
    const char* SourceAfter;
  } cases[] = {{Qt::NoModifier, false, "aef"}, {Qt::ControlModifier, false, "abcdef"}, {Qt::NoModifier, true, "abcdef"}};
  for (const TCase& c : cases) {
    Source.SetText(QStringLiteral("abcdef"));
    Source.SetSelection(1, 3);
    Target.SetText(QStringLiteral("xyz"));
    Source.OnOleBeginDrag = [&](TCustomSyntaxMemo*, QString&, bool& onlyCopy) { onlyCopy = c.OnlyCopy; };
    Source.Loop = [&](QDrag& drag) {
      EXPECT_TRUE(SendDrop(*Target.viewport(), Target.CaretToClient({3, 0}) + QPoint(1, 3), drag.mimeData(), c.Mods));
      return c.Mods ? Qt::CopyAction : Qt::MoveAction;
    };
    DragSelection(Source);
    EXPECT_EQ(Target.Text(), QStringLiteral("xyzbcd"));
    EXPECT_EQ(Source.Text().toStdString(), c.SourceAfter) << "Ctrl " << bool(c.Mods) << ", only copy " << c.OnlyCopy;
  }
  EXPECT_EQ(Source.Carried(ClipboardMimeType(CF_TEXT)), QByteArray("bcd", 4)) << "narrow text with its zero byte";
  EXPECT_EQ(Source.Carried(ClipboardMimeType(BlockTypeClipboardFormat())), QByteArray(1, char(3)));
}

TEST_F(DragFixture, TheDragEventsCanTakeOverAndChangeTheText)
{
  Source.OnOleBeginDrag = [](TCustomSyntaxMemo*, QString& text, bool&) { text = QStringLiteral("changed"); };
  bool overTaken = false;
  Target.OnOleDrop = [&](TCustomSyntaxMemo*, const QMimeData*, int, QPoint, int& effect, bool& handled) {
    handled = true;
    effect = 1;
    overTaken = true;
  };
  Source.Loop = [&](QDrag& drag) {
    EXPECT_EQ(drag.mimeData()->text(), QStringLiteral("changed"));
    EXPECT_TRUE(SendDrop(*Target.viewport(), Target.CaretToClient({0, 0}) + QPoint(1, 3), drag.mimeData()));
    return Qt::CopyAction;
  };
  DragSelection(Source);
  EXPECT_TRUE(overTaken);
  EXPECT_EQ(Target.Text(), QStringLiteral("xyz")) << "the handler replaced the editor's drop";
}

// A drop from elsewhere: narrow text is read in the editor's charset, a
// column block goes in as one, and read-only text takes nothing.
TEST_F(DragFixture, ForeignDropsDecodeNarrowTextAndKeepColumnBlocks)
{
  Target.Lines().SetCharset(204); // Cyrillic: code page 1251
  TznDataObject narrow;
  const QByteArray bytes("\xcf\xf0\xe8", 4); // «При» in code page 1251, zero-terminated
  narrow.AddFormat(CF_TEXT, bytes.constData(), bytes.size());
  EXPECT_TRUE(SendDrop(*Target.viewport(), Target.CaretToClient({0, 0}) + QPoint(1, 3), &narrow));
  EXPECT_EQ(Target.Text(), QStringLiteral("\u041f\u0440\u0438xyz"));

  Target.SetText(QStringLiteral("aaaa\nbbbb"));
  TznDataObject column;
  const QByteArray wide = QByteArray(reinterpret_cast<const char*>(u"12\r\n34\r\n"), 16) + QByteArray(2, '\0');
  column.AddFormat(CF_UNICODETEXT, wide.constData(), wide.size());
  const char block = 2;
  column.AddFormat(BlockTypeClipboardFormat(), &block, 1);
  EXPECT_TRUE(SendDrop(*Target.viewport(), Target.CaretToClient({1, 0}) + QPoint(1, 3), &column));
  EXPECT_EQ(Target.Text(), QStringLiteral("a12aaa\nb34bbb"));

  Target.SetReadOnly(true);
  const QString before = Target.Text();
  EXPECT_FALSE(SendDrop(*Target.viewport(), Target.CaretToClient({0, 0}) + QPoint(1, 3), &narrow));
  EXPECT_EQ(Target.Text(), before);
}

} // namespace
} // namespace zn
