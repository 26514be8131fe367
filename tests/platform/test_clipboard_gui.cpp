/*
 * Checks the clipboard layer that addresses data by numeric, Windows-style formats on top of Qt's
 * MIME types. Names are registered as formats, bytes are written under them, and the result is
 * read back both through the layer and through QClipboard, so each side checks the other. The
 * tests share the application's one clipboard and overwrite what it holds, so each puts its own
 * data there before reading.
 */
#include "platform/gui/znClipboard.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace zn {
namespace {

// The explicit length keeps the zero byte and what follows it; without it the array would end
// after "ab".
const QByteArray kBytes("ab\0cd", 5);

TEST(Clipboard, FormatsAreRegisteredOncePerNameInAnyCase)
{
  const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Zn Test Format"));
  // Windows gives registered formats the numbers from 0xC000 up, and the predefined ones such as
  // CF_UNICODETEXT lie below.
  EXPECT_GE(format, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("zn test FORMAT")), format);
  EXPECT_NE(RegisterClipboardFormat(QStringLiteral("Zn Other Format")), format);
  EXPECT_EQ(RegisterClipboardFormat(QString()), 0u);
  // The spelling of the first registration stays, whatever case later calls use.
  EXPECT_EQ(ClipboardFormatName(format), QStringLiteral("Zn Test Format"));
  EXPECT_EQ(ClipboardMimeType(format), QStringLiteral("application/x-qt-windows-mime;value=\"Zn Test Format\""));
  EXPECT_EQ(ClipboardMimeType(CF_UNICODETEXT), QStringLiteral("text/plain"));
  EXPECT_TRUE(ClipboardFormatName(0xFFFF).isEmpty());
}

TEST(Clipboard, SetReplacesAddKeepsAndBytesKeepTheirMimeName)
{
  const TClipboardFormat a = RegisterClipboardFormat(QStringLiteral("Zn Test Format"));
  const TClipboardFormat b = RegisterClipboardFormat(QStringLiteral("Zn Other Format"));
  SetClipboardData({{a, kBytes}, {CF_UNICODETEXT, Utf16ClipboardBytes(QStringLiteral("h\u00e9llo"))}});
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr) << "no clipboard on this platform";
  EXPECT_EQ(mime->data(ClipboardMimeType(a)), kBytes);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("h\u00e9llo"));
  EXPECT_EQ(GetClipboardData(a), kBytes);
  // The second argument limits the bytes returned, here to the first two of five.
  EXPECT_EQ(GetClipboardData(a, 2), QByteArray("ab"));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), Utf16ClipboardBytes(QStringLiteral("h\u00e9llo")));
  EXPECT_FALSE(ClipboardHasFormat(b));
  EXPECT_TRUE(GetClipboardData(b).isEmpty());

  AddClipboardData({{b, QByteArray("x")}});
  EXPECT_EQ(GetClipboardData(a), kBytes);
  EXPECT_EQ(GetClipboardData(b), QByteArray("x"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("h\u00e9llo"));

  // 0xFFFF has no registered name, so its entry is dropped while the valid one beside it is still
  // written.
  SetClipboardData({{b, QByteArray("y")}, {0xFFFF, QByteArray("lost")}});
  EXPECT_FALSE(ClipboardHasFormat(a));
  EXPECT_FALSE(ClipboardHasFormat(CF_UNICODETEXT));
  EXPECT_EQ(GetClipboardData(b), QByteArray("y"));
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList({ClipboardMimeType(b)}));
}

TEST(Clipboard, PlainTextOfOtherProgramsIsTheUnicodeText)
{
  QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
  EXPECT_TRUE(ClipboardHasFormat(CF_UNICODETEXT));
  EXPECT_FALSE(ClipboardHasFormat(CF_TEXT));
  const QByteArray bytes = GetClipboardData(CF_UNICODETEXT);
  // The 14 characters and a terminating zero make 15 UTF-16 units of two bytes.
  EXPECT_EQ(bytes.size(), 2 * 15);
  EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
  EXPECT_EQ(Utf16ClipboardText(bytes), QStringLiteral("from elsewhere"));
  auto* urls = new QMimeData;
  urls->setUrls({QUrl(QStringLiteral("file:///tmp/a.txt"))});
  // The clipboard takes ownership of the data object, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(urls);
  EXPECT_FALSE(ClipboardHasFormat(CF_UNICODETEXT)); // Qt counts urls as text; they are no text here
  // A stray odd byte or data after the terminator is not text.
  EXPECT_EQ(Utf16ClipboardText(Utf16ClipboardBytes(QStringLiteral("ab")) + "zzz"), QStringLiteral("ab"));
}

} // namespace
} // namespace zn
