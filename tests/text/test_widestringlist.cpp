/*
 * Exercises the string lists from the abstract base up: text splitting and joining, streaming,
 * files, sorting, errors, capacity and events. TPlainLines supplies only storage, so the tests
 * that use it see the rules of TWideStrings itself, while the later ones use TWideStringList and
 * the byte-based TzStringList. Expected narrow bytes are computed through CP_ACP, so they follow
 * the system's code page instead of assuming one.
 */
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include "text/znWideStringList.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

// Reads up to the first zero, so cases with an embedded zero call fromUtf16 with an explicit
// length instead.
QString W(const char16_t* s) { return QString::fromUtf16(s); }

// The smallest descendant of the abstract base: lines in a QStringList and
// nothing overridden that the base provides, so the base's own rules show.
class TPlainLines : public TWideStrings
{
public:
  QString Get(int index) const override { return FLines.at(index); }
  int GetCount() const override { return int(FLines.size()); }
  void Clear() override { FLines.clear(); }
  void Delete(int index) override { FLines.removeAt(index); }
  void Insert(int index, const QString& s) override { FLines.insert(index, s); }
  void SetUpdateState(bool updating) override { States.append(updating); }
  QStringList FLines;
  QList<bool> States;
};

// Runs action and returns the message of the EListError it throws, or an empty string when it
// throws nothing. Exceptions of other types pass through and fail the test.
template <typename F>
QString ErrorOf(F&& action)
{
  try {
    action();
  } catch (const EListError& e) {
    return e.Message();
  }
  return {};
}

// Compares neighbours with the list's own CompareStrings, so the check follows its current case,
// locale and direction settings. Equal neighbours are allowed.
bool IsOrdered(const TWideStringList& list)
{
  for (int i = 1; i < list.Count(); ++i)
    if (list.CompareStrings(list.Strings(i - 1), list.Strings(i)) > 0)
      return false;
  return true;
}

TEST(WideStringsText, SplitsAtTheBaseLineBreaks)
{
  struct Case { QString Text; QStringList Lines; };
  const Case cases[] = {
    {W(u""), {}},
    {W(u"a\r\nb"), {"a", "b"}},
    {W(u"a\rb\nc\r\n"), {"a", "b", "c"}},            // a final break adds no empty line
    {W(u"a\n\n"), {"a", ""}},
    {W(u"\n\r"), {"", ""}},                          // LF CR is two breaks
    {W(u"a\vb\fc\u2028d\u2029e"), {"a", "b", "c", "d", "e"}},
    {W(u"a\u0085b"), {W(u"a\u0085b")}},              // NEL does not break
    {QString::fromUtf16(u"a\nb\0c\nd", 7), {"a", "b"}},  // the text ends at a zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    TPlainLines lines;
    lines.SetText(c.Text);
    EXPECT_EQ(lines.ToStringList(), c.Lines);
  }
  // Joining ends every line with CR LF, the last one included, and keeps empty lines.
  TPlainLines lines;
  lines.FLines = {"a", "", "b"};
  EXPECT_EQ(lines.Text(), W(u"a\r\n\r\nb\r\n"));
}

TEST(WideStringsBase, ListOperationsThroughThePrimitives)
{
  TPlainLines lines;
  lines.SetText("one\ntwo\nthree\nTwo");
  EXPECT_EQ(lines.IndexOf("Two"), 3);   // case-sensitive by the locale
  EXPECT_EQ(lines.IndexOf("TWO"), -1);
  // From one, two, three, Two the exchange gives three, two, one, Two. The move then brings the
  // last item to the front, and the assignment replaces "three", now at index 1.
  lines.Exchange(0, 2);
  lines.Move(3, 0);
  lines.SetStrings(1, "3");
  EXPECT_EQ(lines.ToStringList(), QStringList({"Two", "3", "two", "one"}));
  // Adding a list to itself must stop at the original four items; a loop that followed the growing
  // count would never end.
  lines.AddStrings(lines);
  EXPECT_EQ(lines.Count(), 8);
  TPlainLines copy;
  copy.Assign(lines);
  EXPECT_EQ(copy.ToStringList(), lines.ToStringList());
  // Nested brackets reach the descendant once, at the outermost level.
  lines.States.clear();
  lines.BeginUpdate();
  lines.BeginUpdate();
  lines.EndUpdate();
  lines.EndUpdate();
  EXPECT_EQ(lines.States, QList<bool>({true, false}));
}

TEST(WideStringsStreaming, LinesAndNarrowValues)
{
  TPlainLines lines, ancestor;
  // An empty list without an ancestor has nothing to stream. With an ancestor, lines are streamed
  // only when they differ, and a difference in case is enough.
  EXPECT_FALSE(lines.ShouldStreamLines(nullptr));
  lines.SetText("a\nb");
  EXPECT_TRUE(lines.ShouldStreamLines(nullptr));
  ancestor.SetText("a\nb");
  EXPECT_FALSE(lines.ShouldStreamLines(&ancestor));
  ancestor.SetText("a\nB");
  EXPECT_TRUE(lines.ShouldStreamLines(&ancestor));
  // Narrow values are converted from the system code page, wide ones are taken as they are. Each
  // read replaces the earlier lines, so only the last value remains at the end.
  lines.ReadStringsProperty({WideToNarrow(W(u"\u00E9"), CP_ACP), "x"});
  EXPECT_EQ(lines.ToStringList(), QStringList({W(u"\u00E9"), "x"}));
  lines.ReadWideStringsProperty({W(u"\u20AC")});
  EXPECT_EQ(lines.ToStringList(), QStringList({W(u"\u20AC")}));
}

// Returns the code units as bytes without a mark, which callers put in front themselves. U+20AC
// becomes 20 AC in big-endian order and AC 20 in little-endian order.
QByteArray Utf16(const QString& text, bool bigEndian)
{
  QByteArray bytes;
  for (QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

TEST(WideStringsFiles, LoadDetectsTheByteOrderMark)
{
  const QString text = W(u"\u20ACa\r\nb\u00E9");
  const QStringList expected = {W(u"\u20ACa"), W(u"b\u00E9")};
  struct Case { const char* Name; QByteArray Bytes; bool Unicode; QStringList Lines; };
  const Case cases[] = {
    {"little endian", "\xFF\xFE" + Utf16(text, false), true, expected},
    {"big endian", "\xFE\xFF" + Utf16(text, true), true, expected},
    {"odd byte dropped", "\xFF\xFE" + Utf16(W(u"ab"), false) + "x", true, {"ab"}},
    {"narrow", WideToNarrow(W(u"b\u00E9\nc"), CP_ACP), false, {W(u"b\u00E9"), "c"}},
    {"one byte", "z", false, {"z"}},
    {"zero kept", QByteArray("a\0b\nc", 5), false, {QString::fromUtf16(u"a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWideStringList list;
    // Starts from the opposite flag, so the check passes only if loading sets it from the bytes.
    list.SetUnicode(!c.Unicode);
    TMemoryStream stream(c.Bytes);
    list.LoadFromStream(stream);
    EXPECT_EQ(list.Unicode(), c.Unicode);
    EXPECT_EQ(list.ToStringList(), c.Lines);
  }
}

TEST(WideStringsFiles, SaveWritesMarkOrSystemCodePage)
{
  TWideStringList list;
  list.SetText(W(u"\u20AC\nb"));
  list.SetUnicode(true);
  TMemoryStream unicode;
  list.SaveToStream(unicode);
  // The Unicode form is the mark FF FE followed by little-endian text, with the LF of the input
  // written as CR LF.
  EXPECT_EQ(unicode.Data(), "\xFF\xFE" + Utf16(W(u"\u20AC\r\nb\r\n"), false));
  EXPECT_TRUE(list.Saved());

  // No OnConfirmConversion handler is set, so the narrow save goes ahead although U+20AC is above
  // 255. No mark is written.
  list.SetUnicode(false);
  TMemoryStream narrow;
  list.SaveToStream(narrow);
  EXPECT_EQ(narrow.Data(), WideToNarrow(W(u"\u20AC\r\nb\r\n"), CP_ACP));
}

TEST(WideStringsFiles, RefusedConversionWritesNothing)
{
  QTemporaryDir dir;
  const QString name = dir.filePath("list.txt");
  {
    // The scope closes the file before the list saves to the same name.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  TWideStringList list;
  int asked = 0;
  bool allow = false;
  // The handler captures allow by reference, so setting it further down changes the answer for
  // later saves.
  list.OnConfirmConversion = [&](TWideStrings* sender, bool& allowed) {
    EXPECT_EQ(sender, &list);
    ++asked;
    allowed = allow;
  };
  list.SetText("plain");
  list.SaveToFile(name);
  EXPECT_EQ(asked, 0);                  // nothing above 255: no question
  EXPECT_TRUE(list.Saved());

  list.SetText(W(u"\u20AC"));
  TMemoryStream stream;
  list.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_FALSE(list.Saved());
  // A refusal must come before the target is touched: the file still holds "plain" from the first
  // save, and the directory listing shows that no temporary file stays behind.
  list.SaveToFile(name);
  EXPECT_FALSE(list.Saved());
  TWideStringList reread;
  reread.LoadFromFile(name);
  EXPECT_EQ(reread.ToStringList(), QStringList({"plain"}));   // the old file is intact
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"list.txt"}));

  allow = true;
  list.SaveToFile(name);
  EXPECT_TRUE(list.Saved());
  reread.LoadFromFile(name);
  // The expected line makes the same trip through the code page, so the check holds whether or not
  // that page contains the character.
  EXPECT_EQ(reread.ToStringList(), QStringList({NarrowToWide(WideToNarrow(W(u"\u20AC"), CP_ACP), CP_ACP)}));
  // The refused stream save, the refused file save and the allowed file save each asked once.
  EXPECT_EQ(asked, 3);
}

TEST(WideStringListSorted, CaseInsensitiveOrderAndDuplicates)
{
  TWideStringList list;
  list.Add("b");
  list.Add("a");
  list.SetSorted(true);
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b"}));
  // By default a duplicate is not added to a sorted list: "A" equals "a" here, so Add returns the
  // existing index 0 and the count stays at 2.
  EXPECT_EQ(list.Add("A"), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOf("B"), 1);

  list.SetDuplicates(dupError);
  EXPECT_EQ(ErrorOf([&] { list.Add("B"); }), QStringLiteral("String list does not allow duplicates"));
  EXPECT_EQ(list.Count(), 2);

  list.SetDuplicates(dupAccept);
  // Added to a and b, these give a at 0, four equal forms of b at 1 to 4, and c at 5.
  for (const char* s : {"B", "b", "c", "B"})
    list.Add(s);
  int index = -1;
  EXPECT_TRUE(list.Find("b", index));
  EXPECT_EQ(index, 1);                  // the first of the four equal items
  // Find sets index even when it returns false, which gives the insertion point.
  EXPECT_FALSE(list.Find("bb", index));
  EXPECT_EQ(index, 5);                  // where it belongs: before "c"
  EXPECT_TRUE(IsOrdered(list));
}

TEST(WideStringListSorted, ResortsWhenTheComparisonChanges)
{
  TWideStringList list;
  const QStringList words = {"pear", "Apple", "apple", "banana", "Cherry", "cherry", "date", "Banana", "fig", "apple"};
  // Tag i belongs to words[i], so the distance of a stored pointer from the start of the array
  // tells which word it was added with.
  std::unique_ptr<QObject[]> tags(new QObject[words.size()]);
  for (int i = 0; i < words.size(); ++i)
    list.AddObject(words[i], &tags[i]);
  list.SetSorted(true);
  EXPECT_TRUE(IsOrdered(list));
  // Lowercased because "Apple" and "apple" are equal at this point, and either may come first.
  EXPECT_EQ(list.Strings(0).toLower(), "apple");
  list.SetCaseSensitive(true);
  EXPECT_TRUE(IsOrdered(list));
  EXPECT_LT(list.IndexOf("Apple"), list.IndexOf("Banana"));
  list.SetAscending(false);
  EXPECT_TRUE(IsOrdered(list));
  EXPECT_EQ(list.Strings(0), "pear");
  list.SetLocale("sv_SE");
  EXPECT_TRUE(IsOrdered(list));
  // Objects travel with their strings through every sort.
  for (int i = 0; i < list.Count(); ++i) {
    const auto at = static_cast<QObject*>(list.Objects(i)) - tags.get();
    EXPECT_EQ(words[at], list.Strings(i));
  }
  EXPECT_EQ(list.Count(), words.size());
}

TEST(WideStringListSorted, QuickSortOnManyDuplicates)
{
  TWideStringList list;
  // A fixed seed makes every run sort the same data, and unsigned overflow simply wraps. With at
  // most 50 distinct values among 2000 items, the sort meets long runs of equal strings.
  unsigned seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245 + 12345;
    list.Add(QString::number((seed >> 16) % 50));
  }
  list.Sort();
  EXPECT_TRUE(IsOrdered(list));
  EXPECT_EQ(list.Count(), 2000);
}

TEST(WideStringListErrors, MessagesCarryTheIndex)
{
  TWideStringList list;
  list.SetText("a\nb");
  // With two items the valid indexes are 0 and 1, so 2 is the first one refused. Insert also
  // accepts the count itself, so there the first refused index is 3.
  const QString bounds2 = QStringLiteral("List index out of bounds (2)");
  EXPECT_EQ(ErrorOf([&] { list.Strings(2); }), bounds2);
  EXPECT_EQ(ErrorOf([&] { list.SetStrings(2, "x"); }), bounds2);
  EXPECT_EQ(ErrorOf([&] { list.Delete(2); }), bounds2);
  EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 2); }), bounds2);
  EXPECT_EQ(ErrorOf([&] { list.Objects(2); }), bounds2);
  EXPECT_EQ(ErrorOf([&] { list.Insert(3, "x"); }), QStringLiteral("List index out of bounds (3)"));
  EXPECT_EQ(ErrorOf([&] { list.Strings(-1); }), QStringLiteral("List index out of bounds (-1)"));
  list.Insert(2, "c");   // inserting at the count appends
  list.SetSorted(true);
  const QString sorted = QStringLiteral("Operation not allowed on sorted list");
  // A sorted list refuses changes that choose a position, since they could break the order. The
  // refused calls leave the items as they were.
  EXPECT_EQ(ErrorOf([&] { list.Insert(0, "x"); }), sorted);
  EXPECT_EQ(ErrorOf([&] { list.SetStrings(0, "x"); }), sorted);
  EXPECT_EQ(list.ToStringList(), QStringList({"a", "b", "c"}));
}

TEST(WideStringListUnsorted, IndexOfFollowsCaseSensitive)
{
  TWideStringList list;
  list.SetText("x\nAbc\nabc");
  // Case is ignored by default, so "abc" first matches "Abc" at 1. Once case counts, only the
  // exact "abc" at 2 matches.
  EXPECT_EQ(list.IndexOf("abc"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("abc"), 2);
  EXPECT_EQ(list.IndexOf("ABC"), -1);
}

TEST(WideStringListCapacity, GrowsByTheRule)
{
  TWideStringList list;
  QList<int> capacities;
  for (int i = 0; i < 100; ++i) {
    list.Add("x");
    if (capacities.isEmpty() || capacities.last() != list.GetCapacity())
      capacities.append(list.GetCapacity());
  }
  // Growth is by 4 up to 12, then by 16 up to 76, then by a quarter rounded down: 76 + 19 = 95 and
  // 95 + 23 = 118.
  EXPECT_EQ(capacities, QList<int>({4, 8, 12, 28, 44, 60, 76, 95, 118}));
  // The capacity may not fall below the 100 items held.
  EXPECT_THROW(list.SetCapacity(99), EStringListError);
}

TEST(WideStringListEvents, RaisedAroundChangesOutsideUpdates)
{
  TWideStringList list;
  QStringList log;
  list.OnChanging = [&](TWideStringList* sender) { log << QStringLiteral("changing %1").arg(sender->Count()); };
  list.OnChange = [&](TWideStringList* sender) { log << QStringLiteral("change %1").arg(sender->Count()); };
  list.Add("a");
  list.SetText("b\nc\nd");   // one bracket around the whole replacement
  list.BeginUpdate();
  list.Delete(0);
  list.Delete(0);
  list.EndUpdate();
  // OnChanging sees the count before a change and OnChange the count after it. The two deletions
  // inside the update raise nothing of their own, so 3 goes straight to 1.
  EXPECT_EQ(log, QStringList({"changing 0", "change 1", "changing 1", "change 3", "changing 3", "change 1"}));
}

TEST(TzStringList, DelimitedTextRoundTrips)
{
  struct Case { QByteArrayList Items; QByteArray Comma; };
  // Items with a blank, a quote or the delimiter are quoted, and inner quotes are doubled. A lone
  // empty item is written as a pair of quotes, because empty text already stands for a list
  // without items.
  const Case cases[] = {
    {{"a", "b"}, "a,b"},
    {{"b c", "", "q\"x", "d,e"}, "\"b c\",,\"q\"\"x\",\"d,e\""},
    {{""}, "\"\""},
    {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Comma.toStdString());
    TzStringList list;
    for (const QByteArray& s : c.Items)
      list.Add(s);
    EXPECT_EQ(list.CommaText(), c.Comma);
    TzStringList back;
    back.SetCommaText(c.Comma);
    EXPECT_EQ(back.Items(), c.Items);
  }
}

TEST(TzStringList, SplitsAtBlanksUnlessStrict)
{
  TzStringList list;
  // Blanks separate items like the delimiter does, but those around a comma add none. The final
  // comma does add an empty item.
  list.SetCommaText("  a b , c,");
  EXPECT_EQ(list.Items(), QByteArrayList({"a", "b", "c", ""}));
  list.SetDelimiter(';');
  // In strict mode only the delimiter splits, so the blank before "*.inc" stays in its item, and
  // items with blanks are written back without quotes.
  list.SetStrictDelimiter(true);
  list.SetDelimitedText("*.pas; *.inc;x y");
  EXPECT_EQ(list.Items(), QByteArrayList({"*.pas", " *.inc", "x y"}));
  EXPECT_EQ(list.DelimitedText(), "*.pas; *.inc;x y");
  EXPECT_EQ(list.IndexOf("X Y"), 2);
  list.SetText("a\r\nb\nc\r");
  EXPECT_EQ(list.Items(), QByteArrayList({"a", "b", "c"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

} // namespace
