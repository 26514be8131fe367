// Reads arbitrary bytes as a word file: decoding by byte-order mark, the
// dictionary header and its words, plain word import and the configuration
// values. A dictionary's words must survive being written and read again
// in every encoding that can hold them.
#include "services/znSpellFile.h"
#include <cstdlib>

using namespace zn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const TDecodedWordText decoded = DecodeWordText(bytes);
  const TEswlText eswl = ParseEswl(decoded.Text);
  const std::vector<QString> imported = ImportWordRuns(decoded.Text);
  for (const QString& word : imported)
    if (word.isEmpty())
      abort();
  SplitDelimited(decoded.Text.left(4096));
  if (!eswl.IsEswl)
    return 0;
  for (TTextFormat encoding : {tfUnicode, tfSwappedUnicode}) {
    const QString text = FormatEswl(eswl.Title, eswl.HeaderText, eswl.Words);
    const TEswlText again = ParseEswl(DecodeWordText(EncodeWordText(text, encoding)).Text);
    if (!again.IsEswl || again.Words != eswl.Words)
      abort();
  }
  return 0;
}
