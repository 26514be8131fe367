/*
 * Keeps tab stops in a sorted vector that Add, SetAsString and NextTab search by bisection, so
 * each write has to preserve the order. Add and SetAsString reject duplicates by exception before
 * FStops is touched, and completed changes end in Changed, which calls OnChange if one is set.
 */
#include "editor/znTabList.h"
#include "platform/znException.h"
#include <algorithm>

namespace zn {

TTabList::TTabList(QObject* parent) : TPersistent(parent)
{
}

void TTabList::Add(int column)
{
  auto it = std::lower_bound(FStops.begin(), FStops.end(), column);
  if (it != FStops.end() && *it == column)
    throw Exception(QStringLiteral("Duplicate tab position"));
  FStops.insert(it, column);
  Changed();
}

void TTabList::Clear()
{
  if (FStops.empty())
    return;
  FStops.clear();
  Changed();
}

void TTabList::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TTabList*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FStops = other->FStops;
  Changed();
}

QString TTabList::AsString() const
{
  QStringList parts;
  parts.reserve(qsizetype(FStops.size()));
  for (int stop : FStops)
    parts << QString::number(stop);
  return parts.join(u' ');
}

void TTabList::SetAsString(const QString& value)
{
  // Stops are gathered in a local vector, so a duplicate leaves the old list intact and OnChange
  // uncalled. A run of -1 means no digits are pending; "8 x4" yields 4, 8.
  std::vector<int> stops;
  qint64 run = -1;
  auto flush = [&] {
    if (run < 0)
      return;
    const int column = int(std::min<qint64>(run, INT_MAX));
    auto it = std::lower_bound(stops.begin(), stops.end(), column);
    if (it != stops.end() && *it == column)
      throw Exception(QStringLiteral("Duplicate tab position"));
    stops.insert(it, column);
    run = -1;
  };
  for (QChar c : value) {
    if (c >= u'0' && c <= u'9')
      run = std::min<qint64>((run < 0 ? 0 : run) * 10 + (c.unicode() - u'0'), INT_MAX);
    else
      flush();
  }
  flush();
  FStops = std::move(stops);
  Changed();
}

int TTabList::NextTab(int column, bool allowZero) const
{
  if (FStops.empty())
    return column + 1;
  auto it = allowZero ? std::lower_bound(FStops.begin(), FStops.end(), column)
                      : std::upper_bound(FStops.begin(), FStops.end(), column);
  if (it != FStops.end())
    return *it;
  const int last = FStops.back();
  // With stops 4 and 10 the period is 6, so column 12 gives 10 + 6 * (2 / 6 + 1) = 16. A single
  // stop at 0 would make the period 0; the lower bound of 1 prevents division by zero.
  const int period = std::max(1, FStops.size() > 1 ? last - FStops[FStops.size() - 2] : last);
  const int beyond = column - last;
  if (allowZero && beyond % period == 0)
    return column;
  return last + period * (beyond / period + 1);
}

void TTabList::Changed()
{
  if (OnChange)
    OnChange(this);
}

} // namespace zn
