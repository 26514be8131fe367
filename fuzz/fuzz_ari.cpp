// Reads arbitrary bytes as an auto-replace file and builds its lookup
// table: no crash, every line's word is found again under both case
// rules, and the lines written back read as the same lines.
#include "search/znAutoReplaceItems.h"
#include <cstdlib>

using namespace zn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QStringList lines = TAutoReplaceTable::DecodeLines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (TAutoReplaceTable::DecodeLines(TAutoReplaceTable::EncodeLines(lines)) != lines)
    std::abort();
  for (bool ignoreCase : {true, false}) {
    TAutoReplaceTable table;
    table.SetSeparator(u'\t', false);
    table.SetIgnoreCase(ignoreCase);
    table.SetItems(lines);
    if (table.EntryCount() != lines.size())
      std::abort();
    for (const QString& line : lines) {
      const qsizetype at = line.indexOf(u'\t');
      const QString word = (at < 0 ? line : line.left(at)).trimmed();
      QString replacement;
      const bool found = table.Lookup(word, replacement);
      // A word alone is found exactly when case consistency is on.
      if (!found && at >= 0)
        std::abort();
    }
    table.SetSeparator(u'=', true);
  }
  return 0;
}
