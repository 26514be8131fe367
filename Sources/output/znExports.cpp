#include "output/znExports.h"
#include "platform/znCodePages.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntAnal.h"
#include "text/gui/znClipboardText.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace zn {

namespace {

// The text in a buffer's file encoding, without a byte-order mark.
QByteArray EncodeAs(const QString& text, TTextFormat format, int codePage)
{
  switch (format) {
  case tfUtf8:
    return text.toUtf8();
  case tfUnicode:
  case tfSwappedUnicode: {
    // Two bytes per code unit; the array may start uninitialized because the copy below fills all
    // of it.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    std::memcpy(bytes.data(), text.utf16(), size_t(bytes.size()));
    // The buffer holds UTF-16 in this machine's order (little-endian).
    if (format == tfSwappedUnicode)
      for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
  }
  case tfAnsi:
    break;
  }
  return WideToNarrow(text, codePage);
}

} // namespace

// ------------------------------------------------------------ plain text

TPlainTextSyntExport::TPlainTextSyntExport(TComponent* owner) : TComponent(owner) {}

TPlainTextSyntExport::~TPlainTextSyntExport() = default;

// Destroys the previous source. FWalkSource borrows this pointer during a walk, so replace the
// source only between exports.
void TPlainTextSyntExport::SetSource(std::unique_ptr<IExportSource> source)
{
  FSource = std::move(source);
}

// Null stands for both cases, no source set and a source whose component is gone, so callers need
// a single test.
IExportSource* TPlainTextSyntExport::LiveSource() const
{
  return FSource && FSource->Component() ? FSource.get() : nullptr;
}

// Runs no export itself: it joins what the last one left in the buffers with a header and footer
// built at the time of the call.
QString TPlainTextSyntExport::ExportData() const
{
  return GetHeader() + GetBody() + GetFooter();
}

void TPlainTextSyntExport::ExportAll()
{
  IExportSource* source = LiveSource();
  // Without a source this still runs an empty export, which clears the body of the previous one.
  ExportRange(0, source ? source->TextLength() : 0);
}

void TPlainTextSyntExport::ExportSelection()
{
  IExportSource* source = LiveSource();
  if (source && source->ColumnSelection())
    ExportBlock(source->SelRect());
  else if (source)
    ExportRange(source->SelStart(), source->SelLength());
  else
    ExportRange(0, 0);
}

void TPlainTextSyntExport::ExportRange(int start, int length)
{
  FBlockType = kRangeBlockType;
  // Comes before the source test, so a missing source gives an empty body and not the last result.
  BeginExport();
  if (LiveSource())
    Walk(start, start + length);
  EndExport();
}

// Bottom is inclusive and Right exclusive. Each row gets a line break, even one too short to reach
// the block, so the rows of the block keep their count. For columns 4 to 8, a line of 6 characters
// without tabs gives characters 4 and 5, and a line of 3 gives just the break.
void TPlainTextSyntExport::ExportBlock(const TRect& block)
{
  FBlockType = kColumnBlockType;
  BeginExport();
  if (IExportSource* source = LiveSource()) {
    const int bottom = std::min(block.Bottom, source->LineCount() - 1);
    for (int line = std::max(block.Top, 0); line <= bottom; ++line) {
      const int left = source->VisualColumnToChar(line, block.Left);
      const int right = source->VisualColumnToChar(line, block.Right);
      const int length = source->LineLength(line);
      if (left < length) {
        const int start = source->LineStart(line);
        Walk(start + left, start + std::min(right, length));
      }
      WriteLineBreak();
    }
  }
  EndExport();
}

void TPlainTextSyntExport::RunChosenExport()
{
  switch (FExportType) {
  case etAllText:
    ExportAll();
    break;
  case etSelection:
    ExportSelection();
    break;
  case etCustom:
    break;
  }
}

// From one style change to the next; a piece that crosses lines is written
// line by line with the format's own line breaks.
void TPlainTextSyntExport::Walk(int start, int end)
{
  // Callers have checked that there is a live source; the pointer is used here without a test.
  IExportSource* source = LiveSource();
  FWalkSource = source;
  start = std::max(start, 0);
  end = std::min(end, source->TextLength());
  if (source->HasAnalysis())
    source->AnalyzeUpTo(end);
  // A fresh cursor has Line -1, which makes the first Locate search for its line.
  FCursor = TLineCursor();
  ReserveFor(end - start);
  int pos = start;
  while (pos < end) {
    // NextStylePos may also move pos, past text it leaves out. With 10 to 20 hidden, a call at 10
    // sets pos to 20 and might answer 35, so the piece is 20 to 35. Hence pos is compared with end
    // again, and an answer that makes no progress ends the loop.
    const int next = std::min(NextStylePos(pos), end);
    if (pos >= end || next <= pos)
      break;
    WritePiece(pos, next);
    pos = next;
  }
  FWalkSource = nullptr;
}

void TPlainTextSyntExport::MoveCursorTo(int line)
{
  IExportSource* source = FWalkSource;
  FCursor.Line = line;
  FCursor.Start = source->LineStart(line);
  FCursor.Length = source->LineLength(line);
  // The last line has no successor; INT_MAX keeps the loop in Locate from stepping beyond it.
  FCursor.Next = line + 1 < source->LineCount() ? source->LineStart(line + 1) : INT_MAX;
}

// Pieces come in text order: the cursor moves on from line to line and
// searches only when asked about a position behind it.
TPoint TPlainTextSyntExport::Locate(int offset)
{
  if (FCursor.Line < 0 || offset < FCursor.Start) {
    const TPoint caret = FWalkSource->OffsetToCaret(offset);
    MoveCursorTo(caret.Y);
    return caret;
  }
  while (offset >= FCursor.Next)
    MoveCursorTo(FCursor.Line + 1);
  // An offset inside a line break counts as the end of its line: with a line starting at 10, 5
  // long, and the next at 17, offset 16 gives column 5.
  return {std::min(offset - FCursor.Start, FCursor.Length), FCursor.Line};
}

void TPlainTextSyntExport::WritePiece(int from, int to)
{
  IExportSource* source = FWalkSource;
  const TPoint first = Locate(from);
  // Leaves the cursor on the last line, which is why the first line's length is asked of the
  // source again below. A piece ending exactly at a line's start has last.X 0 and writes the break
  // but no text after it. A piece ending within the break stays on the first line, and the break
  // is left to the next piece.
  const TPoint last = Locate(to);
  if (first.Y == last.Y) {
    WriteLinePart(first.Y, first.X, last.X);
    return;
  }
  WriteLinePart(first.Y, first.X, source->LineLength(first.Y));
  WriteLineBreak();
  for (int line = first.Y + 1; line < last.Y; ++line) {
    WriteLinePart(line, 0, source->LineLength(line));
    WriteLineBreak();
  }
  WriteLinePart(last.Y, 0, last.X);
}

// The cursor's line is the one asked for in all but the first piece of a
// multi-line stretch, and it knows its start and length.
void TPlainTextSyntExport::WriteLinePart(int line, int from, int to)
{
  const bool known = line == FCursor.Line;
  const int length = known ? FCursor.Length : FWalkSource->LineLength(line);
  from = std::min(from, length);
  to = std::min(to, length);
  // Empty parts reach neither GetText nor WriteText.
  if (to > from)
    WriteText(GetText((known ? FCursor.Start : FWalkSource->LineStart(line)) + from, to - from));
}

int TPlainTextSyntExport::CollectStyles(int pos, TStyleEntries& list)
{
  list.clear();
  IExportSource* source = LiveSource();
  // Answering pos itself means no progress, which ends the loops in Walk and in the formatted
  // NextStylePos.
  return source ? source->GetStyleEntries(pos, list) : pos;
}

// Plain text has no style changes, so the whole range is one piece, which Walk cuts off at its
// end.
int TPlainTextSyntExport::NextStylePos(int& /*pos*/)
{
  IExportSource* source = LiveSource();
  return source ? source->TextLength() : 0;
}

void TPlainTextSyntExport::Reserve(QString& buffer, qsizetype count)
{
  const qsizetype needed = buffer.size() + count;
  // A block export reserves anew for each row; doubling keeps that from reallocating the buffer
  // every time. With capacity 1000 and 1010 needed, it becomes 2000.
  if (needed > buffer.capacity())
    buffer.reserve(std::max(needed, buffer.capacity() * 2));
}

void TPlainTextSyntExport::ReserveFor(int length)
{
  Reserve(FBody, length);
}

void TPlainTextSyntExport::BeginExport()
{
  FBody.clear();
}

void TPlainTextSyntExport::EndExport() {}

void TPlainTextSyntExport::WriteText(QStringView text)
{
  FBody += text;
}

QStringView TPlainTextSyntExport::GetText(int start, int count)
{
  // During a walk the source is already known to be alive; calls from outside one check it here.
  IExportSource* source = FWalkSource ? FWalkSource : LiveSource();
  if (source)
    source->CopyText(start, count, FPiece);
  else
    FPiece.clear();
  return FPiece;
}

void TPlainTextSyntExport::WriteLineBreak()
{
  FBody += u"\r\n";
}

QString TPlainTextSyntExport::GetHeader() const { return {}; }

QString TPlainTextSyntExport::GetBody() const { return FBody; }

QString TPlainTextSyntExport::GetFooter() const { return {}; }

void TPlainTextSyntExport::SaveToStream(TStream& stream)
{
  // With etCustom this leaves the buffers alone, so the caller's last export is written. If the
  // source is gone by then, that body is written in the system code page.
  RunChosenExport();
  IExportSource* source = LiveSource();
  stream.WriteBytes(EncodeAs(GetBody(), source ? source->TextFormat() : tfAnsi, source ? source->NarrowCodePage() : CP_ACP));
}

void TPlainTextSyntExport::SaveToFile(const QString& fileName)
{
  // SaveToStream is virtual, so each format writes its own form through this one method.
  SaveFileSafely(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TPlainTextSyntExport::CopyToClipboard()
{
  // Outside the try block, so errors of the export itself still reach the caller.
  RunChosenExport();
  // The copy is a convenience: a clipboard that refuses it loses nothing.
  try {
    PutTextOnClipboard(ExportData());
  } catch (...) {
  }
}

void TPlainTextSyntExport::PutTextOnClipboard(const QString& text) const
{
  IExportSource* source = LiveSource();
  SetClipboardText(text, source ? source->Charset() : DEFAULT_CHARSET);
  SetBlockType(FBlockType);
}

// In slices, so that a large body is never held in both forms at once.
void TPlainTextSyntExport::WriteNarrow(TStream& stream) const
{
  constexpr qsizetype kSlice = 1 << 20;
  for (const QString& part : {GetHeader(), GetBody(), GetFooter()}) {
    for (qsizetype from = 0; from < part.size();) {
      qsizetype count = std::min(kSlice, part.size() - from);
      // A surrogate pair stays in one slice.
      if (from + count < part.size() && part[from + count - 1].isHighSurrogate())
        ++count;
      stream.WriteBytes(WideToNarrow(QStringView(part).mid(from, count), CP_ACP));
      from += count;
    }
  }
}

// The exporter comes without an owner or a source; the caller holds it and sets the source before
// exporting.
std::unique_ptr<TPlainTextSyntExport> CreateExporter(const QString& format)
{
  if (format.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
    return std::make_unique<THTMLSyntExport>();
  if (format.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
    return std::make_unique<TRTFSyntExport>();
  if (format.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
    return std::make_unique<TPlainTextSyntExport>();
  return nullptr;
}

// ------------------------------------------------------- formatted base

TBaseFormattedExport::TBaseFormattedExport(TComponent* owner) : TPlainTextSyntExport(owner) {}

// Hidden text is skipped: where the styles hide the text, the collection
// moves on to the next change.
int TBaseFormattedExport::NextStylePos(int& pos)
{
  // CollectStyles refills FStyles on each round, so on return the list belongs to the final pos.
  // The loop ends at visible text, or when the collection stops advancing, as at the end of the
  // text or without a source.
  for (;;) {
    const int next = CollectStyles(pos, FStyles);
    if (next <= pos || !IsHidden())
      return next;
    pos = next;
  }
}

// The last enabled style that decides about hiding has the say.
bool TBaseFormattedExport::IsHidden() const
{
  // Entries come lowest priority first, so the search runs from the back.
  for (auto it = FStyles.rbegin(); it != FStyles.rend(); ++it)
    if (it->Style->Enabled() && it->Style->FormatFlags().testFlag(ffHidden))
      return it->Style->Hidden();
  return false;
}

QStringView TBaseFormattedExport::GetText(int start, int count)
{
  const QStringView piece = TPlainTextSyntExport::GetText(start, count);
  IExportSource* source = LiveSource();
  if (!source)
    return piece;
  // The source's own case display (an editor's) always shows; the styles'
  // case changes only with case formatting.
  const TChangeCase sourceCase = source->CharCase();
  const bool styleCases = FUseCaseFormatting || source->UseCaseFormat();
  if (sourceCase == ccNone && !styleCases)
    return piece;
  QString& text = PieceText();
  if (sourceCase != ccNone)
    text = ChangeCase(text, sourceCase);
  if (!styleCases)
    return text;
  for (const TStyleEntry& entry : FStyles) {
    const TChangeCase mode = entry.Style->Enabled() ? entry.Style->ChangeCase() : ccNone;
    if (mode == ccTitle) {
      // Only the first character of the style's range.
      if (entry.StartPos == start && !text.isEmpty())
        text[0] = QChar(WideUpperCase(text[0].unicode()));
    } else if (mode != ccNone) {
      text = ChangeCase(text, mode);
    }
  }
  return text;
}

} // namespace zn
