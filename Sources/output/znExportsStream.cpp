#include "output/znExportsStream.h"
#include "output/znExportsTextSource.h"
#include "platform/znCodePages.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include <QByteArray>
#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

namespace zn {

namespace {

// Bytes for the stream, gathered in one block of kBlock bytes that is
// written whenever the next piece might not fit. Invariant: FUsed <= kBlock.
class TStreamSink
{
public:
  static constexpr size_t kBlock = 1 << 20;

  explicit TStreamSink(TStream& stream) : FStream(stream), FData(new char[kBlock]) {}
  // Room for count bytes (at most kBlock); Commit says how many were used.
  char* Room(size_t count)
  {
    assert(count <= kBlock);
    if (FUsed + count > kBlock)
      Flush();
    return FData.get() + FUsed;
  }
  void Commit(char* end)
  {
    FUsed = size_t(end - FData.get());
    assert(FUsed <= kBlock);
  }
  void Append(const char* bytes, size_t count)
  {
    char* to = Room(count);
    std::memcpy(to, bytes, count);
    Commit(to + count);
  }
  void Flush()
  {
    if (FUsed > 0)
      FStream.WriteBuffer(FData.get(), qint64(FUsed));
    FUsed = 0;
  }

private:
  TStream& FStream;
  std::unique_ptr<char[]> FData;
  size_t FUsed = 0;
};

// Bytes kept in memory, for a body whose header can only be written after
// it. Invariant: FUsed <= FData.size(); the bytes past FUsed are room.
class TBufferSink
{
public:
  explicit TBufferSink(qsizetype expected) { FData.resize(std::max<qsizetype>(expected, 1 << 16)); }
  char* Room(size_t count)
  {
    if (FUsed + qsizetype(count) > FData.size())
      FData.resize(std::max(FUsed + qsizetype(count), FData.size() * 2));
    return FData.data() + FUsed;
  }
  void Commit(char* end)
  {
    FUsed = end - FData.data();
    assert(FUsed <= FData.size());
  }
  void Append(const char* bytes, size_t count)
  {
    char* to = Room(count);
    std::memcpy(to, bytes, count);
    Commit(to + count);
  }
  // The bytes gathered, without the room behind them.
  QByteArrayView Data() const { return QByteArrayView(FData.constData(), FUsed); }

private:
  QByteArray FData;
  qsizetype FUsed = 0;
};

// A piece is escaped in slices, so that the room one slice needs stays far
// below a sink's block.
constexpr qsizetype kSlice = 4096;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char* PutDecimal(char* to, uint value)
{
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (n)
    *to++ = digits[--n];
  return to;
}

char* PutLiteral(char* to, const char* text)
{
  const size_t n = std::strlen(text);
  std::memcpy(to, text, n);
  return to + n;
}

// What HTML makes of an ASCII character.
enum THtmlAscii : uint8_t { haPlain, haSpace, haEntity };
constexpr std::array<THtmlAscii, 128> kHtmlAscii = [] {
  std::array<THtmlAscii, 128> kinds{};
  kinds[' '] = haSpace;
  kinds['&'] = kinds['<'] = kinds['>'] = haEntity;
  return kinds;
}();

// The HTML escapes of a line part, as THTMLSyntExport::WriteText writes
// them, in UTF-8: characters 128 to 255 the code page writes are two bytes,
// everything above is a numeric reference.
template <class Sink>
void EscapeHtml(const char16_t* p, qsizetype n, const bool* encodable, Sink& sink)
{
  bool afterSpace = false;
  for (qsizetype from = 0; from < n;) {
    qsizetype to = std::min(n, from + kSlice);
    // A surrogate pair stays in one slice.
    if (to < n && IsHighSurrogate(p[to - 1]))
      ++to;
    // "&#1114111;" is the longest escape: 10 bytes for two units.
    char* out = sink.Room(size_t(to - from) * 8 + 8);
    for (qsizetype i = from; i < to; ++i) {
      // Most characters of source code are written as they are.
      const qsizetype run = i;
      while (i < to && p[i] < 128 && kHtmlAscii[p[i]] == haPlain)
        *out++ = char(p[i++]);
      if (i > run)
        afterSpace = false;
      if (i == to)
        break;
      const char16_t c = p[i];
      if (c == u' ') {
        out = afterSpace ? PutLiteral(out, "&nbsp;") : (*out = ' ', out + 1);
        afterSpace = true;
        continue;
      }
      afterSpace = false;
      if (c < 128) {
        out = PutLiteral(out, c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : "&gt;");
        continue;
      }
      if (c < 256 && encodable[c - 128]) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
        continue;
      }
      uint code = c;
      if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(p[i + 1])) {
        code = 0x10000 + ((uint(c) - 0xD800) << 10) + (uint(p[i + 1]) - 0xDC00);
        ++i;
      }
      out = PutLiteral(out, "&#");
      out = PutDecimal(out, code);
      *out++ = ';';
    }
    sink.Commit(out);
    from = to;
  }
}

// The RTF escapes of a line part, as TRTFSyntExport::WriteText writes
// them; every character that is not one byte of the code page is a Unicode
// escape.
template <class Sink>
void EscapeRtf(const char16_t* p, qsizetype n, const bool* singleByte, Sink& sink)
{
  for (qsizetype from = 0; from < n;) {
    const qsizetype to = std::min(n, from + kSlice);
    // "\u65535  " is the longest escape.
    char* out = sink.Room(size_t(to - from) * 10);
    for (qsizetype i = from; i < to; ++i) {
      const char16_t c = p[i];
      if (c > 255 || (c >= 128 && !singleByte[c - 128])) {
        out = PutLiteral(out, "\\u");
        out = PutDecimal(out, c);
        out = PutLiteral(out, "  ");
      } else if (c == u'\t') {
        out = PutLiteral(out, "\\tab ");
      } else if (c == u'\\' || c == u'{' || c == u'}') {
        *out++ = '\\';
        *out++ = char(c);
      } else {
        // Below 128 here: a character of 128 to 255 that is one byte is
        // not UTF-8, whose code pages alone are streamed.
        *out++ = char(c);
      }
    }
    sink.Commit(out);
    from = to;
  }
}

// What the walk keeps of a style: its opening tag and whether it hides
// text.
struct TStyleInfo
{
  TSyntaxFormat* Style = nullptr;
  QByteArray Tag;
  // -1: the style has no say about hiding; otherwise whether it hides.
  int Hides = -1;
};

} // namespace

// The general walk, with its searches and virtual steps replaced by cursors
// over the lines, the tokens and the styled ranges. Positions only grow
// during a walk; every cursor relies on that.
class TExportStreamer
{
public:
  explicit TExportStreamer(TBaseFormattedExport& exporter)
    : FExporter(exporter), FSource(static_cast<TTextSourceExportSource&>(*exporter.LiveSource())),
      FLines(FSource.TextSource()->Lines())
  {
  }

  static bool Applies(const TPlainTextSyntExport& exporter);
  // The RTF formatting of styles, and the control words that change the
  // current formatting to a given one.
  static void RtfCompose(const TRTFSyntExport& rtf, const TStyleEntries& styles, TRTFSyntExport::TRtfFont& font,
                         TColor& background);
  static QString RtfChange(TRTFSyntExport& rtf, const TRTFSyntExport::TRtfFont& font, TColor background);
  void StreamHtml(THTMLSyntExport& html, TStream& stream);
  void StreamRtf(TRTFSyntExport& rtf, TStream& stream);

private:
  // Prepares the walk over the whole text: analysis complete, the text in
  // one piece of memory, the cursors at the start.
  void Prepare();
  // The styles at pos and the next change after it, as
  // AnalysisStyleEntries answers them.
  int StylesAt(int pos);
  int RangeStylesAt(int pos, int next);
  int TokenStyleAt(int pos, int next);
  const TStyleInfo& Info(TSyntaxFormat* style);
  bool IsHidden();
  // TBaseFormattedExport::NextStylePos: hidden stretches are skipped.
  int NextStylePos(int& pos);
  TPoint Locate(int offset);
  void MoveLineTo(int line);
  template <class Format> void Walk(Format& format);
  template <class Format> void WritePiece(Format& format, int from, int to);
  template <class Format> void WriteLinePart(Format& format, int line, int from, int to);

  TBaseFormattedExport& FExporter;
  TTextSourceExportSource& FSource;
  TSyntMemoStrings& FLines;
  TClientSyntAnalyzer* FAnalysis = nullptr;
  const char16_t* FText = nullptr;
  int FLength = 0;
  bool FRangeStyles = true;

  // The line the walk is on: [FLineStart, FLineNext) with FLineLength
  // characters before its break.
  int FLine = 0;
  int FLineStart = 0;
  int FLineLength = 0;
  int FLineNext = INT_MAX;
  int FLineCount = 0;

  // The first token that ends after the last position asked about, and
  // its fields while FToken < FTokenCount.
  int FToken = 0;
  int FTokenCount = 0;
  int FTokenStart = 0;
  int FTokenEnd = 0;
  const TRuleCollectionItem* FTokenRule = nullptr;
  void LoadToken();
  // The styled ranges at the last position asked about hold, in this
  // order, from FRangeFrom up to FRangeUntil.
  std::vector<TSyntStyleSpan> FRangeSpans;
  int FRangeFrom = 0;
  int FRangeUntil = -1;
  int FRangeChange = -1;
  std::vector<TSyntStyleSpan> FScratch;

  // The styles at the current position, lowest priority first.
  std::vector<const TStyleInfo*> FInfos;
  // Those of the styled ranges in FRangeSpans.
  std::vector<const TStyleInfo*> FRangeInfos;
  std::vector<std::unique_ptr<TStyleInfo>> FKnown;
  // Some style met so far hides text.
  bool FAnyHides = false;
  // The style of a token rule, by the rule's address: most pieces are
  // tokens, and a text has a few dozen rules. A slot whose rule is another
  // one is asked again.
  struct TRuleSlot
  {
    const TRuleCollectionItem* Rule = nullptr;
    const TStyleInfo* Info = nullptr;
  };
  std::array<TRuleSlot, 256> FRuleSlots{};
  const TStyleInfo* RuleInfo(const TRuleCollectionItem* rule);
};

bool TExportStreamer::Applies(const TPlainTextSyntExport& exporter)
{
  const std::type_info& type = typeid(exporter);
  if (type != typeid(THTMLSyntExport) && type != typeid(TRTFSyntExport))
    return false;
  const IExportSource* source = exporter.LiveSource();
  if (!source || typeid(*source) != typeid(TTextSourceExportSource))
    return false;
  const auto& formatted = static_cast<const TBaseFormattedExport&>(exporter);
  return !formatted.UseCaseFormatting() && !source->UseCaseFormat() && source->CharCase() == ccNone
    && ResolveCodePage(CP_ACP) == CP_UTF8;
}

void TExportStreamer::Prepare()
{
  FLength = FSource.TextLength();
  if (FSource.HasAnalysis())
    FSource.AnalyzeUpTo(FLength);
  FAnalysis = FSource.HasAnalysis() ? FSource.TextSource()->SyntClient() : nullptr;
  FRangeStyles = FSource.RangeHighlight();
  FText = FLength > 0 ? FLines.RangePointer(0, FLength) : nullptr;
  FTokenCount = FAnalysis ? FAnalysis->TokenCount() : 0;
  FToken = 0;
  LoadToken();
  FLineCount = FLines.Count();
  if (FLineCount > 0)
    MoveLineTo(0);
}

int TExportStreamer::RangeStylesAt(int pos, int next)
{
  if (pos < FRangeFrom || pos >= FRangeUntil) {
    // Until the next change the same ranges of every layer hold.
    FRangeSpans.clear();
    FRangeChange = FAnalysis->StyledRangesAt(pos, FRangeSpans, false);
    FRangeFrom = pos;
    FRangeUntil = FRangeChange > pos ? FRangeChange : INT_MAX;
    FRangeInfos.clear();
    for (const TSyntStyleSpan& span : FRangeSpans)
      FRangeInfos.push_back(&Info(span.Style));
  }
  if (!FRangeInfos.empty())
    FInfos.insert(FInfos.end(), FRangeInfos.begin(), FRangeInfos.end());
  return FRangeChange > pos ? std::min(next, FRangeChange) : next;
}

void TExportStreamer::LoadToken()
{
  if (FToken >= FTokenCount)
    return;
  const TSyntToken& token = FAnalysis->Tags(FToken);
  FTokenStart = token.StartPos;
  FTokenEnd = token.EndPos;
  FTokenRule = token.Rule;
}

int TExportStreamer::TokenStyleAt(int pos, int next)
{
  while (FToken < FTokenCount && FTokenEnd <= pos) {
    ++FToken;
    LoadToken();
  }
  int change = -1;
  if (FToken < FTokenCount) {
    if (pos < FTokenStart) {
      change = FTokenStart;
    } else {
      if (const TStyleInfo* info = FTokenRule ? RuleInfo(FTokenRule) : nullptr)
        FInfos.push_back(info);
      change = FTokenEnd;
    }
  } else {
    // Past the tokens the analysis answers from what it kept of the tokens
    // before an edit.
    FScratch.clear();
    change = FAnalysis->TokenStyleAt(pos, FScratch);
    for (const TSyntStyleSpan& span : FScratch)
      FInfos.push_back(&Info(span.Style));
  }
  return change > pos ? std::min(next, change) : next;
}

int TExportStreamer::StylesAt(int pos)
{
  FInfos.clear();
  if (!FAnalysis)
    return FLength;
  int next = FLength;
  if (FRangeStyles)
    next = RangeStylesAt(pos, next);
  return TokenStyleAt(pos, next);
}

const TStyleInfo& TExportStreamer::Info(TSyntaxFormat* style)
{
  // A text meets a few dozen styles; the last one found is the likeliest.
  for (auto it = FKnown.rbegin(); it != FKnown.rend(); ++it)
    if ((*it)->Style == style)
      return **it;
  auto info = std::make_unique<TStyleInfo>();
  info->Style = style;
  info->Tag = QStringLiteral("<SPAN id=\"%1\">").arg(THTMLSyntExport::StyleId(style->DisplayName())).toUtf8();
  if (style->Enabled() && style->FormatFlags().testFlag(ffHidden))
    info->Hides = style->Hidden() ? 1 : 0;
  FAnyHides = FAnyHides || info->Hides == 1;
  FKnown.push_back(std::move(info));
  return *FKnown.back();
}

const TStyleInfo* TExportStreamer::RuleInfo(const TRuleCollectionItem* rule)
{
  TRuleSlot& slot = FRuleSlots[(quintptr(rule) >> 4) % FRuleSlots.size()];
  if (slot.Rule != rule) {
    TSyntaxFormat* style = rule->Style();
    slot = {rule, style ? &Info(style) : nullptr};
  }
  return slot.Info;
}

// As TBaseFormattedExport::IsHidden: the last style with a say decides.
bool TExportStreamer::IsHidden()
{
  if (!FAnyHides)
    return false;
  for (auto it = FInfos.rbegin(); it != FInfos.rend(); ++it)
    if ((*it)->Hides >= 0)
      return (*it)->Hides == 1;
  return false;
}

int TExportStreamer::NextStylePos(int& pos)
{
  for (;;) {
    const int next = StylesAt(pos);
    if (!IsHidden() || next <= pos)
      return next;
    pos = next;
  }
}

void TExportStreamer::MoveLineTo(int line)
{
  FLine = line;
  FLineStart = std::max(FLines.LineStart(line) - 1, 0);
  FLineLength = FLines.LineLength(line);
  FLineNext = line + 1 < FLineCount ? FLines.LineStart(line + 1) - 1 : INT_MAX;
}

TPoint TExportStreamer::Locate(int offset)
{
  while (offset >= FLineNext)
    MoveLineTo(FLine + 1);
  return {std::min(offset - FLineStart, FLineLength), FLine};
}

template <class Format> void TExportStreamer::WriteLinePart(Format& format, int line, int from, int to)
{
  assert(line == FLine);
  (void)line;
  to = std::min(to, FLineLength);
  if (to > from)
    format.Text(FText + FLineStart + from, to - from);
}

// A piece that crosses lines is written line by line with the format's
// own line breaks, as the general walk writes it.
template <class Format> void TExportStreamer::WritePiece(Format& format, int from, int to)
{
  const TPoint first = Locate(from);
  if (to < FLineNext) {
    WriteLinePart(format, first.Y, first.X, std::min(to - FLineStart, FLineLength));
    return;
  }
  WriteLinePart(format, first.Y, first.X, FLineLength);
  format.LineBreak();
  MoveLineTo(FLine + 1);
  while (to >= FLineNext) {
    WriteLinePart(format, FLine, 0, FLineLength);
    format.LineBreak();
    MoveLineTo(FLine + 1);
  }
  WriteLinePart(format, FLine, 0, std::min(to - FLineStart, FLineLength));
}

// TPlainTextSyntExport::Walk over the whole text, with the steps of the
// format: Collect before the styles of a piece are collected, Open after.
template <class Format> void TExportStreamer::Walk(Format& format)
{
  Prepare();
  int pos = 0;
  while (pos < FLength) {
    format.Collect();
    const int next = std::min(NextStylePos(pos), FLength);
    format.Open(FInfos);
    if (pos >= FLength || next <= pos)
      break;
    WritePiece(format, pos, next);
    pos = next;
  }
}

namespace {

// The HTML steps: spans closed before and opened after each collection.
struct THtmlFormat
{
  TStreamSink& Sink;
  const bool* Encodable;
  size_t OpenSpans = 0;

  void Collect() { Close(); }
  void Close()
  {
    static constexpr char kClose[] = "</span>";
    for (; OpenSpans > 0; --OpenSpans)
      Sink.Append(kClose, sizeof kClose - 1);
  }
  void Open(const std::vector<const TStyleInfo*>& infos)
  {
    for (const TStyleInfo* info : infos)
      Sink.Append(info->Tag.constData(), size_t(info->Tag.size()));
    OpenSpans = infos.size();
  }
  void Text(const char16_t* p, qsizetype n) { EscapeHtml(p, n, Encodable, Sink); }
  void LineBreak() { Sink.Append("<br>\r\n", 6); }
};

} // namespace

void TExportStreamer::StreamHtml(THTMLSyntExport& html, TStream& stream)
{
  html.BeginExport();
  stream.WriteBytes(WideToNarrow(html.GetHeader(), CP_ACP));
  TStreamSink sink(stream);
  THtmlFormat format{sink, html.FEncodable};
  Walk(format);
  format.Close();
  sink.Flush();
  html.StyleList().clear();
  stream.WriteBytes(WideToNarrow(html.GetFooter(), CP_ACP));
}

namespace {

// The RTF steps: the composed formatting after each collection.
struct TRtfFormat
{
  TRTFSyntExport& Rtf;
  TBufferSink& Sink;
  const bool* SingleByte;
  bool HasLine;

  // The formatting of each list of styles met, composed once; and the
  // list whose formatting is the current one.
  struct TComposed
  {
    TRTFSyntExport::TRtfFont Font;
    TColor Background = 0;
  };
  std::map<std::vector<const TStyleInfo*>, TComposed> Composed;
  std::vector<const TStyleInfo*> Current;
  bool HasCurrent = false;
  TStyleEntries Styles;

  void Collect() {}
  void Open(const std::vector<const TStyleInfo*>& infos);
  void Text(const char16_t* p, qsizetype n)
  {
    HasLine = true;
    EscapeRtf(p, n, SingleByte, Sink);
  }
  void LineBreak()
  {
    Sink.Append("\r\n\\par ", 7);
    HasLine = true;
  }
  void AppendChange(const QString& change)
  {
    if (change.isEmpty())
      return;
    const QByteArray bytes = change.toUtf8();
    Sink.Append(bytes.constData(), size_t(bytes.size()));
    HasLine = true;
  }
};

} // namespace

// The same styles give the same formatting: where they are those of the
// current one nothing changes, and each list is composed only once
// (composing needs only the styles, not where they start and end).
void TRtfFormat::Open(const std::vector<const TStyleInfo*>& infos)
{
  if (HasCurrent && infos == Current)
    return;
  Current = infos;
  HasCurrent = true;
  auto found = Composed.find(infos);
  if (found == Composed.end()) {
    Styles.clear();
    for (const TStyleInfo* info : infos)
      Styles.push_back({info->Style, 0, 0});
    TComposed composed;
    TExportStreamer::RtfCompose(Rtf, Styles, composed.Font, composed.Background);
    found = Composed.emplace(infos, std::move(composed)).first;
  }
  AppendChange(TExportStreamer::RtfChange(Rtf, found->second.Font, found->second.Background));
}

void TExportStreamer::RtfCompose(const TRTFSyntExport& rtf, const TStyleEntries& styles, TRTFSyntExport::TRtfFont& font,
                                 TColor& background)
{
  rtf.ComposeFormatting(styles, font, background);
}

QString TExportStreamer::RtfChange(TRTFSyntExport& rtf, const TRTFSyntExport::TRtfFont& font, TColor background)
{
  return rtf.FormattingChange(font, background);
}

// The body is kept as bytes: the header's tables grow with it.
void TExportStreamer::StreamRtf(TRTFSyntExport& rtf, TStream& stream)
{
  rtf.BeginExport();
  TBufferSink sink(qsizetype(FSource.TextLength()) * 2);
  TRtfFormat format{rtf, sink, rtf.FSingleByte, rtf.FHasRtfLine};
  // What BeginExport wrote: the editor's own formatting.
  const QByteArray start = rtf.FRtf.toUtf8();
  sink.Append(start.constData(), size_t(start.size()));
  rtf.FRtf.clear();
  Walk(format);
  rtf.FHasRtfLine = false;
  stream.WriteBytes(WideToNarrow(rtf.GetHeader(), CP_ACP));
  stream.WriteBuffer(sink.Data().data(), sink.Data().size());
  if (format.HasLine)
    stream.WriteBuffer("\r\n", 2);
  stream.WriteBytes(WideToNarrow(rtf.GetFooter(), CP_ACP));
}

bool CanStreamExport(const TPlainTextSyntExport& exporter) { return TExportStreamer::Applies(exporter); }

void SaveAllToStream(TPlainTextSyntExport& exporter, TStream& stream)
{
  if (!CanStreamExport(exporter)) {
    exporter.SetExportType(etAllText);
    exporter.SaveToStream(stream);
    return;
  }
  auto& formatted = static_cast<TBaseFormattedExport&>(exporter);
  TExportStreamer streamer(formatted);
  if (auto* html = qobject_cast<THTMLSyntExport*>(&exporter))
    streamer.StreamHtml(*html, stream);
  else
    streamer.StreamRtf(static_cast<TRTFSyntExport&>(exporter), stream);
}

} // namespace zn
