#include "text/gui/znClipboardText.h"
#include "platform/znCodePages.h"
#include <optional>

namespace zn {

namespace {

std::optional<QString> UnicodeText()
{
  if (!ClipboardHasFormat(CF_UNICODETEXT))
    return std::nullopt;
  return Utf16ClipboardText(GetClipboardData(CF_UNICODETEXT));
}

std::optional<QString> NarrowText(int charset)
{
  if (!ClipboardHasFormat(CF_TEXT))
    return std::nullopt;
  QByteArray bytes = GetClipboardData(CF_TEXT);
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0)
    bytes.truncate(zero);
  return NarrowToWide(bytes, CharsetToCodePage(charset));
}

} // namespace

TClipboardFormat BlockTypeClipboardFormat()
{
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Borland IDE Block Type"));
  return format;
}

TClipboardFormat RtfClipboardFormat()
{
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
  return format;
}

QString GetClipboardText(int charset)
{
  const std::optional<QString> wide = UnicodeText();
  const std::optional<QString> narrow = NarrowText(charset);
  if (!wide)
    return narrow.value_or(QString());
  if (narrow && narrow->count(u'?') < wide->count(u'?'))
    return *narrow;
  return *wide;
}

QString GetClipboardUnicodeText(int charset)
{
  if (const std::optional<QString> wide = UnicodeText())
    return *wide;
  return NarrowText(charset).value_or(QString());
}

void SetClipboardText(const QString& text, int charset)
{
  QByteArray narrow = WideToNarrow(text, CharsetToCodePage(charset));
  narrow.append('\0');
  SetClipboardData({{CF_TEXT, narrow}, {CF_UNICODETEXT, Utf16ClipboardBytes(text)}});
}

uint8_t GetBlockType()
{
  const QByteArray bytes = GetClipboardData(BlockTypeClipboardFormat(), 1);
  return bytes.isEmpty() ? 0 : uint8_t(bytes[0]);
}

void SetBlockType(uint8_t blockType)
{
  SetClipboardBuffer(BlockTypeClipboardFormat(), QByteArray(1, char(blockType)));
}

void SetClipboardBuffer(TClipboardFormat format, const QByteArray& data)
{
  AddClipboardData({{format, data}});
}

QByteArray GetClipboardBuffer(TClipboardFormat format, qsizetype maxCount)
{
  return GetClipboardData(format, maxCount);
}

} // namespace zn
