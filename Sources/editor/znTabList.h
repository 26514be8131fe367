#pragma once
// The tab stops of an editor. Invariant: the stops are ascending columns
// without duplicates; past the last stop they repeat with the distance of
// the last two (or the last stop itself when there is only one).
#include "platform/znPersistent.h"
#include <functional>
#include <vector>

namespace zn {

class TTabList : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(QString AsString READ AsString WRITE SetAsString STORED true)

public:
  explicit TTabList(QObject* parent = nullptr);

  int Count() const { return int(FStops.size()); }
  int Items(int index) const { return FStops.at(size_t(index)); }
  // Inserts the column at its sorted place; raises Exception "Duplicate tab
  // position" when it is already a stop.
  void Add(int column);
  void Clear();
  void Assign(const TPersistent& source) override;

  // The stops in decimal joined by single spaces. Writing clears the list
  // and adds every run of digits in order; anything else separates them.
  QString AsString() const;
  void SetAsString(const QString& value);

  // The column the next tab stop after column lies at; with allowZero the
  // column itself when it is a stop.
  int NextTab(int column, bool allowZero) const;

  // Told after every change.
  std::function<void(TTabList* Sender)> OnChange;

private:
  void Changed();
  std::vector<int> FStops;
};

} // namespace zn
