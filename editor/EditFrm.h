#pragma once
// One open document: a text source with its lexer and two editors that
// show it, the slave above the master behind a splitter. The frame names
// its document (Title), asks the questions that belong to saving, gives
// the master the gutter buttons of synchronized editing, and passes the
// editors' events on to its host.
#include "platform/znColors.h"
#include "platform/znPersistent.h"
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QSplitter;

namespace zn {

class TSyntaxMemo;
class TCustomSyntaxMemo;
class TCustomGutterObject;
class TSyntTextSource;
class TznEmbeddedObjects;
class TSyntAnalyzer;
class TSyntaxFormat;
class THyperlinkHighlighter;
class TznSpellChecker;

class TEditorFrame : public QWidget
{
  Q_OBJECT

public:
  using TFrameEvent = std::function<void(TEditorFrame* Sender)>;
  using TEditorEvent = std::function<void(TCustomSyntaxMemo* Sender)>;

  explicit TEditorFrame(QWidget* parent = nullptr);
  ~TEditorFrame() override;

  TSyntTextSource* TextSource() const { return FTextSource; }
  // The same source as the formatting one it is.
  TznEmbeddedObjects* FormatSource() const;
  TSyntaxMemo* EditorMaster() const { return FMaster; }
  TSyntaxMemo* EditorSlave() const { return FSlave; }
  QSplitter* Splitter() const { return FSplitter; }
  // On the master editor; the slave paints their ranges too.
  THyperlinkHighlighter* HyperlinkHighlighter() const { return FHyperlinks; }
  TznSpellChecker* SpellChecker() const { return FSpellChecker; }

  // Full path of the file; empty while the document is untitled.
  const QString& FileName() const { return FFileName; }
  bool IsUntitled() const { return FFileName.isEmpty(); }
  bool Modified() const;
  // The file name without its folder, or "Untitled"; "*" follows while
  // the text is modified.
  QString Title() const;
  // Same length, not empty, and equal after upper-casing by the locale's
  // rules.
  bool IsSameFile(const QString& name) const;

  // The master editor loads the file into the shared text (encoding
  // detected, its marks and history reset, modified state cleared, carets
  // at the start, its state file read when its SaveState asks); FileName
  // becomes the absolute path. Errors propagate and leave FileName as it
  // was.
  void LoadFile(const QString& name);
  // The master editor saves the text under name (trailing blanks trimmed
  // and the state file written as its options say), after asking whether
  // narrow text holding codes of 128 and above should become Unicode and
  // whether a read-only file may be overwritten (No ends the save, nothing
  // written). Answers whether the file was written. Errors propagate.
  bool SaveFile(const QString& name);
  void SetModifiedState(bool value);
  // Takes a text back from a recovery copy: the text and the file name it
  // belongs to (empty: untitled), marked modified. The file itself is
  // neither read nor written.
  void RestoreText(const QString& text, const QString& fileName);
  void SetLexer(TSyntAnalyzer* lexer);
  TSyntAnalyzer* Lexer() const;
  void SetReadOnly(bool value);

  // A colour dropped on the master editor at a viewport point (text colour
  // with ctrl, else background): on the gutter, the band under it (or the
  // whole gutter when the band has no colour; the line-number font with
  // ctrl); on the right margin's line, the margin; on a token whose rule
  // has a style, that style; elsewhere beside the text, the editors' own
  // colours. Answers whether a colour changed.
  bool DropColor(TColor color, QPoint point, bool ctrl);

  // The host's caption follows Title; then OnTitleChanged.
  void UpdateCaption();

  TFrameEvent OnTitleChanged;
  // The editor that was clicked or took the focus.
  TEditorEvent OnEditorActivated;
  // Something the status bar shows changed in that editor.
  TEditorEvent OnEditorStateChanged;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void HookEditor(TSyntaxMemo* editor, bool master);
  void StateChanged(TCustomSyntaxMemo* editor);
  // Takes over drags that carry a colour; true when the event was one.
  bool HandleColorDrag(QEvent* event);
  // Leaves drags that carry no text to the widgets around the editors.
  bool PassOnDragWithoutText(QEvent* event);
  // The master's gutter button on line: making a sync range of the
  // selection on the line where it ends, else removing the sync range that
  // ends on line.
  void AddSyncEditButton(int line, std::vector<TCustomGutterObject*>& list);
  void DropColorOnGutter(TColor color, int x, bool ctrl);
  TSyntaxFormat* TokenStyleAt(int pos) const;
  void SyncEditButtonClicked(int line);
  int SelectionEndLine() const;
  // The spell checker and the link highlighter (mainSpell.cpp).
  void CreateHighlighters();

  TSyntTextSource* FTextSource;
  QSplitter* FSplitter;
  TSyntaxMemo* FSlave;
  TSyntaxMemo* FMaster;
  QString FFileName;
  THyperlinkHighlighter* FHyperlinks = nullptr;
  TznSpellChecker* FSpellChecker = nullptr;
};

} // namespace zn
