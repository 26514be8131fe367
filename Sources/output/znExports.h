#pragma once
// Exporters: the text of an editor, or a part of it, as plain text, an HTML
// page or an RTF document with the highlighting of the screen. Each walks
// its range from one style change to the next, asking its source which
// styles apply there (the entries painting uses), and writes text and
// formatting into buffers from which header, body and footer are put
// together.
#include "output/znExportSource.h"
#include "platform/znPersistent.h"
#include "platform/znStream.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zn {

namespace ExportTypes {
Q_NAMESPACE
// What SaveToStream and CopyToClipboard export first; etCustom exports
// nothing, so they use the caller's own last export.
enum TExportType : uint8_t { etCustom, etAllText, etSelection };
Q_ENUM_NS(TExportType)
} // namespace ExportTypes
using namespace ExportTypes;

// Plain text: the body is the text with CR LF between lines.
class TPlainTextSyntExport : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TCustomSyntaxMemo* SyntMemo READ SyntMemo WRITE SetSyntMemo STORED false)
  Q_PROPERTY(zn::ExportTypes::TExportType ExportType READ ExportType WRITE SetExportType STORED true)
  Q_CLASSINFO("default:ExportType", "etCustom")

public:
  // The clipboard's block type after a range and after a column block.
  static constexpr uint8_t kRangeBlockType = 3;
  static constexpr uint8_t kColumnBlockType = 2;

  Q_INVOKABLE explicit TPlainTextSyntExport(zn::TComponent* owner = nullptr);
  ~TPlainTextSyntExport() override;

  // The editor (or text source) exported from; owned. Without one, or once
  // its component is destroyed, exports are empty.
  IExportSource* Source() const { return FSource.get(); }
  void SetSource(std::unique_ptr<IExportSource> source);
  // The editor exported from: null when the source is no editor or the
  // editor was destroyed. Setting it makes its export source.
  TCustomSyntaxMemo* SyntMemo() const;
  void SetSyntMemo(TCustomSyntaxMemo* value);

  TExportType ExportType() const { return FExportType; }
  void SetExportType(TExportType value) { FExportType = value; }
  // Header, body and footer of the last export.
  QString ExportData() const;
  uint8_t BlockType() const { return FBlockType; }

  void ExportAll();
  void ExportSelection();
  void ExportRange(int start, int length);
  void ExportBlock(const TRect& block);
  // Creates (replaces) the file; errors pass to the caller and leave an
  // existing file as it was.
  void SaveToFile(const QString& fileName);

  // -- overridable steps
  virtual int CollectStyles(int pos, TStyleEntries& list);
  // pos may move forward past text that is left out; answers the next
  // style change after it.
  virtual int NextStylePos(int& pos);
  virtual void BeginExport();
  virtual void EndExport();
  virtual void WriteText(QStringView text);
  // The text of a piece, as it is to be written; the view lasts until the
  // next call.
  virtual QStringView GetText(int start, int count);
  virtual void WriteLineBreak();
  virtual QString GetHeader() const;
  virtual QString GetBody() const;
  virtual QString GetFooter() const;
  virtual void SaveToStream(TStream& stream);
  virtual void CopyToClipboard();

protected:
  // A source whose component still exists.
  IExportSource* LiveSource() const;
  // Runs the export ExportType chooses.
  void RunChosenExport();
  // The lines buffer: the body of a plain or HTML export, the unformatted
  // text beside an RTF one.
  const QString& PlainBody() const { return FBody; }
  QString& Body() { return FBody; }
  // The buffer GetText fills.
  QString& PieceText() { return FPiece; }
  // Clipboard forms of the plain text: 8-bit in the editor's charset,
  // UTF-16, and the block-type byte.
  void PutTextOnClipboard(const QString& text) const;
  // Header, body and footer as 8-bit text in the system code page.
  void WriteNarrow(TStream& stream) const;
  // Makes room in the buffers for the export of length more characters.
  virtual void ReserveFor(int length);
  // Room for at least count more characters, growing geometrically.
  static void Reserve(QString& buffer, qsizetype count);

private:
  // The line the walk is on, so that consecutive pieces find their lines
  // without a search.
  struct TLineCursor
  {
    int Line = -1;
    int Start = 0;
    int Length = 0;
    int Next = 0;
  };

  // The streamed export reads the source and the buffers' state directly.
  friend class TExportStreamer;

  void Walk(int start, int end);
  void WritePiece(int from, int to);
  void WriteLinePart(int line, int from, int to);
  TPoint Locate(int offset);
  void MoveCursorTo(int line);

  std::unique_ptr<IExportSource> FSource;
  // The source during a walk, checked alive once when the walk starts.
  IExportSource* FWalkSource = nullptr;
  TLineCursor FCursor;
  TExportType FExportType = etCustom;
  uint8_t FBlockType = kRangeBlockType;
  // The lines of the body, joined with CR LF.
  QString FBody;
  // The last piece read from the source.
  QString FPiece;
};

// Formatted exports: the styles at the current position and the case
// formatting of the text.
class TBaseFormattedExport : public TPlainTextSyntExport
{
  Q_OBJECT
  Q_PROPERTY(bool UseCaseFormatting READ UseCaseFormatting WRITE SetUseCaseFormatting STORED true)
  Q_CLASSINFO("default:UseCaseFormatting", "False")

public:
  Q_INVOKABLE explicit TBaseFormattedExport(zn::TComponent* owner = nullptr);

  bool UseCaseFormatting() const { return FUseCaseFormatting; }
  void SetUseCaseFormatting(bool value) { FUseCaseFormatting = value; }
  const TStyleEntries& Styles() const { return FStyles; }

  int NextStylePos(int& pos) override;
  QStringView GetText(int start, int count) override;

protected:
  TStyleEntries& StyleList() { return FStyles; }


private:
  bool IsHidden() const;

  bool FUseCaseFormatting = false;
  TStyleEntries FStyles;
};

// An HTML 4.01 page: one style-sheet rule per lexer style, the text in
// spans named after the styles.
class THTMLSyntExport : public TBaseFormattedExport
{
  Q_OBJECT
public:
  Q_INVOKABLE explicit THTMLSyntExport(zn::TComponent* owner = nullptr);

  // The style's display name with everything but ASCII letters, digits
  // and "_" made "_".
  static QString StyleId(const QString& displayName);
  // The style-sheet declarations of a style.
  static QString StyleRule(const TSyntaxFormat& style);
  // "#RRGGBB", system colours resolved.
  static QString HtmlColor(TColor color);
  // The name a page declares its 8-bit code page by.
  static QString CharsetName(int codePage);

  int NextStylePos(int& pos) override;
  void BeginExport() override;
  void EndExport() override;
  void WriteText(QStringView text) override;
  void WriteLineBreak() override;
  QString GetHeader() const override;
  QString GetFooter() const override;
  void SaveToStream(TStream& stream) override;

protected:
  void ReserveFor(int length) override;

private:
  friend class TExportStreamer;

  QStringList StyleSheet() const;
  void CloseSpans();
  const QString& OpeningTag(const TSyntaxFormat* style);

  // The opening span tag of each style met in this export.
  std::vector<std::pair<const TSyntaxFormat*, QString>> FTags;
  // Characters 128 to 255 that the system code page can write.
  bool FEncodable[128] = {};
};

// An RTF document: font and colour tables, the text with formatting
// changes where the composed style changes.
class TRTFSyntExport : public TBaseFormattedExport
{
  Q_OBJECT
public:
  // A font as the document writes it (colour as RGB).
  struct TRtfFont
  {
    QString Name;
    int Size = 0;
    TColor Color = 0;
    TFontStyles Style;
  };

  Q_INVOKABLE explicit TRTFSyntExport(zn::TComponent* owner = nullptr);

  const QStringList& FontTable() const { return FFonts; }
  // ExportData as the clipboard holds it: 8-bit text, zero-terminated.
  QByteArray ClipboardRtf() const;
  const std::vector<TColor>& ColorTable() const { return FColors; }

  int NextStylePos(int& pos) override;
  void BeginExport() override;
  void WriteText(QStringView text) override;
  void WriteLineBreak() override;
  QString GetHeader() const override;
  QString GetBody() const override;
  QString GetFooter() const override;
  void SaveToStream(TStream& stream) override;
  void CopyToClipboard() override;

protected:
  void ReserveFor(int length) override;

private:
  friend class TExportStreamer;

  static void ApplyStyle(const TSyntaxFormat* style, TRtfFont& font, TColor& background);
  // The editor's font and colour with the default style and then styles
  // laid over them.
  void ComposeFormatting(const TStyleEntries& styles, TRtfFont& font, TColor& background) const;
  void WriteFormatting(const TRtfFont& font, TColor background);
  // The control words that change the current formatting to font and
  // background (empty when nothing changes); they become the current ones.
  QString FormattingChange(const TRtfFont& font, TColor background);
  int ColorIndex(TColor rgb);
  int FontIndex(const QString& name);
  void AppendRtf(QStringView text);

  QStringList FFonts;
  std::vector<TColor> FColors;
  // What every composition starts from, fixed for one export.
  TRtfFont FEditorFont;
  TColor FEditorBackground = 0;
  const TSyntaxFormat* FDefaultStyle = nullptr;
  TRtfFont FCurrentFont;
  TColor FCurrentBackground = 0;
  // The RTF lines, each started by a line break after the first.
  QString FRtf;
  bool FHasRtfLine = false;
  // Characters 128 to 255 that the system code page writes as one byte.
  bool FSingleByte[128] = {};
};

// The RTF of an editor's selection, 8-bit and zero-terminated as the
// clipboard holds it. Editors copy it with Copy As RTF; it is installed for
// them whenever the exporters are part of the program.
QByteArray SelectionToRtf(TCustomSyntaxMemo& memo);

// A new exporter for the format "html", "rtf" or "txt" (any case); null for
// any other.
std::unique_ptr<TPlainTextSyntExport> CreateExporter(const QString& format);

} // namespace zn
