/*
 * Draws the shared gutter images once, on the first call of ProgramImages, and returns the same
 * list from then on.
 */
#include "znProgramImages.h"
#include "editor/znSyntMemoGutter.h"
#include <QPainter>

namespace zn {

namespace {

// Two linked frames, the sign of what the button does beside them.
QImage SyncImage(bool create)
{
  QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QColor(0, 0, 160));
  // A one-pixel pen adds a pixel each way: this frame spans rows 0 to 4, the next rows 7 to 11,
  // and the line joins them across rows 5 and 6.
  p.drawRect(0, 0, 5, 4);
  p.drawRect(0, 7, 5, 4);
  p.drawLine(2, 5, 2, 6);
  p.setPen(QPen(create ? QColor(0, 128, 0) : QColor(192, 0, 0), 2));
  p.drawLine(7, 6, 11, 6);
  if (create)
    p.drawLine(9, 4, 9, 8);
  return image;
}

std::vector<QImage> MakeImages()
{
  std::vector<QImage> images(kProgramImageCount);
  for (int n = 0; n < 10; ++n)
    images[size_t(imgBookmark0 + n)] = BookmarkImage(n); // the editor's own
  images[imgCreateSyncRange] = SyncImage(true);
  images[imgRemoveSyncRange] = SyncImage(false);
  return images;
}

} // namespace

const std::vector<QImage>& ProgramImages()
{
  static const std::vector<QImage> images = MakeImages();
  return images;
}

} // namespace zn
