#pragma once
// User ranges: spans of text an editor's user or program marks by hand. A
// range can colour its text with a named style, highlight its whole lines,
// draw separator lines above or below itself and fold like a block; ranges
// move with the text and are stored in the editor's state file.
//
// Invariant: the styled, collapsible and line-break lists hold exactly the
// items that have a style, are collapsable, have separator lines, each in
// the order in which the items acquired the property. StartLine/EndLine
// are the lines of StartPos/EndPos whenever the collection has an editor.
#include "platform/znColors.h"
#include "platform/znPersistent.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoStyles.h"
#include <vector>

namespace zn {

class TCustomSyntaxMemo;
class TSyntaxFormat;
class TUserRanges;
struct TUserRangeRecord;

class TUserRange : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(int StartPos READ StartPos WRITE SetStartPos STORED true)
  Q_CLASSINFO("default:StartPos", "0")
  Q_PROPERTY(int EndPos READ EndPos WRITE SetEndPos STORED true)
  Q_CLASSINFO("default:EndPos", "0")
  Q_PROPERTY(int StartLine READ StartLine WRITE SetStartLine STORED false)
  Q_PROPERTY(int EndLine READ EndLine WRITE SetEndLine STORED false)
  Q_PROPERTY(QString Style READ Style WRITE SetStyle STORED true)
  Q_PROPERTY(zn::SyntMemoTypes::TLineBreakBound LineBreaks READ LineBreaks WRITE SetLineBreaks STORED true)
  Q_CLASSINFO("default:LineBreaks", "[]")
  Q_PROPERTY(zn::TColor LineBreakColor READ LineBreakColor WRITE SetLineBreakColor STORED true)
  Q_CLASSINFO("default:LineBreakColor", "16711680")
  Q_PROPERTY(bool Collapsable READ Collapsable WRITE SetCollapsable STORED true)
  Q_CLASSINFO("default:Collapsable", "False")
  Q_PROPERTY(bool HighlightLines READ HighlightLines WRITE SetHighlightLines STORED true)
  Q_CLASSINFO("default:HighlightLines", "False")
  Q_PROPERTY(int Tag READ Tag WRITE SetTag STORED true)
  Q_CLASSINFO("default:Tag", "0")
  Q_PROPERTY(QString CollapseIcon READ CollapseIcon WRITE SetCollapseIcon STORED true)

public:
  Q_INVOKABLE explicit TUserRange(zn::TCollection* collection = nullptr);
  ~TUserRange() override;

  int StartPos() const { return FStartPos; }
  void SetStartPos(int value);
  int EndPos() const { return FEndPos; }
  void SetEndPos(int value);
  int StartLine() const { return FStartLine; }
  // Moves StartPos to the start of the line.
  void SetStartLine(int value);
  // The last line: EndPos's, or the one before when EndPos is at column 0
  // of a line after the first.
  int EndLine() const { return FEndLine; }
  // Moves EndPos to the start of the next line; ignored outside the lines.
  void SetEndLine(int value);
  const QString& Style() const { return FStyle; }
  void SetStyle(const QString& value);
  TLineBreakBound LineBreaks() const { return FLineBreaks; }
  void SetLineBreaks(TLineBreakBound value);
  TColor LineBreakColor() const { return FLineBreakColor; }
  void SetLineBreakColor(TColor value);
  bool Collapsable() const { return FCollapsable; }
  void SetCollapsable(bool value);
  bool HighlightLines() const { return FHighlightLines; }
  void SetHighlightLines(bool value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  const QString& CollapseIcon() const { return FCollapseIcon; }
  void SetCollapseIcon(const QString& value);

  // Copies LineBreaks, Collapsable, Style, StartPos and EndPos.
  void Assign(const TPersistent& source) override;

private:
  friend class TUserRanges;
  TUserRanges* Ranges() const;
  void UpdateLines();
  void PropertyChanged();

  int FStartPos = 0;
  int FEndPos = 0;
  int FStartLine = 0;
  int FEndLine = 0;
  QString FStyle;
  TLineBreakBound FLineBreaks;
  TColor FLineBreakColor = 16711680;
  bool FCollapsable = false;
  bool FHighlightLines = false;
  int FTag = 0;
  QString FCollapseIcon;
};

class TUserRanges : public TCollection
{
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive STORED true)
  Q_CLASSINFO("default:Active", "True")

public:
  explicit TUserRanges(TCustomSyntaxMemo* editor = nullptr);
  ~TUserRanges() override;

  TCustomSyntaxMemo* Editor() const { return FEditor; }
  // The editor is going away: nothing is told to it any more.
  void DetachEditor() { FEditor = nullptr; }
  TUserRange* Items(int index) const { return ItemAs<TUserRange>(index); }
  TUserRange* Add() { return static_cast<TUserRange*>(TCollection::Add()); }
  TUserRange* AddUserRange(int StartPos, int EndPos, TLineBreakBound LineBreaks, const QString& Style,
                           bool Collapsable);

  bool Active() const { return FActive; }
  void SetActive(bool value);

  // The style of that display name: the user styles first, then the
  // formats of the editor's lexer; case-sensitive; null when none.
  TSyntaxFormat* FindStyle(const QString& Name) const;
  // The innermost range holding Pos (largest StartPos; the first on a tie).
  TUserRange* UserRangeAt(int Pos) const;
  TUserRange* UserRangeExact(int Start, int Length) const;

  // -- painting and folding queries (nothing when not Active)
  // Style entries at Pos; the next position where they change, or -1.
  int GetStyleEntries(int Pos, TStyleEntries& List) const;
  // The colour of the separator above Line; clNone for none.
  TColor LineBreakColorAbove(int Line) const;
  // Whole-line highlight of Line into Attr; true when a range set it.
  bool LineHighlight(int Line, TLineHighlightAttr& Attr) const;
  // The first collapsible range starting on Line and spanning lines.
  TUserRange* CollapsibleAt(int Line) const;
  // 0: Line starts a collapsible range, -1: ends one, -2: lies inside one,
  // -3: none of these (the largest answer wins).
  int FoldingState(int Line) const;
  // The collapsible ranges in list order, as folding takes them (the
  // collapse icon is the caption); none when not Active.
  std::vector<TFoldableUserRange> FoldableRanges() const;

  // Follows a text change at Pos by Delta characters; empty ranges go.
  void TextChanged(int Pos, int Delta);
  // Recomputes every range's lines (after the whole text was replaced).
  void UpdateAllLines();

  // The "USER_RANGES" section of an INI file.
  void LoadUserRanges(const QString& FileName);
  void SaveUserRanges(const QString& FileName) const;
  // The ranges as state-file records, and back: applying clears the
  // collection, holds positions to the text and drops ranges left empty.
  std::vector<TUserRangeRecord> Records() const;
  void ApplyRecords(const std::vector<TUserRangeRecord>& Records);

  const std::vector<TUserRange*>& StyledRanges() const { return FStyled; }
  const std::vector<TUserRange*>& CollapsibleRanges() const { return FCollapsible; }
  const std::vector<TUserRange*>& LineBreakRanges() const { return FLineBreak; }

protected:
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  friend class TUserRange;
  // Keeps list holding item exactly when has is true.
  static void Track(std::vector<TUserRange*>& list, TUserRange* item, bool has);
  // Line layouts from Line to the end must be recomputed.
  void DropLayoutsFrom(int Line) const;

  TCustomSyntaxMemo* FEditor;
  bool FActive = true;
  std::vector<TUserRange*> FStyled, FCollapsible, FLineBreak;
};

} // namespace zn
