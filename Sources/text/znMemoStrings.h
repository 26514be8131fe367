#pragma once
// The text buffer of one document: the whole text as UTF-16 in a gap
// buffer, the line starts derived from it, a state byte per line for the
// gutter, optional per-line objects, the undo records of its editors and
// the modified state. Every change goes through InsertText and DeleteText
// and raises one OnTextChange. The buffer also owns the text-file formats:
// encodings, byte-order marks, their detection and line breaks.
//
// Invariants: line starts, line states (and line objects when enabled) have
// one entry per line; RedoCount <= the number of undo records; the buffer
// is modified when forced or when (records - RedoCount) != SavedPosition.
#include "platform/znTypes.h"
#include "text/znGapBuffer.h"
#include "text/znLineStarts.h"
#include "text/znTextView.h"
#include "text/znWideStrings.h"
#include <deque>

namespace zn {

enum TTextFormat : uint8_t { tfAnsi, tfUnicode, tfSwappedUnicode, tfUtf8 };
enum TLineBreakFormat : uint8_t { lbDefault, lbWindows, lbMac, lbUnix };
enum TLineState : uint8_t { lsUnchanged, lsModified, lsNew, lsSaved };

struct TUndoRec
{
  uint8_t Kind = 0;        // 0: text inserted (possibly replacing text), 1: text deleted
  int Position = 0;        // 0-based offset of the change
  QString InsertedText;    // kind 0: what was inserted
  QString RemovedText;     // kind 0: what it replaced; kind 1: what was deleted
  bool CaretAfter = false; // after undo/redo the caret goes behind the re-inserted text
  int Group = -1;
};

class TSyntMemoStrings : public TWideStrings
{
public:
  using TTextChangeEvent = std::function<void(TSyntMemoStrings* Sender, int Pos, int Count, int LineChange)>;
  using TNotifyEvent = std::function<void(TSyntMemoStrings* Sender)>;
  using TDetectFormatEvent = std::function<void(TSyntMemoStrings* Sender, TStream& Stream, TTextFormat& Format)>;

  // The formats new buffers start with.
  static TTextFormat DefaultTextFormat;
  static TLineBreakFormat DefaultLineBreakFormat;

  TSyntMemoStrings();
  ~TSyntMemoStrings() override;

  // -- list interface (lines are 0-based)
  QString Get(int index) const override;
  int GetCount() const override { return FLines.Count(); }
  QObject* GetObject(int index) const override;
  QString GetTextStr() const override;
  void Put(int index, const QString& s) override;
  void PutObject(int index, QObject* object) override;
  void SetTextStr(const QString& text) override;
  int Add(const QString& s) override;
  void AddStrings(const TWideStrings& strings) override;
  void Assign(const TWideStrings& source) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const QString& s) override;
  void LoadFromFile(const QString& fileName) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToFile(const QString& fileName) override;
  void SaveToStream(TStream& stream) override;
  QString StreamedPropertyName() const override { return QStringLiteral("Strings"); }
  // Component streaming: each line as a UTF-8 narrow string.
  QByteArrayList StreamedLines() const;
  void ReadStreamedLines(const QByteArrayList& lines);

  void EnableLineObjects(bool enable, bool ownsObjects = false);
  bool LineObjectsEnabled() const { return FObjects != nullptr; }

  // -- the two primitives every change goes through (0-based offsets)
  void InsertText(const QString& s, int offset);
  void DeleteText(int offset, int count);

  // -- position queries
  int LineStart(int line) const;   // 1-based index of the first character
  int LineLength(int line) const;  // without the line break
  int LineSpace(int line) const;   // with the line break
  char16_t CharAt(int index) const; // 1-based; 0 outside the text
  QString SubText(int index, int count) const; // 1-based start
  // SubText into a caller's string, whose memory is reused.
  void SubTextInto(int index, int count, QString& into) const;
  int TextLength() const { return FText.Length(); }
  int CaretToOffset(TPoint caret) const;
  TPoint OffsetToCaret(int offset) const;
  bool IsLineBlank(int line) const;
  bool HasNonAscii() const;
  bool LastLineOpen() const;
  int CountNoTrailingEmpty() const;

  // -- readers that do not copy the text
  TTextView TextView() const;
  // count contiguous characters from the 0-based offset; moves the gap
  // only when it lies inside the range.
  const char16_t* RangePointer(int offset, int count);

  // -- line states
  TLineState LineState(int line) const;
  void ResetLineStates(int first = 0, int last = -1);
  void MarkLinesSaved();

  // -- undo store and modified state
  void AddUndo(uint8_t kind, const QString& insertedText, bool caretAfter, int position, const QString& removedText = {});
  void ClearUndo();
  void DropRedo();
  void MarkSaved();
  void SetModified(bool value);
  bool Modified() const;
  int UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(int value);
  int RedoCount() const { return FRedoCount; }
  void SetRedoCount(int value);
  int UndoCount() const { return int(FUndo.size()); }
  const TUndoRec& UndoRec(int index) const { return FUndo[size_t(index)]; }
  int SavedPosition() const { return FSavedPosition; }
  int CurrentGroup() const { return FCurrentGroup; }
  void BeginUndoGroup();
  void EndUndoGroup();

  // -- formats
  TTextFormat TextFormat() const { return FTextFormat; }
  void SetTextFormat(TTextFormat value) { FTextFormat = value; }
  TLineBreakFormat LineBreakFormat() const { return FLineBreakFormat; }
  void SetLineBreakFormat(TLineBreakFormat value) { FLineBreakFormat = value; }
  bool NoSignature() const { return FNoSignature; }
  void SetNoSignature(bool value) { FNoSignature = value; }
  int Charset() const { return FCharset; }
  void SetCharset(int value) { FCharset = value; }
  int CodePage() const { return FCodePage; }
  void SetCodePage(int value) { FCodePage = value; FFallbackCodePage = 0; }
  // The code page narrow text is read and written with: CodePage, or the
  // one Charset selects. When the last load found bytes that are invalid
  // there, the single-byte fallback it decoded them with instead.
  int NarrowCodePage() const;
  bool UsedNarrowFallback() const { return FFallbackCodePage != 0; }
  // The last load met bytes that are not valid in the file's encoding
  // (UTF-8 or UTF-16 with a mark). Each is in the text as the escape
  // U+DC00 + byte, and a save in the same encoding writes it back as that
  // byte, so the file comes back unchanged.
  bool HasUndecodableBytes() const { return FUndecodable; }

  TTextChangeEvent OnTextChange;
  TNotifyEvent OnModifiedChanged;
  TDetectFormatEvent OnDetectFormat;

private:
  class TModifiedWatch;

  int StartOf(int line) const { return FLines.Start(line); }
  int EndOf(int line) const { return line + 1 < FLines.Count() ? FLines.Start(line + 1) : FText.Length(); }
  void RebuildLines();
  void ReplaceText(TGapBuffer<char16_t>&& text);
  void SetStateModified(int line);
  // Each line's byte holds its TLineState in the low bits and the length
  // of its trailing line-break run above them.
  static constexpr uint8_t kStateMask = 3;
  static constexpr int kRunShift = 2;
  static constexpr uint8_t kLongRun = 7;
  TLineState StateOf(int line) const { return TLineState(FStates.At(line) & kStateMask); }
  void SetState(int line, TLineState state) { FStates.Set(line, uint8_t((FStates.At(line) & ~kStateMask) | state)); }
  int ScanBreakRun(int line) const;
  int BreakRun(int line) const;
  void UpdateBreakRuns(int first, int last);
  // Set once any line has had a run of kLongRun or more since the last
  // whole-text split; only a hint that lets lookups skip the run.
  bool FAnyLongRun = false;
  void MendCrLfSeam(int offset);
  void EnforceUndoLimit();
  void NotifyTextChange(int pos, int count, int lineChange);
  struct TDecodeNotes
  {
    bool Escaped = false; // some bytes are in the text as escapes
    bool OddTail = false; // UTF-16 text whose final byte had no partner
  };
  TDecodeNotes DecodeInto(TGapBuffer<char16_t>& out, const QByteArray& bytes, TTextFormat format);
  TLineBreakFormat DetectLineBreaks() const;
  std::pair<int, int> FileLineBreak(int line) const;

  TGapBuffer<char16_t> FText;
  TLineStarts FLines;
  TGapBuffer<uint8_t> FStates;
  std::unique_ptr<TGapBuffer<QObject*>> FObjects;
  bool FOwnsObjects = false;

  std::deque<TUndoRec> FUndo;
  int FRedoCount = 0;
  int FSavedPosition = 0;
  bool FForcedModified = false;
  int FUndoLimit = 0;
  int FCurrentGroup = -1;
  int FGroupNesting = 0;

  TTextFormat FTextFormat;
  TLineBreakFormat FLineBreakFormat;
  bool FNoSignature = false;
  int FCharset = 1;
  int FCodePage = 0;
  int FFallbackCodePage = 0;
  bool FUndecodable = false;
  // The text's last unit is the escape of a lone final UTF-16 byte: a
  // UTF-16 save writes it as that one byte. Cleared whenever the whole text
  // is replaced.
  bool FOddTail = false;
};

} // namespace zn
