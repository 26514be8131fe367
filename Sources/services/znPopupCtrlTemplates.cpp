// The code-template popup: the word before the caret names a template, or
// the list of templates opens; expansion with its indentation, caret mark,
// pasted clipboard text and marker places.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "services/znPopupCtrl.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntAnalRules.h"
#include "syntax/znSyntResults.h"
#include "text/gui/znClipboardText.h"
#include "text/znUnicode.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace zn {

namespace {

bool StartsWithAsciiCase(const QString& text, const QString& prefix)
{
  if (prefix.size() > text.size())
    return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    const char16_t a = text[i].unicode(), b = prefix[i].unicode();
    // Only A to Z are folded, so accented letters must match exactly, whatever the locale.
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
    if (lower(a) != lower(b))
      return false;
  }
  return true;
}

} // namespace

// A row: the description in the regular font and the name in bold.
class TTemplateRowDelegate : public QStyledItemDelegate
{
public:
  explicit TTemplateRowDelegate(TTemplatePopup& popup) : QStyledItemDelegate(popup.List()), FPopup(popup) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    return QSize(1, FPopup.List()->RowHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    const size_t row = size_t(index.row());
    // FRows does not own the templates: one deleted while the list is open reads as null, and its
    // row shows only the background.
    const TCodeTemplate* tmpl = row < FPopup.FRows.size() ? FPopup.FRows[row].data() : nullptr;
    if (!tmpl)
      return;
    const TCodeTemplateOptions options = FPopup.Options();
    const QRect r = option.rect.adjusted(1, 0, -3, 0);
    QFont font = option.font;
    if (options & ctDisplayDesc) {
      painter->setFont(font);
      // Both texts share the same rectangle and are pushed to opposite edges; ctRightDesc swaps
      // the sides. The gap added in GetPreferredSize keeps them apart.
      painter->drawText(r, Qt::AlignVCenter | (options & ctRightDesc ? Qt::AlignRight : Qt::AlignLeft),
                        tmpl->Description());
    }
    if (options & ctDisplayShortCut) {
      font.setBold(true);
      painter->setFont(font);
      painter->drawText(r, Qt::AlignVCenter | (options & ctRightDesc ? Qt::AlignLeft : Qt::AlignRight), tmpl->Name());
    }
  }

private:
  TTemplatePopup& FPopup;
};

TTemplatePopup::TTemplatePopup(TComponent* owner)
  : TSyntMemoPopupList(owner), FTemplates(std::make_unique<TCodeTemplates>())
{
  SetCommandID(smCodeTemplate);
  List()->setItemDelegate(new TTemplateRowDelegate(*this));
}

TTemplatePopup::~TTemplatePopup() = default;

qint64 TTemplatePopup::TickCount() const
{
  // Started by the first call and shared by all template popups. It counts milliseconds and does
  // not jump when the system time is changed.
  static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
  return clock.elapsed();
}

TSyntAnalyzer* TTemplatePopup::LexerAtCaret() const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || !memo->SyntClient())
    return memo ? memo->SyntaxAnalyzer() : nullptr;
  const TParserResults& results = *memo->SyntClient();
  const int pos = memo->CaretStrPos();
  // Walks from the end, so where ranges overlap the later one in the list decides.
  for (int i = results.SubLexerRangeCount() - 1; i >= 0; --i) {
    const TSubLexerRange& range = results.SubLexerRanges(i);
    // A range covers its start but not its end: 10 to 20 holds positions 10 to 19. An open range
    // has no end to test yet.
    if (pos >= range.StartPos && (range.IsOpen() || pos < range.EndPos) && range.Rule
        && range.Rule->SyntAnalyzer())
      return range.Rule->SyntAnalyzer();
  }
  return memo->SyntaxAnalyzer();
}

std::vector<TCodeTemplates*> TTemplatePopup::Sources(bool withExtern) const
{
  std::vector<TCodeTemplates*> result;
  // The order here is the order of the rows when the list is not sorted, and the order of
  // precedence when a word is looked up. The lists stay owned by their sources.
  if (FOptions & ctIncludeOwn)
    result.push_back(FTemplates.get());
  if (withExtern && FExternSource)
    result.push_back(FExternSource->CodeTemplates());
  if (FOptions & ctIncludeLexer)
    if (TSyntAnalyzer* lexer = LexerAtCaret())
      result.push_back(lexer->CodeTemplates());
  return result;
}

bool TTemplatePopup::Execute()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo)
    return true;
  int offered = 0;
  // The extern source is left out of this count, so the command goes on only if the own or the
  // lexer's templates offer something.
  for (const TCodeTemplates* list : Sources(false))
    offered += list->Count();
  if (offered == 0)
    return true;
  const TPoint caret = memo->CaretPos();
  if (caret.Y >= 0 && caret.Y < memo->LineCount()) {
    const QString line = memo->Lines().Get(caret.Y);
    // A word is looked up only with the caret at its end or past the line's end; in front of a
    // word character the caret is inside a word or before one.
    if (caret.X >= line.size() || (caret.X >= 0 && !IsWordChar(line[caret.X].unicode()))) {
      int start = std::min<int>(caret.X, int(line.size()));
      const int end = start;
      // In a line holding two blanks and then for, with the caret at 5, start moves back to 2 and
      // the word is for.
      while (start > 0 && IsWordChar(line[start - 1].unicode()))
        --start;
      if (start < end) {
        const QString word = line.mid(start, end - start);
        // Own, lexer at the caret, then the extern source.
        std::vector<TCodeTemplates*> lookup = Sources(false);
        if (FExternSource)
          lookup.push_back(FExternSource->CodeTemplates());
        const TCodeTemplate* found = nullptr;
        for (const TCodeTemplates* list : lookup)
          if (!found)
            found = list->ItemByName(word);
        // The word is selected even when no template has its name: the list opened below takes the
        // selected text as its filter, and an insertion begins by clearing the selection.
        memo->SetSelection(memo->CaretPosToStrPos(TPoint{start, caret.Y}), end - start);
        if (found) {
          InsertTemplate(*found);
          return true;
        }
      }
    }
  }
  if (!(FOptions & ctDisablePopup) && (FOptions & (ctDisplayShortCut | ctDisplayDesc)) && !IsShown())
    PopupAt(memo->CaretPos());
  return true;
}

QString TTemplatePopup::RowText(const TCodeTemplate& tmpl) const
{
  // The same text is shown, sorted by and searched by TypeAhead, so typing finds descriptions when
  // the list is sorted by them.
  return FSortType == ctsDescription ? tmpl.Description() : tmpl.Name();
}

void TTemplatePopup::FillList(const QString& filter)
{
  FRows.clear();
  for (TCodeTemplates* source : Sources(true))
    for (int i = 0; i < source->Count(); ++i) {
      TCodeTemplate* tmpl = source->Items(i);
      // The filter is compared with the name even when the rows show descriptions. Templates of
      // equal name from different sources are all listed.
      if (filter.isEmpty() || StartsWithAsciiCase(tmpl->Name(), filter))
        FRows.emplace_back(tmpl);
    }
}

QSize TTemplatePopup::GetPreferredSize(int)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const QString filter = memo && (FOptions & ctFiltered) ? memo->SelText() : QString();
  FillList(filter);
  // A filter that matches nothing would leave an empty popup, so all templates are offered
  // instead.
  if (FRows.empty() && !filter.isEmpty())
    FillList(QString());
  TznPopupListBox* list = List();
  if (FRows.empty()) {
    list->SetRows(0, {}, false);
    return QSize(0, 0);
  }
  if (FSortType != ctsNone)
    std::stable_sort(FRows.begin(), FRows.end(), [this](const auto& a, const auto& b) {
      return RowText(*a).localeAwareCompare(RowText(*b)) < 0;
    });
  const int count = int(FRows.size());
  list->SetRows(count, [this](int row) {
    // The row is looked up when its text is asked for, since the rows or a template may have gone
    // by then.
    const TCodeTemplate* tmpl = size_t(row) < FRows.size() ? FRows[size_t(row)].data() : nullptr;
    return tmpl ? RowText(*tmpl) : QString();
  }, true);
  const QFontMetrics regular(list->font());
  QFont boldFont = list->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  int width = 0;
  for (const QPointer<TCodeTemplate>& tmpl : FRows) {
    int w = 0;
    if (FOptions & ctDisplayDesc)
      w += regular.horizontalAdvance(tmpl->Description());
    if (FOptions & ctDisplayShortCut)
      w += bold.horizontalAdvance(tmpl->Name());
    // The gap between description and name: 120 and 40 pixels wide make 175, and 179 with the
    // margin added below.
    if ((FOptions & ctDisplayDesc) && (FOptions & ctDisplayShortCut))
      w += 15;
    width = std::max(width, w);
  }
  if (count > VisibleRows())
    width += list->verticalScrollBar()->sizeHint().width();
  // Room for at least one row is kept even if VisibleRows is 0.
  return QSize(width + 4, list->RowHeight() * std::max(1, std::min(count, VisibleRows())));
}

const TCodeTemplate* TTemplatePopup::SelectedTemplate() const
{
  const int row = List()->currentRow();
  // Null without a current row, and also when the row's template has been deleted; callers must
  // test it.
  return row >= 0 && size_t(row) < FRows.size() ? FRows[size_t(row)].data() : nullptr;
}

void TTemplatePopup::AcceptItem()
{
  if (const TCodeTemplate* tmpl = SelectedTemplate())
    InsertTemplate(*tmpl);
}

void TTemplatePopup::DoChange()
{
  const TCodeTemplate* tmpl = SelectedTemplate();
  // The hint follows the current row only while it is already showing; this method does not open
  // it.
  if ((FOptions & ctShowCodeHint) && ToolHint()->Active())
    ToolHint()->SetText(tmpl ? tmpl->Code()->GetTextStr().trimmed() : QString());
  TSyntMemoPopupList::DoChange();
}

void TTemplatePopup::InsertTemplate(const TCodeTemplate& tmpl)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo)
    return;
  memo->ClearSelection();
  // The caret is read only after the selection is cleared, because the indentation and all
  // positions below count from where the text goes in.
  const TPoint caret = memo->CaretPos();
  QStringList code;
  const TSyntMemoStrings& lines = *tmpl.Code();
  for (int i = 0; i < lines.GetCount(); ++i)
    code << lines.Get(i);
  // The caret's column is the indentation of the lines after the first. The clipboard is passed as
  // a function, so it is read only if the expansion asks for it.
  const TExpandedTemplate expanded =
    ExpandTemplate(code, tmpl.Advanced(), caret.X, [] { return GetClipboardText(1); });
  const int base = memo->CaretStrPos();
  const int lineLength = caret.Y < memo->LineCount() ? memo->LineLength(caret.Y) : 0;
  // A caret past the end of its line needs blanks in front of the text, which shift every position
  // in it. At column 8 of a line of 5, pad is 3, and a caret mark at 4 with base 100 ends up at
  // 107.
  const int pad = caret.X > lineLength ? caret.X - lineLength : 0;
  QString text = expanded.Text;
  int caretPos = expanded.CaretMark >= 0 ? base + expanded.CaretMark + pad : -1;
  // Runs before the memo is changed. A caret position of -1 tells that the template has no caret
  // mark.
  if (OnBeforeInsertTemplate)
    OnBeforeInsertTemplate(this, text, caretPos);
  memo->InsertText(text);
  if (caretPos >= 0)
    memo->SetCaretStrPos(caretPos);
  // Markers are placed after the insertion, since their positions exist only then, from the last
  // one to the first.
  for (auto it = expanded.Markers.rbegin(); it != expanded.Markers.rend(); ++it) {
    TPoint at = memo->StrPosToCaretPos(base + *it + pad);
    memo->ExecCommand(smDropMarker, &at);
  }
  if (!expanded.Markers.empty())
    memo->viewport()->update();
}

void TTemplatePopup::TypeAhead(QChar c)
{
  if (!(FOptions & ctEnableSearch))
    return;
  const qint64 now = TickCount();
  // Letters typed within 4 seconds of each other add up, so f and then o search for fo; after a
  // longer pause a new search begins.
  if (now - FLastTyped > 4000)
    FTyped.clear();
  FLastTyped = now;
  // Beyond 32 characters further ones are ignored, though they still keep the search alive.
  if (FTyped.size() < 32)
    FTyped += c;
  // The first matching row in list order becomes current; without a match the current row stays
  // and the typed text is kept.
  for (int row = 0; row < List()->count(); ++row)
    if (List()->RowText(row).startsWith(FTyped, Qt::CaseInsensitive)) {
      List()->setCurrentRow(row);
      break;
    }
}

bool TTemplatePopup::EditorKey(QKeyEvent* key)
{
  switch (key->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
    return TSyntMemoPopupList::EditorKey(key);
  // Drops the whole typed text, not just its last letter, and does not reach the memo.
  case Qt::Key_Backspace:
    FTyped.clear();
    return true;
  case Qt::Key_Insert:
    return true;
  default:
    break;
  }
  const QString text = key->text();
  // Printable keys serve the search and are not typed into the memo while the list is open. With
  // Ctrl or Alt held they go on to ForwardKey, as do keys without text such as the arrows.
  if (!text.isEmpty() && text[0].unicode() >= 32 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (text[0].unicode() <= 255)
      TypeAhead(text[0]);
    return true;
  }
  ForwardKey(key);
  return true;
}

} // namespace zn
