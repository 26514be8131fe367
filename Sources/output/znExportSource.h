#pragma once
// What the exporters read of an editor: its text and lines, the selection,
// its look, and the style entries its painting composes. An editor and a
// bare text source each answer through an adapter, so exports run the same
// with or without a window.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoPlugins.h"
#include "editor/znSyntMemoStyles.h"
#include "platform/znColors.h"
#include "platform/znFont.h"
#include "platform/znTypes.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <QObject>
#include <QString>

namespace zn {

class TSyntAnalyzer;

// Offsets are 0-based UTF-16 code units; lines are 0-based.
class IExportSource
{
public:
  virtual ~IExportSource() = default;

  // The component read from, or null once it was destroyed: an exporter
  // whose source is gone exports nothing.
  virtual QObject* Component() const = 0;

  virtual int TextLength() const = 0;
  // The column of the next tab stop after column: every tabSize columns,
  // unless the source has tab stops of its own (an editor's tab list).
  virtual int NextTabStop(int column, int tabSize) const { return (column / tabSize + 1) * tabSize; }
  // The most columns one tab can span.
  virtual int WidestTab(int tabSize) const { return tabSize; }
  virtual QString Text(int offset, int count) const = 0;
  // Text into a string the exporter keeps, so that the walk allocates
  // nothing per piece.
  virtual void CopyText(int offset, int count, QString& into) const { into = Text(offset, count); }
  virtual int LineCount() const = 0;
  virtual int LineStart(int line) const = 0;
  // Without the line break.
  virtual int LineLength(int line) const = 0;
  // X is clamped to the line's length.
  virtual TPoint OffsetToCaret(int offset) const = 0;
  virtual int CaretToOffset(TPoint caret) const = 0;
  // The character index of a visual column, tabs expanded; beyond the end
  // of the line each column is one character.
  virtual int VisualColumnToChar(int line, int column) const = 0;

  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  // The selection is a column block (then SelRect holds it: visual
  // columns Left to Right, Right excluded, lines Top to Bottom).
  virtual bool ColumnSelection() const = 0;
  virtual TRect SelRect() const = 0;

  virtual TFont Font() const = 0;
  virtual TColor Color() const = 0;
  // The case the editor displays its text in.
  virtual TChangeCase CharCase() const = 0;
  // The editor applies case formatting to exports by itself.
  virtual bool UseCaseFormat() const = 0;
  virtual int Charset() const = 0;
  // The encoding of the text buffer, for plain-text files.
  virtual TTextFormat TextFormat() const = 0;
  virtual int NarrowCodePage() const = 0;

  // An analysis object is present (then Lexer is its lexer).
  virtual bool HasAnalysis() const = 0;
  virtual TSyntAnalyzer* Lexer() const = 0;
  virtual void AnalyzeUpTo(int pos) = 0;
  // Replaces entries by the styles painting applies at pos, lowest priority
  // first, and answers the next position where they may change (after
  // pos; the text length when nothing changes before it).
  virtual int GetStyleEntries(int pos, TStyleEntries& entries) = 0;
  // The colours laid over a whole line: the lexer's line highlighting of
  // block rules, then the editor's own (marks, gutter objects, its event).
  virtual TLineHighlightAttr LineHighlight(int /*line*/) { return {}; }

  // The block staples crossing a line, each with the pen it is drawn in.
  virtual void StaplesOfLine(int /*line*/, std::vector<TPaintStaple>& /*list*/) {}
  // How many screen pixels a staple stands left of its column.
  virtual int StapleOffset() const { return 2; }

  // Block-range and region styles (range highlighting) are part of the
  // style entries unless switched off, as printing may ask.
  void SetRangeHighlight(bool on) { FRangeHighlight = on; }
  bool RangeHighlight() const { return FRangeHighlight; }

private:
  bool FRangeHighlight = true;
};

} // namespace zn
