#include "platform/znCodePages.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

QString U(const char16_t* s) { return QString::fromUtf16(s); }

TEST(LosslessUtf8, BadBytesBecomeEscapesAndComeBack)
{
  const struct
  {
    QByteArray Bytes;
    QString Text;
  } cases[] = {
    {"plain", QStringLiteral("plain")},
    {"caf\xC3\xA9", U(u"caf\u00e9")},
    {"caf\xE9", U(u"caf\xDCE9")},
    // An encoded surrogate and an overlong form are not UTF-8.
    {"\xED\xA0\x80", U(u"\xDCED\xDCA0\xDC80")},
    {"\xC0\xAF", U(u"\xDCC0\xDCAF")},
    {"\xF0\x9F\x98\x80\x80", U(u"\U0001F600\xDC80")},
    {"ab\xF0\x9F", U(u"ab\xDCF0\xDC9F")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes.toHex().toStdString());
    EXPECT_EQ(Utf8ToWideLossless(c.Bytes), c.Text);
    EXPECT_EQ(WideToUtf8Lossless(c.Text), c.Bytes);
  }
}

TEST(LosslessUtf8, PiecesEncodeAsTheWhole)
{
  // A pair whose low half lies in the escape range, split between pieces,
  // is one character, not an escape; a lone escape after it is a byte.
  const QString text = U(u"x\U0001F480\xDCE9y");
  ASSERT_EQ(text[2].unicode(), 0xDC80);
  const QByteArray whole = WideToUtf8Lossless(text);
  EXPECT_EQ(whole, QByteArray("x\xF0\x9F\x92\x80\xE9y"));
  for (qsizetype at = 0; at <= text.size(); ++at) {
    TUtf8Encoder encoder(true);
    QByteArray pieces = encoder.Encode(QStringView(text).first(at));
    pieces += encoder.Encode(QStringView(text).sliced(at));
    EXPECT_EQ(pieces, whole) << at;
  }
  // Without the lossless mapping an escape is no byte of its own.
  EXPECT_NE(TUtf8Encoder().Encode(text), whole);
}

} // namespace
} // namespace zn
