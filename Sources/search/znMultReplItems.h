#pragma once
// Multi-replace rules apart from the editor: replace items (a find text or
// expression, a replacement, options, a pass number and sub-items that
// rework the replacement), groups of them with their target and run
// conditions, and the scan that applies a list of items to a text pass by
// pass. The editor side of a group (CanExecute, Execute) is in
// znMultRepl.cpp; everything here needs only the core layers.
//
// Positions are 1-based, as the regular-expression engine counts them.
#include "platform/znPersistent.h"
#include "text/znGapBuffer.h"
#include "text/znTextView.h"
#include "text/znWideStringList.h"
#include <QFlags>
#include <QString>
#include <memory>

namespace zn {

class TznRegExpr;
class TCustomSyntaxMemo;
class TznReplaceItems;

namespace MultReplTypes {
Q_NAMESPACE
enum TznReplaceFlag : uint8_t {
  rfRegularExpr = 1u << 0,
  rfReplaceTemplate = 1u << 1,
  rfKeepPosition = 1u << 2,
  rfCaseSensitive = 1u << 3,
  rfWordBreakBound = 1u << 4,
  rfNoReplace = 1u << 5
};
Q_DECLARE_FLAGS(TznReplaceFlags, TznReplaceFlag)
Q_FLAG_NS(TznReplaceFlags)
enum TMultiReplaceTarget : uint8_t { mrtTextOrSel, mrtOnlyText, mrtOnlySel, mrtSelLines };
Q_ENUM_NS(TMultiReplaceTarget)
Q_DECLARE_OPERATORS_FOR_FLAGS(TznReplaceFlags)
} // namespace MultReplTypes
using namespace MultReplTypes;

// The text a scan rewrites: a gap buffer, so that replacements near the
// scan position cost their own length and not the text's.
class TReplaceText
{
public:
  TReplaceText() = default;
  explicit TReplaceText(const QString& text);
  int Length() const { return FBuffer.Length(); }
  // 1-based; 0 outside the text.
  char16_t CharAt(int pos) const { return pos >= 1 && pos <= Length() ? FBuffer.At(pos - 1) : 0; }
  // Valid until the next change.
  TTextView View() const;
  QString Mid(int pos, int count) const { return View().Mid(pos - 1, count); }
  // Replaces count characters at the 1-based pos by s.
  void Replace(int pos, int count, const QString& s);
  QString ToString() const;

private:
  TGapBuffer<char16_t> FBuffer;
};

// How long a text the rules may make: the scan of one text stops with
// an error (and the caller keeps the old text) when a replacement would
// make it longer. Items whose replacements keep producing new matches
// would otherwise grow the text until memory runs out.
int MaxReplaceLength(int sourceLength);

class TznReplaceItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString FindText READ FindText WRITE SetFindText STORED true)
  Q_CLASSINFO("kind:FindText", "wide")
  Q_PROPERTY(QString ReplaceText READ ReplaceText WRITE SetReplaceText STORED true)
  Q_CLASSINFO("kind:ReplaceText", "wide")
  Q_PROPERTY(zn::MultReplTypes::TznReplaceFlags Flags READ Flags WRITE SetFlags STORED true)
  Q_CLASSINFO("default:Flags", "[rfRegularExpr, rfReplaceTemplate]")
  Q_PROPERTY(int PassNumber READ PassNumber WRITE SetPassNumber STORED true)
  Q_CLASSINFO("default:PassNumber", "0")
  Q_PROPERTY(zn::TznReplaceItems* SubItems READ SubItems STORED true)

public:
  Q_INVOKABLE explicit TznReplaceItem(zn::TCollection* collection = nullptr);
  ~TznReplaceItem() override;

  QString FindText() const;
  void SetFindText(const QString& value);
  const QString& ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const QString& value) { FReplaceText = value; }
  TznReplaceFlags Flags() const { return FFlags; }
  // Ignore-case follows rfCaseSensitive.
  void SetFlags(TznReplaceFlags value);
  int PassNumber() const { return FPassNumber; }
  void SetPassNumber(int value) { FPassNumber = value; }
  TznReplaceItems* SubItems() const { return FSubItems.get(); }
  TznRegExpr& RegExpr() const { return *FRegExpr; }

  // Replaces a match at the 1-based pos (moving pos after the replacement
  // unless rfKeepPosition); false when nothing matches there.
  bool ReplaceAt(TReplaceText& text, int& pos);
  bool ReplaceAt(QString& text, int& pos);
  // The units a match can begin with (see TznRegExpr::FirstUnits); false
  // when the item can match at any unit, or empty.
  bool FirstUnits(uint64_t low[4], bool& high) const;

  QString DisplayName() const override;
  void Assign(const TPersistent& source) override;

private:
  int MatchLength(const TReplaceText& text, int pos) const;

  std::unique_ptr<TznRegExpr> FRegExpr;
  QString FReplaceText;
  TznReplaceFlags FFlags = TznReplaceFlags(rfRegularExpr | rfReplaceTemplate);
  int FPassNumber = 0;
  std::unique_ptr<TznReplaceItems> FSubItems;
};

class TznReplaceItems : public TCollection
{
  Q_OBJECT

public:
  explicit TznReplaceItems(QObject* owner = nullptr);
  TznReplaceItem* Items(int index) const { return ItemAs<TznReplaceItem>(index); }
  TznReplaceItem* Add() { return static_cast<TznReplaceItem*>(TCollection::Add()); }

  // Runs the items over the text pass by pass (smallest pass number first;
  // negative ones never run). Raises when the text would grow beyond
  // MaxReplaceLength of its first length; the text is then left as it was
  // part-way, so callers work on a copy.
  void Apply(TReplaceText& text, int maxLength) const;
  void Apply(QString& text) const;
};

class TznReplaceGroup : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName STORED true)
  Q_PROPERTY(QString Category READ Category WRITE SetCategory STORED true)
  Q_CLASSINFO("kind:Category", "wide")
  Q_PROPERTY(zn::MultReplTypes::TMultiReplaceTarget Target READ Target WRITE SetTarget STORED true)
  Q_CLASSINFO("default:Target", "mrtTextOrSel")
  Q_PROPERTY(quint16 ShortCut READ ShortCut WRITE SetShortCut STORED true)
  Q_CLASSINFO("default:ShortCut", "0")
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex STORED true)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(QString CheckStart READ CheckStart WRITE SetCheckStart STORED true)
  Q_CLASSINFO("kind:CheckStart", "wide")
  Q_PROPERTY(zn::TznReplaceItems* Items READ Items STORED true)
  Q_PROPERTY(zn::TWideStringList* Notes READ Notes STORED true)
  Q_CLASSINFO("kind:Notes", "narrow")
  // Older files say "only with a selection" this way; it reads as its
  // default, so it is never written again.
  Q_PROPERTY(bool OnlySelection READ OnlySelection WRITE SetOnlySelection STORED true)
  Q_CLASSINFO("default:OnlySelection", "False")

public:
  Q_INVOKABLE explicit TznReplaceGroup(zn::TCollection* collection = nullptr);
  ~TznReplaceGroup() override;

  // Empty falls back to the item's default name.
  QString DisplayName() const override;
  void SetDisplayName(const QString& value) override { FDisplayName = value; }
  const QString& Category() const { return FCategory; }
  void SetCategory(const QString& value) { FCategory = value; }
  TMultiReplaceTarget Target() const { return FTarget; }
  void SetTarget(TMultiReplaceTarget value) { FTarget = value; }
  quint16 ShortCut() const { return FShortCut; }
  void SetShortCut(quint16 value) { FShortCut = value; }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value) { FGroupIndex = value; }
  QString CheckStart() const;
  void SetCheckStart(const QString& value);
  TznReplaceItems* Items() const { return FItems.get(); }
  TWideStringList* Notes() const { return FNotes.get(); }
  bool OnlySelection() const { return false; }
  void SetOnlySelection(bool value);

  // Applies the group's items to a string (the preview uses this).
  void Apply(QString& text) const { FItems->Apply(text); }
  // On an editor (znMultRepl.cpp).
  bool CanExecute(TCustomSyntaxMemo* memo) const;
  bool Execute(TCustomSyntaxMemo* memo) const;

  void Assign(const TPersistent& source) override;

private:
  QString FDisplayName;
  QString FCategory;
  TMultiReplaceTarget FTarget = mrtTextOrSel;
  quint16 FShortCut = 0;
  int FGroupIndex = 0;
  // Exists only while CheckStart is set.
  std::unique_ptr<TznRegExpr> FCheckStart;
  std::unique_ptr<TznReplaceItems> FItems;
  std::unique_ptr<TWideStringList> FNotes;
};

class TznReplaceGroups : public TCollection
{
  Q_OBJECT

public:
  explicit TznReplaceGroups(QObject* owner = nullptr);
  TznReplaceGroup* Items(int index) const { return ItemAs<TznReplaceGroup>(index); }
  TznReplaceGroup* Add() { return static_cast<TznReplaceGroup*>(TCollection::Add()); }
};

} // namespace zn
