// The spin edit's value forms: reading and writing each value type, the
// field-wise steps of dates and times, and the typed-character filters.
#include "edits/znEditsValues.h"
#include "platform/znException.h"
#include <QDate>
#include <gtest/gtest.h>

namespace zn {
namespace {

using namespace SpinValues;

const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Counts days from 30 December 1899, the form the date values are held in. The fraction is the
// time of day, so Day(2024, 3, 5) + 0.25 is 06:00 on that day.
double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

struct TWriteCase
{
  double Value;
  TEditValueType Type;
  // For hex and binary this is the least number of digits and cuts nothing: 255 at 2 gives FF,
  // 4096 at 2 still gives 1000. For floats it is the number of decimals. At 0, hex pads to eight
  // digits while binary and float add nothing.
  int Precision;
  bool German;
  const char* Text;
};

class SpinWrite : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(SpinWrite, FormatsByType)
{
  const TWriteCase& c = GetParam();
  EXPECT_EQ(Write(c.Value, c.Type, c.Precision, c.German ? kGerman : kC), QString::fromUtf8(c.Text));
}

// Integers round halves away from zero, so -2.5 becomes -3. A negative hex value shows its 32-bit
// two's complement, so -1 is FFFFFFFF, but a value above the range stops at the largest signed
// integer, 7FFFFFFF. A precision of -1 leaves 1234.5678 without decimals, rounded to 1235.
INSTANTIATE_TEST_SUITE_P(
  Values, SpinWrite,
  ::testing::Values(TWriteCase{255, vtHex, 0, false, "000000FF"}, TWriteCase{255, vtHex, 2, false, "FF"},
                    TWriteCase{-1, vtHex, 0, false, "FFFFFFFF"}, TWriteCase{4096, vtHex, 2, false, "1000"},
                    TWriteCase{5, vtBinary, 4, false, "0101"}, TWriteCase{0, vtBinary, 0, false, "0"},
                    TWriteCase{5, vtBinary, 0, false, "101"}, TWriteCase{2.6, vtInteger, 0, false, "3"},
                    TWriteCase{-2.5, vtInteger, 0, false, "-3"},
                    // Wider than 32 bits: the integer types keep the limit.
                    TWriteCase{1e12, vtInteger, 0, false, "2147483647"},
                    TWriteCase{1e12, vtHex, 0, false, "7FFFFFFF"}, TWriteCase{1.5, vtFloat, 0, false, "1.5"},
                    TWriteCase{1.5, vtFloat, 2, false, "1.50"}, TWriteCase{1.5, vtFloat, 0, true, "1,5"},
                    TWriteCase{1234.5678, vtFloat, -1, false, "1235"},
                    TWriteCase{Day(2024, 3, 5), vtDate, 0, true, "05.03.2024"},
                    TWriteCase{0.5, vtTime, 0, true, "12:00:00"},
                    TWriteCase{Day(2024, 3, 5) + 0.25, vtDateTime, 0, true, "05.03.2024 06:00:00"},
                    // Dates stay within years 1 to 9999.
                    TWriteCase{Day(9999, 12, 31) + 500, vtDate, 0, true, "31.12.9999"},
                    TWriteCase{-1e9, vtDate, 0, true, "01.01.0001"}));

struct TReadCase
{
  const char* Text;
  TEditValueType Type;
  bool German;
  double Value;
};

class SpinRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(SpinRead, ConvertsByType)
{
  const TReadCase& c = GetParam();
  // Compares within a few units in the last place, which lets 06:30 match the rounded literal for
  // 6.5 / 24.
  EXPECT_DOUBLE_EQ(Read(QString::fromUtf8(c.Text), c.Type, c.German ? kGerman : kC), c.Value);
}

// Hex is read as a signed 32-bit pattern, so ffffffff is -1, the reverse of the writing case, and
// letter case does not matter. Dates are read with or without leading zeros.
INSTANTIATE_TEST_SUITE_P(
  Values, SpinRead,
  ::testing::Values(TReadCase{"FF", vtHex, false, 255}, TReadCase{"ffffffff", vtHex, false, -1},
                    TReadCase{"0101", vtBinary, false, 5}, TReadCase{"-42", vtInteger, false, -42},
                    TReadCase{"+7", vtInteger, false, 7}, TReadCase{"1,5", vtFloat, true, 1.5},
                    TReadCase{"2.5e3", vtFloat, false, 2500}, TReadCase{"05.03.2024", vtDate, true, Day(2024, 3, 5)},
                    TReadCase{"5.3.2024", vtDate, true, Day(2024, 3, 5)},
                    TReadCase{"06:30:00", vtTime, true, 0.2708333333333333},
                    TReadCase{"05.03.2024 06:00:00", vtDateTime, true, Day(2024, 3, 5) + 0.25}));

struct TBadCase
{
  const char* Text;
  TEditValueType Type;
};

class SpinReadRefused : public ::testing::TestWithParam<TBadCase> {};

TEST_P(SpinReadRefused, RaisesAConversionError)
{
  EXPECT_THROW(Read(QString::fromUtf8(GetParam().Text), GetParam().Type, kGerman), EConvertError);
}

// Several cases sit just past a limit: 2147483648 is one above the largest signed integer, hex
// 100000000 needs 33 bits, and years 0 and 10000 lie on either side of the accepted range. With
// the German locale, 1,2,3 fails for its second comma, not for an unknown character.
INSTANTIATE_TEST_SUITE_P(Values, SpinReadRefused,
                         ::testing::Values(TBadCase{"abc", vtInteger}, TBadCase{"2147483648", vtInteger},
                                           TBadCase{"100000000", vtHex}, TBadCase{"G1", vtHex},
                                           TBadCase{"102", vtBinary}, TBadCase{"", vtBinary},
                                           TBadCase{"111111111111111111111111111111111", vtBinary},
                                           TBadCase{"1,2,3", vtFloat}, TBadCase{"31.02.2024", vtDate},
                                           TBadCase{"01.01.0000", vtDate}, TBadCase{"01.01.10000", vtDate},
                                           TBadCase{"25:00:00", vtTime}));

// A plain test can reuse the name because the parameterized cases run under Values/SpinRead. It
// checks the message, which the EXPECT_THROW cases leave open.
TEST(SpinRead, NamesTheBadBinaryDigit)
{
  try {
    Read(QStringLiteral("012"), vtBinary, kC);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid binary number"));
  }
}

struct TStepCase
{
  // The text left of the caret; its separators tell which field the caret is in.
  const char* Before;
  TEditValueType Type;
  bool Up;
  // The size of the step without a sign: stepping down also expects a positive number.
  double Expected;
};

class SpinStep : public ::testing::TestWithParam<TStepCase> {};

// 2024-01-31: a month on is 29 days (to 29 February), a year 366.
TEST_P(SpinStep, FollowsTheCaretField)
{
  const TStepCase& c = GetParam();
  EXPECT_DOUBLE_EQ(Step(Day(2024, 1, 31), 1, c.Type, QString::fromUtf8(c.Before), c.Up, kGerman), c.Expected);
}

// One dot puts the caret in the month, two in the year, and in a date-time the space leads on to
// the hours. The month step depends on the direction: down from 31 January ends on 31 December, 31
// days back. An hour is 1/24 of a day, a minute 1/1440 and a second 1/86400.
INSTANTIATE_TEST_SUITE_P(
  Fields, SpinStep,
  ::testing::Values(TStepCase{"3", vtDate, true, 1}, TStepCase{"31.0", vtDate, true, 29},
                    TStepCase{"31.0", vtDate, false, 31}, TStepCase{"31.01.2", vtDate, true, 366},
                    TStepCase{"", vtTime, true, 1.0 / 24}, TStepCase{"10:2", vtTime, true, 1.0 / 1440},
                    TStepCase{"10:20:3", vtTime, true, 1.0 / 86400}, TStepCase{"31.01.2024 1", vtDateTime, true, 1.0 / 24},
                    TStepCase{"31.01.2024 10:00:0", vtDateTime, true, 1.0 / 86400},
                    TStepCase{"123", vtInteger, true, 1}, TStepCase{"1.5", vtFloat, false, 1}));

struct TFilterCase
{
  char16_t Typed;
  TEditValueType Type;
  char16_t Result; // 0: dropped
};

class SpinFilter : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(SpinFilter, KeepsOnlyTheTypesCharacters)
{
  const TFilterCase& c = GetParam();
  const QChar got = FilterChar(QChar(c.Typed), c.Type, QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(got.unicode(), c.Result) << char(c.Typed) << " type " << int(c.Type);
}

// Hex letters keep their case. A slash passes for dates but not for times, and a space passes for
// date-times but not for plain dates. The comma turns into a point for floats because the test
// filters with the US English locale.
INSTANTIATE_TEST_SUITE_P(
  Characters, SpinFilter,
  ::testing::Values(TFilterCase{u'7', vtInteger, u'7'}, TFilterCase{u'-', vtInteger, u'-'},
                    TFilterCase{u'a', vtInteger, 0}, TFilterCase{u'.', vtInteger, 0},
                    TFilterCase{u'f', vtHex, u'f'}, TFilterCase{u'F', vtHex, u'F'}, TFilterCase{u'g', vtHex, 0},
                    TFilterCase{u'1', vtBinary, u'1'}, TFilterCase{u'2', vtBinary, 0},
                    TFilterCase{u',', vtFloat, u'.'}, TFilterCase{u'e', vtFloat, u'e'}, TFilterCase{u'x', vtFloat, 0},
                    TFilterCase{u':', vtTime, u':'}, TFilterCase{u'/', vtTime, 0}, TFilterCase{u'/', vtDate, u'/'},
                    TFilterCase{u' ', vtDate, 0}, TFilterCase{u' ', vtDateTime, u' '},
                    TFilterCase{u':', vtDateTime, u':'}, TFilterCase{u'x', vtDateTime, 0}));

TEST(SpinFilter, CommaBecomesTheLocalesSeparator)
{
  EXPECT_EQ(FilterChar(u'.', vtFloat, kGerman), QChar(u','));
  EXPECT_EQ(FilterChar(u',', vtFloat, kGerman), QChar(u','));
}

} // namespace
} // namespace zn
