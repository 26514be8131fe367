// The formatted text renderer reads any text as lines of codes: parsing,
// measuring, sizing columns and drawing must never crash or hang, and a
// line's width is the sum of its elements. Run with
// LSAN_OPTIONS=suppressions=fuzz/fontconfig.supp (the font system keeps its
// caches for the life of the process).
#include "output/znComplRend.h"
#include "syntax/znSyntAnal.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

namespace {
QGuiApplication* App = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  App = new QGuiApplication(*argc, *argv);
  // The font system fills its caches once; that is no leak of an input.
  zn::TComplexRender warm;
  warm.SetLines({QStringLiteral("Wx")});
  QImage page(20, 20, QImage::Format_RGB32);
  QPainter p(&page);
  warm.SetCanvas(&p);
  warm.Draw(0, QRect(0, 0, 20, 20), false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  static zn::TStylesCollection styles;
  static std::vector<QImage> images{QImage(5, 7, QImage::Format_RGB32), QImage(12, 3, QImage::Format_RGB32)};
  if (styles.Count() == 0)
    for (int i = 0; i < 2; ++i) {
      zn::TSyntaxFormat* f = styles.Add();
      f->SetFormatType(i == 0 ? zn::ftColor : zn::ftCustomFont);
      f->SetBgColor(i == 0 ? zn::clNone : zn::clYellow);
    }
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  zn::TComplexRender render;
  render.SetStyles(&styles);
  render.SetImages(&images);
  render.SetLines(text.split(u'\n'));
  render.SetWithColumns(size % 2 == 0);
  render.OnExternalElement = [](int, int ordinal, QString& t, int& style, int& image) {
    t = QString::number(ordinal);
    style = ordinal % 4 - 1;
    image = ordinal % 3 - 1;
  };
  render.Recalculate();
  QImage page(160, 40, QImage::Format_RGB32);
  QPainter p(&page);
  render.SetCanvas(&p);
  for (int i = 0; i < render.Count(); ++i) {
    int sum = 0;
    if (const zn::TLineRec* line = render.ParsedLine(i))
      for (const zn::TElemRec& e : line->Elements)
        sum += e.Separator != zn::TElemRec::sNone ? render.ColumnSpace() : e.Width;
    if (render.LineWidth(i) != sum || render.LineHeight(i) < 0)
      std::abort();
    render.Draw(i, QRect(0, 0, 160, render.LineHeight(i)), i % 2 == 1);
  }
  if (render.TotalWidth() < 0)
    std::abort();
  return 0;
}
