// A program that is killed in the recovery tests: it opens the editor on a
// folder, makes three documents modified (one opened from a file, one
// untitled, one of 50 MB), waits until their recovery copies are written,
// writes what each text holds to FOLDER/expected-N, says "ready" and waits
// to be killed.
//   zn_recovery_helper FOLDER
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "syntax/znSyntTextSource.h"
#include "znRecovery.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

void WriteExpected(const QDir& folder, int index, const zn::TEditorFrame& frame)
{
  const zn::TSyntMemoStrings& lines = frame.TextSource()->Lines();
  const QString text = lines.TextView().Mid(0, lines.TextLength());
  QFile file(folder.filePath(QStringLiteral("expected-%1").arg(index)));
  if (file.open(QIODevice::WriteOnly))
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  if (app.arguments().size() != 2)
    return 64;
  const QDir folder(app.arguments()[1]);
  zn::TSyntEditMain window(zn::TProgramFiles(folder.filePath(QStringLiteral("zn_edit"))));
  window.show();

  QFile named(folder.filePath(QStringLiteral("notes.txt")));
  if (!named.open(QIODevice::WriteOnly))
    return 65;
  named.write("first line\r\nsecond line\r\n");
  named.close();
  zn::TEditorFrame* opened = window.OpenFile(named.fileName(), 0);
  opened->EditorMaster()->InsertText(QStringLiteral("typed \u00e9\u4e2d "));

  zn::TEditorFrame* untitled = window.NewDocument();
  untitled->EditorMaster()->InsertText(QStringLiteral("an untitled note\nwith two lines"));

  zn::TEditorFrame* big = window.NewDocument();
  QString line = QStringLiteral("int value_%1 = compute(%1); // a line of a large file\n");
  QString text;
  text.reserve(50 * 1024 * 1024 / 2 + 64);
  for (int i = 0; text.size() < 50 * 1024 * 1024 / 2; ++i)
    text += line.arg(i);
  big->EditorMaster()->InsertText(text);

  window.Recovery()->Flush();
  int index = 0;
  for (zn::TEditorFrame* frame : {opened, untitled, big})
    WriteExpected(folder, index++, *frame);
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
