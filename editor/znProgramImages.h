#pragma once
// The program's shared image list, which both editors of every document
// use for their gutter images. Indexes are fixed: other parts of the
// program name images by number (13 to 22 the bookmarks, 58 create a sync
// range, 59 remove one).
// Entries the program does not draw are null images, which show nothing.
#include <QImage>
#include <vector>

namespace zn {

// Bookmark n (0 to 9) shows image imgBookmark0 + n.
enum : int { imgBookmark0 = 13, imgCreateSyncRange = 58, imgRemoveSyncRange = 59, kProgramImageCount = 60 };

const std::vector<QImage>& ProgramImages();

} // namespace zn
