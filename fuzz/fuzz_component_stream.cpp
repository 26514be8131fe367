// Feeds arbitrary text to the component-stream reader over a small class
// tree. Besides not crashing or hanging, whatever the reader accepted must be
// written in a form that reads back to the same text (write-read-write is
// stable).
#include "platform/znComponentStream.h"
#include "platform/znFont.h"
#include "text/znWideStringList.h"
#include <QCoreApplication>
#include <cstdlib>
#include <memory>

namespace zn {
namespace fuzzstream {
// Gives the namespace a meta-object of its own, which Q_ENUM_NS and Q_FLAG_NS need to register the
// enumerators' names.
Q_NAMESPACE
enum TKind : uint8_t { kdOne, kdTwo, kdThree };
Q_ENUM_NS(TKind)
enum TBit : uint8_t { btA = 1, btB = 2, btC = 4 };
Q_DECLARE_FLAGS(TBits, TBit)
Q_FLAG_NS(TBits)
} // namespace fuzzstream
using namespace fuzzstream;

class TFuzzItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName STORED true)
  Q_PROPERTY(QString Wide READ Wide WRITE SetWide STORED true)
  Q_CLASSINFO("kind:Wide", "wide")
  Q_PROPERTY(zn::TKind Kind READ Kind WRITE SetKind STORED true)
  Q_CLASSINFO("default:Kind", "kdTwo")
  Q_PROPERTY(zn::TBits Bits READ Bits WRITE SetBits STORED true)
  Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)
  Q_PROPERTY(zn::TColor BgColor READ BgColor WRITE SetBgColor STORED true)

public:
  // Invokable because the collection is given only the class's meta-object, and a QMetaObject can
  // create instances only through invokable constructors.
  Q_INVOKABLE explicit TFuzzItem(zn::TCollection* c = nullptr) : TCollectionItem(c) {}
  QString Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  QString Wide() const { return FWide; }
  void SetWide(const QString& v) { FWide = v; }
  TKind Kind() const { return FKind; }
  void SetKind(TKind v) { FKind = v; }
  TBits Bits() const { return FBits; }
  void SetBits(TBits v) { FBits = v; }
  TFont Font() const { return FFont; }
  void SetFont(const TFont& v) { FFont = v; }
  TColor BgColor() const { return FBgColor; }
  void SetBgColor(TColor v) { FBgColor = v; }

private:
  QString FName, FWide;
  // Equals the "default:Kind" class info. A property that the text leaves out keeps this initial
  // value, so the two must change together.
  TKind FKind = kdTwo;
  TBits FBits;
  TFont FFont;
  TColor FBgColor = clNone;
};

// Root and children are of this one class, so a tree can nest it in itself and Link can point from
// one node to another.
class TFuzzRoot : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle STORED true)
  Q_PROPERTY(int Count READ Count WRITE SetCount STORED true)
  Q_CLASSINFO("default:Count", "0")
  Q_PROPERTY(bool Flag READ Flag WRITE SetFlag STORED true)
  Q_PROPERTY(zn::TFontCharset Charset READ Charset WRITE SetCharset STORED true)
  Q_PROPERTY(zn::TCollection* Items READ Items STORED true)
  Q_PROPERTY(zn::TWideStrings* Lines READ Lines STORED true)
  Q_PROPERTY(zn::TFuzzRoot* Link READ Link WRITE SetLink STORED true)

public:
  Q_INVOKABLE explicit TFuzzRoot(zn::TComponent* owner = nullptr) : TComponent(owner) {}
  QString Title() const { return FTitle; }
  void SetTitle(const QString& v) { FTitle = v; }
  int Count() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  bool Flag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset v) { FCharset = v; }
  // Items and Lines have no setter: the component owns both objects for its whole life, and a
  // reader can only fill them in place.
  TCollection* Items() const { return FItems.get(); }
  TWideStrings* Lines() const { return FLines.get(); }
  TFuzzRoot* Link() const { return FLink.Get(); }
  void SetLink(TFuzzRoot* v) { FLink.Set(v); }

  void SetParentComponent(TComponent* parent) override
  {
    // The child enters itself in the parent's list. With a null parent or one of another class it
    // enters none, and GetChildren does not report it.
    if (auto* p = qobject_cast<TFuzzRoot*>(parent))
      p->FKids.push_back(std::make_unique<TComponentRef<TFuzzRoot>>(this));
  }
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const override
  {
    for (const auto& kid : FKids)
      if (kid->Get())
        proc(kid->Get());
  }

private:
  QString FTitle;
  int FCount = 0;
  bool FFlag = false;
  TFontCharset FCharset = DEFAULT_CHARSET;
  std::unique_ptr<TCollection> FItems = std::make_unique<TCollection>(TFuzzItem::staticMetaObject);
  std::unique_ptr<TWideStringList> FLines = std::make_unique<TWideStringList>();
  TComponentRef<TFuzzRoot> FLink;
  // Held through pointers so that each reference keeps its address when the vector grows.
  std::vector<std::unique_ptr<TComponentRef<TFuzzRoot>>> FKids;
};

} // namespace zn

using namespace zn;

namespace {

// Reads text into a fresh tree; false when the reader refused it.
bool ReadTree(const QByteArray& text, QByteArray& written)
{
  TComponent owner;
  auto* root = new TFuzzRoot(&owner);
  TReadOptions options;
  // Latin-1 gives every byte a character, so arbitrary input can be decoded, and the writer below
  // uses the same code page to keep the two passes comparable.
  options.CodePage = CP_LATIN1;
  options.OnError = [](const Exception&) { return true; };
  try {
    ReadComponentText(text, *root, &owner, options);
  } catch (const Exception&) {
    return false;
  }
  written = WriteComponentText(*root, {CP_LATIN1});
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // QCoreApplication keeps references to argc and argv, so they must live as long as it does. All
  // are static because libFuzzer calls this function many times in one process.
  static int argc = 1;
  static char arg0[] = "fuzz";
  static char* argv[] = {arg0, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  static bool registered = [] {
    RegisterStringListClass<TWideStrings>();
    RegisterComponentClass<TFuzzRoot>();
    return true;
  }();
  (void)app;
  (void)registered;

  QByteArray first;
  if (!ReadTree(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), first))
    return 0;
  QByteArray second;
  // The input itself is not compared, since the reader may accept forms that the writer does not
  // produce. The writer's own output has no such excuse: being refused counts as a failure just as
  // a changed text does.
  if (!ReadTree(first, second) || second != first)
    std::abort();
  return 0;
}

#include "fuzz_component_stream.moc"
