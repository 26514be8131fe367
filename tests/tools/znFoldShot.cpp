// Renders an editor with folded blocks, bookmarks and line numbers into a
// PNG, for looking at the gutter and the folds by eye.
//   zn_fold_shot LIBRARY FILE OUT.png
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QImage>
#include <cstdio>

using namespace zn;

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: zn_fold_shot LIBRARY FILE OUT.png\n");
    return 2;
  }
  TSyntaxManager library;
  library.LoadFromFile(QString::fromLocal8Bit(argv[1]));
  const QString file = QString::fromLocal8Bit(argv[2]);
  TSyntaxMemo memo;
  memo.resize(720, 560);
  memo.LoadFromFile(file);
  memo.SetSyntaxAnalyzer(library.FindAnalyzer(file));
  if (auto* client = dynamic_cast<TClientSyntAnalyzer*>(memo.SyntClient())) {
    client->CompleteAnalysis();
    client->WaitForFinish();
  }
  TGutter& gutter = memo.Gutter();
  for (int w : {16, 30, 14})
    gutter.Bands()->Add()->SetWidth(w);
  gutter.LineNumbers().SetBand(1);
  gutter.SetExpBtnBand(2);
  gutter.SetWidth(60);
  memo.show();

  // Fold every other block start that is not inside a fold already, from
  // the bottom, so that outer and inner levels both show.
  TCollapsedRanges& folds = memo.Folding();
  int seen = 0;
  for (int line = memo.LineCount() - 1; line >= 0; --line)
    if (folds.GetFoldingState(line) == fsStarts && !folds.IsHidden(line) && seen++ % 2 == 1)
      folds.ToggleCollapse(line);
  for (int n = 0; n < 3; ++n) {
    memo.SetCaretPos({0, 2 + 5 * n});
    memo.ExecCommand(smToggleBookmark0 + n);
  }
  memo.SetCaretPos({0, 0});
  for (int i = 0; i < 5; ++i)
    app.processEvents();
  if (!memo.grab().toImage().save(QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
