#pragma once
// The parts of the popups that are plain text work: expanding a code
// template, whether a completion item passes a filter, and sorting
// completion items with their display items.
#include <QFlags>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace zn {

class TWideStringList;

// A template's code made ready for insertion: lines after the first
// indented by Indent spaces, the caret mark and the marker places found
// and removed; no final line break.
struct TExpandedTemplate
{
  QString Text;
  int CaretMark = -1;
  std::vector<int> Markers;
};
TExpandedTemplate ExpandTemplate(const QStringList& code, bool advanced, int indent,
                                 const std::function<QString()>& pasteText);

enum TAutoCompleteFilter : uint8_t { afNone, afCmpStart, afCmpSubStr, afCharSeq };
enum TAutoCompleteOption : uint8_t {
  aoFormatted = 1 << 0, aoWithColumns = 1 << 1, aoExactClose = 1 << 2, aoCaseSensitive = 1 << 3,
  aoResetOnInput = 1 << 4, aoShowEmpty = 1 << 5
};
Q_DECLARE_FLAGS(TAutoCompleteOptions, TAutoCompleteOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAutoCompleteOptions)
enum TAutoCompleteSort : uint8_t {
  asNone, asItems, asDisplayItems, asDisplayText, asItems_Desc, asDisplayItems_Desc, asDisplayText_Desc
};

// Whether an item passes the filter, both already in the case they are
// compared in; an empty filter lets every item pass.
bool AutoCompleteItemPasses(TAutoCompleteFilter type, QStringView item, QStringView filter);

// A display text without its pieces enclosed in slashes ("//" stands for
// one slash; a slash without a closing one drops the rest).
QString DisplayTextWithoutSlashPieces(const QString& display);

// Sorts items with their display items by sort: the keys are the items,
// the display items or their texts without slash pieces (each followed by
// the items beyond the display items), compared by the locale ignoring
// case, or by sortKeys when given; the _Desc kinds walk the sorted keys
// backward.
void SortAutoCompleteItems(TAutoCompleteSort sort, QStringList& items, QStringList& display,
                           const std::function<void(TWideStringList& Index)>& sortKeys = {});

} // namespace zn
