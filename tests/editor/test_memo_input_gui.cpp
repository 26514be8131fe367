// Keyboard, mouse and drag-and-drop input, driven by synthesized events.
#include "znMemoFixture.h"
#include "platform/gui/znClipboard.h"
#include "text/gui/znClipboardText.h"
#include <QApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextCharFormat>
#include <QTest>
#include "../syntax/znTestLexer.h"

using namespace zn;
using namespace zn::test;

namespace {

// Adds mouse input addressed by caret position instead of pixels, so the tests do not depend on
// the font's size.
class MemoInput : public MemoTest
{
protected:
  QPoint PointOf(TPoint caret) const
  {
    const QSize cell = Memo->DefTextExt();
    // One pixel right of the caret's edge and half a line down, so the point is inside the
    // character's cell and not on the border to its neighbour.
    return Memo->CaretToClient(caret) + QPoint(1, cell.height() / 2);
  }
  // The buttons are those held after the event: the left one for a press or a drag, none for a
  // release. The button that caused the event is derived from the type, and a move has none.
  void Mouse(QEvent::Type type, TPoint caret, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
  {
    const QPointF p = PointOf(caret);
    QMouseEvent e(type, p, Memo->viewport()->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, mods);
    // sendEvent returns after the event was handled, so a test can check the editor right away.
    QApplication::sendEvent(Memo->viewport(), &e);
  }
  void Drag(TPoint from, TPoint to, Qt::KeyboardModifiers mods = {})
  {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
  }
};

// Makes the protected drop reachable.
class TDropMemo : public TSyntaxMemo
{
public:
  using TSyntaxMemo::DropText;
  using TSyntaxMemo::SelectionMimeData;
};

} // namespace

TEST_F(MemoInput, TypingAndEditingKeys)
{
  SetText(QString());
  Memo->setFocus();
  QTest::keyClicks(Memo.get(), QStringLiteral("helo"));
  QTest::keyClick(Memo.get(), Qt::Key_Left);
  QTest::keyClicks(Memo.get(), QStringLiteral("l"));
  QTest::keyClick(Memo.get(), Qt::Key_End);
  QTest::keyClick(Memo.get(), Qt::Key_Return);
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  // The first Backspace took the x; this one takes the line break, which leaves hello on one line.
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  QTest::keyClick(Memo.get(), Qt::Key_Home);
  QTest::keyClick(Memo.get(), Qt::Key_Delete);
  EXPECT_EQ(Text(), QStringLiteral("ello"));
  // Undo takes back only the Delete of the h, not the typing before it.
  QTest::keyClick(Memo.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("hello"));
}

TEST_F(MemoInput, ShiftArrowsSelectAndClipboardKeysUseIt)
{
  SetText(QStringLiteral("one two"));
  Memo->setFocus();
  // Moving by a word stops at the start of the next one, so the selection includes the space.
  QTest::keyClick(Memo.get(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Memo->SelText(), QStringLiteral("one "));
  QTest::keyClick(Memo.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("two"));
  EXPECT_EQ(GetClipboardUnicodeText(1), QStringLiteral("one "));
  QTest::keyClick(Memo.get(), Qt::Key_End);
  QTest::keyClick(Memo.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("twoone "));
  QTest::keyClick(Memo.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Memo->SelLength(), Memo->TextLength());
  // Typing replaces the selection, here the whole text.
  QTest::keyClicks(Memo.get(), QStringLiteral("z"));
  EXPECT_EQ(Text(), QStringLiteral("z"));
}

TEST_F(MemoInput, ColumnBlocksTravelThroughTheClipboard)
{
  SetText(QStringLiteral("abcd\nefgh\nijkl"));
  // Columns 1 up to 3 of rows 0 and 1, that is bc and fg.
  Memo->SetSelRect({1, 0, 3, 1});
  Memo->CopyToClipboard();
  EXPECT_EQ(GetBlockType(), 2);
  Memo->ResetSelection();
  // The editor's own column mode is switched off before the paste, which still goes in as a block:
  // bc at column 4 of row 1, fg at the same column of row 2.
  Memo->SetSelectMode(msNone);
  Memo->SetCaretPos({4, 1});
  Memo->PasteFromClipboard();
  EXPECT_EQ(Text(), QStringLiteral("abcd\nefghbc\nijklfg"));
}

TEST_F(MemoInput, ClickDragDoubleAndTripleClickSelect)
{
  SetText(QStringLiteral("alpha beta gamma\nsecond line"));
  Mouse(QEvent::MouseButtonPress, {6, 0}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {6, 0}, Qt::NoButton);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{6, 0}));
  Drag({6, 0}, {3, 1});
  EXPECT_EQ(Memo->SelText(), QStringLiteral("beta gamma\nsec"));
  // Shift+click extends from the anchor.
  Mouse(QEvent::MouseButtonPress, {10, 0}, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, {10, 0}, Qt::NoButton, Qt::ShiftModifier);
  // The anchor is still at column 6, where the drag began, so the selection shrinks to 6 up to 10.
  EXPECT_EQ(Memo->SelText(), QStringLiteral("beta"));

  Memo->ResetSelection();
  QTest::mouseDClick(Memo->viewport(), Qt::LeftButton, {}, PointOf({12, 0}));
  EXPECT_EQ(Memo->SelText(), QStringLiteral("gamma"));
  // One more press at the place of the double click acts as the triple click. It selects the line
  // with its break already on the press, before the release.
  Mouse(QEvent::MouseButtonPress, {12, 0}, Qt::LeftButton);
  EXPECT_EQ(Memo->SelText(), QStringLiteral("alpha beta gamma\n"));
  Mouse(QEvent::MouseButtonRelease, {12, 0}, Qt::NoButton);
}

TEST_F(MemoInput, AltDragSelectsAColumnBlock)
{
  SetText(QStringLiteral("abcdef\nabcdef\nabcdef"));
  Drag({1, 0}, {4, 2}, Qt::AltModifier);
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  EXPECT_EQ(Memo->SelRect(), (TRect{1, 0, 4, 2}));
  // Every row of a block ends in CR LF, the last one too, although the text itself uses LF alone.
  EXPECT_EQ(Memo->SelText(), QStringLiteral("bcd\r\nbcd\r\nbcd\r\n"));
  // The mouse mode can be decided by the host (pressing outside the block,
  // which would otherwise start dragging it).
  Memo->ResetSelection();
  Memo->OnGetMouseSelMode = [](TCustomSyntaxMemo*, Qt::KeyboardModifiers, TSyntSelectionMode& mode) { mode = msLine; };
  Drag({1, 0}, {1, 1});
  EXPECT_EQ(Memo->SelectMode(), msLine);
  // The drag ends in row 1, yet only row 0 with its break is selected.
  EXPECT_EQ(Memo->SelText(), QStringLiteral("abcdef\n"));
}

TEST_F(MemoInput, DroppingWithinTheSelectionOnlyDeselects)
{
  auto memo = std::make_unique<TDropMemo>();
  memo->SetText(QStringLiteral("one two three"));
  memo->SetSelection(4, 3);
  QMimeData data;
  data.setText(memo->SelText());
  // Column 5 is inside the selected 4 up to 7, so moving the word there would change nothing but
  // the selection.
  memo->DropText(&data, {5, 0}, false, true);
  EXPECT_EQ(memo->Text(), QStringLiteral("one two three"));
  EXPECT_FALSE(memo->HaveSelection());
}

TEST_F(MemoInput, DroppingMovesOrCopiesTheSelection)
{
  struct Case { TPoint Target; bool Copy; const char* Expected; int SelStart; };
  // Targets count in the text before the drop. Moving two from 4 to 13 removes three characters
  // ahead of the target, so it lands at 10. Target 0 is before the removed text and needs no
  // shift, and a copy removes nothing, so it stays at 13.
  const Case cases[] = {
    {{13, 0}, false, "one  threetwo", 10},
    {{0, 0}, false, "twoone  three", 0},
    {{13, 0}, true, "one two threetwo", 13},
  };
  for (const Case& c : cases) {
    // A fresh editor for each case, so the undo history holds just this drop.
    auto memo = std::make_unique<TDropMemo>();
    memo->SetText(QStringLiteral("one two three"));
    memo->SetSelection(4, 3);
    QMimeData data;
    data.setText(memo->SelText());
    memo->DropText(&data, c.Target, c.Copy, true);
    EXPECT_EQ(memo->Text(), QString::fromLatin1(c.Expected));
    EXPECT_EQ(memo->SelText(), QStringLiteral("two")) << c.Expected;
    EXPECT_EQ(memo->SelStart(), c.SelStart) << c.Expected;
    // One move is one undo step.
    memo->Undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("one two three")) << c.Expected;
  }
}

TEST_F(MemoInput, DroppingAColumnBlockInsertsItAsABlock)
{
  auto memo = std::make_unique<TDropMemo>();
  memo->SetText(QStringLiteral("ab\ncd\nef"));
  QMimeData data;
  data.setText(QStringLiteral("XY\r\nZW\r\n"));
  // The block type travels as a single byte, and 2 marks the text as a column block.
  data.setData(ClipboardMimeType(BlockTypeClipboardFormat()), QByteArray(1, char(2)));
  // Filled beforehand, so that a drop which passed its text through the clipboard would be noticed
  // below.
  SetClipboardText(QStringLiteral("the user's clipboard"), 1);
  memo->DropText(&data, {1, 1}, true, false);
  EXPECT_EQ(memo->Text(), QStringLiteral("ab\ncXYd\neZWf"));
  // A drop from elsewhere leaves the clipboard alone.
  EXPECT_EQ(GetClipboardUnicodeText(1), QStringLiteral("the user's clipboard"));
  EXPECT_EQ(memo->SelectMode(), msColumn);
  // The block is two columns wide and two rows high: the right edge, 3, is exclusive, and the
  // bottom row, 2, is inclusive.
  EXPECT_EQ(memo->SelRect(), (TRect{1, 1, 3, 2}));
}

TEST_F(MemoInput, ReadOnlyRefusesTypingButAllowsMoving)
{
  SetText(QStringLiteral("abc"));
  Memo->SetReadOnly(true);
  Memo->setFocus();
  QTest::keyClicks(Memo.get(), QStringLiteral("xyz"));
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  QTest::keyClick(Memo.get(), Qt::Key_Right);
  EXPECT_EQ(Text(), QStringLiteral("abc"));
  // Only the Right key had an effect; the refused characters did not move the caret either.
  EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 0}));
}

TEST_F(MemoInput, TabInsertsSpacesToTheNextStop)
{
  SetText(QStringLiteral("ab"));
  Memo->setFocus();
  Memo->SetCaretPos({2, 0});
  // The next stop after column 2 is 4, so two spaces go in.
  QTest::keyClick(Memo.get(), Qt::Key_Tab);
  EXPECT_EQ(Text(), QStringLiteral("ab  "));
  Memo->SetTabMode(tmTabChar);
  QTest::keyClick(Memo.get(), Qt::Key_Tab);
  EXPECT_EQ(Text(), QStringLiteral("ab  \t"));
}

TEST_F(MemoInput, APressOnATokenTellsItsRule)
{
  zn::test::TTestLexer lexer;
  TTokenRule* number = lexer.Token(R"(\d+)", zn::test::tNumber);
  // The number rule must come before the identifier and symbol rules.
  number->SetIndex(0);
  std::vector<std::pair<int, Qt::MouseButton>> clicks;
  number->OnMouseClick = [&](QObject* editor, int index, Qt::MouseButton button, Qt::KeyboardModifiers) {
    EXPECT_EQ(editor, Memo.get());
    clicks.emplace_back(index, button);
  };
  TSyntTextSource source;
  source.Lines().SetTextStr(QStringLiteral("ab 123 cd"));
  source.SetSyntaxAnalyzer(&lexer.lexer);
  Memo->SetTextSource(&source);
  Mouse(QEvent::MouseButtonPress, {4, 0}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {4, 0}, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::NoButton);
  // Two presses and two releases give one entry: the rule hears the press on its own token, but
  // not the release or the press on ab.
  ASSERT_EQ(clicks.size(), 1u);
  // Tokens count from 0, so 123 comes second, after ab.
  EXPECT_EQ(clicks[0], std::pair(1, Qt::LeftButton));
  // The source is a local and goes before the fixture's editor, so it is unlinked first.
  Memo->SetTextSource(nullptr);
}

namespace {

// Records the shape the editor proposes and overrides it while Ctrl is held. Both handlers return
// false, which leaves keys and presses to the editor.
class TCursorPlugin : public TComponent, public IKeyMouseHandler
{
public:
  bool HandleKey(quint16) override { return false; }
  bool HandleMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { return false; }
  void GetCursor(int, int, Qt::KeyboardModifiers Shift, Qt::CursorShape& Cursor) override
  {
    // Stored before the override, so Seen holds the editor's own choice.
    Seen = Cursor;
    if (Shift.testFlag(Qt::ControlModifier))
      Cursor = Qt::PointingHandCursor;
  }
  // Starts with a shape the test never expects, so a plugin that was not asked is noticed.
  Qt::CursorShape Seen = Qt::BlankCursor;
};

} // namespace

TEST_F(MemoInput, CursorShapeIsTheEditorsChoiceUnlessAPluginChangesIt)
{
  SetText(QStringLiteral("some text here"));
  TCursorPlugin plugin;
  Memo->AddPlugin(&plugin);
  Mouse(QEvent::MouseMove, {1, 0}, Qt::NoButton);
  EXPECT_EQ(plugin.Seen, Qt::IBeamCursor);
  EXPECT_EQ(Memo->viewport()->cursor().shape(), Qt::IBeamCursor);
  Memo->SetSelection(5, 4);
  Mouse(QEvent::MouseMove, {6, 0}, Qt::NoButton);
  EXPECT_EQ(plugin.Seen, Qt::ArrowCursor); // over a selection that can be dragged
  // Column 1 is outside the selection, so the hand comes from the plugin and not from the editor.
  Mouse(QEvent::MouseMove, {1, 0}, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(Memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
  Memo->RemovePlugin(&plugin);
}

TEST_F(MemoInput, DraggedDataCarriesEveryForm)
{
  auto memo = std::make_unique<TDropMemo>();
  memo->SetText(QStringLiteral("caf\u00e9 x\nab"));
  memo->Lines().SetCharset(0); // ANSI: code page 1252
  // Row 1 has only two characters, so the block from column 2 finds nothing there and contributes
  // an empty row.
  memo->SetSelRect({2, 0, 4, 1});
  std::unique_ptr<QMimeData> data(memo->SelectionMimeData());
  EXPECT_EQ(data->text(), QStringLiteral("f\u00e9\r\n\r\n"));
  // The é is the single byte E9 in this code page, which makes six bytes, followed by the
  // terminating zero.
  EXPECT_EQ(data->data(ClipboardMimeType(CF_TEXT)), QByteArray("f\xe9\r\n\r\n", 6) + '\0');
  EXPECT_EQ(data->data(ClipboardMimeType(BlockTypeClipboardFormat())), QByteArray(1, char(2)));
  memo->SetSelectMode(msNone);
  memo->SetSelection(0, 3);
  data.reset(memo->SelectionMimeData());
  // Only a column block is marked with a type here; the plain selection carries none.
  EXPECT_FALSE(data->hasFormat(ClipboardMimeType(BlockTypeClipboardFormat())));
}

TEST_F(MemoInput, AnInputMethodsCompositionIsShownAtTheCaretUntilItCommits)
{
  Memo->SetText(QStringLiteral("abc"));
  Memo->SetCaretPos({1, 0});
  QTextCharFormat format;
  format.setBackground(Qt::yellow);
  // Both composed characters get the yellow background, and the composition's cursor is between X
  // and Y.
  QInputMethodEvent compose(QStringLiteral("XY"), {{QInputMethodEvent::TextFormat, 0, 2, format},
                                                   {QInputMethodEvent::Cursor, 1, 1, QVariant()}});
  QApplication::sendEvent(Memo.get(), &compose);
  EXPECT_EQ(Memo->PreeditText(), QStringLiteral("XY"));
  ASSERT_EQ(Memo->Preedit().Formats.size(), 1u);
  EXPECT_EQ(Memo->Preedit().Cursor, 1);
  EXPECT_EQ(Memo->Text(), QStringLiteral("abc")) << "composing changes no text";
  // A point in the cell of the Y, one pixel below its top, to hit the background and not the
  // glyph.
  const QPoint at = Memo->CaretToClient({1, 0}) + QPoint(Memo->DefTextExt().width() + 3, 1);
  EXPECT_EQ(Memo->viewport()->grab().toImage().pixelColor(at), QColor(Qt::yellow));
  // The input method places its window at the composition's cursor.
  const int caretX = Memo->viewport()->mapTo(Memo.get(), Memo->CaretToClient({1, 0})).x();
  // Called through QWidget, where inputMethodQuery is public.
  EXPECT_GT(static_cast<QWidget*>(Memo.get())->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), caretX);

  // The event has a commit string but no composed text, so it ends the composition and inserts the
  // Z as real text.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("Z"));
  QApplication::sendEvent(Memo.get(), &commit);
  EXPECT_EQ(Memo->Text(), QStringLiteral("aZbc"));
  EXPECT_TRUE(Memo->PreeditText().isEmpty());
  EXPECT_EQ(static_cast<QWidget*>(Memo.get())->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(),
            Memo->viewport()->mapTo(Memo.get(), Memo->CaretToClient({2, 0})).x());
  // The same point now belongs to ordinary text, so the composition's background must be gone.
  EXPECT_NE(Memo->viewport()->grab().toImage().pixelColor(at), QColor(Qt::yellow));
}
