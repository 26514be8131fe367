#pragma once
// The clipboard with formats registered by name. A format is a number:
// CF_TEXT and CF_UNICODETEXT for the two text forms, numbers from 0xC000 up
// for formats registered by name (the same name, in any case, gives the same
// number for the life of the process).
//
// On the clipboard a registered format is the MIME type Qt uses for a named
// clipboard format of another desktop ("application/x-qt-windows-mime;
// value=\"Name\""), so the bytes keep their meaning for every program that
// uses the same name. The Unicode text is Qt's text ("text/plain", which is
// what other programs read); the narrow text is code-page bytes that mean
// nothing without their code page, so it travels as the named format
// "CF_TEXT" beside it.
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace zn {

using TClipboardFormat = uint32_t;
constexpr TClipboardFormat CF_TEXT = 1;          // narrow text, zero-terminated
constexpr TClipboardFormat CF_UNICODETEXT = 13;  // UTF-16 in machine order, zero-terminated

// 0 for an empty name.
TClipboardFormat RegisterClipboardFormat(const QString& name);
// The name a format was registered under ("CF_TEXT", "CF_UNICODETEXT" for
// the text forms); empty for a number never registered.
QString ClipboardFormatName(TClipboardFormat format);
QString ClipboardMimeType(TClipboardFormat format);

// CF_UNICODETEXT bytes and text: the code units up to the first zero, and
// the code units with a zero appended.
QString Utf16ClipboardText(const QByteArray& bytes);
QByteArray Utf16ClipboardBytes(const QString& text);

using TClipboardData = std::vector<std::pair<TClipboardFormat, QByteArray>>;

// Replaces the clipboard's content by these formats, in one operation.
// A format number never registered is left out.
void SetClipboardData(const TClipboardData& data);
// Adds the formats to what the clipboard holds (replacing the same formats).
void AddClipboardData(const TClipboardData& data);
bool ClipboardHasFormat(TClipboardFormat format);
// At most maxCount bytes of the format (all for a negative count); empty
// when the format is not offered.
QByteArray GetClipboardData(TClipboardFormat format, qsizetype maxCount = -1);

// The clipboard's MIME types in the order it offers them.
QStringList ClipboardMimeTypes();
// Puts a picture on the clipboard (as the platform's image formats), and
// the picture it holds (null when none).
void SetClipboardImage(const QImage& image);
QImage ClipboardImage();

} // namespace zn
