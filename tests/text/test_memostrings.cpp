/*
 * Drives a TSyntMemoStrings buffer through loading, saving, editing, position queries, line states
 * and undo, and compares what it reports with literal values or with a simple model. The load
 * tests feed raw bytes through a memory stream or a real file, then check the detected format, the
 * decoded text and often the bytes a save gives back. The edit tests recompute the line starts
 * from the whole text, so the buffer's line bookkeeping is checked against a full split. Random
 * tests use fixed seeds, which makes a failing round repeat on the next run.
 */
#include "platform/znCodePages.h"
#include "platform/znSafeFile.h"
#include "text/znMemoStrings.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace zn;

namespace {

// Reads up to the terminating zero unit, so the text cannot hold a zero character. The escape
// tests also pass lone low surrogates such as U+DCC3 through it.
QString U(const char16_t* s) { return QString::fromUtf16(s); }

// Line starts as a whole-text split sees them: CR, LF and CR LF end lines.
std::vector<int> ReferenceStarts(const QString& text)
{
  std::vector<int> starts;
  // No text means no lines, not one empty line. The random edit test handles separately the case
  // where deletions leave a single empty line.
  if (text.isEmpty())
    return starts;
  starts.push_back(0);
  for (int i = 0; i < text.size(); ++i) {
    // Stepping onto the LF makes a CR LF pair count once: "a\r\nb" gives 0 and 3, while "\r\r\n"
    // gives 0, 1 and 3. A break at the end still adds a start equal to the text size, for the
    // empty last line.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    if (text[i] == u'\r' || text[i] == u'\n')
      starts.push_back(i + 1);
  }
  return starts;
}

// LineStart counts characters from 1, so 1 is taken off to compare with the zero-based starts of
// ReferenceStarts.
std::vector<int> Starts(const TSyntMemoStrings& buffer)
{
  std::vector<int> starts;
  for (int i = 0; i < buffer.Count(); ++i)
    starts.push_back(buffer.LineStart(i) - 1);
  return starts;
}

// Goes through the real save path, so the result includes the mark, the encoding and any line
// break conversion that the buffer's settings ask for.
QByteArray Saved(TSyntMemoStrings& buffer)
{
  TMemoryStream out;
  buffer.SaveToStream(out);
  return out.Data();
}

// Holds the arguments of one OnTextChange call. Count and LineChange are negative for a deletion,
// and a Pos of -1 reports that the whole text was replaced.
struct TChange { int Pos, Count, LineChange; };

} // namespace

// One row of the detection table: the bytes to load and the format, text and break style expected
// from them. Bytes is a QByteArray because the UTF-16 rows contain zero bytes, which need an
// explicit length.
struct TLoadCase
{
  const char* Name;
  QByteArray Bytes;
  TTextFormat Format;
  QString Text;
  TLineBreakFormat Breaks;
};

TEST(MemoStringsLoad, DetectsEncodingAndLineBreaks)
{
  // Unmarked bytes are decoded with the system code page. In another locale the row with \xC3\xA9
  // and no mark would not become U+00E9, so the table would fail for reasons unrelated to the
  // buffer.
  ASSERT_EQ(SystemAnsiCodePage(), CP_UTF8) << "tests expect a UTF-8 (or plain C) locale";
  // Both a text without breaks and one with differing breaks yield lbDefault; a single consistent
  // kind yields its own format. The row \xEF\xBB\x41 has two of the three mark bytes, so it is no
  // mark, and being invalid UTF-8 it becomes one character per byte.
  const TLoadCase cases[] = {
    {"mixed breaks", "a\r\nb\n", tfAnsi, "a\r\nb\n", lbDefault},
    {"unix", "a\nb", tfAnsi, "a\nb", lbUnix},
    {"mac", "a\rb\r", tfAnsi, "a\rb\r", lbMac},
    {"windows", "a\r\nb\r\n", tfAnsi, "a\r\nb\r\n", lbWindows},
    {"no break", "a", tfAnsi, "a", lbDefault},
    {"utf8 without mark", "\xC3\xA9t\xC3\xA9", tfAnsi, U(u"\u00e9t\u00e9"), lbDefault},
    {"utf8 mark", "\xEF\xBB\xBFx\xE2\x82\xAC", tfUtf8, U(u"x\u20ac"), lbDefault},
    {"broken utf8 mark is narrow", "\xEF\xBB\x41", tfAnsi, U(u"\u00ef\u00bb" "A"), lbDefault},
    {"utf16 le", QByteArray("\xFF\xFE" "a\0\n\0", 6), tfUnicode, "a\n", lbUnix},
    {"utf16 be", QByteArray("\xFE\xFF\0a\x20\xAC", 6), tfSwappedUnicode, U(u"a\u20ac"), lbDefault},
    {"one byte", "z", tfAnsi, "z", lbDefault},
    {"other breaks are text", "~\x0b\n\x0c", tfAnsi, "~\x0b\n\x0c", lbUnix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyntMemoStrings buffer;
    // Starts from a format that the unmarked rows do not expect, so their tfAnsi result must come
    // from the load itself.
    buffer.SetTextFormat(tfUtf8);
    TMemoryStream stream(c.Bytes);
    buffer.LoadFromStream(stream);
    EXPECT_EQ(buffer.TextFormat(), c.Format);
    EXPECT_EQ(buffer.Text(), c.Text);
    EXPECT_EQ(buffer.LineBreakFormat(), c.Breaks);
  }
}

TEST(MemoStringsLoad, EmptyStreamKeepsFormatsAndRaisesOneWholeChange)
{
  TSyntMemoStrings buffer;
  buffer.SetText("old");
  buffer.SetTextFormat(tfSwappedUnicode);
  buffer.SetLineBreakFormat(lbMac);
  std::vector<TChange> changes;
  // Attached after the setup calls, so the single change counted below can come from nothing but
  // the load.
  buffer.OnTextChange = [&](TSyntMemoStrings*, int p, int n, int l) { changes.push_back({p, n, l}); };
  TMemoryStream empty;
  buffer.LoadFromStream(empty);
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(buffer.TextFormat(), tfSwappedUnicode);
  EXPECT_EQ(buffer.LineBreakFormat(), lbMac);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].Pos, -1);
}

TEST(MemoStringsLoad, NoSignatureKeepsFormatOfUnmarkedFiles)
{
  TSyntMemoStrings buffer;
  // With this set, an unmarked file leaves the format at tfUtf8 instead of resetting it to tfAnsi.
  // A mark still wins, as the second load shows.
  buffer.SetNoSignature(true);
  buffer.SetTextFormat(tfUtf8);
  TMemoryStream plain(QByteArray("abc"));
  buffer.LoadFromStream(plain);
  EXPECT_EQ(buffer.TextFormat(), tfUtf8);
  TMemoryStream marked(QByteArray("\xFF\xFE" "a\0", 4));
  buffer.LoadFromStream(marked);
  EXPECT_EQ(buffer.TextFormat(), tfUnicode);
  // The handler's choice decides how the unmarked bytes 00 61 are read: high byte first they are
  // "a", low byte first they would be U+6100.
  buffer.OnDetectFormat = [](TSyntMemoStrings*, TStream&, TTextFormat& format) { format = tfSwappedUnicode; };
  TMemoryStream again(QByteArray("\0a", 2));
  buffer.LoadFromStream(again);
  EXPECT_EQ(buffer.Text(), "a");
}

TEST(MemoStringsLoad, BadBytesInMarkedFilesAreKeptAsEscapes)
{
  struct TCase
  {
    QByteArray Bytes;
    TTextFormat Format;
    QString Text; // U+DC00 + byte stands for each byte that did not decode
  };
  // Escaping is done byte by byte and resumes decoding as soon as it can: in \xC3( the C3 lacks
  // its continuation byte and becomes U+DCC3, while "(" stays text. ED A0 80 would encode a
  // surrogate, which UTF-8 forbids, so it gives three escapes. In the UTF-16 rows the odd last
  // byte is escaped, 62 as U+DC62.
  const TCase cases[] = {
    {QByteArray("\xEF\xBB\xBFok\xC3(", 7), tfUtf8, U(u"ok\xDCC3(")},
    {QByteArray("\xEF\xBB\xBF\xE9t\xC3\xA9\r\n\xED\xA0\x80", 12), tfUtf8, U(u"\xDCE9t\u00e9\r\n\xDCED\xDCA0\xDC80")},
    // A sequence cut off at the end of the file.
    {QByteArray("\xEF\xBB\xBF" "ab\xF0\x9F", 7), tfUtf8, U(u"ab\xDCF0\xDC9F")},
    {QByteArray("\xFF\xFE" "a\0b", 5), tfUnicode, U(u"a\xDC62")},
    {QByteArray("\xFE\xFF\0a\0", 5), tfSwappedUnicode, U(u"a\xDC00")},
  };
  for (const TCase& c : cases) {
    TSyntMemoStrings buffer;
    TMemoryStream stream(c.Bytes);
    buffer.LoadFromStream(stream);
    EXPECT_EQ(buffer.TextFormat(), c.Format);
    EXPECT_EQ(buffer.Text(), c.Text) << c.Bytes.toHex().constData();
    EXPECT_TRUE(buffer.HasUndecodableBytes());
    EXPECT_EQ(Saved(buffer), c.Bytes) << c.Bytes.toHex().constData();
    // An edit before the bad bytes keeps them as they were.
    buffer.InsertText(QStringLiteral("X"), 0);
    QByteArray edited = Saved(buffer);
    // The X lands right behind the mark, which takes 3 bytes in UTF-8 and 2 in UTF-16. Cutting out
    // its 1 or 2 bytes there must give back the original file, bad bytes and odd tail included.
    const int mark = c.Format == tfUtf8 ? 3 : 2;
    EXPECT_EQ(edited.remove(mark, c.Format == tfUtf8 ? 1 : 2), c.Bytes) << c.Bytes.toHex().constData();
  }
  // A good file clears the note, and so does replacing the text.
  TSyntMemoStrings buffer;
  // This row is UTF-16 with an odd tail. The load also leaves the buffer in tfUnicode, which the
  // last save of this test depends on.
  TMemoryStream bad(cases[3].Bytes);
  buffer.LoadFromStream(bad);
  buffer.SetText(QStringLiteral("a"));
  EXPECT_FALSE(buffer.HasUndecodableBytes());
  // Without the odd tail of a load, a final escape is a UTF-16 unit like any.
  buffer.SetText(U(u"a\xDC62"));
  // The same text as the loaded row, but U+DC62 is now written as the full unit 62 DC, making 6
  // bytes where the loaded file had 5.
  EXPECT_EQ(Saved(buffer), QByteArray("\xFF\xFE" "a\0\x62\xDC", 6));
}

TEST(MemoStringsLoad, LoadFromFileReadsFilesOnlyAndToTheirEnd)
{
  QTemporaryDir dir;
  TSyntMemoStrings buffer;
  // /proc files report a size of 0.
  buffer.LoadFromFile(QStringLiteral("/proc/self/status"));
  EXPECT_TRUE(buffer.Text().startsWith(QStringLiteral("Name:")));
  const QString fifo = dir.filePath(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  buffer.SetText(QStringLiteral("kept"));
  // Nobody writes to the pipe: this would hang if the open waited.
  EXPECT_THROW(buffer.LoadFromFile(fifo), EFOpenError);
  // A device that never ends has to be refused at opening, since reading it to its end would not
  // finish. The text set before both failures must survive them.
  EXPECT_THROW(buffer.LoadFromFile(QStringLiteral("/dev/zero")), EFOpenError);
  EXPECT_EQ(buffer.Text(), "kept");
  // A name that is not UTF-8 reaches the file it names.
  const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
  {
    // Uses the system call directly so that the lone E9 byte reaches the file system without
    // passing through a QString.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "na\xEFve", 5), 5);
    ::close(fd);
  }
  buffer.LoadFromFile(FileNameFromBytes(raw));
  EXPECT_EQ(buffer.Strings(0), U(u"na\u00efve"));
  // "naïve" is 5 characters, so offset 5 appends. The save below must write the ï back as the
  // single byte EF and not as UTF-8.
  buffer.InsertText(QStringLiteral("!"), 5);
  buffer.SaveToFile(FileNameFromBytes(raw));
  EXPECT_EQ(ReadFileBytes(FileNameFromBytes(raw)), QByteArray("na\xEFve!"));
  ::unlink(raw.constData());
}

TEST(MemoStringsLoad, AnyBytesRoundTripThroughLoadAndSave)
{
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes;
    const int length = int(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Mostly text, with breaks, marks and stray high bytes mixed in.
      static const char alphabet[] = "ab\r\n\xC3\xA9\xEF\xBB\xBF\xFF\xFE\x80 ";
      // The size less 1 leaves out the literal's terminating zero, so zero bytes are not
      // generated.
      bytes += alphabet[random() % (sizeof alphabet - 1)];
    }
    // A fresh buffer each round keeps a format or fallback found in one round from affecting the
    // next. A length of 0 is possible, so empty files are covered too.
    TSyntMemoStrings buffer;
    TMemoryStream in(bytes);
    buffer.LoadFromStream(in);
    EXPECT_EQ(Saved(buffer), bytes) << bytes.toHex().constData();
  }
}

TEST(MemoStringsLoad, InvalidNarrowBytesUseTheLosslessFallback)
{
  TSyntMemoStrings buffer;
  // E9 opens a three-byte UTF-8 sequence, but CR cannot continue it, so the load falls back to
  // Latin-1. That maps each byte to the character of the same value, which is why the save can
  // return the exact bytes.
  TMemoryStream in(QByteArray("caf\xE9\r\n"));
  buffer.LoadFromStream(in);
  EXPECT_TRUE(buffer.UsedNarrowFallback());
  EXPECT_EQ(buffer.NarrowCodePage(), CP_LATIN1);
  EXPECT_EQ(buffer.Strings(0), U(u"caf\u00e9"));
  EXPECT_EQ(Saved(buffer), QByteArray("caf\xE9\r\n"));
  // Loaded into the same buffer to show that a valid load clears the fallback flag.
  TMemoryStream valid(QByteArray("caf\xC3\xA9"));
  buffer.LoadFromStream(valid);
  EXPECT_FALSE(buffer.UsedNarrowFallback());
}

TEST(MemoStringsSave, WritesMarksAndConvertsBreaksOnACopy)
{
  TSyntMemoStrings buffer;
  buffer.SetText(U(u"a\r\nb\u20ac"));
  buffer.SetTextFormat(tfUnicode);
  // The length is given because the array would otherwise end at the first zero byte. U+20AC
  // appears as AC 20 here and as 20 AC in the swapped format.
  EXPECT_EQ(Saved(buffer), QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0\xAC\x20", 12));
  buffer.SetTextFormat(tfSwappedUnicode);
  EXPECT_EQ(Saved(buffer), QByteArray("\xFE\xFF\0a\0\r\0\n\0b\x20\xAC", 12));
  buffer.SetTextFormat(tfUtf8);
  buffer.SetLineBreakFormat(lbUnix);
  EXPECT_EQ(Saved(buffer), QByteArray("\xEF\xBB\xBF" "a\nb\xE2\x82\xAC"));
  // The save above wrote a bare LF, yet the buffer still holds CR LF: conversion must not touch
  // the text being edited, or offsets held elsewhere would shift.
  EXPECT_EQ(buffer.Text(), U(u"a\r\nb\u20ac"));
  buffer.SetNoSignature(true);
  buffer.SetLineBreakFormat(lbWindows);
  buffer.SetText("x\ny\rz\r\n");
  // Each of the three break kinds becomes one CR LF, and the existing CR LF is not doubled. The
  // mark is gone although the format is still tfUtf8.
  EXPECT_EQ(Saved(buffer), QByteArray("x\r\ny\r\nz\r\n"));
  // Only CR, LF and CR LF are converted; a form feed before one stays.
  buffer.SetText("p\x0c\nq\x0b");
  EXPECT_EQ(Saved(buffer), QByteArray("p\x0c\r\nq\x0b"));
}

TEST(MemoStringsFiles, MissingFileAndFailedSaveReportAndLoseNothing)
{
  QTemporaryDir dir;
  TSyntMemoStrings buffer;
  buffer.SetText("unchanged");
  try {
    buffer.LoadFromFile(dir.filePath("missing.txt"));
    FAIL() << "no error for a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().contains("No such file or directory")) << e.Message().toStdString();
  }
  EXPECT_EQ(buffer.Text(), "unchanged");

  const QString target = dir.filePath("doc.txt");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("original");
  }
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  buffer.SaveToFile(target);
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "unchanged");
  // QFile::permissions also returns flags for the current user, which would spoil an exact
  // comparison, so just the owner, group and other bits are kept.
  const auto modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFile::permissions(target) & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup)
    << "the saved file keeps the old file's mode";

  // A folder that cannot exist (its parent is a file) fails the save.
  EXPECT_THROW(buffer.SaveToFile(target + "/inner.txt"), EFileError);
  // A save that fails while writing leaves the old file and no temporary.
  buffer.SetText(U(u"\u20ac"));
  buffer.SetTextFormat(tfAnsi);
  buffer.SetCodePage(20127);
  buffer.OnTextChange = nullptr;
  // The writer throws in place of a full disk. The exception must reach the caller with the target
  // untouched.
  EXPECT_THROW(SaveFileSafely(target, [](TStream&) { throw EFileError("disk full"); }), EFileError);
  QFile again(target);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "unchanged");
  // Hidden files are listed as well, so a leftover temporary would be counted whatever its name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MemoStringsEdit, LinesAgreeWithTheTextAfterRandomEdits)
{
  std::mt19937 random(11);
  // Four units per piece is just enough for "\r\r\n" and its terminating zero. The pieces are
  // chosen so that neighbouring edits often join or split a CR LF.
  static const char16_t pieces[][4] = {u"a", u"bc", u"\r", u"\n", u"\r\n", u"x\r", u"\ny", u"\r\r\n"};
  for (int round = 0; round < 200; ++round) {
    TSyntMemoStrings buffer;
    QString model;
    for (int step = 0; step < 30; ++step) {
      // An empty text forces an insertion, since there is nothing to delete and the modulo below
      // would divide by zero. Otherwise about two steps in three insert, so the text tends to
      // grow.
      if (model.isEmpty() || random() % 3) {
        const QString piece = QString::fromUtf16(pieces[random() % 8]);
        int at = int(random() % (model.size() + 1));
        buffer.InsertText(piece, at);
        // Mirrors the buffer's rule that nothing goes between CR and LF: with "a\r\nb", offset 2
        // becomes 3. The buffer was given the unadjusted offset and has to move it by itself.
        if (at > 0 && at < model.size() && model[at - 1] == u'\r' && model[at] == u'\n')
          ++at;
        model.insert(at, piece);
      } else {
        const int at = int(random() % model.size());
        // The count is between 1 and 3 and never runs past the end: with one character left, the
        // modulo by 1 gives 0 and the count is 1.
        const int count = 1 + int(random() % std::min<qsizetype>(3, model.size() - at));
        buffer.DeleteText(at, count);
        model.remove(at, count);
      }
      ASSERT_EQ(buffer.Text(), model);
      // Deleting every character leaves one empty line, not none.
      const auto expected = model.isEmpty() && buffer.Count() == 1 ? std::vector<int>{0} : ReferenceStarts(model);
      ASSERT_EQ(Starts(buffer), expected) << QString(model).replace("\r", "\\r").replace("\n", "\\n").toStdString();
    }
  }
}

TEST(MemoStringsEdit, ChangeNotificationsCarryPositionCountAndLines)
{
  TSyntMemoStrings buffer;
  std::vector<TChange> changes;
  buffer.OnTextChange = [&](TSyntMemoStrings*, int p, int n, int l) { changes.push_back({p, n, l}); };
  buffer.InsertText("ab", 0);
  buffer.InsertText("\r\nc\r\n", 1);
  buffer.DeleteText(0, 4);
  buffer.InsertText("", 0);
  buffer.SetText("x");
  // Five calls give four entries because the empty insertion raises nothing. The first insertion
  // reports one line more, as the buffer goes from no lines to one. Deleting 4 characters from
  // "a\r\nc\r\nb" removes one break, hence -4 and -1.
  const std::vector<std::array<int, 3>> expected = {{0, 2, 1}, {1, 5, 2}, {0, -4, -1}, {-1, 0, 0}};
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(changes[i].Pos, expected[i][0]) << i;
    EXPECT_EQ(changes[i].Count, expected[i][1]) << i;
    EXPECT_EQ(changes[i].LineChange, expected[i][2]) << i;
  }
}

TEST(MemoStringsEdit, BreakRules)
{
  TSyntMemoStrings buffer;
  buffer.SetText("a\r\nb");
  buffer.InsertText("x", 2); // between CR and LF: goes behind the LF
  EXPECT_EQ(buffer.Text(), "a\r\nxb");

  // Taking the LF from a CR LF, or joining a CR to an LF, splits the lines
  // exactly as reading the whole text would.
  buffer.SetText("a\r\nb");
  // Leaves "a\rb": the CR now ends the line alone, so the second start moves from 3 to 2.
  buffer.DeleteText(2, 1);
  EXPECT_EQ(Starts(buffer), (std::vector<int>{0, 2}));
  buffer.SetText("a\nb");
  // Gives "ax\r\nb", where the new CR and the old LF are one break. Counting them apart would add
  // a false start at 3.
  buffer.InsertText("x\r", 1);
  EXPECT_EQ(Starts(buffer), (std::vector<int>{0, 4}));
  buffer.SetText("a\rXb\nc");
  // Removing "Xb" brings CR and LF together as "a\r\nc", so three lines become two.
  buffer.DeleteText(2, 2);
  EXPECT_EQ(Starts(buffer), (std::vector<int>{0, 3}));

  buffer.SetText(U(u"one\u000ctwo"));
  EXPECT_EQ(buffer.Count(), 1) << "a whole-text split breaks at CR and LF only";
  buffer.SetText("onetwo");
  buffer.InsertText(U(u"\u000c"), 3);
  EXPECT_EQ(buffer.Count(), 2) << "an insertion breaks at every line-break character";
  EXPECT_EQ(buffer.Strings(0), "one");
  EXPECT_EQ(buffer.LineLength(0), 3);
  // LineSpace includes the break and LineLength does not, so they differ by 1 for a form feed.
  EXPECT_EQ(buffer.LineSpace(0), 4);

  buffer.SetText("a\r\n");
  // "a\r\n" already has two lines, the second empty. Inserting at Count adds a third, so a break
  // is written before the x and the empty line stays.
  buffer.Insert(buffer.Count(), "x");
  EXPECT_EQ(buffer.Text(), "a\r\n\r\nx");
  EXPECT_THROW(buffer.Insert(9, "y"), EListError);
  try { buffer.Insert(-1, "y"); } catch (const EListError& e) { EXPECT_EQ(e.Message(), "Index -1 is out of range"); }
}

TEST(MemoStringsEdit, ListOperations)
{
  struct TCase { const char* Start; std::function<void(TSyntMemoStrings&)> Op; const char* Result; };
  const TCase cases[] = {
    {"", [](auto& b) { b.Add("x"); }, "x"},
    {"a", [](auto& b) { b.Add("x"); }, "a\r\nx"},
    {"a\r\nb", [](auto& b) { b.Insert(1, "x"); }, "a\r\nx\r\nb"},
    {"a\r\nb", [](auto& b) { b.Put(1, "yy"); }, "a\r\nyy"},
    {"a\r\nb", [](auto& b) { b.Delete(1); }, "a"},
    {"a\r\nb\r\n", [](auto& b) { b.Delete(1); }, "a\r\n"},
    {"a\r\nb", [](auto& b) { b.Delete(0); }, "b"},
    {"only", [](auto& b) { b.Delete(0); }, ""},
  };
  for (const auto& c : cases) {
    TSyntMemoStrings buffer;
    buffer.SetText(c.Start);
    c.Op(buffer);
    EXPECT_EQ(buffer.Text(), c.Result) << c.Start;
  }
  TSyntMemoStrings source, target;
  source.SetText("p\r\nq");
  target.SetText("z");
  target.Assign(source);
  EXPECT_EQ(target.Text(), "p\r\nq");
}

TEST(MemoStringsQueries, PositionsAndOneBasedAccess)
{
  TSyntMemoStrings buffer;
  EXPECT_EQ(buffer.LineStart(0), 0);
  EXPECT_TRUE(buffer.LastLineOpen());
  // The lines start at offsets 0, 4, 8 and 9 in a text of 9 characters; the last line is empty.
  buffer.SetText("ab\r\ncde\n\n");
  ASSERT_EQ(buffer.Count(), 4);
  struct TCase { TPoint Caret; int Offset; TPoint Back; };
  // Points are column, then line. Columns past the end are clamped to the line length, so {9, 1}
  // gives 4 + 3 = 7. A line below the last gives the text end, 9, and a negative line gives 0, so
  // the way back need not return the same point.
  const TCase cases[] = {
    {{0, 0}, 0, {0, 0}}, {{5, 0}, 2, {2, 0}}, {{1, 1}, 5, {1, 1}}, {{9, 1}, 7, {3, 1}},
    {{0, 4}, 9, {0, 3}}, {{3, -1}, 0, {0, 0}}, {{0, 2}, 8, {0, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buffer.CaretToOffset(c.Caret), c.Offset) << c.Caret.X << "," << c.Caret.Y;
    EXPECT_EQ(buffer.OffsetToCaret(c.Offset), c.Back) << c.Offset;
  }
  EXPECT_EQ(buffer.OffsetToCaret(3), (TPoint{2, 0})) << "inside a break the column is clamped";
  EXPECT_EQ(buffer.LineStart(1), 5);
  // A line past the end answers with the position just behind the text, 9 + 1 in one-based
  // counting.
  EXPECT_EQ(buffer.LineStart(99), 10);
  EXPECT_EQ(buffer.CharAt(1), u'a');
  // Valid positions are 1 to 9; on either side the result is 0 instead of an error.
  EXPECT_EQ(buffer.CharAt(0), 0);
  EXPECT_EQ(buffer.CharAt(10), 0);
  EXPECT_EQ(buffer.SubText(5, 3), "cde");
  EXPECT_EQ(buffer.SubText(8, 50), "\n\n");
  EXPECT_FALSE(buffer.LastLineOpen());
  EXPECT_EQ(buffer.CountNoTrailingEmpty(), 3);
  EXPECT_TRUE(buffer.IsLineBlank(2));
  EXPECT_FALSE(buffer.HasNonAscii());
  buffer.InsertText(U(u"\u00e9"), 0);
  EXPECT_TRUE(buffer.HasNonAscii());
  // The view and RangePointer count from 0, unlike SubText and CharAt, so index 1 is the "a"
  // behind the inserted character.
  const TTextView view = buffer.TextView();
  EXPECT_EQ(view.Length(), buffer.TextLength());
  EXPECT_EQ(view.Mid(0, 3), U(u"\u00e9ab"));
  EXPECT_EQ(QString::fromUtf16(buffer.RangePointer(1, 2), 2), "ab");
}

TEST(MemoStringsStates, EditsMarkLinesAndSavesSettleThem)
{
  TSyntMemoStrings buffer;
  buffer.SetText("one\r\ntwo");
  buffer.InsertText("x", 1);
  // Splits "two" behind "tw": the line that was broken is modified, and the part moved down is a
  // new line.
  buffer.InsertText("\r\n", buffer.CaretToOffset({2, 1}));
  EXPECT_EQ(buffer.LineState(0), lsModified);
  EXPECT_EQ(buffer.LineState(1), lsModified);
  EXPECT_EQ(buffer.LineState(2), lsNew);
  buffer.MarkLinesSaved();
  EXPECT_EQ(buffer.LineState(0), lsSaved);
  EXPECT_EQ(buffer.LineState(2), lsSaved);
  buffer.ResetLineStates();
  EXPECT_EQ(buffer.LineState(2), lsUnchanged);
  buffer.DeleteText(0, buffer.LineSpace(0)); // a whole first line: the next keeps its state
  EXPECT_EQ(buffer.LineState(0), lsUnchanged);
}

TEST(MemoStringsUndo, LimitGroupsAndTheSavedPosition)
{
  TSyntMemoStrings buffer;
  int flips = 0;
  buffer.OnModifiedChanged = [&](TSyntMemoStrings*) { ++flips; };
  buffer.SetUndoLimit(3);
  for (int i = 0; i < 4; ++i)
    buffer.AddUndo(0, "x", false, i);
  EXPECT_EQ(buffer.UndoCount(), 3);
  // Steps back over the three records that are left. The dropped fourth edit is still in the text,
  // so this is not the unmodified state.
  buffer.SetRedoCount(3);
  EXPECT_TRUE(buffer.Modified()) << "the first edit can no longer be undone";

  TSyntMemoStrings doc;
  doc.AddUndo(0, "a", false, 0);
  doc.AddUndo(0, "b", false, 1);
  // The saved position is now two edits deep. Undoing one leaves it and redoing that one reaches
  // it again, which the next checks follow.
  doc.MarkSaved();
  EXPECT_FALSE(doc.Modified());
  doc.SetRedoCount(1);
  EXPECT_TRUE(doc.Modified());
  doc.SetRedoCount(0);
  EXPECT_FALSE(doc.Modified()) << "redo back to the saved position";
  doc.SetRedoCount(2);
  // Both edits were undone, so the new record replaces them as redo steps, and the state that was
  // saved with them can no longer be reached.
  doc.AddUndo(0, "c", false, 0); // drops the saved state
  EXPECT_TRUE(doc.Modified());
  doc.SetRedoCount(1);
  EXPECT_TRUE(doc.Modified()) << "the saved state is gone: undoing everything is not it";
  doc.SetModified(false);
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.UndoCount(), 0);

  TSyntMemoStrings groups;
  groups.BeginUndoGroup();
  // The inner pair does not open a group of its own, and closing it leaves the outer one open: "a"
  // and "b" share group 0. The next outer group gets 1, and a record outside any group gets -1.
  groups.BeginUndoGroup();
  groups.AddUndo(0, "a", false, 0);
  groups.EndUndoGroup();
  groups.AddUndo(0, "b", false, 1);
  groups.EndUndoGroup();
  groups.BeginUndoGroup();
  groups.AddUndo(1, {}, false, 0, "a");
  groups.EndUndoGroup();
  groups.AddUndo(0, "c", false, 0);
  EXPECT_EQ(groups.UndoRec(0).Group, 0);
  EXPECT_EQ(groups.UndoRec(1).Group, 0);
  EXPECT_EQ(groups.UndoRec(2).Group, 1);
  EXPECT_EQ(groups.UndoRec(3).Group, -1);
  EXPECT_GT(flips, 0);
}
