/*
 * Supplies the shared behaviour of a list of UTF-16 lines, built on Get, GetCount, Insert, Delete
 * and Clear, which descendants implement. Loading picks a decoding from the byte-order mark,
 * splits the text into lines and adds them one by one; saving joins the lines and encodes them in
 * the form the last load recorded in FUnicode. FSaved carries the outcome of a save, since a
 * refused conversion is not reported as an exception. Compound changes run inside an update scope,
 * and nested updates reach SetUpdateState only at the outermost level.
 */
#include "text/znWideStrings.h"
#include "platform/znCodePages.h"
#include "platform/znSafeFile.h"
#include "text/znStrUtils.h"
#include "platform/znUpdateScope.h"
#include <QLocale>
#include <QtEndian>

namespace zn {

namespace {

bool IsBaseLineBreak(char16_t c)
{
  // NEL is a line break for the editor's insertions but not for the list.
  return (c >= 10 && c <= 13) || c == 0x2028 || c == 0x2029;
}

// An odd last byte is dropped: 5 bytes give 2 units. The bytes 41 00 become U+0041 in
// little-endian order and U+4100 in big-endian order.
QString Utf16FromBytes(const char* data, qsizetype size, bool bigEndian)
{
  const qsizetype count = size / 2;
  QString text(count, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < count; ++i)
    out[i] = bigEndian ? qFromBigEndian<char16_t>(data + 2 * i) : qFromLittleEndian<char16_t>(data + 2 * i);
  return text;
}

bool HasCharAbove255(QStringView text)
{
  for (QChar c : text)
    if (c.unicode() > 255)
      return true;
  return false;
}

// Thrown inside a safe save to abandon the temporary file.
struct TSaveRefused {};

} // namespace

TWideStrings::TWideStrings() : FLocale(QLocale().name()) {}

TWideStrings::~TWideStrings() = default;

void TWideStrings::Assign(const TWideStrings& source)
{
  // Clear would empty the source before AddStrings could read it.
  if (&source == this)
    return;
  TUpdateScope update(*this);
  Clear();
  AddStrings(source);
}

// The base keeps no objects: reads give null and PutObject discards, so the shared code can call
// both on every list.
QObject* TWideStrings::GetObject(int) const { return nullptr; }

void TWideStrings::PutObject(int, QObject*) {}

QString TWideStrings::GetTextStr() const
{
  const int count = GetCount();
  QString text;
  // The last line gets a break too, which keeps an empty list (empty text) distinct from one empty
  // line (a lone CR LF).
  for (int i = 0; i < count; ++i) {
    text += Get(i);
    text += QLatin1String("\r\n");
  }
  return text;
}

void TWideStrings::Put(int index, const QString& s)
{
  // Fetched before Delete, which removes the item together with its object.
  QObject* object = GetObject(index);
  TUpdateScope update(*this);
  Delete(index);
  Insert(index, s);
  if (object)
    PutObject(index, object);
}

// A break ends a line rather than separating two, so "a", CR LF, "b" gives the same two lines with
// or without a final CR LF. Empty text gives no lines; two LFs in a row give an empty line
// between.
QStringList TWideStrings::SplitLines(QStringView text)
{
  QStringList lines;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const qsizetype start = i;
    while (i < n && !IsBaseLineBreak(text[i].unicode()))
      ++i;
    lines.append(text.mid(start, i - start).toString());
    if (i < n) {
      // CR LF is one break, but LF CR is two and leaves an empty line between them.
      const bool crlf = text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n');
      i += crlf ? 2 : 1;
    }
  }
  return lines;
}

void TWideStrings::SetLines(QStringView text)
{
  TUpdateScope update(*this);
  Clear();
  for (const QString& line : SplitLines(text))
    Add(line);
}

void TWideStrings::SetTextStr(const QString& text)
{
  const qsizetype zero = text.indexOf(QChar(0));
  SetLines(zero < 0 ? QStringView(text) : QStringView(text).left(zero));
}

void TWideStrings::SetTextFrom(const char16_t* text)
{
  SetTextStr(text ? QString::fromUtf16(text) : QString());
}

void TWideStrings::SetLocale(const QString& localeName)
{
  FLocale = localeName;
}

const QCollator& TWideStrings::Collator(bool caseSensitive) const
{
  return SharedCollator(FLocale, caseSensitive);
}

int TWideStrings::CompareStrings(const QString& a, const QString& b) const
{
  return Collator(true).compare(a, b);
}

int TWideStrings::Add(const QString& s)
{
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TWideStrings::AddObject(const QString& s, QObject* object)
{
  // Uses the index Add returns, not the last one, because an override may place the item
  // elsewhere, as a sorted list does.
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TWideStrings::AddNarrowStrings(const QByteArrayList& strings)
{
  TUpdateScope update(*this);
  for (const QByteArray& s : strings)
    Add(NarrowToWide(s, CP_ACP));
}

void TWideStrings::AddStrings(const TWideStrings& strings)
{
  TUpdateScope update(*this);
  // Copy first: strings may be this list.
  const int count = strings.GetCount();
  // With the count also fixed beforehand, adding a list holding a, b to itself ends at a, b, a, b.
  QStringList lines;
  QList<QObject*> objects;
  for (int i = 0; i < count; ++i) {
    lines.append(strings.Get(i));
    objects.append(strings.GetObject(i));
  }
  for (int i = 0; i < count; ++i)
    AddObject(lines[i], objects[i]);
}

void TWideStrings::Exchange(int index1, int index2)
{
  TUpdateScope update(*this);
  // Both values are saved before the first Put overwrites them. Put hands the old object back to
  // the new text, so each PutObject must follow its Put, even with null.
  const QString s1 = Get(index1);
  QObject* const o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
}

int TWideStrings::IndexOf(const QString& s) const
{
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

void TWideStrings::Move(int curIndex, int newIndex)
{
  if (curIndex == newIndex)
    return;
  TUpdateScope update(*this);
  const QString s = Get(curIndex);
  QObject* const object = GetObject(curIndex);
  // newIndex counts after the removal: moving 0 to 2 in a, b, c, d leaves b, c, d, then gives b,
  // c, a, d.
  Delete(curIndex);
  Insert(newIndex, s);
  if (object)
    PutObject(newIndex, object);
}

void TWideStrings::LoadFromFile(const QString& fileName)
{
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TWideStrings::LoadFromStream(TStream& stream)
{
  const QByteArray bytes = stream.ReadRemaining();
  const bool little = bytes.startsWith("\xFF\xFE");
  const bool big = bytes.startsWith("\xFE\xFF");
  FUnicode = little || big;
  // The whole file is kept, a zero character included: only setting Text
  // stops at a zero, loading would otherwise lose everything behind it.
  if (FUnicode)
    SetLines(Utf16FromBytes(bytes.constData() + 2, bytes.size() - 2, big));
  else
    SetLines(NarrowToWide(bytes, CP_ACP));
}

// Returns false, with bytes untouched, only when the handler refuses the conversion. Unicode
// output is little-endian with its mark, even if the list was loaded from big-endian text.
bool TWideStrings::EncodedText(QByteArray& bytes)
{
  const QString text = GetTextStr();
  if (FUnicode) {
    bytes = QByteArray("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
      char pair[2];
      qToLittleEndian<char16_t>(c.unicode(), pair);
      bytes.append(pair, 2);
    }
    return true;
  }
  // Without a handler the conversion goes ahead unasked. With one, U+20AC raises the question and
  // U+00E9 does not; a handler that leaves allow alone consents.
  if (OnConfirmConversion && HasCharAbove255(text)) {
    bool allow = true;
    OnConfirmConversion(this, allow);
    if (!allow)
      return false;
  }
  bytes = WideToNarrow(text, CP_ACP);
  return true;
}

void TWideStrings::SaveToStream(TStream& stream)
{
  QByteArray bytes;
  // On refusal nothing is written, and FSaved is the caller's only sign of it.
  FSaved = EncodedText(bytes);
  if (FSaved)
    stream.WriteBytes(bytes);
}

void TWideStrings::SaveToFile(const QString& fileName)
{
  // A refused conversion must leave the old file as it was, not replace it
  // by an empty one: the refusal abandons the temporary file.
  FSaved = true;
  try {
    // SaveToStream reports refusal through FSaved, so it is turned into an exception here to leave
    // SaveFileSafely early. That exception stops in this method; other failures clear FSaved and
    // go on to the caller.
    SaveFileSafely(fileName, [this](TStream& stream) {
      SaveToStream(stream);
      if (!FSaved)
        throw TSaveRefused{};
    });
  } catch (const TSaveRefused&) {
    FSaved = false;
  } catch (...) {
    FSaved = false;
    throw;
  }
}

QStringList TWideStrings::ToStringList() const
{
  QStringList lines;
  const int count = GetCount();
  lines.reserve(count);
  for (int i = 0; i < count; ++i)
    lines.append(Get(i));
  return lines;
}

void TWideStrings::BeginUpdate()
{
  // Called before the count rises here and after it falls in EndUpdate, so SetUpdateState sees a
  // count of 0 both times. Two nested pairs give one call with true and one with false.
  if (FUpdateCount == 0)
    SetUpdateState(true);
  ++FUpdateCount;
}

void TWideStrings::EndUpdate()
{
  // An unmatched EndUpdate is ignored, keeping the count from going negative.
  if (FUpdateCount == 0)
    return;
  --FUpdateCount;
  if (FUpdateCount == 0)
    SetUpdateState(false);
}

// Lines are compared exactly, not by collation, so a change of case alone counts. A list emptied
// against a filled ancestor also returns true, because the counts differ.
bool TWideStrings::ShouldStreamLines(const TWideStrings* ancestor) const
{
  if (!ancestor)
    return GetCount() > 0;
  if (ancestor->GetCount() != GetCount())
    return true;
  for (int i = 0; i < GetCount(); ++i)
    if (ancestor->Get(i) != Get(i))
      return true;
  return false;
}

void TWideStrings::ReadWideStringsProperty(const QStringList& values)
{
  TUpdateScope update(*this);
  Clear();
  for (const QString& s : values)
    Add(s);
}

void TWideStrings::ReadStringsProperty(const QByteArrayList& values)
{
  // Encloses the scope inside AddNarrowStrings, so clearing and refilling form one update.
  TUpdateScope update(*this);
  Clear();
  AddNarrowStrings(values);
}

} // namespace zn
