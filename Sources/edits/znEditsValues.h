#pragma once
// The values of the spin edit apart from the control: the text forms of
// each value type, the field-wise steps of dates and times, and the
// characters each type takes. Needs Qt Core only.
#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace zn {

enum TEditValueType : uint8_t { vtInteger, vtHex, vtBinary, vtFloat, vtTime, vtDate, vtDateTime };

// Dates and times are days since 1899-12-30, the time of day the fraction.
namespace SpinValues {
QChar TimeSeparator(const QLocale& locale);
QChar DateSeparator(const QLocale& locale);
QString DateFormat(const QLocale& locale);
QString TimeFormat(const QLocale& locale);
// Throws on text that does not convert (the message names the fault).
double Read(const QString& text, TEditValueType type, const QLocale& locale);
QString Write(double value, TEditValueType type, int precision, const QLocale& locale);
// The step for the field holding the caret (before is the text before it).
double Step(double value, double increment, TEditValueType type, const QString& before, bool up,
            const QLocale& locale);
// The character a typed one becomes; a null QChar drops it.
QChar FilterChar(QChar c, TEditValueType type, const QLocale& locale);
} // namespace SpinValues

} // namespace zn
