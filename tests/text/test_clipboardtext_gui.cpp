/*
 * Checks how text readers and writers treat the clipboard's two text forms, bytes in a code page
 * and UTF-16, and the formats laid beside them. Offer builds the contents by hand through
 * SetClipboardData, so a form can be missing or the two can disagree; the other tests start from
 * SetClipboardText. They share the application's one clipboard, so each case sets its text before
 * reading.
 */
#include "text/gui/znClipboardText.h"
#include "platform/znFont.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>
#include <optional>

namespace zn {
namespace {

// Puts the forms given on the clipboard, as another program might.
void Offer(const std::optional<QByteArray>& narrow, const std::optional<QString>& wide)
{
  TClipboardData data;
  if (narrow)
    data.push_back({CF_TEXT, *narrow});
  if (wide)
    data.push_back({CF_UNICODETEXT, Utf16ClipboardBytes(*wide)});
  SetClipboardData(data);
}

TEST(ClipboardText, NarrowFormWinsOnlyWithFewerQuestionMarks)
{
  const std::nullopt_t none = std::nullopt;
  // Text is what GetClipboardText must give, UnicodeFirst what GetClipboardUnicodeText must give.
  // In the first row the narrow form has no question mark and the wide one has one, so the readers
  // differ. The row with an embedded zero passes its length, 5, and its text must end at that
  // zero.
  const struct {
    std::optional<QByteArray> Narrow;
    std::optional<QString> Wide;
    QString Text, UnicodeFirst;
  } cases[] = {
    {QByteArray("caf\xE9"), QStringLiteral("caf?"), QStringLiteral("caf\u00e9"), QStringLiteral("caf?")},
    {QByteArray("x?y"), QStringLiteral("u?v"), QStringLiteral("u?v"), QStringLiteral("u?v")}, // a tie keeps Unicode
    {QByteArray("??"), QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("ab")},
    {none, QStringLiteral("a?"), QStringLiteral("a?"), QStringLiteral("a?")}, // an absent form never wins
    {QByteArray("n?"), none, QStringLiteral("n?"), QStringLiteral("n?")},
    {QByteArray("ab\0zz", 5), none, QStringLiteral("ab"), QStringLiteral("ab")},
    {none, none, QString(), QString()},
  };
  for (const auto& c : cases) {
    Offer(c.Narrow, c.Wide);
    EXPECT_EQ(GetClipboardText(ANSI_CHARSET), c.Text) << c.Text.toStdString();
    EXPECT_EQ(GetClipboardUnicodeText(ANSI_CHARSET), c.UnicodeFirst) << c.Text.toStdString();
  }
}

TEST(ClipboardText, SetPutsBothFormsInTheCharsetsCodePage)
{
  // Characters the code page lacks become question marks one by one, so two ideographs and a real
  // one give three.
  const struct { QString Text; int Charset; QByteArray Narrow; } cases[] = {
    {QStringLiteral("caf\u00e9 \u20ac"), ANSI_CHARSET, QByteArray("caf\xE9 \x80", 6)},
    {QStringLiteral("\u0416\u0443\u043a"), RUSSIAN_CHARSET, QByteArray("\xC6\xF3\xEA")},
    {QStringLiteral("\u65e5\u672c?"), ANSI_CHARSET, QByteArray("???")},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.Text, c.Charset);
    // The stored narrow form carries a terminating zero, which the table leaves out.
    EXPECT_EQ(GetClipboardData(CF_TEXT), c.Narrow + '\0') << c.Text.toStdString();
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), Utf16ClipboardBytes(c.Text));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Text);
    // The narrow form of the last case lost characters; the Unicode one is read.
    EXPECT_EQ(GetClipboardText(c.Charset), c.Text);
  }
}

TEST(ClipboardText, BlockTypeIsAddedBesideTheTextAndDroppedByTheNextText)
{
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("borland ide block type")), BlockTypeClipboardFormat());
  EXPECT_EQ(ClipboardFormatName(RtfClipboardFormat()), QStringLiteral("Rich Text Format"));
  EXPECT_EQ(RtfClipboardFormat(), RtfClipboardFormat());

  SetClipboardText(QStringLiteral("col"), DEFAULT_CHARSET);
  EXPECT_EQ(GetBlockType(), 0);
  SetBlockType(2);
  EXPECT_EQ(GetBlockType(), 2);
  EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QStringLiteral("col"));
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(
              QStringLiteral("application/x-qt-windows-mime;value=\"Borland IDE Block Type\"")),
            QByteArray("\x02"));
  SetClipboardText(QStringLiteral("line"), DEFAULT_CHARSET);
  EXPECT_EQ(GetBlockType(), 0);

  SetClipboardBuffer(RtfClipboardFormat(), QByteArray("{\\rtf1 x}"));
  // The size argument caps the bytes returned, and the text set earlier is still there beside this
  // buffer.
  EXPECT_EQ(GetClipboardBuffer(RtfClipboardFormat(), 5), QByteArray("{\\rtf"));
  EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QStringLiteral("line"));
}

} // namespace
} // namespace zn
