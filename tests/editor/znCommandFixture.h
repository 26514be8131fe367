#pragma once
// Editor command tests: texts with the caret and a stream selection marked
// in them, and a table runner that checks the text, caret and selection a
// command leaves and that one undo restores the text and one redo repeats
// the change.
//
// Markup: "|" is the caret, "[" and "]" enclose the selection, "\n" stands
// for the text's CR LF. Where markers meet they read "]", "|", "[".
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include <QStringList>

namespace zn::test {

struct TCommandCase
{
  const char* Before;
  int Command;
  const char* After;
  TSyntaxMemoOptions Add = {};
  TSyntaxMemoOptions Remove = {};
  // Whether the text changes, so that undo and redo have something to do.
  bool Edits = true;
};

class CommandTest : public MemoTest
{
protected:
  void Load(const QString& markup)
  {
    QString text;
    int caret = -1, selStart = -1, selEnd = -1;
    for (QChar c : markup) {
      if (c == u'|')
        caret = int(text.size());
      else if (c == u'[')
        selStart = int(text.size());
      else if (c == u']')
        selEnd = int(text.size());
      else if (c == u'\n')
        text += QStringLiteral("\r\n");
      else
        text += c;
    }
    SetText(text);
    Memo->SetSelectMode(msNone);
    Memo->SetCaretStrPos(caret < 0 ? 0 : caret);
    if (selStart >= 0 && selEnd > selStart)
      Memo->SetSelection(selStart, selEnd - selStart, true);
  }

  // The text with its markers; a caret beyond its line's end shows as
  // "|" after as many "~" as columns of virtual space.
  std::string Show() const
  {
    QString text = Memo->Text();
    const TPoint caret = Memo->CaretPos();
    const bool virtualCaret = caret.Y < Memo->LineCount() && caret.X > Memo->LineLength(caret.Y);
    const int caretPos = virtualCaret ? Memo->CaretPosToStrPos({Memo->LineLength(caret.Y), caret.Y}) : Memo->CaretStrPos();
    const bool stream = Memo->SelectMode() != msColumn && Memo->SelLength() > 0;
    const int selStart = stream ? Memo->SelStart() : -1;
    const int selEnd = stream ? Memo->SelStart() + Memo->SelLength() : -1;
    QString out;
    for (int i = 0; i <= text.size(); ++i) {
      if (i == selEnd)
        out += u']';
      if (i == caretPos)
        out += (virtualCaret ? QString(caret.X - Memo->LineLength(caret.Y), u'~') : QString()) + u'|';
      if (i == selStart)
        out += u'[';
      if (i < text.size())
        out += text[i];
    }
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString();
  }

  static QString Plain(const QString& markup)
  {
    QString s = markup;
    s.remove(u'|').remove(u'[').remove(u']').remove(u'~');
    return s;
  }

  void Run(const TCommandCase& c, void* data = nullptr)
  {
    SCOPED_TRACE(testing::Message() << "command " << c.Command << " on «" << c.Before << "»");
    const TSyntaxMemoOptions saved = Memo->Options();
    Memo->SetOptions((saved | c.Add) & ~c.Remove);
    Load(QString::fromUtf8(c.Before));
    Memo->ExecCommand(c.Command, data);
    EXPECT_EQ(Show(), c.After);
    if (c.Edits) {
      const QString after = Memo->Text();
      Memo->ExecCommand(smUndo);
      EXPECT_EQ(Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString(),
                Plain(QString::fromUtf8(c.Before)).toStdString())
        << "one undo restores the text";
      Memo->ExecCommand(smRedo);
      EXPECT_EQ(Text().toStdString(), after.toStdString()) << "one redo repeats the change";
    } else {
      EXPECT_FALSE(Memo->CanUndo()) << "the command left no undo item";
    }
    Memo->SetOptions(saved);
  }
};

} // namespace zn::test
