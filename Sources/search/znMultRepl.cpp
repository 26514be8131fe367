#include "search/znMultRepl.h"
#include "editor/znSyntMemo.h"
#include "platform/znComponentStream.h"
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include "regex/znZRegExpr.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QScopeGuard>

namespace zn {

namespace {

struct TDialogs
{
  TMultiReplaceEditDialog Edit;
  TMultiReplaceSelectDialog Select;
};

TDialogs& Dialogs()
{
  static TDialogs dialogs;
  return dialogs;
}

// The lines of a column block's text (each line ends with a line break).
QStringList BlockLines(const QString& text)
{
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (lines.size() > 1 && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Writes rows as a column block whose top-left corner is column left of
// line top, adding lines at the end of the text where the block needs
// them, and selects it as wide as its longest row.
void InsertBlock(TCustomSyntaxMemo& memo, const QStringList& rows, int left, int top)
{
  int width = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const int line = top + i;
    while (line >= memo.LineCount()) {
      memo.SetCaretStrPos(memo.TextLength());
      memo.InsertText(QStringLiteral("\r\n"));
    }
    memo.SetCaretPos({memo.ColumnToCaretPos({left, line}), line});
    memo.InsertText(rows[i]);
    width = std::max(width, int(rows[i].size()));
  }
  memo.SetSelectMode(msColumn);
  memo.SetSelRect({left, top, left + width, top + int(rows.size()) - 1});
}

// The text as the writer lays it out, cut after the last group that ends
// before line (1-based) and closed again: "    end" closes a group of the
// top-level collection.
QByteArray CompleteGroupsBefore(const QByteArray& text, int line)
{
  qsizetype limit = 0;
  for (int l = 1; l < line && limit >= 0; ++l)
    limit = text.indexOf('\n', limit) + 1;
  if (limit <= 0)
    return {};
  static const QByteArray kGroupEnd = "\n    end\r\n";
  const qsizetype end = text.lastIndexOf(kGroupEnd, limit - 1);
  if (end < 0)
    return {};
  return text.left(end + kGroupEnd.size() - 2) + ">\r\nend\r\n";
}

} // namespace

void SetMultiReplaceDialogs(TMultiReplaceEditDialog edit, TMultiReplaceSelectDialog select)
{
  Dialogs() = {std::move(edit), std::move(select)};
}

// ---------------------------------------------------------------- group on an editor

bool TznReplaceGroup::CanExecute(TCustomSyntaxMemo* memo) const
{
  if (!memo || memo->ReadOnly() || (FTarget == mrtOnlySel && !memo->HaveSelection()))
    return false;
  if (!FCheckStart)
    return true;
  const int start = memo->HaveSelection() && memo->SelectMode() != msColumn ? memo->SelStart() : memo->CaretStrPos();
  int pos = start + 1;
  return FCheckStart->Match(memo->Lines().TextView(), pos);
}

bool TznReplaceGroup::Execute(TCustomSyntaxMemo* memo) const
{
  if (!CanExecute(memo))
    return false;
  const bool selected = memo->HaveSelection();
  bool whole = FTarget == mrtOnlyText || (FTarget == mrtTextOrSel && !selected);
  if (FTarget == mrtSelLines) {
    const TPoint lines = selected ? memo->GetSelectedLines() : TPoint{memo->CaretPos().Y, memo->CaretPos().Y};
    memo->SelectLines(lines.X, lines.Y);
    whole = false;
  }
  const bool column = !whole && memo->SelectMode() == msColumn;
  QString text = whole ? memo->Text() : memo->SelText();
  // Worked on a copy: an error leaves the editor as it was.
  FItems->Apply(text);
  TUpdateScope update(*memo);
  if (whole) {
    memo->ReplaceText(0, memo->TextLength(), text);
  } else if (column) {
    const TRect block = memo->SelRect();
    memo->ClearSelection();
    InsertBlock(*memo, BlockLines(text), block.Left, block.Top);
  } else {
    const int start = memo->SelStart();
    memo->ReplaceText(start, memo->SelLength(), text);
    memo->SetSelection(start, int(text.size()));
  }
  return true;
}

// ---------------------------------------------------------------- component

TznMultiReplace::TznMultiReplace(TComponent* owner)
  : TSyntMemoPlugin(owner), FItems(std::make_unique<TznReplaceGroups>(this))
{
}

TznMultiReplace::~TznMultiReplace() = default;

bool TznMultiReplace::HandleKey(quint16 Key)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || Key == 0)
    return false;
  for (int i = 0; i < FItems->Count(); ++i) {
    const TznReplaceGroup* group = FItems->Items(i);
    if (group->ShortCut() != Key)
      continue;
    try {
      if (group->Execute(memo))
        return true;
    } catch (const std::exception& e) {
      ShowException(e);
      return true;
    }
  }
  return false;
}

bool TznMultiReplace::Customize()
{
  const TMultiReplaceEditDialog& dialog = Dialogs().Edit;
  if (!dialog)
    return false;
  TznMultiReplace copy;
  copy.Assign(*this);
  if (!dialog(copy))
    return false;
  Assign(copy);
  return true;
}

bool TznMultiReplace::SelectAndExecute(TCustomSyntaxMemo* memo)
{
  const TMultiReplaceSelectDialog& dialog = Dialogs().Select;
  if (!dialog || !memo)
    return false;
  TznReplaceGroup* group = dialog(*this, memo);
  return group && group->Execute(memo);
}

QByteArray TznMultiReplace::SaveToText() const { return WriteComponentText(*this); }

void TznMultiReplace::LoadFromText(const QByteArray& text)
{
  FItems->Clear();
  // The stream names the component; a name it has already is kept.
  const QString name = Name();
  const auto keepName = qScopeGuard([&] {
    if (!name.isEmpty())
      setObjectName(name);
  });
  try {
    ReadComponentText(text, *this, Owner() ? Owner() : this);
  } catch (const EParserError& e) {
    // The reader takes a collection whole; the groups that were complete
    // before the damage are read again from the text up to them.
    if (const QByteArray salvage = CompleteGroupsBefore(text, e.Line()); !salvage.isEmpty()) {
      try {
        ReadComponentText(salvage, *this, Owner() ? Owner() : this);
      } catch (const Exception&) {
      }
    }
    throw;
  }
}

void TznMultiReplace::LoadFromFile(const QString& fileName)
{
  try {
    TFileStream stream(fileName, fmOpenRead);
    LoadFromText(stream.ReadRemaining());
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TznMultiReplace::SaveToFile(const QString& fileName) const
{
  const QByteArray text = SaveToText();
  SaveFileSafely(fileName, [&](TStream& stream) { stream.WriteBytes(text); });
}

void TznMultiReplace::Assign(const TPersistent& source)
{
  if (const auto* other = qobject_cast<const TznMultiReplace*>(&source))
    FItems->Assign(*other->FItems);
  else
    TSyntMemoPlugin::Assign(source);
}

} // namespace zn
