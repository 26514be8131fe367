// Feeds arbitrary text to the lexer library index. Besides not crashing or
// hanging: every subset of an indexed text is indexed again, holds the
// chosen lexer and keeps the library's order, and the subset of a subset
// for the same lexer is that subset itself (where the lexers' names tell
// them apart).
#include "syntax/znSyntLibIndex.h"
#include <QString>
#include <cstdlib>

using zn::TLexerLibraryIndex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  TLexerLibraryIndex index;
  if (!index.Read(text))
    return 0;
  // The last line names a file to choose a lexer for.
  const QString file = QString::fromLatin1(text.mid(text.lastIndexOf('\n') + 1));
  (void)index.FindForFile(file);
  (void)index.FindByLexerName(file);
  const auto& entries = index.Entries();
  // Order and choice are told apart by name only where names are unique.
  bool unique = true;
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t k = i + 1; k < entries.size(); ++k)
      unique = unique && entries[i].Name != entries[k].Name;
  for (size_t i = 0; i < entries.size() && i < 8; ++i) {
    const QByteArray subset = index.Subset(int(i));
    TLexerLibraryIndex again;
    if (!again.Read(subset))
      std::abort();
    if (!unique)
      continue;
    size_t at = 0;
    bool chosen = false;
    for (const auto& entry : again.Entries()) {
      while (at < entries.size() && entries[at].Name != entry.Name)
        ++at;
      if (at == entries.size())
        std::abort();
      chosen = chosen || at == i;
      ++at;
    }
    if (!chosen)
      std::abort();
    for (size_t k = 0; k < again.Entries().size(); ++k)
      if (again.Entries()[k].Name == entries[i].Name && again.Subset(int(k)) != subset)
        std::abort();
  }
  return 0;
}
