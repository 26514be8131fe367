// Reads arbitrary bytes as a multi-replace file: reading raises or
// succeeds, never crashes; every group read runs over a small text without
// a crash or a hang; and what was read writes back to text that reads as
// the same groups.
#include "platform/znComponentStream.h"
#include "search/znMultReplItems.h"
#include <cstdlib>
#include <memory>

using namespace zn;

namespace {

// Stands in for the editor plug-in, which streams only its groups.
class TznMultiReplace : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TznReplaceGroups* Items READ Items STORED true)

public:
  TznMultiReplace() : FItems(std::make_unique<TznReplaceGroups>(this)) { setObjectName(QStringLiteral("znMultiReplace1")); }
  TznReplaceGroups* Items() const { return FItems.get(); }

private:
  std::unique_ptr<TznReplaceGroups> FItems;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TznMultiReplace replace;
  try {
    ReadComponentText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), replace);
  } catch (const Exception&) {
  }
  for (int i = 0; i < replace.Items()->Count(); ++i) {
    QString text = QStringLiteral("ab \"cd\"\r\n\tx\\y  ");
    try {
      replace.Items()->Items(i)->Apply(text);
    } catch (const Exception&) {
      // Growth beyond the bound, or a bad template: reported, not a fault.
    }
  }
  const QByteArray written = WriteComponentText(replace);
  TznMultiReplace again;
  ReadComponentText(written, again);
  if (WriteComponentText(again) != written)
    std::abort();
  return 0;
}

#include "fuzz_mrt.moc"
