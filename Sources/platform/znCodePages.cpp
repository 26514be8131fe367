/*
 * Converts text between numbered code pages and UTF-16, using Qt's codecs for UTF-8 and Latin-1
 * and an ICU converter opened for the call for other pages. The conversion functions first resolve
 * the symbolic numbers 0 and 1, since the table of converter names holds neither. Beside them runs
 * a lossless UTF-8 path: bytes that do not decode become lone low surrogates, and the lossless
 * encoder turns these back into the same bytes, remembering across pieces whether a surrogate pair
 * is open. State kept between calls is the OEM setting, the locale's code page and the lead byte
 * tables, which a mutex guards.
 */
#include "platform/znCodePages.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/ucnv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zn {

namespace {

struct TCodePageName { int CodePage; const char* Name; };

// Windows code pages and the ICU converter names that implement them.
constexpr TCodePageName kCodePages[] = {
  {37, "ibm-37"}, {437, "ibm-437"}, {500, "ibm-500"}, {708, "ISO-8859-6"}, {737, "ibm-737"},
  {775, "ibm-775"}, {850, "ibm-850"}, {852, "ibm-852"}, {855, "ibm-855"}, {857, "ibm-857"},
  {858, "ibm-858"}, {860, "ibm-860"}, {861, "ibm-861"}, {862, "ibm-862"}, {863, "ibm-863"},
  {864, "ibm-864"}, {865, "ibm-865"}, {866, "ibm-866"}, {869, "ibm-869"}, {874, "windows-874"},
  {875, "ibm-875"}, {932, "windows-31j"}, {936, "windows-936"}, {949, "windows-949"},
  {950, "windows-950"}, {1026, "ibm-1026"}, {1047, "ibm-1047"}, {1200, "UTF-16LE"}, {1201, "UTF-16BE"},
  {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"},
  {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"},
  {1258, "windows-1258"}, {1361, "ibm-1361"}, {10000, "macintosh"}, {10007, "x-mac-cyrillic"},
  {10029, "x-mac-centraleurroman"}, {12000, "UTF-32LE"}, {12001, "UTF-32BE"}, {20127, "US-ASCII"},
  {20866, "KOI8-R"}, {20932, "EUC-JP"}, {21866, "KOI8-U"}, {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},
  {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},
  {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"},
  {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"}, {51932, "EUC-JP"},
  {51936, "EUC-CN"}, {51949, "EUC-KR"}, {54936, "GB18030"}, {65000, "UTF-7"}, {65001, "UTF-8"},
};

// Null for a number that is not in the table. That includes 0 and 1, so callers resolve those
// first.
const char* IcuName(int codePage)
{
  for (const auto& entry : kCodePages)
    if (entry.CodePage == codePage)
      return entry.Name;
  return nullptr;
}

// Read again whenever code page 1 is resolved, so a change takes effect with the next conversion.
int OemCodePageSetting = 437;

int CodePageOfLocale()
{
  const QByteArray codeset = QByteArray(nl_langinfo(CODESET)).toUpper();
  // The plain C locale reports ASCII; text files on such a system are
  // still UTF-8 in practice, and ASCII is a subset of it.
  if (codeset == "UTF-8" || codeset == "UTF8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
    return CP_UTF8;
  UErrorCode status = U_ZERO_ERROR;
  const char* canonical = ucnv_getCanonicalName(codeset.constData(), "", &status);
  // Both names go through ICU's alias table, because a locale may spell its character set
  // differently from the table. Where two entries name the same converter, as 20932 and 51932 both
  // do with EUC-JP, the earlier one is the answer. Without a match the result is UTF-8.
  for (const auto& entry : kCodePages) {
    UErrorCode s2 = U_ZERO_ERROR;
    const char* candidate = ucnv_getCanonicalName(entry.Name, "", &s2);
    if (U_SUCCESS(status) && U_SUCCESS(s2) && canonical && candidate && qstrcmp(canonical, candidate) == 0)
      return entry.CodePage;
  }
  return CP_UTF8;
}

struct TConverterDeleter { void operator()(UConverter* c) const { ucnv_close(c); } };
using TConverterPtr = std::unique_ptr<UConverter, TConverterDeleter>;

// Null both for an unknown number and for a converter ICU cannot open. Callers need no
// distinction: either way the page cannot be converted.
TConverterPtr OpenConverter(int codePage)
{
  const char* name = IcuName(codePage);
  if (!name)
    return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  TConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status))
    return nullptr;
  return converter;
}

bool DecodeWithIcu(const char* data, qsizetype size, int codePage, QString& out, bool strict)
{
  TConverterPtr converter = OpenConverter(codePage);
  if (!converter)
    return false;
  UErrorCode status = U_ZERO_ERROR;
  // Unless told to stop, ICU replaces invalid input and goes on. The stop callback turns the first
  // invalid sequence into a failed status, which becomes the false result.
  if (strict)
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Two units per byte plus 16, so 100 bytes reserve 216 units. ICU gets the end of the buffer as
  // a limit, so running out of room would be reported as a failure instead of writing past it.
  out.resize(size * 2 + 16);
  UChar* target = reinterpret_cast<UChar*>(out.data());
  UChar* const targetStart = target;
  const char* source = data;
  // The flush argument is true because the input is complete: a sequence cut off at the end is
  // then handled as an error and not held back for a next call.
  ucnv_toUnicode(converter.get(), &target, targetStart + out.size(), &source, data + size, nullptr, true, &status);
  out.truncate(target - targetStart);
  return U_SUCCESS(status);
}

bool EncodeWithIcu(QStringView text, int codePage, QByteArray& out, bool strict)
{
  TConverterPtr converter = OpenConverter(codePage);
  if (!converter)
    return false;
  UErrorCode status = U_ZERO_ERROR;
  if (strict)
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  else
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
  // Output is appended, so what the caller already has in out stays in front of the encoded text.
  const qsizetype start = out.size();
  // The largest size of one character times the number of units, plus 16: ten units in a
  // double-byte page reserve 36 bytes.
  const qsizetype room = text.size() * ucnv_getMaxCharSize(converter.get()) + 16;
  out.resize(start + room);
  char* target = out.data() + start;
  const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
  ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source, source + text.size(), nullptr, true, &status);
  // Measured from the start of the whole array, so the earlier content is counted in and kept.
  out.truncate(target - out.constData());
  return U_SUCCESS(status);
}

} // namespace

int SystemAnsiCodePage()
{
  // Worked out once, at the first call; a later change of the locale is not noticed.
  static const int codePage = CodePageOfLocale();
  return codePage;
}

int SystemOemCodePage() { return OemCodePageSetting; }
void SetSystemOemCodePage(int codePage) { OemCodePageSetting = codePage; }

// The OEM setting is returned as it stands and not resolved again, so it should hold a real code
// page number.
int ResolveCodePage(int codePage)
{
  if (codePage == CP_ACP) return SystemAnsiCodePage();
  if (codePage == CP_OEMCP) return SystemOemCodePage();
  return codePage;
}

int CharsetToCodePage(int charset)
{
  // The results 0 and 1 are still symbolic and have to pass through ResolveCodePage before they
  // name a converter.
  switch (charset) {
  case 0: return 1252;     // ANSI
  case 1: return CP_ACP;   // default
  case 77: return 10000;   // Macintosh
  case 128: return 932;    // Shift JIS
  case 129: return 949;    // Hangul
  case 130: return 1361;   // Johab
  case 134: return 936;    // GB 2312
  case 136: return 950;    // Big5
  case 161: return 1253;   // Greek
  case 162: return 1254;   // Turkish
  case 163: return 1258;   // Vietnamese
  case 177: return 1255;   // Hebrew
  case 178: return 1256;   // Arabic
  case 186: return 1257;   // Baltic
  case 204: return 1251;   // Russian
  case 222: return 874;    // Thai
  case 238: return 1250;   // Eastern Europe
  case 255: return CP_OEMCP;
  default: return CP_ACP;
  }
}

qsizetype Utf8DecodeRoom(qsizetype size)
{
  // Asks the decoder that Utf8DecodeInto uses for its bound, so that the two cannot disagree.
  return QStringDecoder(QStringDecoder::Utf8).requiredSpace(size);
}

bool Utf8DecodeInto(const char* data, qsizetype size, char16_t* out, qsizetype& written)
{
  // Qt's decoder is much faster than ICU's on mostly ASCII text. A
  // byte-order mark inside the text is text: keep it, so bytes round-trip.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // Qt writes without checking for room, so out must hold at least Utf8DecodeRoom(size) units. The
  // returned pointer is the end of the text, from which written is computed.
  QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(data, size));
  written = reinterpret_cast<char16_t*>(end) - out;
  return !decoder.hasError();
}

namespace {

// Length of the valid UTF-8 sequence at p[0, left), 0 when p[0] does not
// start one (overlong forms, surrogates and values past U+10FFFF are
// invalid).
int ValidUtf8Length(const unsigned char* p, qsizetype left)
{
  const unsigned char c = p[0];
  if (c < 0x80)
    return 1;
  // C0 and C1 could only start overlong two-byte forms, and bytes from F5 on would lead past
  // U+10FFFF, so neither group counts as a lead byte.
  const int length = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  // A sequence cut off by the end of the data is invalid, and this test also keeps the loop below
  // inside the buffer.
  if (length == 0 || length > left)
    return 0;
  for (int k = 1; k < length; ++k)
    if ((p[k] & 0xC0) != 0x80)
      return 0;
  // Some lead bytes restrict the second byte further. ED A0 80 would decode to the surrogate
  // U+D800; it is refused here, and the lossless decoder then turns each of its three bytes into
  // an escape.
  if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F) || (c == 0xF0 && p[1] < 0x90)
      || (c == 0xF4 && p[1] > 0x8F))
    return 0;
  return length;
}

// The range is DC80 to DCFF. Bytes below 0x80 are valid on their own, so no escape is ever made
// for them.
bool IsByteEscape(char16_t c) { return c >= kByteEscapeBase + 0x80 && c <= kByteEscapeBase + 0xFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

bool Utf8DecodeLosslessInto(const char* data, qsizetype size, char16_t* out, qsizetype& written)
{
  // The fast decoder is tried first. If it meets an error, its output is overwritten from the
  // start by the loop below, which needs no more room: it writes at most one unit per byte.
  if (Utf8DecodeInto(data, size, out, written))
    return true;
  // Only files with bad bytes take this slower path.
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  char16_t* target = out;
  qsizetype i = 0;
  while (i < size) {
    const int length = ValidUtf8Length(p + i, size - i);
    // Just one byte is escaped before decoding tries again at the next, so a valid sequence right
    // after a bad byte is still recognised.
    if (length == 0) {
      *target++ = char16_t(kByteEscapeBase + p[i++]);
      continue;
    }
    if (length == 1) {
      *target++ = p[i];
    } else {
      // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
      // and 4. For E2 82 AC the value grows from 2 to 0x82 to 0x20AC, the euro sign.
      char32_t code = p[i] & (0xFF >> (length + 1));
      for (int k = 1; k < length; ++k)
        code = (code << 6) | (p[i + k] & 0x3F);
      // Values past U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D
      // and DE00.
      if (code >= 0x10000) {
        *target++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
        *target++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        *target++ = char16_t(code);
      }
    }
    i += length;
  }
  written = target - out;
  return false;
}

QString Utf8ToWideLossless(QByteArrayView bytes)
{
  QString out(Utf8DecodeRoom(bytes.size()), Qt::Uninitialized);
  qsizetype written = 0;
  Utf8DecodeLosslessInto(bytes.data(), bytes.size(), reinterpret_cast<char16_t*>(out.data()), written);
  out.truncate(written);
  return out;
}

// Uses a new encoder for each text, so an escape in first place has no high surrogate before it
// and becomes a raw byte.
QByteArray WideToUtf8Lossless(QStringView text) { return TUtf8Encoder(true).Encode(text); }

struct TUtf8Encoder::TState
{
  // Keeps a high surrogate that ends one piece until the next piece is encoded, so pieces must be
  // fed in text order.
  QStringEncoder Encoder{QStringEncoder::Utf8};
  bool Lossless = false;
  // The last unit fed was a high surrogate: a low one next pairs with it.
  bool AfterHigh = false;
};

TUtf8Encoder::TUtf8Encoder(bool lossless) : FState(std::make_unique<TState>()) { FState->Lossless = lossless; }
// Defined here because destroying the unique_ptr needs the complete TState, which the header only
// declares.
TUtf8Encoder::~TUtf8Encoder() = default;

namespace {

// The first index from from on whose unit lies in the byte-escape range;
// size when there is none. Most texts have none, so this is a fast scan.
qsizetype FindEscapeCandidate(const char16_t* units, qsizetype from, qsizetype size)
{
  qsizetype i = from;
#if defined(__SSE2__)
  // Unsigned (c - first) < 0x80, done as a signed compare after flipping
  // the top bit.
  const __m128i first = _mm_set1_epi16(short(kByteEscapeBase + 0x80));
  // SSE2 has no unsigned 16-bit compare. With the top bit flipped, DC80 becomes 0x8000 and DCFF
  // becomes 0x807F, both below the limit 0x8080 as signed numbers; DD00 becomes 0x8080 and fails.
  const __m128i flip = _mm_set1_epi16(short(0x8000));
  const __m128i limit = _mm_set1_epi16(short(0x8080));
  // Stops at the first block of eight units that contains a candidate. The plain loop below then
  // finds the exact index, and it also handles the last units that do not fill a block.
  for (; i + 8 <= size; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i offset = _mm_xor_si128(_mm_sub_epi16(chunk, first), flip);
    if (_mm_movemask_epi8(_mm_cmplt_epi16(offset, limit)) != 0)
      break;
  }
#endif
  for (; i < size; ++i)
    if (IsByteEscape(units[i]))
      return i;
  return size;
}

} // namespace

QByteArray TUtf8Encoder::Encode(QStringView text)
{
  TState& state = *FState;
  if (!state.Lossless)
    return state.Encoder.encode(text);
  const char16_t* units = text.utf16();
  const qsizetype size = text.size();
  // Runs without escapes go through the fast encoder; each escape that
  // does not complete a surrogate pair is one raw byte.
  QByteArray out;
  qsizetype runStart = 0;
  for (qsizetype i = FindEscapeCandidate(units, 0, size); i < size; i = FindEscapeCandidate(units, i + 1, size)) {
    // The unit before the candidate decides: after a high surrogate it is the low half of a real
    // character. For the first unit of a piece, the unit before is the last one of the previous
    // piece.
    const bool afterHigh = i > 0 ? IsHighSurrogate(units[i - 1]) : state.AfterHigh;
    if (afterHigh)
      continue;
    // For the units 'a', DC80, 'b' this encodes "a", the next line adds the byte 80, and "b" is
    // left for the end, giving 61 80 62.
    out += state.Encoder.encode(text.sliced(runStart, i - runStart));
    out += char(units[i] - kByteEscapeBase);
    runStart = i + 1;
  }
  // An empty piece leaves the flag alone, since a high surrogate from an earlier piece may still
  // be waiting for its partner.
  if (size > 0)
    state.AfterHigh = IsHighSurrogate(units[size - 1]);
  // No escape was written, so the whole piece can go through the encoder at once.
  if (runStart == 0)
    return state.Encoder.encode(text);
  out += state.Encoder.encode(text.sliced(runStart));
  return out;
}

bool NarrowToWideStrict(const char* data, qsizetype size, int codePage, QString& out)
{
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8) {
    out.resize(Utf8DecodeRoom(size));
    qsizetype written = 0;
    const bool valid = Utf8DecodeInto(data, size, reinterpret_cast<char16_t*>(out.data()), written);
    out.truncate(written);
    return valid;
  }
  if (codePage == CP_LATIN1) {
    // Latin-1 gives a character to each of the 256 bytes, so this branch cannot fail.
    out = QString::fromLatin1(data, size);
    return true;
  }
  return DecodeWithIcu(data, size, codePage, out, true);
}

QString NarrowToWide(const QByteArray& text, int codePage)
{
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8)
    return QString::fromUtf8(text);
  if (codePage == CP_LATIN1)
    return QString::fromLatin1(text);
  QString out;
  // If the page has no converter, or the conversion fails, the bytes are read as Latin-1, so the
  // caller still gets text.
  if (!DecodeWithIcu(text.constData(), text.size(), codePage, out, false))
    return QString::fromLatin1(text);
  return out;
}

bool WideToNarrowStrict(QStringView text, int codePage, QByteArray& out)
{
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8) {
    // A stateless encoder counts a high surrogate at the end as an error and does not wait for
    // more text. The error is asked for after the append, because Qt does the encoding while
    // appending; on failure out has already grown.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    out += encoder.encode(text);
    return !encoder.hasError();
  }
  return EncodeWithIcu(text, codePage, out, true);
}

QByteArray WideToNarrow(QStringView text, int codePage)
{
  codePage = ResolveCodePage(codePage);
  if (codePage == CP_UTF8)
    return text.toUtf8();
  QByteArray out;
  // Latin-1 stands in when the page cannot be converted, just as NarrowToWide does in the other
  // direction.
  if (!EncodeWithIcu(text, codePage, out, false))
    return text.toLatin1();
  return out;
}

bool IsCodePageAvailable(int codePage)
{
  return OpenConverter(ResolveCodePage(codePage)) != nullptr;
}

bool IsMultiByteCodePage(int codePage)
{
  TConverterPtr converter = OpenConverter(ResolveCodePage(codePage));
  // A page without a converter counts as not multi-byte.
  return converter && ucnv_getMaxCharSize(converter.get()) > 1;
}

bool IsLeadByte(unsigned char byte, int codePage)
{
  // Lead bytes exist only in double-byte code pages; UTF-8 and the
  // stateful encodings have none in this sense.
  codePage = ResolveCodePage(codePage);
  static std::mutex mutex;
  static std::map<int, std::array<bool, 256>> tables;
  std::lock_guard lock(mutex);
  auto it = tables.find(codePage);
  // The table of a code page is built on its first query and kept, because IsLeadByte is asked
  // byte by byte and opening a converter each time would be slow. Pages that do not qualify get a
  // table of false values.
  if (it == tables.end()) {
    std::array<bool, 256> table{};
    TConverterPtr converter = OpenConverter(codePage);
    if (converter && codePage != CP_UTF8 && ucnv_getMaxCharSize(converter.get()) == 2
        && ucnv_getType(converter.get()) != UCNV_UTF16_LittleEndian && ucnv_getType(converter.get()) != UCNV_UTF16_BigEndian) {
      for (int b = 0x80; b < 256; ++b) {
        // The previous byte may have been a lead byte that the converter still holds; without the
        // reset it would pair with this one.
        ucnv_reset(converter.get());
        UErrorCode status = U_ZERO_ERROR;
        const char in = char(b);
        const char* source = &in;
        UChar buffer[4];
        UChar* target = buffer;
        // Without the flush, a lead byte is held back, so success with no output identifies it. In
        // page 932 the byte 0x81 yields nothing and is a lead byte, while 0xB1 yields a katakana
        // character at once.
        ucnv_toUnicode(converter.get(), &target, buffer + 4, &source, &in + 1, nullptr, false, &status);
        table[b] = U_SUCCESS(status) && target == buffer;
      }
    }
    it = tables.emplace(codePage, table).first;
  }
  return it->second[byte];
}

QList<int> InstalledCodePages()
{
  QList<int> pages;
  // Tries to open each converter, so the result reflects the installed ICU. The list comes out
  // ascending because the table is; new entries have to keep that order.
  for (const auto& entry : kCodePages)
    if (!pages.contains(entry.CodePage) && OpenConverter(entry.CodePage))
      pages.append(entry.CodePage);
  return pages;
}

QString CodePageName(int codePage)
{
  // The name comes from the table alone, so a page can have a name even where its converter does
  // not open.
  const char* name = IcuName(ResolveCodePage(codePage));
  return name ? QString::fromLatin1(name) : QString();
}

} // namespace zn
