// Renders the program's window with a document whose misspelled words are
// underlined and whose links are shown, into a PNG, for looking at both by
// eye.
//   zn_spell_shot OUT.png [DIALOG.png]
// DIALOG.png receives the "Dictionaries" dialog of that window.
// (docs/spelling_and_links.png is this tool under xvfb-run.)
#include "EditFrm.h"
#include "dialogs/znDictDlg.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "services/znExtHighlight.h"
#include "services/znSpell.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace zn;

// Returns 2 for a wrong argument count, and 1 when the note cannot be written, no editor frame
// opens or an image cannot be saved.
int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: zn_spell_shot OUT.png [DIALOG.png]\n");
    return 2;
  }
  // Holds the note and the path given to TProgramFiles. It is deleted with its contents on return,
  // and being declared before the window it outlives it.
  QTemporaryDir folder;
  const QString note = folder.filePath(QStringLiteral("notes.txt"));
  QFile file(note);
  if (!file.open(QIODevice::WriteOnly))
    return 1;
  // The misspellings "chekcs" and "mispelled" are deliberate, as are the web and mail addresses:
  // they are what the two searches have to find.
  file.write("Release notes\n\n"
             "The editor now chekcs your spelling while you type and underlines\n"
             "every mispelled word with a red wavy line. Right-click such a word\n"
             "for suggestions, or to skip it or add it to your own dictionary.\n\n"
             "Links are shown as well: see www.example.org/docs/spelling.html\n"
             "or write to support@example.org; Ctrl+click opens them.\n");
  // Closing flushes the buffered text to disk before the window opens the file.
  file.close();

  TSyntEditMain window(TProgramFiles(folder.filePath(QStringLiteral("zn_edit"))));
  window.SetParameters({note});
  window.resize(760, 360);
  window.show();
  TEditorFrame* frame = window.ActiveFrame();
  if (!frame)
    return 1;
  frame->SpellChecker()->Run(false);
  frame->HyperlinkHighlighter()->Run(false);
  frame->EditorMaster()->SetCaretPos({0, 9});
  // Several rounds, because handling one event may post further ones, such as repaints.
  for (int i = 0; i < 10; ++i)
    app.processEvents();
  std::fprintf(stderr, "%d misspelled, %d links\n", frame->SpellChecker()->FoundRangeCount(),
               frame->HyperlinkHighlighter()->FoundRangeCount());
  if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 3) {
    // The window is its parent, but the dialog lives on the stack and is destroyed at the end of
    // this block, before the window could delete it.
    TznDictionaryDialog dialog(*window.Dictionary(), &window);
    dialog.show();
    for (int i = 0; i < 10; ++i)
      app.processEvents();
    if (!dialog.grab().toImage().save(QString::fromLocal8Bit(argv[2]))) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  }
  window.close();
  return 0;
}
