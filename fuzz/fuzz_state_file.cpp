// Reads arbitrary bytes as an editor state file and checks that reading
// never fails, that every user-range value decodes without a crash, and
// that writing what was read and reading it again gives the same values.
#include "editor/znStateFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

using namespace zn;

namespace {

bool SameRanges(const std::vector<TUserRangeRecord>& a, const std::vector<TUserRangeRecord>& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only the fields that were read are written back with their values.
    if (a[i].FieldCount < TUserRangeRecord::kFieldTotal)
      continue;
    if (a[i].StartPos != b[i].StartPos || a[i].EndPos != b[i].EndPos || a[i].Flags != b[i].Flags ||
        a[i].Style != b[i].Style || a[i].LineBreakColor != b[i].LineBreakColor || a[i].Tag != b[i].Tag)
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.esi"));
  const QString out = dir.filePath(QStringLiteral("out.esi"));
  {
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  QFile::remove(out);

  const TEditorStateRecord first = ReadEditorState(TIniFile(in));
  DecodeUserRange(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));

  TEditorStateRecord all = first;
  all.HasMarkers = all.HasBookmarks = all.HasUserRanges = true;
  try {
    TIniFile target(out);
    WriteEditorState(target, all);
  } catch (const EIniFileException&) {
    // A style name the INI layout cannot hold (a line break) is refused.
    return 0;
  }
  const TEditorStateRecord second = ReadEditorState(TIniFile(out));
  if (second.Markers != first.Markers || second.Bookmarks != first.Bookmarks || second.CaretPosX != first.CaretPosX ||
      second.SelStart != first.SelStart || second.WordWrap != first.WordWrap ||
      !SameRanges(first.UserRanges, second.UserRanges))
    std::abort();
  return 0;
}
