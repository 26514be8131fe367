// Template expansion, the completion filters and the sorting of completion
// items: text work without windows.
#include "services/znPopupCtrlExpand.h"
#include "text/znWideStringList.h"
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

void SortAutoCompleteItems(TAutoCompleteSort sort, QStringList& items, QStringList& display,
                           const std::function<void(TWideStringList&)>& sortKeys)
{
  if (sort == asNone)
    return;
  const qsizetype count = std::max(items.size(), display.size());
  const bool byItems = sort == asItems || sort == asItems_Desc;
  const bool byText = sort == asDisplayText || sort == asDisplayText_Desc;
  TWideStringList keys;
  keys.SetCapacity(int(count));
  for (qsizetype i = 0; i < count; ++i) {
    QString key = byItems || i >= display.size() ? items.value(i) : display.at(i);
    if (byText && i < display.size())
      key = DisplayTextWithoutSlashPieces(key);
    // The object carries the item's index, not an object.
    keys.AddObject(key, reinterpret_cast<QObject*>(quintptr(i)));
  }
  if (sortKeys)
    sortKeys(keys);
  else
    keys.Sort();
  const bool descending = sort >= asItems_Desc;
  QStringList newItems;
  QStringList newDisplay;
  newItems.reserve(keys.GetCount());
  newDisplay.reserve(keys.GetCount());
  for (int n = 0; n < keys.GetCount(); ++n) {
    const qsizetype k = qsizetype(quintptr(keys.GetObject(descending ? keys.GetCount() - 1 - n : n)));
    newItems << items.value(k);
    newDisplay << (k < display.size() ? display.at(k) : items.value(k));
  }
  items = std::move(newItems);
  display = std::move(newDisplay);
}

} // namespace zn
