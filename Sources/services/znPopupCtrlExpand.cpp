// Template expansion, the completion filters and the sorting of completion
// items: text work without windows.
#include "services/znPopupCtrlExpand.h"
#include "text/znStrUtils.h"
#include "text/znWideStringList.h"
#include <QCollator>
#include <algorithm>

namespace zn {

namespace {

// The tag of an advanced template at i, ignoring case; 0: none.
enum TTemplateTag { ttNone, ttCaret, ttPaste, ttMarker };
TTemplateTag TagAt(const QString& text, qsizetype i, qsizetype& length)
{
  static const struct { const char* name; TTemplateTag tag; } tags[] = {
    {"<caret>", ttCaret}, {"<paste>", ttPaste}, {"<marker>", ttMarker}};
  for (const auto& t : tags) {
    const QLatin1String name(t.name);
    if (QStringView(text).mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
      length = name.size();
      return t.tag;
    }
  }
  return ttNone;
}

} // namespace

TExpandedTemplate ExpandTemplate(const QStringList& code, bool advanced, int indent,
                                 const std::function<QString()>& pasteText)
{
  QString source;
  const QString pad(std::max(indent, 0), QLatin1Char(' '));
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (i > 0)
      source += pad;
    source += code[i];
    source += QLatin1String("\r\n");
  }
  TExpandedTemplate result;
  if (advanced) {
    // One pass that copies the text and drops the tags: linear in the
    // template's length however many tags it holds.
    result.Text.reserve(source.size());
    for (qsizetype i = 0; i < source.size();) {
      qsizetype length = 0;
      const TTemplateTag tag = source[i] == QLatin1Char('<') ? TagAt(source, i, length) : ttNone;
      if (tag == ttNone || (tag == ttCaret && result.CaretMark >= 0)) {
        result.Text += source[i++];
        continue;
      }
      i += length;
      if (tag == ttCaret)
        result.CaretMark = int(result.Text.size());
      else if (tag == ttMarker)
        result.Markers.push_back(int(result.Text.size()));
      else if (pasteText)
        result.Text += pasteText();
    }
  } else {
    result.Text = source;
    if (const qsizetype bar = result.Text.indexOf(QLatin1Char('|')); bar >= 0) {
      result.Text.remove(bar, 1);
      result.CaretMark = int(bar);
    }
  }
  if (result.Text.size() > 2)
    result.Text.chop(2);
  return result;
}

bool AutoCompleteItemPasses(TAutoCompleteFilter type, QStringView item, QStringView filter)
{
  if (filter.isEmpty())
    return true;
  switch (type) {
  case afNone:
    return true;
  case afCmpStart:
    return item.startsWith(filter);
  case afCmpSubStr:
    return item.contains(filter);
  case afCharSeq: {
    // Each character after the place where the previous one was found.
    qsizetype at = 0;
    for (const QChar c : filter) {
      at = item.indexOf(c, at);
      if (at < 0)
        return false;
      ++at;
    }
    return true;
  }
  }
  return false;
}

QString DisplayTextWithoutSlashPieces(const QString& display)
{
  QString result;
  result.reserve(display.size());
  for (qsizetype i = 0; i < display.size(); ++i) {
    if (display[i] != u'/') {
      result += display[i];
      continue;
    }
    const qsizetype close = display.indexOf(u'/', i + 1);
    if (close < 0)
      break;
    if (close == i + 1)
      result += u'/';
    i = close;
  }
  return result;
}

namespace {

// The key of each item for a sort kind: the item, its display item, or the
// display item without its slash pieces.
QStringList SortKeys(TAutoCompleteSort sort, const QStringList& items, const QStringList& display)
{
  const qsizetype count = std::max(items.size(), display.size());
  const bool byItems = sort == asItems || sort == asItems_Desc;
  const bool byText = sort == asDisplayText || sort == asDisplayText_Desc;
  QStringList keys;
  keys.reserve(count);
  for (qsizetype i = 0; i < count; ++i) {
    if (byItems || i >= display.size())
      keys << items.value(i);
    else
      keys << (byText ? DisplayTextWithoutSlashPieces(display.at(i)) : display.at(i));
  }
  return keys;
}

// The item indexes in the order of their keys: the order a string list
// sorts them in (the locale's, ignoring case), found through collation
// keys made once per item, so that a long list costs one key per item and
// cheap comparisons.
std::vector<qsizetype> LocaleOrder(const QStringList& keys)
{
  const TWideStringList list;
  const QCollator& collator = SharedCollator(list.Locale(), list.CaseSensitive());
  std::vector<QCollatorSortKey> sortKeys;
  sortKeys.reserve(size_t(keys.size()));
  for (const QString& key : keys)
    sortKeys.push_back(collator.sortKey(key));
  std::vector<qsizetype> order(size_t(keys.size()));
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = qsizetype(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });
  return order;
}

// The order the owner's sort leaves a key list in; each key's object
// carries its item's index.
std::vector<qsizetype> OwnOrder(const QStringList& keys, const std::function<void(TWideStringList&)>& sortKeys)
{
  TWideStringList list;
  list.SetCapacity(int(keys.size()));
  for (qsizetype i = 0; i < keys.size(); ++i)
    list.AddObject(keys.at(i), reinterpret_cast<QObject*>(quintptr(i)));
  sortKeys(list);
  std::vector<qsizetype> order;
  order.reserve(size_t(list.GetCount()));
  for (int n = 0; n < list.GetCount(); ++n)
    order.push_back(qsizetype(quintptr(list.GetObject(n))));
  return order;
}

} // namespace

void SortAutoCompleteItems(TAutoCompleteSort sort, QStringList& items, QStringList& display,
                           const std::function<void(TWideStringList&)>& sortKeys)
{
  if (sort == asNone)
    return;
  const QStringList keys = SortKeys(sort, items, display);
  const std::vector<qsizetype> order = sortKeys ? OwnOrder(keys, sortKeys) : LocaleOrder(keys);
  const bool descending = sort >= asItems_Desc;
  QStringList newItems;
  QStringList newDisplay;
  newItems.reserve(qsizetype(order.size()));
  newDisplay.reserve(qsizetype(order.size()));
  for (size_t n = 0; n < order.size(); ++n) {
    const qsizetype k = order[descending ? order.size() - 1 - n : n];
    newItems << items.value(k);
    newDisplay << (k < display.size() ? display.at(k) : items.value(k));
  }
  items = std::move(newItems);
  display = std::move(newDisplay);
}

} // namespace zn
