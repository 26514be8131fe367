#pragma once
// Code pages on ICU converters. Code pages are identified by their Windows
// numbers (1252, 932, 65001, ...) because files and settings store them so;
// 0 stands for the system ANSI code page and 1 for the system OEM one.
//
// This platform has no ANSI code page of its own: it is the locale's
// character set, so under a UTF-8 locale it is UTF-8 (65001). The OEM code
// page is a setting (437 unless changed).
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace zn {

constexpr int CP_ACP = 0;
constexpr int CP_OEMCP = 1;
constexpr int CP_UTF8 = 65001;
constexpr int CP_LATIN1 = 28591;

int SystemAnsiCodePage();
int SystemOemCodePage();
void SetSystemOemCodePage(int codePage);

// Resolves 0 and 1 to the system code pages; other numbers pass through.
int ResolveCodePage(int codePage);

// Character set numbers as fonts carry them: 1 (default) gives 0, 255 (OEM)
// gives 1, a known set its ANSI code page, anything else 0.
int CharsetToCodePage(int charset);

// Conversions replace what cannot be converted (U+FFFD when decoding, "?"
// when encoding), as the system's conversions with no flags do.
QString NarrowToWide(const QByteArray& text, int codePage);
QByteArray WideToNarrow(QStringView text, int codePage);
// Strict decoding: false when any byte sequence is invalid in the code page
// (out is then unspecified).
bool NarrowToWideStrict(const char* data, qsizetype size, int codePage, QString& out);
// Appends the encoded form to out; false when a character has no mapping.
bool WideToNarrowStrict(QStringView text, int codePage, QByteArray& out);

// UTF-8 straight into caller storage, for texts too large to convert twice:
// Utf8DecodeRoom(size) units are enough for size bytes; Utf8DecodeInto
// writes the units, sets written and tells whether every byte was valid.
// Byte-order marks inside the text are kept as text.
qsizetype Utf8DecodeRoom(qsizetype size);
bool Utf8DecodeInto(const char* data, qsizetype size, char16_t* out, qsizetype& written);

// Lossless UTF-8: a byte that is not part of a valid sequence decodes to
// the lone surrogate U+DC00 + byte (an escape), and an escape that does not
// follow a high surrogate encodes back to its byte, so decoding and then
// encoding gives every byte string back unchanged. Valid input decodes as
// the strict decoder does. Returns false when any byte needed an escape.
constexpr char16_t kByteEscapeBase = 0xDC00;
bool Utf8DecodeLosslessInto(const char* data, qsizetype size, char16_t* out, qsizetype& written);
QString Utf8ToWideLossless(QByteArrayView bytes);
QByteArray WideToUtf8Lossless(QStringView text);

// UTF-8 encoding of text fed in pieces; a surrogate pair split between two
// pieces is still encoded as one character. A lossless encoder writes byte
// escapes back as their bytes.
class TUtf8Encoder
{
public:
  explicit TUtf8Encoder(bool lossless = false);
  ~TUtf8Encoder();
  QByteArray Encode(QStringView text);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

bool IsCodePageAvailable(int codePage);
bool IsMultiByteCodePage(int codePage);
bool IsLeadByte(unsigned char byte, int codePage);
// The Windows code pages this machine's ICU can convert, ascending.
QList<int> InstalledCodePages();
// A readable name for a code page ("windows-1252", "UTF-8"), empty if unknown.
QString CodePageName(int codePage);

} // namespace zn
