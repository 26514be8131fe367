// Renders the print preview window of a highlighted file into a PNG, for
// looking at the printed pages by eye.
//   zn_preview_shot LIBRARY FILE OUT.png
// (docs/print_preview.png is Sources/output/znComplRend.cpp under xvfb-run.)
#include "editor/znSyntMemo.h"
#include "output/znPreviewFm.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

using namespace zn;

int main(int argc, char** argv)
{
  // Must exist before the first widget is created.
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: zn_preview_shot LIBRARY FILE OUT.png\n");
    return 2;
  }
  // Declared before the memo, so the analyzers it hands out outlive the memo that uses them.
  TSyntaxManager library;
  library.LoadFromFile(QString::fromLocal8Bit(argv[1]));
  const QString file = QString::fromLocal8Bit(argv[2]);
  TSyntaxMemo memo;
  memo.LoadFromFile(file);
  memo.SetSyntaxAnalyzer(library.FindAnalyzer(file));
  // Completes the analysis before the pages are rendered, so the highlighting does not depend on
  // how far it has got. The cast gives null when the memo has no such client, and then there is
  // nothing to wait for.
  if (auto* client = dynamic_cast<TClientSyntAnalyzer*>(memo.SyntClient())) {
    client->CompleteAnalysis();
    client->WaitForFinish();
  }
  TznSyntPrinter printer;
  printer.SetSyntMemo(&memo);
  printer.SetTitle(QFileInfo(file).fileName());
  printer.SetHeader(QStringLiteral("#title#\t\tPage #page# of #pagecount#\n"));
  printer.SetFooter(QStringLiteral(" \n#date#\t\t#time#"));
  printer.SetLineNumbersPos(lnpLeft);
  printer.SetUnits(puMM);
  printer.SetMarginLeft(15);
  printer.SetMarginTop(12);
  // Declared after the memo and the printer, so it is destroyed before the objects it works on.
  TznPreviewForm form(printer);
  form.resize(1180, 860);
  form.show();
  form.ModeList()->setCurrentIndex(1);
  form.Preview()->SetPreviewMode(pm2Pages);
  form.Preview()->SetZoomMode(zmWholePage);
  // Lets the events queued by show and the mode changes run before the window is grabbed.
  app.processEvents();
  if (!form.grab().toImage().save(QString::fromLocal8Bit(argv[3]))) {
    std::fprintf(stderr, "zn_preview_shot: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
