// Renders an editor with folded blocks, bookmarks and line numbers into a
// PNG, for looking at the gutter and the folds by eye.
//   zn_fold_shot LIBRARY FILE OUT.png [HINT.png]
// HINT.png receives the hint of the first collapsed block.
// (docs/folding_gutter.png is tools/fold_sample.cpp under xvfb-run.)
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoHints.h"
#include "editor/znSyntMemoMarkers.h"
#include "text/znMemoStrings.h"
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
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: zn_fold_shot LIBRARY FILE OUT.png [HINT.png]\n");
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
  memo.show();
  memo.Animation().Enabled = false;

  // Bookmarks first, on lines that stay visible; then folds at three
  // levels: a struct's body, a method's body inside a class, an if inside
  // a loop inside a function.
  const int marks[] = {1, 14, 26};
  for (int n = 0; n < 3; ++n) {
    memo.SetCaretPos({0, marks[n]});
    memo.ExecCommand(smToggleBookmark0 + n);
  }
  TCollapsedRanges& folds = memo.Folding();
  auto foldAfter = [&](const QString& text) {
    for (int line = 0; line + 1 < memo.LineCount(); ++line)
      if (memo.Lines().Get(line).trimmed() == text) {
        const int header = folds.GetFoldingState(line) == fsStarts ? line : line + 1;
        folds.ToggleCollapse(header);
        return;
      }
  };
  foldAfter(QStringLiteral("struct Point"));
  foldAfter(QStringLiteral("std::string Name() const"));
  foldAfter(QStringLiteral("if (s) {"));
  foldAfter(QStringLiteral("if (v > hi) {"));
  for (int b = 0; b < memo.Bookmarks().Count(); ++b)
    std::fprintf(stderr, "bookmark %d on line %d\n", memo.Bookmarks().Items(b)->Number(), memo.Bookmarks().Items(b)->Line());
  // An edited line shows its state; a marker stands in the text.
  memo.SetCaretPos({0, 2});
  memo.InsertText(QStringLiteral("// edited"));
  memo.SetCaretPos({4, marks[1]});
  memo.ExecCommand(smDropMarker);
  memo.SetCaretPos({0, 0});
  for (int i = 0; i < 5; ++i)
    app.processEvents();
  if (!memo.grab().toImage().save(QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  if (argc == 5 && !memo.Hints().CollapsedImage(0).save(QString::fromLocal8Bit(argv[4]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
