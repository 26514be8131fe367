/*
 * Converts between the text of a spin edit and a double, the common form for numbers, dates and
 * times. Reading and writing mirror each other for each value type, with the integer types passing
 * through 32 bits and the date types through days and milliseconds. Writing, step selection and
 * character filtering take their separators from the same locale functions, so the text written,
 * the fields counted and the characters let through agree. Reading throws on bad text, while
 * writing forces values into range instead.
 */
#include "edits/znEditsValues.h"
#include "platform/znException.h"
#include <QDateTime>
#include <cmath>
#include <limits>

namespace zn {

namespace SpinValues {

namespace {

// Day 0 of date values; the time of day is the fraction.
const QDate kDayZero(1899, 12, 30);
const QDate kFirstDay(1, 1, 1);
const QDate kLastDay(9999, 12, 31);

[[noreturn]] void Refuse(const QString& message) { throw EConvertError(message); }

// Skips letters and quotes, so "HH:mm" gives a colon; the fallback serves formats made of nothing
// else.
QChar FirstSeparator(const QString& format, QChar fallback)
{
  for (QChar c : format)
    if (!c.isLetter() && c != u'\'')
      return c;
  return fallback;
}

double DayValue(const QDate& date) { return double(kDayZero.daysTo(date)); }

// Milliseconds over the length of a day: 06:00 is 21600000 / 86400000 = 0.25.
double TimeValue(const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; }

// The date and time of a value, kept within years 1 to 9999.
QDateTime DateTimeOf(double value)
{
  const double first = DayValue(kFirstDay), last = DayValue(kLastDay) + 86399999 / 86400000.0;
  // Written as a negation so that NaN, which fails any comparison, also lands on the first day.
  if (!(value >= first))
    value = first;
  if (value > last)
    value = last;
  // Floor rather than truncation keeps the time part positive before day 0: -1.25 is day -2 at
  // 0.75, or 18:00.
  double days = std::floor(value);
  qint64 ms = std::llround((value - days) * 86400000.0);
  // Rounding can reach a full day, as with 0.999999999999; this becomes midnight of the next day,
  // since a QTime cannot hold 24:00.
  if (ms >= 86400000) {
    days += 1;
    ms = 0;
  }
  return QDateTime(kDayZero.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Day and month fields of one or two digits, the year of any length.
QString LenientDateFormat(QString format)
{
  format.replace(QStringLiteral("dd"), QStringLiteral("d"));
  format.replace(QStringLiteral("MM"), QStringLiteral("M"));
  return format;
}

QDate ReadDate(const QString& text, const QLocale& locale)
{
  const QString t = text.trimmed();
  QDate date = QDate::fromString(t, DateFormat(locale));
  // The strict format is tried first; the second try accepts "1/2/2024" where the locale writes
  // "01/02/2024".
  if (!date.isValid())
    date = QDate::fromString(t, LenientDateFormat(DateFormat(locale)));
  if (!date.isValid() || date < kFirstDay || date > kLastDay)
    Refuse(QStringLiteral("'%1' is not a valid date").arg(text));
  return date;
}

QTime ReadTime(const QString& text, const QLocale& locale)
{
  const QString t = text.trimmed();
  const QString sep = TimeSeparator(locale);
  // From the fullest form to the shortest, so "7", "7:5" and "7:5:9" are all accepted, with the
  // parts left out taken as zero.
  for (const QString& format : {TimeFormat(locale), QStringLiteral("H%1m%1s").arg(sep), QStringLiteral("H%1m").arg(sep),
                                QStringLiteral("H")}) {
    const QTime time = QTime::fromString(t, format);
    if (time.isValid())
      return time;
  }
  Refuse(QStringLiteral("'%1' is not a valid time").arg(text));
}

qint32 ReadHex(const QString& text)
{
  const QString t = text.trimmed();
  bool ok = false;
  const qulonglong v = t.toULongLong(&ok, 16);
  if (!ok || v > 0xFFFFFFFFull)
    Refuse(QStringLiteral("'%1' is not a valid 32-bit hexadecimal number").arg(text));
  // Goes through the unsigned type so the bit pattern is kept: "FFFFFFFF" reads as -1, and Write
  // turns -1 back into the same digits.
  return qint32(quint32(v));
}

qint32 ReadBinary(const QString& text)
{
  const QString t = text.trimmed();
  quint64 v = 0;
  if (t.isEmpty())
    Refuse(QStringLiteral("Invalid binary number"));
  for (QChar c : t) {
    if (c != u'0' && c != u'1')
      Refuse(QStringLiteral("Invalid binary number"));
    v = (v << 1) | (c == u'1' ? 1u : 0u);
    // Tested after each digit, so v cannot overflow its 64 bits however long the text is. Leading
    // zeros do no harm, and 32 ones give -1.
    if (v > 0xFFFFFFFFull)
      Refuse(QStringLiteral("Invalid binary number"));
  }
  return qint32(quint32(v));
}

// A whole number as the 32 bits the integer types hold: rounded, and
// limited to what a signed 32-bit integer can take.
qint32 Whole(double value)
{
  if (std::isnan(value))
    return 0;
  const double r = std::round(value);
  // The limits are applied before the cast, because converting a double that does not fit the
  // integer is undefined. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (r <= double(std::numeric_limits<qint32>::min()))
    return std::numeric_limits<qint32>::min();
  if (r >= double(std::numeric_limits<qint32>::max()))
    return std::numeric_limits<qint32>::max();
  return qint32(r);
}

QString Padded(QString digits, int precision)
{
  // Only pads, never cuts: "1F" with precision 4 becomes "001F", while longer digits stay whole.
  if (digits.size() < precision)
    digits.prepend(QString(precision - digits.size(), u'0'));
  return digits;
}

} // namespace

QChar TimeSeparator(const QLocale& locale) { return FirstSeparator(locale.timeFormat(QLocale::ShortFormat), u':'); }

QChar DateSeparator(const QLocale& locale) { return FirstSeparator(locale.dateFormat(QLocale::ShortFormat), u'/'); }

QString DateFormat(const QLocale& locale)
{
  // Four-digit years, so that every year from 1 to 9999 reads back.
  QString format = locale.dateFormat(QLocale::ShortFormat);
  // The test comes first because replacing "yy" in a format that already has "yyyy" would double
  // it to eight letters.
  if (!format.contains(QStringLiteral("yyyy")))
    format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return format;
}

QString TimeFormat(const QLocale& locale) { return QStringLiteral("HH%1mm%1ss").arg(TimeSeparator(locale)); }

double Read(const QString& text, TEditValueType type, const QLocale& locale)
{
  bool ok = false;
  switch (type) {
  case vtInteger: {
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
      Refuse(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
  }
  case vtHex: return ReadHex(text);
  case vtBinary: return ReadBinary(text);
  case vtFloat: {
    double v = locale.toDouble(text.trimmed(), &ok);
    // Text the locale refuses gets a second chance in the C locale, with a point as the decimal
    // sign.
    if (!ok)
      v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
      Refuse(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
  }
  case vtTime: return TimeValue(ReadTime(text, locale));
  case vtDate: return DayValue(ReadDate(text, locale));
  case vtDateTime: {
    const QString t = text.trimmed();
    // The first space divides date from time. Without one the value is a whole day, which means
    // midnight.
    const qsizetype space = t.indexOf(u' ');
    if (space < 0)
      return DayValue(ReadDate(t, locale));
    return DayValue(ReadDate(t.left(space), locale)) + TimeValue(ReadTime(t.mid(space + 1), locale));
  }
  }
  return 0;
}

QString Write(double value, TEditValueType type, int precision, const QLocale& locale)
{
  switch (type) {
  case vtInteger: return QString::number(Whole(value));
  case vtHex:
    // Precision 0 means the full eight digits here, so 255 is written as "000000FF"; with
    // precision 2 it is "FF".
    return Padded(QString::number(quint32(Whole(value)), 16).toUpper(), precision == 0 ? 8 : precision);
  case vtBinary: return Padded(QString::number(quint32(Whole(value)), 2), precision);
  case vtFloat:
    // Negative precision gives four significant digits, positive that many decimals, and zero the
    // shortest text that reads back to the same number.
    if (precision < 0)
      return locale.toString(value, 'g', 4);
    if (precision > 0)
      return locale.toString(value, 'f', precision);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
  case vtTime: return DateTimeOf(value).time().toString(TimeFormat(locale));
  case vtDate: return DateTimeOf(value).date().toString(DateFormat(locale));
  case vtDateTime: {
    const QDateTime dt = DateTimeOf(value);
    return dt.date().toString(DateFormat(locale)) + u' ' + dt.time().toString(TimeFormat(locale));
  }
  }
  return {};
}

double Step(double value, double increment, TEditValueType type, const QString& before, bool up,
            const QLocale& locale)
{
  if (type != vtTime && type != vtDate && type != vtDateTime)
    return increment;
  const QChar timeSep = TimeSeparator(locale), dateSep = DateSeparator(locale);
  // n numbers the field at the caret: 0 to 2 for the date part, 3 to 5 for hours, minutes and
  // seconds. A time has no date part and starts at 3, so a caret behind "12:" gives 4, the
  // minutes.
  int n = type == vtTime ? 3 : 0;
  bool space = false;
  for (QChar c : before) {
    if (c == timeSep || c == dateSep)
      ++n;
    else if (c == u' ' && !space) {
      // Only the first space leads from date to time, so further ones do not shift the field.
      space = true;
      ++n;
    }
  }
  switch (n) {
  case 0: return increment;
  case 1:
  case 2: {
    const QDate from = DateTimeOf(value).date();
    const int months = (n == 1 ? 1 : 12) * (up ? 1 : -1);
    // The length of the very month or year being crossed, as a positive number because the caller
    // applies the direction. From 31 January 2023 upwards, addMonths stops at 28 February, so the
    // step is 28 days.
    return increment * std::abs(double(from.daysTo(from.addMonths(months))));
  }
  case 3: return increment / 24;
  case 4: return increment / 1440;
  default: return increment / 86400;
  }
}

QChar FilterChar(QChar c, TEditValueType type, const QLocale& locale)
{
  const bool digit = c >= u'0' && c <= u'9';
  switch (type) {
  case vtInteger: return digit || c == u'+' || c == u'-' ? c : QChar();
  case vtHex: return digit || (c.toUpper() >= u'A' && c.toUpper() <= u'F') ? c : QChar();
  case vtBinary: return c == u'0' || c == u'1' ? c : QChar();
  case vtFloat:
    // Either sign becomes the decimal sign of the locale, so both keys of a keyboard work.
    if (c == u',' || c == u'.')
      return locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    return digit || c == u'+' || c == u'-' || c == u'e' || c == u'E' ? c : QChar();
  case vtTime: return digit || c == TimeSeparator(locale) ? c : QChar();
  case vtDate: return digit || c == DateSeparator(locale) ? c : QChar();
  case vtDateTime: return digit || c == u' ' || c == TimeSeparator(locale) || c == DateSeparator(locale) ? c : QChar();
  }
  return QChar();
}

} // namespace SpinValues

} // namespace zn
