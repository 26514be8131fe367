#include "editor/znEmbObjects.h"

namespace zn {

TznEmbeddedObjects::TznEmbeddedObjects(TComponent* owner) : TSyntTextSource(owner) {}

void TznEmbeddedObjects::SetFormatEnabled(bool value)
{
  if (value == FFormatEnabled)
    return;
  FFormatEnabled = value;
  FormatChanged();
}

void TznEmbeddedObjects::ApplyFormat(int start, int end, const TSyntaxFormat& style)
{
  FFormatting.ApplyFormat(start, end, style);
  FormatChanged();
}

void TznEmbeddedObjects::ClearFormat(int start, int end)
{
  FFormatting.ClearFormat(start, end);
  FormatChanged();
}

void TznEmbeddedObjects::ClearAllFormat()
{
  FFormatting.ClearAllFormat();
  FormatChanged();
}

int TznEmbeddedObjects::LoadFormatting(const QString& fileName)
{
  struct TRepaint
  {
    TznEmbeddedObjects* Source;
    ~TRepaint() { Source->FormatChanged(); }
  } repaint{this};
  return FFormatting.LoadFormatting(fileName, Lines().TextLength());
}

void TznEmbeddedObjects::TextChanged(int pos, int count, int lineChange)
{
  FFormatting.TextChanged(pos, count);
  TSyntTextSource::TextChanged(pos, count, lineChange);
}

int TznEmbeddedObjects::GetStyleEntries(int Pos, TStyleEntries& StyleList)
{
  if (!FFormatEnabled)
    return -1;
  bool inside = false;
  const int i = FFormatting.RangeForPaint(Pos, inside);
  if (i < 0)
    return -1;
  const TFormatRange r = FFormatting.Ranges().Items(i);
  if (!inside)
    return r.StartPos;
  StyleList.push_back({FFormatting.StyleOf(i), r.StartPos, r.EndPos});
  return r.EndPos;
}

} // namespace zn
