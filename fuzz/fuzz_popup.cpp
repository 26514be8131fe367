// Arbitrary bytes as code templates and completion filters. Expansion
// never crashes, keeps its caret mark and marker places inside the text,
// and drops only the tags it recognises; a filter kind never lets through
// an item a stricter kind refused, and an item passing a filter passes
// every prefix of it (the completion list filters a longer filter from
// the result of a shorter one); sorting keeps every item with its display
// item.
#include "services/znPopupCtrlExpand.h"
#include <QMultiHash>
#include <cstdlib>

using namespace zn;

namespace {

void Check(bool condition)
{
  if (!condition)
    std::abort();
}

// The input in pieces: bytes below 8 split, the first byte chooses.
QStringList Pieces(const uint8_t* data, size_t size)
{
  QStringList pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] < 8)
      pieces << QString();
    else
      pieces.last() += QChar(char16_t(data[i]));
  }
  return pieces;
}

void FuzzExpansion(const QStringList& code, bool advanced, int indent)
{
  int pastes = 0;
  const TExpandedTemplate e = ExpandTemplate(code, advanced, indent, [&pastes] {
    ++pastes;
    return QStringLiteral("<caret>");
  });
  const int size = int(e.Text.size());
  Check(e.CaretMark >= -1 && e.CaretMark <= size);
  int last = 0;
  for (const int m : e.Markers) {
    Check(m >= last && m <= size);
    last = m;
  }
  qsizetype source = 0;
  for (const QString& line : code)
    source += line.size() + 2;
  source += qsizetype(std::max(indent, 0)) * std::max<qsizetype>(code.size() - 1, 0);
  // What was pasted is new; everything else comes from the source.
  Check(e.Text.size() <= source + 7 * pastes);
  if (!advanced)
    Check(e.Text.size() >= source - 3);
}

void FuzzFilter(const QString& item, const QString& filter)
{
  const bool start = AutoCompleteItemPasses(afCmpStart, item, filter);
  const bool sub = AutoCompleteItemPasses(afCmpSubStr, item, filter);
  const bool seq = AutoCompleteItemPasses(afCharSeq, item, filter);
  Check(AutoCompleteItemPasses(afNone, item, filter));
  Check(!start || sub);
  Check(!sub || seq);
  for (const TAutoCompleteFilter type : {afCmpStart, afCmpSubStr, afCharSeq})
    if (AutoCompleteItemPasses(type, item, filter))
      for (qsizetype n = 0; n < filter.size(); ++n)
        Check(AutoCompleteItemPasses(type, item, QStringView(filter).left(n)));
}

void FuzzSort(const QStringList& pieces, TAutoCompleteSort sort)
{
  QStringList items = pieces.mid(0, pieces.size() / 2 + 1);
  QStringList display = pieces.mid(items.size());
  QMultiHash<QString, QString> pairs;
  for (qsizetype i = 0; i < std::max(items.size(), display.size()); ++i)
    pairs.insert(items.value(i), i < display.size() ? display.at(i) : items.value(i));
  const QStringList before = items;
  SortAutoCompleteItems(sort, items, display);
  if (sort == asNone) {
    Check(items == before);
    return;
  }
  Check(items.size() == display.size() && items.size() == pairs.size());
  for (qsizetype i = 0; i < items.size(); ++i)
    Check(pairs.contains(items.at(i), display.at(i)));
  for (const QString& d : display)
    Check(DisplayTextWithoutSlashPieces(d).size() <= d.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2 || size > 4096)
    return 0;
  const uint8_t choice = data[0];
  const QStringList pieces = Pieces(data + 1, size - 1);
  FuzzExpansion(pieces, choice & 1, (choice >> 1) & 15);
  for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
    FuzzFilter(pieces.at(i), pieces.at(i + 1));
  FuzzSort(pieces, TAutoCompleteSort((choice >> 5) % 7));
  return 0;
}
