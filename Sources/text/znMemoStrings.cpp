/*
 * Keeps a text as one gap buffer with per-line tables beside it: line starts, a byte holding state
 * and break length, and optional objects. Edits go through InsertText and DeleteText, which change
 * the text first, then patch the tables, repair CR LF pairs at the seam and notify last, so a
 * handler finds text and tables in step. Whole-text replacement goes through ReplaceText, which
 * splits the lines anew. Undo records are only stored and counted here, and the modified state
 * comes from comparing two positions in them. Loading decodes bytes to UTF-16 and remembers what
 * saving needs to write them back.
 */
#include "text/znMemoStrings.h"
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include "platform/znSafeFile.h"
#include "text/znUnicode.h"
#include <QtEndian>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zn {

// Both defaults are read once, in the constructor, so changing them affects only lists created
// afterwards.
TTextFormat TSyntMemoStrings::DefaultTextFormat = tfAnsi;
TLineBreakFormat TSyntMemoStrings::DefaultLineBreakFormat = lbDefault;

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
// Counted in UTF-16 units. It bounds the blocks TTextWriter encodes at once and the blocks
// SaveToStream gathers.
constexpr int kChunk = 1 << 20;

// Room left behind a freshly loaded text, so the first edits do not have
// to reallocate (and copy) the whole text.
int EditSlack(qsizetype length)
{
  // One thirty-second of the text, within limits: 320,000 characters get 10,000 of slack, fewer
  // than 131,072 get 4096, and more than 134,217,728 get 4,194,304.
  return int(std::clamp<qsizetype>(length / 32, 4096, 1 << 22));
}

const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.constData()); }

[[noreturn]] void OutOfRange(int index)
{
  throw EListError(Exception::Fmt("Index %d is out of range", index));
}

// Appends to starts the offset behind every CR, LF or CR LF in
// text[0, length), offsets counted from base. The common case, a run of
// characters with no break, is skipped eight at a time.
void ScanBreaks(const char16_t* text, int length, int base, bool& pendingCr, std::vector<int>& starts)
{
  int i = 0;
  if (pendingCr) {
    // A CR ended the previous piece; a LF here belongs to the same break.
    pendingCr = false;
    // The CR has already added a start at the end of its piece, which is this piece's base, so
    // that start is moved rather than a second one added. For "ab\r" followed by "\ncd" the start
    // 3 becomes 4.
    if (length > 0 && text[0] == LF) {
      starts.back() = base + 1;
      i = 1;
    }
  }
  while (i < length) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(LF), cr = _mm_set1_epi16(CR);
    while (i + 8 <= length) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(chunk, lf), _mm_cmpeq_epi16(chunk, cr));
      // Stops at the front of the block holding a break. The code below then takes one character,
      // and the outer loop tries a block again from the next one.
      if (_mm_movemask_epi8(hit) != 0)
        break;
      i += 8;
    }
    // The skipping may have used up the text exactly, and the read below would then go past its
    // end.
    if (i >= length)
      break;
#endif
    const char16_t c = text[i++];
    if (c == LF) {
      starts.push_back(base + i);
    } else if (c == CR) {
      // Steps over the LF so that CR LF gives one start. In "a\r\nb" the only start added is 3. A
      // CR at the very end of the piece is reported through pendingCr, because its LF may open the
      // next piece.
      if (i < length && text[i] == LF)
        ++i;
      else if (i == length)
        pendingCr = true;
      starts.push_back(base + i);
    }
  }
}

// Decodes UTF-8; with lossless, bytes that are not valid UTF-8 become
// escapes instead of replacement characters.
bool DecodeUtf8(const char* data, qsizetype size, TGapBuffer<char16_t>& out, bool lossless = false)
{
  // Room is an upper bound for the decoded length. It is checked before the cast to int below, and
  // Truncate afterwards cuts the buffer to what was really written.
  const qsizetype room = Utf8DecodeRoom(size);
  if (room > 0x7FFFFFF0)
    throw EStreamError(QStringLiteral("The file is too large to open"));
  qsizetype written = 0;
  char16_t* target = out.Reset(int(room), EditSlack(room));
  const bool valid = lossless ? Utf8DecodeLosslessInto(data, size, target, written)
                              : Utf8DecodeInto(data, size, target, written);
  out.Truncate(int(written));
  return valid;
}

// Latin-1 byte values equal their code points, so this cannot fail. The cast to unsigned char
// matters where char is signed: without it byte 0xE9 would widen to 0xFFE9.
void DecodeLatin1(const char* data, qsizetype size, TGapBuffer<char16_t>& out)
{
  char16_t* target = out.Reset(int(size), EditSlack(size));
  for (qsizetype i = 0; i < size; ++i)
    target[i] = static_cast<unsigned char>(data[i]);
}

// Encodes the text it is fed in the chosen format and writes it out in
// blocks, so saving needs no second copy of the whole text. Byte escapes
// go back out as their bytes in UTF-8; with oddTail, a final escape in
// UTF-16 goes out as its single byte.
class TTextWriter
{
public:
  // A narrow format whose code page is UTF-8 takes the same path as tfUtf8. The last unit is held
  // back only for the two UTF-16 formats, as only they can end in half a unit.
  TTextWriter(TStream& stream, TTextFormat format, int codePage, bool oddTail)
    : FStream(stream), FFormat(format), FCodePage(ResolveCodePage(codePage)),
      FUtf8(format == tfUtf8 || (format == tfAnsi && FCodePage == CP_UTF8)),
      FHoldLast(oddTail && (format == tfUnicode || format == tfSwappedUnicode)), FEncoder(true)
  {
  }

  // Can be called many times for consecutive pieces of the text. A piece of 2,500,000 units goes
  // out as two blocks of 1,048,576 and one of 402,848.
  void Feed(const char16_t* text, int length)
  {
    while (length > 0) {
      const int part = std::min(length, kChunk);
      Encode(QStringView(text, part));
      text += part;
      length -= part;
    }
  }

  // Must be called once after the last Feed: until then a held unit and the text gathered for
  // other code pages have not been written.
  void Finish()
  {
    if (FHeld) {
      const char16_t c = *FHeld;
      // An edit may have put an ordinary character at the end since loading. Only a unit in the
      // 256 escape values is written as one byte; another one goes out as two bytes.
      if (c >= kByteEscapeBase && c <= kByteEscapeBase + 0xFF)
        FStream.WriteBytes(QByteArray(1, char(c - kByteEscapeBase)));
      else
        WideUnits(QStringView(&c, 1));
      FHeld.reset();
    }
    if (!FPending.isEmpty())
      FStream.WriteBytes(WideToNarrow(FPending, FCodePage));
    FPending.clear();
  }

private:
  void Encode(QStringView text)
  {
    if (FUtf8) {
      FStream.WriteBytes(FEncoder.Encode(text));
      return;
    }
    switch (FFormat) {
    case tfUnicode:
    case tfSwappedUnicode:
      if (FHoldLast && !text.isEmpty()) {
        // Only the very last unit of the text may be the odd byte.
        if (FHeld) {
          const char16_t held = *FHeld;
          WideUnits(QStringView(&held, 1));
        }
        // Feeding "ab" and then "c" writes a and holds b, then writes b and holds c, and leaves
        // Finish to decide how c is written.
        FHeld = text.back().unicode();
        text.chop(1);
      }
      WideUnits(text);
      return;
    default:
      break;
    }
    // Each unit maps to one byte on its own, so blocks need no joining. A unit above 255 becomes a
    // question mark, and a surrogate pair therefore becomes two.
    if (FCodePage == CP_LATIN1) {
      QByteArray bytes(text.size(), Qt::Uninitialized);
      for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.utf16()[i];
        bytes[i] = c < 256 ? char(c) : '?';
      }
      FStream.WriteBytes(bytes);
      return;
    }
    // Other code pages may be stateful or split characters across blocks;
    // they are converted in one piece at the end.
    FPending.append(text);
  }

  void WideUnits(QStringView text)
  {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text.utf16()[i];
      out[i] = FFormat == tfUnicode ? qToLittleEndian(c) : qToBigEndian(c);
    }
    FStream.WriteBytes(bytes);
  }

  TStream& FStream;
  TTextFormat FFormat;
  int FCodePage;
  bool FUtf8;
  bool FHoldLast;
  std::optional<char16_t> FHeld;
  TUtf8Encoder FEncoder;
  QString FPending;
};

} // namespace

// Raises OnModifiedChanged when the modified state differs after a change.
class TSyntMemoStrings::TModifiedWatch
{
public:
  // Create it before the first change in a method. The comparison runs when the scope ends, early
  // returns included, so the handler sees the final fields and is not called when the state ends
  // where it began.
  explicit TModifiedWatch(TSyntMemoStrings& owner) : FOwner(owner), FBefore(owner.Modified()) {}
  ~TModifiedWatch()
  {
    if (FOwner.Modified() != FBefore && FOwner.OnModifiedChanged)
      FOwner.OnModifiedChanged(&FOwner);
  }

private:
  TSyntMemoStrings& FOwner;
  bool FBefore;
};

TSyntMemoStrings::TSyntMemoStrings() : FTextFormat(DefaultTextFormat), FLineBreakFormat(DefaultLineBreakFormat) {}

TSyntMemoStrings::~TSyntMemoStrings()
{
  // The object table holds plain pointers, so owned objects have to be deleted here explicitly.
  EnableLineObjects(false);
}

// ---------------------------------------------------------------- list

QString TSyntMemoStrings::Get(int index) const
{
  if (index < 0 || index >= Count())
    return {};
  // LineLength leaves out the break characters, so the returned line has none of them.
  const int start = StartOf(index);
  QString line(LineLength(index), Qt::Uninitialized);
  FText.Copy(start, int(line.size()), reinterpret_cast<char16_t*>(line.data()));
  return line;
}

QString TSyntMemoStrings::GetTextStr() const
{
  QString text(FText.Length(), Qt::Uninitialized);
  FText.Copy(0, FText.Length(), reinterpret_cast<char16_t*>(text.data()));
  return text;
}

QObject* TSyntMemoStrings::GetObject(int index) const
{
  if (!FObjects || index < 0 || index >= FObjects->Length())
    return nullptr;
  return FObjects->At(index);
}

void TSyntMemoStrings::PutObject(int index, QObject* object)
{
  if (!FObjects || index < 0)
    return;
  // The table grows on demand, with nulls in between: index 5 in a table of 3 adds three entries.
  if (index >= FObjects->Length())
    FObjects->InsertFill(FObjects->Length(), index + 1 - FObjects->Length(), nullptr);
  QObject* old = FObjects->At(index);
  // Putting the same object again must not delete it, or the table would keep a dangling pointer.
  if (FOwnsObjects && old && old != object)
    delete old;
  FObjects->Set(index, object);
}

void TSyntMemoStrings::EnableLineObjects(bool enable, bool ownsObjects)
{
  if (enable) {
    // Enabling again keeps the objects already stored and changes only who owns them.
    if (!FObjects) {
      FObjects = std::make_unique<TGapBuffer<QObject*>>();
      FObjects->InsertFill(0, Count(), nullptr);
    }
    FOwnsObjects = ownsObjects;
    return;
  }
  if (FObjects && FOwnsObjects)
    for (int i = 0; i < FObjects->Length(); ++i)
      delete FObjects->At(i);
  FObjects.reset();
}

void TSyntMemoStrings::SetTextStr(const QString& text)
{
  TGapBuffer<char16_t> buffer;
  std::copy_n(text.utf16(), text.size(), buffer.Reset(int(text.size()), EditSlack(text.size())));
  ReplaceText(std::move(buffer));
  // Position -1 tells the handler that the whole text was replaced, so there is no single place of
  // change to report.
  NotifyTextChange(-1, 0, 0);
}

void TSyntMemoStrings::Clear()
{
  ReplaceText(TGapBuffer<char16_t>());
  NotifyTextChange(-1, 0, 0);
}

void TSyntMemoStrings::Put(int index, const QString& s)
{
  if (index < 0 || index >= Count())
    OutOfRange(index);
  // Replaces only the characters in front of the line's break. These are two edits, so
  // OnTextChange comes once for the deletion and once for the insertion, and an empty one of them
  // raises nothing.
  const int start = StartOf(index);
  DeleteText(start, LineLength(index));
  InsertText(s, start);
}

void TSyntMemoStrings::Insert(int index, const QString& s)
{
  if (index < 0 || index > Count())
    OutOfRange(index);
  // In front of an existing line the new text brings its own break behind it. At the end the break
  // goes in front instead, and a list without lines needs none: Insert(1, "b") on "a" gives
  // "a\r\nb".
  if (index < Count())
    InsertText(s + QStringLiteral("\r\n"), StartOf(index));
  else if (Count() == 0)
    InsertText(s, 0);
  else
    InsertText(QStringLiteral("\r\n") + s, TextLength());
}

int TSyntMemoStrings::Add(const QString& s)
{
  Insert(Count(), s);
  return Count() - 1;
}

void TSyntMemoStrings::Delete(int index)
{
  if (index < 0 || index >= Count())
    OutOfRange(index);
  if (index == Count() - 1 && LastLineOpen()) {
    if (index == 0)
      DeleteText(0, TextLength());
    else {
      const int from = StartOf(index - 1) + LineLength(index - 1);
      DeleteText(from, TextLength() - from);
    }
    return;
  }
  DeleteText(StartOf(index), LineSpace(index));
}

void TSyntMemoStrings::AddStrings(const TWideStrings& strings)
{
  if (strings.Count() == 0)
    return;
  QString text;
  for (int i = 0; i < strings.Count(); ++i)
    text += strings.Strings(i) + QStringLiteral("\r\n");
  // An open last line needs a break before the new lines. With "a" the first added line is 1, the
  // old count; with "a\r\n" it is also 1, the empty line already there. Both values must be taken
  // before InsertText changes the count.
  const bool separate = TextLength() > 0 && LastLineOpen();
  if (separate)
    text.prepend(QStringLiteral("\r\n"));
  // The first added line lands on a new line, or on the empty last line.
  const int first = Count() == 0 ? 0 : separate ? Count() : Count() - 1;
  InsertText(text, TextLength());
  if (FObjects)
    for (int i = 0; i < strings.Count(); ++i)
      PutObject(first + i, strings.Objects(i));
}

void TSyntMemoStrings::Assign(const TWideStrings& source)
{
  // Clear would empty the source before it could be read.
  if (&source == this)
    return;
  Clear();
  AddStrings(source);
  const int length = TextLength();
  // Takes away the break AddStrings wrote behind the last string: "a" and "b" arrive as
  // "a\r\nb\r\n", which is three lines, and end as "a\r\nb", which is two.
  if (length >= 2 && FText.At(length - 2) == CR && FText.At(length - 1) == LF)
    DeleteText(length - 2, 2);
}

QByteArrayList TSyntMemoStrings::StreamedLines() const
{
  // The kind of break is not recorded; ReadStreamedLines joins the lines with CR LF.
  QByteArrayList lines;
  lines.reserve(Count());
  for (int i = 0; i < Count(); ++i)
    lines.append(Get(i).toUtf8());
  return lines;
}

void TSyntMemoStrings::ReadStreamedLines(const QByteArrayList& lines)
{
  QString text;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The break goes before every line but the first, so no extra empty line appears at the end.
    if (i)
      text += QStringLiteral("\r\n");
    text += QString::fromUtf8(lines[i]);
  }
  SetTextStr(text);
}

// ---------------------------------------------------------- primitives

void TSyntMemoStrings::InsertText(const QString& s, int offset)
{
  const int length = int(s.size());
  if (length == 0)
    return;
  offset = std::clamp(offset, 0, TextLength());
  // Nothing is ever inserted between the CR and the LF of one break.
  if (offset > 0 && offset < TextLength() && FText.At(offset - 1) == CR && FText.At(offset) == LF)
    ++offset;

  const int oldCount = Count();
  FText.Insert(offset, Chars(s), length);
  // Without lines there is no line to extend, so the table is built from the text. RebuildLines
  // gives states that suit a load, hence the loop marking the lines as new.
  if (oldCount == 0) {
    RebuildLines();
    for (int i = 0; i < FStates.Length(); ++i)
      SetState(i, lsNew);
    NotifyTextChange(offset, length, Count());
    return;
  }

  const int line = FLines.LineOfOffset(offset);
  // The starts behind the insertion move first, so that the new starts added below already fit the
  // final offsets.
  FLines.ShiftAfter(line, length);
  SetStateModified(line);
  // Text inserted at a line start pushes the existing line down, so new entries go in above it and
  // its object moves along. Inserting "x\n" before "abc" puts the new entry at 0 and leaves the
  // object of "abc" at 1. Inside a line, the front part keeps the object instead.
  const bool atLineStart = offset == StartOf(line);
  int handled = line;
  const char16_t* p = Chars(s);
  for (int i = 0; i < length; ++i) {
    if (!IsLineBreakChar(p[i]))
      continue;
    if (p[i] == CR && i + 1 < length && p[i + 1] == LF)
      ++i;
    ++handled;
    FLines.InsertLine(handled, offset + i + 1);
    const int stateIndex = atLineStart ? handled - 1 : handled;
    const uint8_t state = lsNew;
    FStates.Insert(stateIndex, &state, 1);
    if (FObjects)
      FObjects->InsertFill(stateIndex, 1, nullptr);
  }
  // Both ends of the insertion can join a CR with an LF. Inserting "\n" at offset 2 of "a\rb"
  // first gives the starts 0, 2, 3, and mending at 2 removes the middle one.
  MendCrLfSeam(offset + length);
  MendCrLfSeam(offset);
  // The range reaches past the touched lines because mending may have added or removed one, and
  // new entries do not have their break length yet.
  UpdateBreakRuns(line - 1, handled + 2);
  NotifyTextChange(offset, length, Count() - oldCount);
}

void TSyntMemoStrings::DeleteText(int offset, int count)
{
  if (Count() == 0)
    return;
  offset = std::clamp(offset, 0, TextLength());
  count = std::min(count, TextLength() - offset);
  if (count <= 0)
    return;

  const int oldCount = Count();
  // The start table keeps its old offsets until ShiftAfter near the end, so the line search and
  // the comparisons with end work in positions from before the deletion.
  const int line = FLines.LineOfOffset(offset);
  const int end = offset + count;
  FText.Delete(offset, count);
  SetStateModified(line);

  int last = line;
  // A line starting exactly at end is included, since the break in front of it is gone. Deleting
  // two characters at offset 1 of "ab\ncd\nef" gives end 3, removes the start 3 and then shifts 6
  // to 4.
  while (last + 1 < Count() && StartOf(last + 1) <= end)
    ++last;
  const int removed = last - line;
  if (removed > 0) {
    const int first = line + 1;
    // When the deletion began at a line start, the surviving line is the
    // one that followed, so it keeps that line's state and object.
    if (StartOf(line) == offset) {
      SetState(line, StateOf(first));
      if (FObjects) {
        if (FOwnsObjects)
          delete FObjects->At(line);
        FObjects->Set(line, FObjects->At(first));
        // The object now belongs to the surviving line. Its old slot must be null, or the loop
        // below would delete it as well.
        FObjects->Set(first, nullptr);
      }
    }
    FLines.RemoveLines(first, removed);
    FStates.Delete(first, removed);
    if (FObjects) {
      if (FOwnsObjects)
        for (int i = first; i < first + removed; ++i)
          delete FObjects->At(i);
      FObjects->Delete(first, removed);
    }
  }
  FLines.ShiftAfter(line, -count);
  MendCrLfSeam(offset);
  UpdateBreakRuns(line - 1, line + 1);
  NotifyTextChange(offset, -count, Count() - oldCount);
}

// An edit can bring a CR and an LF together across a line start, or take
// the LF away from a CR LF pair. A whole-text split would read such text
// differently, so the lines around the seam are split again here.
void TSyntMemoStrings::MendCrLfSeam(int offset)
{
  if (offset <= 0 || offset > TextLength() || FText.At(offset - 1) != CR)
    return;
  const int line = FLines.LineOfOffset(offset);
  const bool startsHere = StartOf(line) == offset;
  // CR and LF now stand together, so a line start between them has to go; the line before takes
  // over the LF.
  if (offset < TextLength() && FText.At(offset) == LF) {
    if (startsHere && line > 0) {
      SetStateModified(line - 1);
      FLines.RemoveLines(line, 1);
      FStates.Delete(line, 1);
      if (FObjects) {
        if (FOwnsObjects)
          delete FObjects->At(line);
        FObjects->Delete(line, 1);
      }
    }
  } else if (!startsHere) {
    // A CR without LF must end its line. Deleting the LF of "a\r\nb" first joins both lines, and
    // this splits them again at offset 2.
    FLines.InsertLine(line + 1, offset);
    const uint8_t state = lsModified;
    FStates.Insert(line + 1, &state, 1);
    if (FObjects)
      FObjects->InsertFill(line + 1, 1, nullptr);
  }
}

void TSyntMemoStrings::SetStateModified(int line)
{
  // A new line stays new however often it is edited; a saved or unchanged one becomes modified.
  if (line >= 0 && line < FStates.Length() && StateOf(line) != lsNew)
    SetState(line, lsModified);
}

void TSyntMemoStrings::NotifyTextChange(int pos, int count, int lineChange)
{
  if (OnTextChange)
    OnTextChange(this, pos, count, lineChange);
}

void TSyntMemoStrings::ReplaceText(TGapBuffer<char16_t>&& text)
{
  // These flags describe the text being replaced. LoadFromStream therefore sets them only after
  // this call.
  FUndecodable = false;
  FOddTail = false;
  FText = std::move(text);
  RebuildLines();
}

void TSyntMemoStrings::RebuildLines()
{
  std::vector<int> starts;
  // An empty text gets no lines at all, not one empty line.
  if (FText.Length() > 0) {
    starts.reserve(size_t(FText.Length() / 40 + 16));
    starts.push_back(0);
    bool pendingCr = false;
    ScanBreaks(FText.Part1(), FText.Part1Length(), 0, pendingCr, starts);
    // Passing pendingCr on lets a CR LF pair divided by the gap count as one break.
    ScanBreaks(FText.Part2(), FText.Part2Length(), FText.Part1Length(), pendingCr, starts);
  }
  const int count = int(starts.size());
  FLines.Assign(starts.data(), count);
  // Entries that exist already keep their state by index; only added lines start as unchanged.
  if (FStates.Length() < count)
    FStates.InsertFill(FStates.Length(), count - FStates.Length(), lsUnchanged);
  else
    FStates.Truncate(count);
  // UpdateBreakRuns can only raise this flag, so a full rebuild is where it is lowered again.
  FAnyLongRun = false;
  UpdateBreakRuns(0, count - 1);
  if (FObjects) {
    if (FObjects->Length() < count)
      FObjects->InsertFill(FObjects->Length(), count - FObjects->Length(), nullptr);
    else {
      if (FOwnsObjects)
        for (int i = count; i < FObjects->Length(); ++i)
          delete FObjects->At(i);
      FObjects->Truncate(count);
    }
  }
}

// ------------------------------------------------------------- queries

int TSyntMemoStrings::LineStart(int line) const
{
  if (Count() == 0)
    return 0;
  // The result is 1-based, matching CharAt and SubText, while the line number is 0-based and
  // clamped to the existing lines.
  return StartOf(std::clamp(line, 0, Count() - 1)) + 1;
}

int TSyntMemoStrings::LineLength(int line) const
{
  if (line < 0 || line >= Count())
    return 0;
  return EndOf(line) - StartOf(line) - BreakRun(line);
}

// The run of line-break characters that ends a line is kept beside the
// line's state, so positions convert without touching the text. Runs of
// kLongRun or more characters are counted again when asked.
int TSyntMemoStrings::ScanBreakRun(int line) const
{
  const int start = StartOf(line);
  int end = EndOf(line);
  const int stop = end;
  while (end > start && IsLineBreakChar(FText.At(end - 1)))
    --end;
  return stop - end;
}

int TSyntMemoStrings::BreakRun(int line) const
{
  // The stored value kLongRun stands for that length or more, so only smaller values can be used
  // directly.
  const int run = FStates.At(line) >> kRunShift;
  return run < kLongRun ? run : ScanBreakRun(line);
}

void TSyntMemoStrings::UpdateBreakRuns(int first, int last)
{
  first = std::max(first, 0);
  last = std::min(last, Count() - 1);
  for (int line = first; line <= last; ++line) {
    const int run = std::min(ScanBreakRun(line), int(kLongRun));
    FAnyLongRun = FAnyLongRun || run == kLongRun;
    // State and break length share one byte; the mask keeps the state while the length is
    // replaced.
    FStates.Set(line, uint8_t((FStates.At(line) & kStateMask) | (run << kRunShift)));
  }
}

int TSyntMemoStrings::LineSpace(int line) const
{
  if (line < 0 || line >= Count())
    return 0;
  return EndOf(line) - StartOf(line);
}

char16_t TSyntMemoStrings::CharAt(int index) const
{
  return index >= 1 && index <= TextLength() ? FText.At(index - 1) : char16_t(0);
}

QString TSyntMemoStrings::SubText(int index, int count) const
{
  QString text;
  SubTextInto(index, count, text);
  return text;
}

void TSyntMemoStrings::SubTextInto(int index, int count, QString& into) const
{
  int start = index - 1;
  // A start before the text shortens the count by what lies outside: index -2 with count 5 becomes
  // offset 0 with count 2. A start behind the end gives a negative count, which becomes 0.
  if (start < 0) {
    count += start;
    start = 0;
  }
  count = std::max(std::min(count, TextLength() - start), 0);
  into.resize(count);
  if (count > 0)
    FText.Copy(start, count, reinterpret_cast<char16_t*>(into.data()));
}

int TSyntMemoStrings::CaretToOffset(TPoint caret) const
{
  if (caret.Y >= Count())
    return TextLength();
  if (caret.Y < 0)
    return 0;
  // A column beyond the line's end stops in front of its break.
  return StartOf(caret.Y) + std::clamp(caret.X, 0, LineLength(caret.Y));
}

TPoint TSyntMemoStrings::OffsetToCaret(int offset) const
{
  if (offset <= 0 || Count() == 0)
    return {0, 0};
  const int line = FLines.LineOfOffset(offset);
  const int start = StartOf(line);
  const int end = EndOf(line);
  // Far enough from the line's end, the column needs no break run: while
  // no line has a long run, every run is shorter than kLongRun.
  if (!FAnyLongRun && offset < end - kLongRun)
    return {offset - start, line};
  // An offset inside the break maps to the end of the visible line: in "ab\r\n" offset 3 gives
  // column 2.
  return {std::min(offset - start, end - start - BreakRun(line)), line};
}

bool TSyntMemoStrings::IsLineBlank(int line) const
{
  if (line < 0 || line >= Count())
    return true;
  const int start = StartOf(line);
  const int end = start + LineLength(line);
  for (int i = start; i < end; ++i)
    if (!IsSpaceChar(FText.At(i)))
      return false;
  return true;
}

bool TSyntMemoStrings::HasNonAscii() const
{
  auto any = [](const char16_t* p, int n) {
    for (int i = 0; i < n; ++i)
      if (p[i] >= 128)
        return true;
    return false;
  };
  return any(FText.Part1(), FText.Part1Length()) || any(FText.Part2(), FText.Part2Length());
}

bool TSyntMemoStrings::LastLineOpen() const
{
  if (Count() == 0)
    return true;
  const int last = Count() - 1;
  // Equal lengths with and without the break mean there is no break. So "a" is open, but "a\n" is
  // not, because its last line is empty.
  return LineLength(last) > 0 && LineSpace(last) == LineLength(last);
}

int TSyntMemoStrings::CountNoTrailingEmpty() const
{
  const int count = Count();
  // "a\r\n" has two lines, of which this counts one.
  return count > 0 && LineSpace(count - 1) == 0 ? count - 1 : count;
}

TTextView TSyntMemoStrings::TextView() const
{
  return TTextView(FText.Part1(), FText.Part1Length(), FText.Part2(), FText.Part2Length());
}

const char16_t* TSyntMemoStrings::RangePointer(int offset, int count)
{
  // The offset is clamped first because the largest permitted count depends on it.
  offset = std::clamp(offset, 0, TextLength());
  count = std::clamp(count, 0, TextLength() - offset);
  return FText.RangePointer(offset, count);
}

// --------------------------------------------------------- line states

TLineState TSyntMemoStrings::LineState(int line) const
{
  return line >= 0 && line < FStates.Length() ? StateOf(line) : lsUnchanged;
}

void TSyntMemoStrings::ResetLineStates(int first, int last)
{
  // A negative or too large last means up to the final line, so 0 and -1 reset the whole text.
  if (last < 0 || last >= FStates.Length())
    last = FStates.Length() - 1;
  for (int i = std::max(first, 0); i <= last; ++i)
    SetState(i, lsUnchanged);
}

void TSyntMemoStrings::MarkLinesSaved()
{
  // Unchanged lines stay unchanged, so saved marks just the lines touched since loading or the
  // last reset.
  for (int i = 0; i < FStates.Length(); ++i)
    if (StateOf(i) != lsUnchanged)
      SetState(i, lsSaved);
}

// ---------------------------------------------------------------- undo

bool TSyntMemoStrings::Modified() const
{
  // The undone records lie at the end, so size minus redo count is the number of edits in effect.
  // With five records, two of them undone, the position is 3, and the text is unmodified if it was
  // saved at 3.
  return FForcedModified || int(FUndo.size()) - FRedoCount != FSavedPosition;
}

void TSyntMemoStrings::SetModified(bool value)
{
  TModifiedWatch watch(*this);
  if (value) {
    FForcedModified = true;
    return;
  }
  // Declaring the text unmodified also discards its history, whereas MarkSaved keeps the records,
  // so that undoing past the save shows as modified again.
  FForcedModified = false;
  FUndo.clear();
  FRedoCount = 0;
  FSavedPosition = 0;
  MarkLinesSaved();
}

void TSyntMemoStrings::MarkSaved()
{
  TModifiedWatch watch(*this);
  FSavedPosition = int(FUndo.size()) - FRedoCount;
  FForcedModified = false;
}

void TSyntMemoStrings::ClearUndo()
{
  TModifiedWatch watch(*this);
  FUndo.clear();
  FRedoCount = 0;
  FSavedPosition = 0;
}

void TSyntMemoStrings::DropRedo()
{
  TModifiedWatch watch(*this);
  FUndo.erase(FUndo.end() - FRedoCount, FUndo.end());
  FRedoCount = 0;
  // The saved state was among the dropped records: no undo can reach it
  // any more, so the buffer must stay modified until the next save.
  if (int(FUndo.size()) < FSavedPosition)
    FSavedPosition = -1;
}

void TSyntMemoStrings::AddUndo(uint8_t kind, const QString& insertedText, bool caretAfter, int position, const QString& removedText)
{
  TModifiedWatch watch(*this);
  // A new edit makes the undone records unreachable. They must go before the push, because the
  // last FRedoCount records are taken to be the undone ones.
  DropRedo();
  FUndo.push_back(TUndoRec{kind, position, insertedText, removedText, caretAfter, FCurrentGroup});
  EnforceUndoLimit();
}

void TSyntMemoStrings::EnforceUndoLimit()
{
  // A limit of 0 or less means no limit.
  while (FUndoLimit > 0 && int(FUndo.size()) > FUndoLimit) {
    FUndo.pop_front();
    // Positions count from the front, so they no longer fit FSavedPosition once a record is
    // dropped there. The flag keeps the text modified until MarkSaved or SetModified(false).
    FForcedModified = true;
  }
}

void TSyntMemoStrings::SetUndoLimit(int value)
{
  TModifiedWatch watch(*this);
  FUndoLimit = value;
  // With the undone records gone first, trimming from the front cannot leave a redo count larger
  // than the number of records.
  DropRedo();
  EnforceUndoLimit();
}

void TSyntMemoStrings::SetRedoCount(int value)
{
  TModifiedWatch watch(*this);
  // Moves only the border between done and undone records; the text itself is not changed here.
  FRedoCount = std::clamp(value, 0, int(FUndo.size()));
}

void TSyntMemoStrings::BeginUndoGroup()
{
  // Only the outermost call picks a group number, so nested groups join the outer one. It is one
  // above the group of the last done record, which keeps neighbouring groups apart: after 4 comes
  // 5, after an ungrouped -1 comes 0.
  if (FGroupNesting++ == 0) {
    const int lastDone = int(FUndo.size()) - FRedoCount - 1;
    FCurrentGroup = lastDone >= 0 ? FUndo[size_t(lastDone)].Group + 1 : 0;
  }
}

void TSyntMemoStrings::EndUndoGroup()
{
  // An unmatched call is ignored, and only the outermost end returns to -1, the value for
  // ungrouped records.
  if (FGroupNesting > 0 && --FGroupNesting == 0)
    FCurrentGroup = -1;
}

// --------------------------------------------------------------- files

int TSyntMemoStrings::NarrowCodePage() const
{
  // The fallback chosen by a load outranks the configured code page and charset, so a save encodes
  // with the page that really decoded the bytes.
  if (FFallbackCodePage)
    return FFallbackCodePage;
  if (FCodePage)
    return FCodePage;
  if (FCharset == 1)
    return SystemAnsiCodePage();
  if (FCharset == 255)
    return SystemOemCodePage();
  return ResolveCodePage(CharsetToCodePage(FCharset));
}

void TSyntMemoStrings::LoadFromFile(const QString& fileName)
{
  TMemoryStream stream(ReadFileBytes(fileName));
  LoadFromStream(stream);
}

TSyntMemoStrings::TDecodeNotes TSyntMemoStrings::DecodeInto(TGapBuffer<char16_t>& out, const QByteArray& bytes, TTextFormat format)
{
  // Cleared before NarrowCodePage is asked below, otherwise the fallback of an earlier load would
  // decide how these bytes are read.
  FFallbackCodePage = 0;
  TDecodeNotes notes;
  const char* data = bytes.constData();
  const qsizetype size = bytes.size();
  switch (format) {
  case tfUnicode:
  case tfSwappedUnicode: {
    // A final byte without its partner is kept as an escape.
    notes.OddTail = notes.Escaped = size % 2 != 0;
    const qsizetype units = size / 2;
    // Seven bytes give three units and one escape for the last byte, so four in all.
    char16_t* target = out.Reset(int(units + notes.OddTail), EditSlack(units));
    for (qsizetype i = 0; i < units; ++i) {
      char16_t c;
      // Copied rather than read through a cast pointer, because the bytes need not be aligned for
      // 16-bit access.
      std::memcpy(&c, data + 2 * i, 2);
      target[i] = format == tfUnicode ? qFromLittleEndian(c) : qFromBigEndian(c);
    }
    if (notes.OddTail)
      target[units] = char16_t(kByteEscapeBase + static_cast<unsigned char>(data[size - 1]));
    return notes;
  }
  case tfUtf8:
    notes.Escaped = !DecodeUtf8(data, size, out, true);
    return notes;
  case tfAnsi:
    break;
  }
  // Narrow text: bytes the code page cannot read are kept with the
  // single-byte fallback instead of being replaced, so a save gives the
  // file back byte for byte.
  const int codePage = ResolveCodePage(NarrowCodePage());
  if (codePage == CP_UTF8) {
    // Not lossless here: invalid UTF-8 in a narrow file falls through to the single-byte decoding
    // below, which resets the buffer and starts over.
    if (DecodeUtf8(data, size, out))
      return notes;
  } else if (codePage == CP_LATIN1) {
    DecodeLatin1(data, size, out);
    return notes;
  } else {
    QString wide;
    if (NarrowToWideStrict(data, size, codePage, wide)) {
      std::copy_n(wide.utf16(), wide.size(), out.Reset(int(wide.size()), EditSlack(wide.size())));
      return notes;
    }
  }
  DecodeLatin1(data, size, out);
  FFallbackCodePage = CP_LATIN1;
  return notes;
}

void TSyntMemoStrings::LoadFromStream(TStream& stream)
{
  // The text begins at the current position, which need not be the start of the stream.
  const qint64 start = stream.Position();
  if (stream.Size() - start <= 0) {
    Clear();
    return;
  }

  TTextFormat format = tfAnsi;
  bool marked = false;
  unsigned char head[3] = {0, 0, 0};
  if (stream.Size() - start >= 2) {
    stream.ReadBuffer(head, 2);
    if (head[0] == 0xFF && head[1] == 0xFE) {
      format = tfUnicode;
      marked = true;
    } else if (head[0] == 0xFE && head[1] == 0xFF) {
      format = tfSwappedUnicode;
      marked = true;
    } else if (head[0] == 0xEF && head[1] == 0xBB && stream.Read(head + 2, 1) == 1 && head[2] == 0xBF) {
      format = tfUtf8;
      marked = true;
    }
    // The probed bytes belong to the text when they form no mark. After a mark the stream stays
    // behind it.
    if (!marked)
      stream.SetPosition(start);
  }
  // When files carry no signature, a missing mark says nothing about the format, so the one
  // already set is used instead of tfAnsi.
  if (!marked && FNoSignature)
    format = FTextFormat;
  if (OnDetectFormat)
    OnDetectFormat(this, stream, format);

  // Decode into a fresh buffer first: a failure leaves the text, its
  // formats and its lines as they were.
  const QByteArray bytes = stream.ReadRemaining();
  const int oldFallback = FFallbackCodePage;
  TGapBuffer<char16_t> text;
  TDecodeNotes notes;
  try {
    notes = DecodeInto(text, bytes, format);
  } catch (...) {
    // DecodeInto clears this field before it can fail, so it has to be put back by hand.
    FFallbackCodePage = oldFallback;
    throw;
  }
  FTextFormat = format;
  ReplaceText(std::move(text));
  FUndecodable = notes.Escaped;
  FOddTail = notes.OddTail;
  // Needs the line table of the new text, so it comes after ReplaceText.
  FLineBreakFormat = DetectLineBreaks();
  NotifyTextChange(-1, 0, 0);
}

// The CR LF, CR or LF that ends a line, as (offset, length); length 0 when
// the line ends in none of them. Other break characters (VT, FF, NEL, LS,
// PS) are text to the file formats: detection ignores them and a save
// keeps them, so converting the breaks never loses a character.
std::pair<int, int> TSyntMemoStrings::FileLineBreak(int line) const
{
  const int start = StartOf(line) + LineLength(line);
  const int end = EndOf(line);
  if (end <= start)
    return {end, 0};
  const char16_t last = FText.At(end - 1);
  // The look back for a CR stays inside this line's break run. For "ab\r\n" at offset 0 the run
  // starts at 2 and ends at 4, which gives the pair (2, 2).
  if (last == LF)
    return end - 1 > start && FText.At(end - 2) == CR ? std::pair{end - 2, 2} : std::pair{end - 1, 1};
  if (last == CR)
    return {end - 1, 1};
  return {end, 0};
}

TLineBreakFormat TSyntMemoStrings::DetectLineBreaks() const
{
  TLineBreakFormat found = lbDefault;
  bool any = false;
  for (int line = Count() - 1; line >= 0; --line) {
    const auto [at, length] = FileLineBreak(line);
    if (length == 0)
      continue;
    const TLineBreakFormat kind = length == 2 ? lbWindows : FText.At(at) == CR ? lbMac : lbUnix;
    if (!any) {
      found = kind;
      any = true;
    } else if (kind != found) {
      // Mixed breaks give lbDefault, with which SaveToStream writes the text with its breaks as
      // they are. A text without breaks gives the same.
      return lbDefault;
    }
  }
  return found;
}

void TSyntMemoStrings::SaveToStream(TStream& stream)
{
  if (!FNoSignature) {
    static const QByteArray marks[] = {QByteArray(), QByteArray("\xFF\xFE", 2), QByteArray("\xFE\xFF", 2), QByteArray("\xEF\xBB\xBF", 3)};
    // The table is indexed by the format value, so its order must follow TTextFormat; the table of
    // line breaks below depends on TLineBreakFormat in the same way.
    stream.WriteBytes(marks[FTextFormat]);
  }
  TTextWriter writer(stream, FTextFormat, NarrowCodePage(), FOddTail);
  if (FLineBreakFormat == lbDefault) {
    writer.Feed(FText.Part1(), FText.Part1Length());
    writer.Feed(FText.Part2(), FText.Part2Length());
    writer.Finish();
    return;
  }
  static const QString breaks[] = {QString(), QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")};
  const QString& lineBreak = breaks[FLineBreakFormat];
  // Lines are gathered into blocks with the chosen break; the buffer
  // itself keeps its own breaks.
  QString block;
  block.reserve(kChunk + 1024);
  for (int line = 0; line < Count(); ++line) {
    const int start = StartOf(line);
    const auto [breakAt, breakLength] = FileLineBreak(line);
    // Reaches up to the file break only, so other break characters in front of it are copied as
    // text.
    const int length = breakAt - start;
    const qsizetype at = block.size();
    block.resize(at + length);
    FText.Copy(start, length, reinterpret_cast<char16_t*>(block.data()) + at);
    // A line without a file break gets none added, so the save does not append one at the end of
    // the text.
    if (breakLength > 0)
      block += lineBreak;
    if (block.size() >= kChunk) {
      writer.Feed(Chars(block), int(block.size()));
      block.resize(0);
    }
  }
  writer.Feed(Chars(block), int(block.size()));
  writer.Finish();
}

void TSyntMemoStrings::SaveToFile(const QString& fileName)
{
  // Neither the modified state nor the line states change here; a caller that wants them updated
  // calls MarkSaved and MarkLinesSaved.
  SaveFileSafely(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

} // namespace zn
