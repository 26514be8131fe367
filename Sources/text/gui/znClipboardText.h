#pragma once
// Text on the clipboard in both of its forms, the column-block marker other
// editors share, and the rich-text format.
#include "platform/gui/znClipboard.h"
#include <QString>
#include <cstdint>

namespace zn {

// The formats registered once per process under their shared names.
TClipboardFormat BlockTypeClipboardFormat();  // "Borland IDE Block Type"
TClipboardFormat RtfClipboardFormat();        // "Rich Text Format"

// The clipboard's text. When both forms are offered, the narrow one
// (decoded with the character set's code page) wins only when it holds
// fewer "?" than the Unicode one: some programs put "?" into one of the two
// when a conversion fails. A form that is not offered never wins.
QString GetClipboardText(int charset);
// The Unicode text when offered, else the narrow one, else empty.
QString GetClipboardUnicodeText(int charset);
// Replaces the clipboard's content by the text in both forms, each
// zero-terminated, the narrow one encoded with the character set.
void SetClipboardText(const QString& text, int charset);

// The selection mode stored beside the text (2 is a column block); 0 when
// the clipboard holds no marker.
uint8_t GetBlockType();
// Adds the marker to the text already on the clipboard.
void SetBlockType(uint8_t blockType);

// A byte block under a format, added to what the clipboard holds.
void SetClipboardBuffer(TClipboardFormat format, const QByteArray& data);
// At most maxCount bytes of the format; empty when it is not offered.
QByteArray GetClipboardBuffer(TClipboardFormat format, qsizetype maxCount);

} // namespace zn
