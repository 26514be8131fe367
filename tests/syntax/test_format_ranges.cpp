/*
 * Checks TFormatting, which keeps styled spans of a text and must stay consistent while spans are
 * applied, cleared, shifted by edits and loaded from bytes. The tables run short operation lists
 * through RunOps, then compare the result as text from Describe and check its structure with
 * ExpectInvariant. A seeded random run compares the shifting with a plain per-character model. The
 * last tests save formatting to bytes and read it back whole, altered and cut short. Ranges count
 * from 0 and leave out their end position.
 */
#include "platform/znException.h"
#include "syntax/znFormatRanges.h"
#include <gtest/gtest.h>
#include <QtEndian>
#include <random>

namespace zn {
namespace {

// A style that defines only the given font styles, switched on.
std::unique_ptr<TSyntaxFormat> FontStyle(TFontStyles on, TFormatFlags defined)
{
  auto style = std::make_unique<TSyntaxFormat>();
  style->SetFormatType(ftCustomFont);
  style->SetFormatFlags(defined);
  // The font is changed in a copy and put back, since changing the copy alone leaves the style as
  // it was. The colour is clNone so that a test style carries font styles and no colour.
  TFont font = style->Font();
  font.SetColor(clNone);
  font.SetStyle(on);
  style->SetFont(font);
  return style;
}

// Each call builds a new style that dies at the end of the statement using it, so a TFormatting
// has to hold its own data for StyleOf to work later.
const auto Bold = [] { return FontStyle(fsBold, ffBold); };
const auto Italic = [] { return FontStyle(fsItalic, ffItalic); };
const auto Underline = [] { return FontStyle(fsUnderline, ffUnderline); };

// "B", "BI", "I", ...: the font styles a range's style switches on.
std::string Letters(const TSyntaxFormat& style)
{
  std::string s;
  const TFontStyles st = style.Font().Style();
  if (st.testFlag(fsBold))
    s += 'B';
  if (st.testFlag(fsItalic))
    s += 'I';
  if (st.testFlag(fsUnderline))
    s += 'U';
  return s;
}

// The ranges as "start-end:letters" joined by spaces.
std::string Describe(const TFormatting& f)
{
  std::string s;
  for (int i = 0; i < f.Ranges().Count(); ++i) {
    const TFormatRange r = f.Ranges().Items(i);
    if (!s.empty())
      s += ' ';
    s += std::to_string(r.StartPos) + "-" + std::to_string(r.EndPos) + ":" + Letters(*f.StyleOf(i));
  }
  return s;
}

// Sorted, disjoint, not empty, touching neighbours differ, every style
// used exactly by some range.
void ExpectInvariant(const TFormatting& f)
{
  std::vector<bool> used(size_t(f.Styles().Count()), false);
  for (int i = 0; i < f.Ranges().Count(); ++i) {
    const TFormatRange r = f.Ranges().Items(i);
    EXPECT_LT(r.StartPos, r.EndPos) << "range " << i;
    // These two stop the helper before r.Style is used as an index into used. An ASSERT leaves
    // just this function, so the calling test goes on.
    ASSERT_GE(r.Style, 0);
    ASSERT_LT(r.Style, f.Styles().Count());
    used[size_t(r.Style)] = true;
    if (i > 0) {
      const TFormatRange p = f.Ranges().Items(i - 1);
      EXPECT_LE(p.EndPos, r.StartPos) << "range " << i;
      EXPECT_FALSE(p.EndPos == r.StartPos && p.Style == r.Style) << "range " << i;
    }
  }
  for (size_t s = 0; s < used.size(); ++s)
    EXPECT_TRUE(used[s]) << "style " << s;
}

struct TOp
{
  char Kind; // b, i, u: apply that style; c: clear the span; a: clear all
  // {'b', 1, 4} covers positions 1, 2 and 3. Kind 'a' ignores both numbers.
  int Start, End;
};

void RunOps(TFormatting& f, const std::vector<TOp>& ops)
{
  for (const TOp& op : ops) {
    switch (op.Kind) {
    case 'b': f.ApplyFormat(op.Start, op.End, *Bold()); break;
    case 'i': f.ApplyFormat(op.Start, op.End, *Italic()); break;
    case 'u': f.ApplyFormat(op.Start, op.End, *Underline()); break;
    case 'c': f.ClearFormat(op.Start, op.End); break;
    case 'a': f.ClearAllFormat(); break;
    }
  }
}

struct TOpCase
{
  const char* Name;
  std::vector<TOp> Ops;
  const char* Ranges;
  // Distinct styles left: several ranges can share one, as in 0-1:B 3-5:B with a count of 1.
  int Styles;
};

TEST(FormatRanges, OperationsGiveRangesAndStyles)
{
  // In the second row italic 1-4 cuts both bold spans and fills the gap at 2-3, which gives five
  // ranges from three styles: B, BI and I.
  const TOpCase cases[] = {
    {"italic inside bold", {{'b', 1, 4}, {'i', 2, 4}}, "1-2:B 2-4:BI", 2},
    {"italic across two bold spans", {{'b', 0, 2}, {'b', 3, 5}, {'i', 1, 4}}, "0-1:B 1-2:BI 2-3:I 3-4:BI 4-5:B", 3},
    {"italic over the tail of bold", {{'b', 0, 3}, {'i', 2, 6}}, "0-2:B 2-3:BI 3-6:I", 3},
    {"touching bold spans join", {{'b', 0, 2}, {'b', 2, 4}}, "0-4:B", 1},
    {"bold again inside bold", {{'b', 0, 4}, {'b', 1, 3}}, "0-4:B", 1},
    {"clearing the middle splits", {{'b', 0, 5}, {'c', 1, 3}}, "0-1:B 3-5:B", 1},
    {"clearing across two styles", {{'b', 0, 3}, {'i', 3, 5}, {'c', 2, 4}}, "0-2:B 4-5:I", 2},
    {"clearing a whole style drops it", {{'b', 0, 2}, {'i', 4, 6}, {'c', 3, 7}}, "0-2:B", 1},
    {"clearing everything", {{'b', 0, 2}, {'i', 2, 6}, {'a', 0, 0}}, "", 0},
    {"empty span does nothing", {{'b', 3, 3}}, "", 0},
    {"three layers", {{'b', 0, 6}, {'i', 2, 6}, {'u', 4, 6}}, "0-2:B 2-4:BI 4-6:BIU", 3},
  };
  for (const TOpCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormatting f;
    RunOps(f, c.Ops);
    EXPECT_EQ(Describe(f), c.Ranges);
    EXPECT_EQ(f.Styles().Count(), c.Styles);
    ExpectInvariant(f);
  }
}

struct TEditCase
{
  const char* Name;
  std::vector<TOp> Ops;
  // Count above 0 inserts that many characters at Pos; below 0 it deletes them from Pos onwards.
  // Pos -1 says the whole text was replaced.
  int Pos, Count;
  const char* Ranges;
};

TEST(FormatRanges, EditsMoveCutAndDropRanges)
{
  // Deleting 5 characters at 1 takes out positions 1 to 5: bold 2-5 vanishes and italic 7-9 moves
  // to 2-4. Bold 0-2 and 4-6 meet at 2 once 2-4 is deleted, and must become one range.
  const TEditCase cases[] = {
    {"typing inside extends", {{'b', 2, 5}}, 3, 3, "2-8:B"},
    {"typing in front does not", {{'b', 2, 5}}, 2, 3, "5-8:B"},
    {"typing at the end does not", {{'b', 2, 5}}, 5, 3, "2-5:B"},
    {"typing before moves", {{'b', 2, 5}, {'i', 7, 9}}, 0, 2, "4-7:B 9-11:I"},
    {"deleting over the end shortens", {{'b', 2, 5}}, 4, -3, "2-4:B"},
    {"deleting over the start cuts", {{'b', 2, 5}}, 1, -2, "1-3:B"},
    {"deleting inside shrinks", {{'b', 2, 5}}, 3, -1, "2-4:B"},
    {"deleting a whole range drops it", {{'b', 2, 5}, {'i', 7, 9}}, 1, -5, "2-4:I"},
    {"deleting between equal ranges joins them", {{'b', 0, 2}, {'b', 4, 6}}, 2, -2, "0-4:B"},
    {"deleting behind leaves it", {{'b', 2, 5}}, 6, -2, "2-5:B"},
    {"replacing the text clears", {{'b', 2, 5}}, -1, 0, ""},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormatting f;
    RunOps(f, c.Ops);
    f.TextChanged(c.Pos, c.Count);
    EXPECT_EQ(Describe(f), c.Ranges);
    ExpectInvariant(f);
  }
}

TEST(FormatRanges, CommonFormatIntersectsOrAnswersNone)
{
  TFormatting f;
  // The two bold spans join to 0-4, then italic splits that into 0-2:B and 2-4:BI, with 6-8:U
  // apart. So 1-4 shares just bold, while 2-3 lies inside BI.
  RunOps(f, {{'b', 0, 2}, {'b', 2, 4}, {'i', 2, 4}, {'u', 6, 8}});
  const auto common = f.CommonFormat(1, 4);
  ASSERT_TRUE(common);
  EXPECT_TRUE(common->FormatFlags().testFlag(ffBold));
  EXPECT_FALSE(common->FormatFlags().testFlag(ffItalic));
  EXPECT_TRUE(common->Font().Style().testFlag(fsBold));
  const auto inner = f.CommonFormat(2, 3);
  ASSERT_TRUE(inner);
  EXPECT_TRUE(inner->FormatFlags().testFlag(ffItalic));
  EXPECT_FALSE(f.CommonFormat(3, 7)) << "a gap lies in the span";
  EXPECT_FALSE(f.CommonFormat(4, 6)) << "unformatted start";
}

// Each character's formatting, as the letters of its style ("" unformatted).
using TCharStyles = std::vector<std::string>;

TCharStyles Expand(const TFormatting& f, int length)
{
  TCharStyles chars(static_cast<size_t>(length));
  for (int i = 0; i < f.Ranges().Count(); ++i) {
    const TFormatRange r = f.Ranges().Items(i);
    for (int p = r.StartPos; p < r.EndPos && p < length; ++p)
      chars[size_t(p)] = Letters(*f.StyleOf(i));
  }
  return chars;
}

// The shifting rule per character: inserted text takes the formatting of a
// range it falls strictly inside, that is, when both its neighbours share
// one range (touching ranges of one style are always joined).
TEST(FormatRanges, RandomEditsMatchACharacterModel)
{
  std::mt19937 rng(7);
  TFormatting f;
  int length = 200;
  TCharStyles model(static_cast<size_t>(length));
  const char kinds[] = {'b', 'i', 'u'};
  for (int step = 0; step < 3000; ++step) {
    const int what = int(rng() % 10);
    if (what < 3 && length > 0) {
      const int a = int(rng() % length), b = int(rng() % length);
      // The + 1 turns the larger position into an end, so a == b still formats one character.
      RunOps(f, {{kinds[rng() % 3], std::min(a, b), std::max(a, b) + 1}});
      // The model is taken over from the formatting here, so the comparison below tests the edits
      // and not ApplyFormat.
      model = Expand(f, length);
    } else if (what < 7) {
      const int pos = length ? int(rng() % (length + 1)) : 0;
      const int count = 1 + int(rng() % 4);
      std::string taken;
      // At either end of the text, or between differing letters, the new text stays unformatted.
      // Equal letters mean one range here, as these styles differ in nothing else.
      if (pos > 0 && pos < length && !model[size_t(pos - 1)].empty()
          && model[size_t(pos - 1)] == model[size_t(pos)])
        taken = model[size_t(pos)];
      model.insert(model.begin() + pos, size_t(count), taken);
      f.TextChanged(pos, count);
      length += count;
    } else if (length > 0) {
      const int pos = int(rng() % length);
      const int count = std::min(length - pos, 1 + int(rng() % 6));
      model.erase(model.begin() + pos, model.begin() + pos + count);
      f.TextChanged(pos, -count);
      length -= count;
    }
    ASSERT_EQ(Expand(f, length), model) << "step " << step;
  }
  ExpectInvariant(f);
}

TEST(FormatRanges, SideFileRoundTrip)
{
  TFormatting f;
  RunOps(f, {{'b', 0, 3}, {'i', 2, 6}});
  auto colour = FontStyle({}, ffFontName | ffFontSize | ffHidden);
  TFont font = colour->Font();
  font.SetColor(clRed);
  font.SetName(QStringLiteral("Liberation Serif \u00e9"));
  font.SetSize(18);
  colour->SetFont(font);
  colour->SetBgColor(clYellow);
  colour->SetHidden(true);
  // The first two spans make ranges 0-2, 2-3 and 3-6, so this one is range 3, the one examined by
  // index below.
  f.ApplyFormat(8, 12, *colour);
  const QByteArray bytes = f.SaveToBytes();
  ASSERT_GE(bytes.size(), 4);
  // The length is given because the signature ends in a zero byte.
  EXPECT_EQ(bytes.left(4), QByteArray("\xA7\xA7\xA7\x00", 4));

  TFormatting back;
  EXPECT_EQ(back.LoadFromBytes(bytes, 20), 0);
  ASSERT_EQ(back.Ranges().Count(), f.Ranges().Count());
  for (int i = 0; i < f.Ranges().Count(); ++i) {
    EXPECT_EQ(back.Ranges().Items(i).StartPos, f.Ranges().Items(i).StartPos);
    EXPECT_EQ(back.Ranges().Items(i).EndPos, f.Ranges().Items(i).EndPos);
    EXPECT_TRUE(back.StyleOf(i)->IsEqual(*f.StyleOf(i))) << "range " << i;
  }
  EXPECT_EQ(back.StyleOf(3)->Font().Name(), font.Name());
  EXPECT_TRUE(back.StyleOf(3)->Hidden());
  EXPECT_EQ(back.SaveToBytes(), bytes);
}

TEST(FormatRanges, SideFileThatNoLongerFits)
{
  TFormatting f;
  RunOps(f, {{'b', 0, 3}, {'i', 5, 9}, {'u', 12, 20}});
  const QByteArray bytes = f.SaveToBytes();

  TFormatting shorter;
  // The result counts the ranges left out: 12-20 ends past a text of 10, while 5-9 still fits.
  EXPECT_EQ(shorter.LoadFromBytes(bytes, 10), 1) << "the range beyond the text goes";
  EXPECT_EQ(Describe(shorter), "0-3:B 5-9:I");
  ExpectInvariant(shorter);

  // The second range made to overlap the first: refused.
  QByteArray overlapping = bytes;
  // The three ranges close the stream at 12 bytes each, so ranges + 12 is the start of the second.
  // It goes from 5 to 2, before the first one's end at 3.
  const qsizetype ranges = bytes.size() - 3 * 12;
  qToLittleEndian<qint32>(2, overlapping.data() + ranges + 12);
  TFormatting refused;
  EXPECT_EQ(refused.LoadFromBytes(overlapping, 30), 1);
  EXPECT_EQ(Describe(refused), "0-3:B 12-20:U");

  QByteArray wrong = bytes;
  wrong[0] = 'x';
  try {
    refused.LoadFromBytes(wrong, 30);
    FAIL() << "a wrong signature was read";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream format"));
  }
  // refused held two ranges before this call, so a failed load also drops the earlier formatting.
  EXPECT_FALSE(refused.HasFormatting());

  // Every truncation either fails cleanly or reads a consistent part.
  for (qsizetype n = 0; n < bytes.size(); ++n) {
    TFormatting cut;
    try {
      cut.LoadFromBytes(bytes.left(n), 30);
    } catch (const EStreamError&) {
      EXPECT_FALSE(cut.HasFormatting()) << n;
    }
    ExpectInvariant(cut);
  }
}

} // namespace
} // namespace zn
