/*
 * Checks drag and drop from the data object up to the editor frame. TextObject builds a
 * TznDataObject with wide text, narrow text or both, and SendDrag hands such data to a widget as a
 * Qt event and reports whether it was accepted, so no real mouse drag is needed. The data object
 * tests read the blocks back directly, the next ones go through TznDragDrop and its callbacks, and
 * the last ones drop colours on a TEditorFrame, mainly by calling DropColor with points worked out
 * from the caret, the gutter and the margin.
 */
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "platform/znCodePages.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znOleDrag.h"
#include <QCoreApplication>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Keeps the terminating zero as part of the data, as CF_TEXT blocks carry it: "narrow" gives 7
// bytes.
QByteArray Narrow(const char* text) { return QByteArray(text, qsizetype(std::strlen(text)) + 1); }

// A null argument leaves its format out altogether, while an empty but non-null one would still
// add a block. The local bytes may go after AddFormat, since the object keeps its own copy.
std::unique_ptr<TznDataObject> TextObject(const QString& wide, const QByteArray& narrow)
{
  auto data = std::make_unique<TznDataObject>();
  if (!narrow.isNull())
    data->AddFormat(CF_TEXT, narrow.constData(), narrow.size());
  if (!wide.isNull()) {
    const QByteArray bytes = Utf16ClipboardBytes(wide);
    data->AddFormat(CF_UNICODETEXT, bytes.constData(), bytes.size());
  }
  return data;
}

// Sends a drag-and-drop event of type to the widget at its centre.
bool SendDrag(QWidget& target, QEvent::Type type, const QMimeData* data, Qt::KeyboardModifiers modifiers = {})
{
  const QPointF centre(target.width() / 2.0, target.height() / 2.0);
  if (type == QEvent::Drop) {
    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
  }
  // Built for moves as well but sent only for DragEnter; a type other than Drop and DragEnter ends
  // up as a move event.
  QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
  if (type == QEvent::DragEnter) {
    QCoreApplication::sendEvent(&target, &enter);
    return enter.isAccepted();
  }
  QDragMoveEvent move(centre.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(&target, &move);
  return move.isAccepted();
}

} // namespace

TEST(DataObject, KeepsItsOwnCopiesInOrder)
{
  TznDataObject data;
  char block[] = "abc";
  data.AddFormat(CF_TEXT, block, 4);
  // Changing the source after AddFormat must not show in the object, so GetData still returns
  // "abc" with its zero, 4 bytes in all.
  block[0] = 'X';
  data.AddFormat(DragColorClipboardFormat(), "", 0);
  const QByteArray marker(1, char(2));
  data.AddFormat(DragColorClipboardFormat(), marker.constData(), 1);

  // Every AddFormat call makes an item, even an empty block or a format already there. GetData
  // passes over the empty block at index 1, and formats() names the repeated format once.
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_EQ(data.ItemFormat(1), DragColorClipboardFormat());
  EXPECT_EQ(data.GetData(CF_TEXT), QByteArray("abc", 4));
  EXPECT_EQ(data.GetData(DragColorClipboardFormat()), marker) << "the first non-empty block";
  EXPECT_FALSE(data.GetData(CF_UNICODETEXT).has_value());
  EXPECT_FALSE(data.QueryGetData(CF_UNICODETEXT));
  EXPECT_TRUE(data.QueryGetData(DragColorClipboardFormat()));
  EXPECT_EQ(data.formats(), (QStringList{ClipboardMimeType(CF_TEXT), ClipboardMimeType(DragColorClipboardFormat())}));
}

TEST(DataObject, DroppedTextPrefersUtf16AndStopsAtTheFirstZero)
{
  const QByteArray cyrillic("\xC0\xE1\0tail", 7); // "Аб" in code page 1251
  struct TCase { QString Wide; QByteArray Narrow; int Charset; QString Text; };
  // Wide text wins when both forms are there. The second case has 9 units and is cut at the zero
  // after "two". The third has only narrow text, read through charset 204: C0 E1 become two
  // Cyrillic letters and the zero stops it before "tail". Without data the text is empty.
  const TCase cases[] = {
    {QStringLiteral("wide"), Narrow("narrow"), 1, QStringLiteral("wide")},
    {QString(reinterpret_cast<const QChar*>(u"two\0parts"), 9), QByteArray(), 1, QStringLiteral("two")},
    {QString(), cyrillic, 204, QStringLiteral(u"\u0410\u0431")},
    {QString(), QByteArray(), 1, QString()},
  };
  for (const TCase& c : cases) {
    const auto data = TextObject(c.Wide, c.Narrow);
    EXPECT_EQ(GetDroppedText(data.get(), c.Charset), c.Text) << c.Text.toStdString();
  }
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
  // QMimeData's own hasText() also says yes to a list of URLs, so HasFormat has to tell real text
  // from file names.
  EXPECT_FALSE(HasFormat(&files, CF_UNICODETEXT)) << "file names are no text";
  EXPECT_EQ(GetDroppedText(&files, 1), QString());
}

TEST(DragDrop, ActivationFollowsTheControl)
{
  auto first = std::make_unique<QWidget>();
  QWidget second;
  TznDragDrop target;
  target.SetActive(true);
  EXPECT_FALSE(target.Active()) << "no control, nothing registered";
  target.SetControl(first.get());
  EXPECT_FALSE(target.Active()) << "the control takes over what Active reads";
  target.SetActive(true);
  EXPECT_TRUE(target.Active());
  EXPECT_TRUE(first->acceptDrops());
  // Moving an active target registers the new control and gives the old one back its acceptDrops,
  // with no second SetActive call.
  target.SetControl(&second);
  EXPECT_TRUE(target.Active());
  EXPECT_FALSE(first->acceptDrops()) << "the old control is as it was";
  EXPECT_TRUE(second.acceptDrops());
  target.SetActive(false);
  EXPECT_FALSE(second.acceptDrops());
  target.SetControl(first.get());
  target.SetActive(true);
  // The control dies while the target is active; the target has to notice this and not go on using
  // the pointer.
  first.reset();
  EXPECT_FALSE(target.Active());
}

TEST(DragDrop, DeliversDroppedTextInBothForms)
{
  QWidget control;
  control.resize(50, 50);
  TznDragDrop target;
  target.SetControl(&control);
  target.SetActive(true);
  QByteArray narrow;
  QString wide;
  target.OnSetAnsiText = [&](TznDragDrop*, QPoint, const QByteArray& text) { narrow = text; };
  target.OnSetUnicodeText = [&](TznDragDrop*, QPoint, const QString& text) { wide = text; };

  // Only the wide form is offered, so the narrow callback can get its text only by conversion to
  // the ANSI code page.
  const auto text = TextObject(QStringLiteral("caf\u00e9"), QByteArray());
  EXPECT_TRUE(SendDrag(control, QEvent::DragEnter, text.get()));
  EXPECT_TRUE(SendDrag(control, QEvent::Drop, text.get()));
  EXPECT_EQ(wide, QStringLiteral("caf\u00e9"));
  EXPECT_EQ(narrow, WideToNarrow(QStringLiteral("caf\u00e9"), CP_ACP));

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))});
  EXPECT_FALSE(SendDrag(control, QEvent::DragEnter, &files)) << "data without text is refused";
}

TEST(ColorDrop, RecolorsTheStyleOfTheTokenUnderThePoint)
{
  TSyntaxManager library;
  library.LoadFromFile(QFileInfo(QStringLiteral(ZN_EDIT_PATH)).dir().filePath(QStringLiteral("LexLib.LXL")));
  TEditorFrame frame;
  frame.resize(400, 200);
  frame.show();
  // The lexer is chosen by the file name's extension. The library is declared before the frame and
  // so outlives it.
  frame.SetLexer(library.FindAnalyzer(QStringLiteral("x.cpp")));
  ASSERT_NE(frame.Lexer(), nullptr);
  TSyntaxMemo* editor = frame.EditorMaster();
  editor->SetText(QStringLiteral("int x;\n"));
  // The tokens must exist before the loop below and DropColor can find the one under a point.
  frame.TextSource()->SyntClient()->AnalyzeAll(true);

  // Caret column 1 lies between "i" and "n" of "int"; the few pixels added put the point inside
  // the keyword.
  const QPoint onKeyword = editor->CaretToClient({1, 0}) + QPoint(1, 2);
  const TSyntaxFormat* keyword = nullptr;
  for (int i = 0; i < editor->SyntClient()->TokenCount(); ++i)
    if (editor->SyntClient()->Tags(i).StartPos == 0 && editor->SyntClient()->Tags(i).Rule)
      keyword = editor->SyntClient()->Tags(i).Rule->Style();
  ASSERT_NE(keyword, nullptr);

  TznDataObject color;
  // The low byte of a TColor is red, so 0x0000FF is red and 0xFF0000 is blue.
  const TColor red = 0x0000FF;
  color.AddFormat(DragColorClipboardFormat(), &red, 4);
  ASSERT_TRUE(SendDrag(*editor->viewport(), QEvent::DragEnter, &color)) << "the frame takes colour drags";

  // The last argument chooses what is coloured: false the background, true the font. The style is
  // changed in place, so the keyword pointer taken earlier shows the new colours.
  EXPECT_TRUE(frame.DropColor(0x00FF00, onKeyword, false));
  EXPECT_EQ(keyword->BgColor(), TColor(0x00FF00));
  EXPECT_TRUE(frame.DropColor(0x123456, onKeyword, true));
  EXPECT_EQ(keyword->Font().Color(), TColor(0x123456));
  // Beyond the end of a line: the editors' own colours.
  EXPECT_TRUE(frame.DropColor(0x0000FF, editor->CaretToClient({0, 1}) + QPoint(1, 2), false));
  EXPECT_EQ(keyword->BgColor(), TColor(0x00FF00));
  EXPECT_EQ(editor->Color(), TColor(0x0000FF));
  EXPECT_EQ(frame.EditorSlave()->Color(), TColor(0x0000FF));
  EXPECT_TRUE(frame.DropColor(0x00FFFF, editor->CaretToClient({0, 1}) + QPoint(1, 2), true));
  EXPECT_EQ(editor->GetFont().Color(), TColor(0x00FFFF));
}

// Colours dropped on the gutter recolour the band under them, or the
// whole gutter when that band has no colour of its own; with Ctrl the line
// numbers. On the right margin's line, the margin.
TEST(EditorFrameColorDrop, GutterBandsAndTheRightMargin)
{
  TEditorFrame frame;
  frame.resize(400, 200);
  frame.show();
  TSyntaxMemo* editor = frame.EditorMaster();
  editor->SetText(QStringLiteral("abc\ndef"));
  TGutter& gutter = editor->Gutter();
  ASSERT_GT(gutter.Bands()->Count(), 1);
  TGutterBand* first = gutter.Bands()->Items(0);
  TGutterBand* second = gutter.Bands()->Items(1);
  first->SetColor(0x101010);
  second->SetColor(clNone);
  const int y = editor->CaretToClient({0, 0}).y() + 2;
  EXPECT_TRUE(frame.DropColor(0x00FF00, QPoint(1, y), false));
  EXPECT_EQ(first->Color(), TColor(0x00FF00)) << "the band under the drop";
  const TColor before = gutter.Color();
  // One pixel past the first band's width falls into the second band, whose clNone sends the
  // colour on to the gutter.
  EXPECT_TRUE(frame.DropColor(0xFF0000, QPoint(first->Width() + 1, y), false));
  EXPECT_EQ(second->Color(), TColor(clNone)) << "a band without a colour keeps none";
  EXPECT_EQ(gutter.Color(), TColor(0xFF0000)) << "the whole gutter instead";
  EXPECT_NE(before, gutter.Color());
  EXPECT_TRUE(frame.DropColor(0x0000FF, QPoint(1, y), true));
  EXPECT_EQ(gutter.LineNumbers().Font.Color(), TColor(0x0000FF));

  editor->SetShowRightMargin(true);
  editor->SetRightMargin(10);
  // The x of column 10, less the columns scrolled away, times the character width: unscrolled with
  // 8-pixel characters it is 80 pixels right of the text area's left edge. "abc" ends well before
  // it.
  const int marginX = editor->TextArea().left() + (10 - editor->ScrollPosX()) * editor->DefTextExt().width();
  EXPECT_TRUE(frame.DropColor(0x00FFFF, QPoint(marginX + 1, y), false));
  EXPECT_EQ(editor->RightMarginColor(), TColor(0x00FFFF));
}
