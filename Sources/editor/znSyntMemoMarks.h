#pragma once
// The marks an editor lays over its text besides the lexer's results (user
// ranges, synchronized editing, search marks), its incremental search and
// its state-file settings, in one part the editor owns. The part takes the
// editor's hooks ahead of the listed plug-ins: commands 550 and 640-642,
// caret moves and text changes; while an incremental search runs it also
// filters the editor's keys, focus and mouse presses.
#include "editor/znStateFile.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "syntax/znSyntManager.h"
#include "text/znLists.h"
#include <memory>

namespace zn {

// Bookmarks, the marker stack and the folding state, which the gutter and
// folding parts of an editor keep. Loading a document clears them and the
// state file reaches them through this seam; without one installed their
// keys are neither written nor read.
class ISyntMemoDocMarks
{
public:
  virtual ~ISyntMemoDocMarks() = default;
  // A document was loaded: collapsed blocks, markers and bookmarks go.
  virtual void ClearDocumentMarks() = 0;
  // Bookmark 0..9 as a text position; -1 when it is not set.
  virtual int Bookmark(int Index) const = 0;
  // Pos -1 deletes the bookmark.
  virtual void SetBookmark(int Index, int Pos) = 0;
  // The marker stack, oldest first.
  virtual std::vector<TMarkerRecord> Markers() const = 0;
  virtual void ClearMarkers() = 0;
  virtual void PushMarker(const TMarkerRecord& Marker) = 0;
  virtual bool DisableFolding() const = 0;
  virtual void SetDisableFolding(bool Value) = 0;
};

class TBookmarks;
class TMarkers;
class TCollapsedRanges;

// The seam over the gutter's bookmarks and markers and an editor's
// collapsed blocks (optional: without them the folding switch reads as
// off and is not set). None of them is owned.
class TGutterDocMarks : public ISyntMemoDocMarks
{
public:
  TGutterDocMarks(TBookmarks& bookmarks, TMarkers& markers, TCollapsedRanges* folding = nullptr)
    : FBookmarks(bookmarks), FMarkers(markers), FFolding(folding)
  {
  }
  void ClearDocumentMarks() override;
  int Bookmark(int Index) const override;
  void SetBookmark(int Index, int Pos) override;
  std::vector<TMarkerRecord> Markers() const override;
  void ClearMarkers() override;
  void PushMarker(const TMarkerRecord& Marker) override;
  bool DisableFolding() const override;
  void SetDisableFolding(bool Value) override;

private:
  TBookmarks& FBookmarks;
  TMarkers& FMarkers;
  TCollapsedRanges* FFolding;
};

class TSyntMemoMarks : public TComponent, public ICaretClient, public ITextChangeClient
{
public:
  explicit TSyntMemoMarks(TCustomSyntaxMemo& memo);
  ~TSyntMemoMarks() override;

  TUserRanges& UserRanges() const { return *FUserRanges; }
  TSyntSyncEdit& SyncEdit() const { return *FSyncEdit; }
  TRangeList& SearchMarks() { return FSearchMarks; }
  TSyntStyles* UserStyles() const { return FUserStyles.Get(); }
  void SetUserStyles(TSyntStyles* value);

  // -- incremental search
  bool IncActive() const { return FIncActive; }
  const QString& IncText() const { return FIncText; }
  void StartInc(int Start);
  void SetIncText(const QString& value);
  void StopInc();
  bool IncBack = false;
  bool IncIgnoreCase = true;

  TSaveStateOptions SaveState;
  std::unique_ptr<ISyntMemoDocMarks> DocMarks;

  // -- built-in commands: incremental search and the search marks. They
  // run as the editor's own behaviour, after the plug-ins' hooks saw them.
  // Answers whether Command is one of them.
  bool Command(int Command);
  bool CommandEnabled(int Command, bool& Enabled) const;

  // -- the editor's hooks
  bool CaretMoved() override;
  void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool IncSearchKey(QKeyEvent& event);
  void GotoSearchMark(bool Next);

  TCustomSyntaxMemo& FMemo;
  std::unique_ptr<TUserRanges> FUserRanges;
  std::unique_ptr<TSyntSyncEdit> FSyncEdit;
  TRangeList FSearchMarks{true};
  TComponentRef<TSyntStyles> FUserStyles;
  bool FIncActive = false;
  QString FIncText;
  int FIncStart = 0;
};

// What painting asks of an editor's marks: the entries of one of its own
// sources at Pos (answering the next change, -1 for none), the separator
// colour above a line (clNone for none) and the whole-line highlight of a
// line (false when no user range sets one).
int SyntMemoMarkStyles(TCustomSyntaxMemo& Memo, TEditorStyleSource Source, int Pos, TStyleEntries& List);
TColor SyntMemoLineSeparator(TCustomSyntaxMemo& Memo, int Line);
bool SyntMemoLineHighlight(TCustomSyntaxMemo& Memo, int Line, TLineHighlightAttr& Attr);

} // namespace zn
