/*
 * Shows one document in two editor panes stacked in a splitter. Both panes work on one text
 * source, so an edit in either is an edit of the same text, while modified flag, read-only state
 * and caret are kept per pane and must be set on both. The master pane answers for the frame:
 * files load and save through it, and its flag decides the caption. Editor callbacks lead to the
 * frame's own notifications, and an event filter on the editors and their viewports sees focus,
 * clicks and drags first, taking colour drops for itself.
 */
#include "EditFrm.h"
#include "editor/znEmbObjects.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znSyntMemoGutter.h"
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntAnal.h"
#include "text/gui/znOleDrag.h"
#include "znProgramFiles.h"
#include "znProgramImages.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QDropEvent>
#include <QEvent>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <sys/stat.h>

namespace zn {

TEditorFrame::TEditorFrame(QWidget* parent)
  : QWidget(parent), FTextSource(new TznEmbeddedObjects()), FSplitter(new QSplitter(Qt::Vertical, this)),
    FSlave(new TSyntaxMemo(FSplitter)), FMaster(new TSyntaxMemo(FSplitter))
{
  // The parent is only a fallback owner; the destructor deletes the source itself to control the
  // order.
  FTextSource->setParent(this);
  FTextSource->Lines().EnableLineObjects(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSplitter);
  // The slave starts closed; the 2-pixel handle can always be dragged down
  // to open the split because a collapsed pane stays in the splitter.
  FSplitter->setHandleWidth(2);
  FSplitter->setChildrenCollapsible(true);
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({0, 1});
  FSlave->setObjectName(QStringLiteral("EditorSlave"));
  FMaster->setObjectName(QStringLiteral("EditorMaster"));
  FSlave->SetTextSource(FTextSource);
  FMaster->SetTextSource(FTextSource);
  FormatSource()->SetControlSite(FMaster);
  FMaster->SetOptions(FMaster->Options() | soDragText);
  HookEditor(FSlave, false);
  HookEditor(FMaster, true);
  for (TSyntaxMemo* editor : {FSlave, FMaster})
    editor->Gutter().Images = ProgramImages();
  FMaster->Gutter().OnGetGutterImage = [this](int line, std::vector<TCustomGutterObject*>& list) {
    AddSyncEditButton(line, list);
  };
  CreateHighlighters();
  // Focus given to the frame as a whole lands in the master pane.
  setFocusProxy(FMaster);
}

TEditorFrame::~TEditorFrame()
{
  // The editors' last events during their destruction are not ours, and
  // the editors unlink from the source before it goes.
  for (TSyntaxMemo* editor : {FSlave, FMaster}) {
    editor->removeEventFilter(this);
    editor->viewport()->removeEventFilter(this);
  }
  // Deleting the splitter takes both editors with it as its children. Each object deleted here
  // leaves its parent's child list, so the QWidget destructor does not delete it a second time.
  delete FSplitter;
  delete FTextSource;
}

void TEditorFrame::HookEditor(TSyntaxMemo* editor, bool master)
{
  // Mouse and drag events arrive at the viewport and focus events at the editor, so both are
  // watched.
  editor->installEventFilter(this);
  editor->viewport()->installEventFilter(this);
  editor->OnChange = [this](TCustomSyntaxMemo* sender) { StateChanged(sender); };
  editor->OnCaretPosChanged = [this](TCustomSyntaxMemo* sender) { StateChanged(sender); };
  // Bookmarks are named in their hint and stay when their text goes: they
  // move to where it was deleted.
  editor->Bookmarks().OnSetBookmark = [](TBookmarks*, TBookmark* bookmark, bool&) {
    bookmark->SetHint(QStringLiteral("Bookmark ") + QString::number(bookmark->Number()));
    bookmark->SetDeleteWithText(false);
    // Numbered bookmarks show the program's images.
    if (bookmark->Number() >= 0 && bookmark->Number() < 10)
      bookmark->SetImageIndex(imgBookmark0 + bookmark->Number());
  };
  // The slave stops here: indenting by Tab, the caret rule for large inserts and the extra word
  // characters are set up for the master alone.
  if (!master)
    return;
  // The gutter is repainted over its full height because the line that loses the button changes as
  // well as the one that gains it.
  editor->OnSelectionChanged = [this, editor](TCustomSyntaxMemo* sender) {
    // The create-sync-range button follows the selection's end.
    editor->viewport()->update(QRect(0, 0, editor->GutterWidth(), editor->viewport()->height()));
    StateChanged(sender);
  };
  editor->SetOnModifiedChanged([this](TCustomSyntaxMemo* sender) {
    UpdateCaption();
    StateChanged(sender);
  });
  // Tab with a selection indents the selected lines.
  editor->OnExecuteCommand = [editor](QObject*, int command, void*, bool& handled) {
    // The nested command is not smTab, so it fails this test and cannot recurse here.
    if (command == smTab && editor->HaveSelection()) {
      handled = true;
      editor->ExecCommand(smBlockIndent);
    }
  };
  // Moving the caret behind a huge inserted text would scroll far away
  // from where the user pasted.
  editor->OnTextChanged = [](TCustomSyntaxMemo* sender, int, int count, int) {
    // Exactly 100000 characters still move the caret as usual; 100001 leave it.
    if (count > 100000)
      sender->LeaveCaretAfterChange();
  };
  editor->OnCheckChar = [](TCustomSyntaxMemo*, QChar c, bool& isWord) {
    if (c == u'$' || c == u'#')
      isWord = true;
  };
}

void TEditorFrame::StateChanged(TCustomSyntaxMemo* editor)
{
  if (OnEditorStateChanged)
    OnEditorStateChanged(editor);
}

bool TEditorFrame::eventFilter(QObject* watched, QEvent* event)
{
  // Colour drags must be tried first: one that carries no text would otherwise be turned away by
  // the next test. Returning true keeps the event from the editor.
  if (watched == FMaster->viewport() && HandleColorDrag(event))
    return true;
  if ((watched == FMaster->viewport() || watched == FSlave->viewport()) && PassOnDragWithoutText(event))
    return true;
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
    TCustomSyntaxMemo* editor = watched == FMaster || watched == FMaster->viewport() ? FMaster
                                : watched == FSlave || watched == FSlave->viewport() ? FSlave
                                                                                     : nullptr;
    // A closed split pane takes no focus: the master does.
    if (editor == FSlave && FSlave->height() == 0) {
      editor = FMaster;
      if (event->type() == QEvent::FocusIn)
        FMaster->setFocus();
    }
    if (editor && OnEditorActivated)
      OnEditorActivated(editor);
  }
  return QWidget::eventFilter(watched, event);
}

// Enter and move are accepted as well as the drop, since Qt delivers no drop to a widget that
// refused the drag before it. All three event classes derive from QDropEvent, which makes the cast
// valid.
bool TEditorFrame::HandleColorDrag(QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return false;
  auto* drop = static_cast<QDropEvent*>(event);
  if (!HasFormat(drop->mimeData(), DragColorClipboardFormat()))
    return false;
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop) {
    const QByteArray bytes = drop->mimeData()->data(ClipboardMimeType(DragColorClipboardFormat()));
    // A payload under four bytes changes nothing, yet the drop still counts as handled. The copy
    // goes through memcpy because the byte array promises no alignment for a TColor.
    if (bytes.size() >= 4) {
      TColor color = 0;
      std::memcpy(&color, bytes.constData(), 4);
      DropColor(color, drop->position().toPoint(), drop->modifiers().testFlag(Qt::ControlModifier));
    }
  }
  return true;
}

bool TEditorFrame::PassOnDragWithoutText(QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return false;
  // Qt counts a list of file names as text; only real text is the
  // editor's, anything else goes on to the windows around it.
  const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
  if (HasFormat(data, CF_UNICODETEXT) || HasFormat(data, CF_TEXT))
    return false;
  // Two things work together: true stops the editor from seeing the drag, and the ignored state
  // lets Qt offer it to the parent widgets.
  event->ignore();
  return true;
}

int TEditorFrame::SelectionEndLine() const
{
  if (FMaster->SelectMode() == msColumn)
    return FMaster->SelRect().Bottom;
  return FMaster->StrPosToCaretPos(FMaster->SelStart() + FMaster->SelLength()).Y;
}

void TEditorFrame::AddSyncEditButton(int line, std::vector<TCustomGutterObject*>& list)
{
  int image = -1;
  QString hint;
  // The selection is tested first, so a line where both a selection and a sync range end gets the
  // create button only.
  if (FMaster->HaveSelection() && line == SelectionEndLine()) {
    image = imgCreateSyncRange;
    hint = QStringLiteral("Create sync range");
  } else if (FMaster->SyncEditing()->SyncRangeEndingOnLine(line) >= 0) {
    image = imgRemoveSyncRange;
    hint = QStringLiteral("Remove sync range");
  } else {
    return;
  }
  // Objects outside a collection belong to the gutter for this line only.
  auto* button = new TCustomGutterObject();
  button->SetImageIndex(image);
  button->SetHint(hint);
  button->OnClick = [this](TCustomGutterObject*, int clicked) { SyncEditButtonClicked(clicked); };
  list.push_back(button);
}

void TEditorFrame::SyncEditButtonClicked(int line)
{
  TSyntSyncEdit* sync = FMaster->SyncEditing();
  if (FMaster->HaveSelection()) {
    sync->StartSyncEdit();
    return;
  }
  // The range is looked up again at the click, so nothing happens if none ends on this line any
  // more.
  if (const int index = sync->SyncRangeEndingOnLine(line); index >= 0)
    sync->RemoveSyncRange(index);
}

// The targets are tried in order: gutter, right margin, token, whole editor; the first that fits
// takes the colour. With ctrl the text colour changes instead of the background, except at the
// margin line. The answer is false only for a token without a style.
bool TEditorFrame::DropColor(TColor color, QPoint point, bool ctrl)
{
  TSyntaxMemo* m = FMaster;
  const auto repaint = [this] {
    FMaster->viewport()->update();
    FSlave->viewport()->update();
  };
  if (point.x() < m->GutterWidth()) {
    DropColorOnGutter(color, point.x(), ctrl);
    repaint();
    return true;
  }
  // Near the right margin's line, where the painter draws it.
  TSyntMemoPainter* painter = SyntMemoPainter(*m);
  if (m->ShowRightMargin() && painter && std::abs(point.x() - painter->MarginX(*m->TextMargins()->Items(0))) < 2) {
    m->SetRightMarginColor(color);
    repaint();
    return true;
  }
  const TPoint caret = m->ClientToCaret(point.x(), point.y());
  // A point past the end of its line is not on text and falls through to the editors' own colours.
  const bool onText = caret.Y >= 0 && caret.Y < m->LineCount() && caret.X < m->LineLength(caret.Y);
  if (m->SyntClient() && onText) {
    // On text: the style of the token there, for every token drawn with it.
    TSyntaxFormat* style = TokenStyleAt(m->CaretPosToStrPos(caret));
    if (!style)
      return false;
    if (ctrl) {
      // The font is changed in a local variable and handed back through SetFont to take effect.
      TFont font = style->Font();
      font.SetColor(color);
      style->SetFont(font);
    } else {
      style->SetBgColor(color);
    }
    repaint();
    return true;
  }
  // Elsewhere: the editors' own colours.
  for (TSyntaxMemo* editor : {FMaster, FSlave}) {
    if (ctrl) {
      TFont font = editor->GetFont();
      font.SetColor(color);
      editor->SetFont(font);
    } else {
      editor->SetColor(color);
    }
  }
  repaint();
  return true;
}

void TEditorFrame::DropColorOnGutter(TColor color, int x, bool ctrl)
{
  TGutter& gutter = FMaster->Gutter();
  if (ctrl) {
    gutter.LineNumbers().Font.SetColor(color);
    return;
  }
  // The band under x, unless it has no colour of its own: then the whole
  // gutter, as when no band lies under x.
  int left = 0;
  // Bands are laid out from x = 0, each owning its left edge but not its right. With widths 20 and
  // 10, x = 24 misses 0..19, left becomes 20, and the second band matches as 20 <= 24 < 30.
  for (int i = 0; i < gutter.Bands()->Count(); ++i) {
    TGutterBand* band = gutter.Bands()->Items(i);
    if (x >= left && x < left + band->Width()) {
      if (band->Color() != clNone) {
        band->SetColor(color);
        return;
      }
      // Leaving the loop here, with the band found but colourless, leads to the whole gutter's
      // colour below.
      break;
    }
    left += band->Width();
  }
  gutter.SetColor(color);
}

// The caller must have checked that SyntClient() is not null. The result may be null when no token
// covers pos.
TSyntaxFormat* TEditorFrame::TokenStyleAt(int pos) const
{
  const TParserResults* results = FMaster->SyntClient();
  // The last token starting at or before pos.
  int low = 0;
  // The search relies on tokens sorted by StartPos. With starts 0, 5 and 9 and pos 6, mid 1 is
  // kept as found, mid 2 is rejected, and token 1 remains. With no tokens high is -1 and found
  // stays -1.
  int high = results->TokenCount() - 1;
  int found = -1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (results->Tags(mid).StartPos <= pos) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // EndPos is exclusive: a pos in the gap behind the found token, or right at its end, has no
  // style.
  if (found < 0 || results->Tags(found).EndPos <= pos || !results->Tags(found).Rule)
    return nullptr;
  return results->Tags(found).Rule->Style();
}

bool TEditorFrame::Modified() const { return FMaster->Modified(); }

QString TEditorFrame::Title() const
{
  QString title = IsUntitled() ? QStringLiteral("Untitled") : QFileInfo(FFileName).fileName();
  if (Modified())
    title += u'*';
  return title;
}

bool TEditorFrame::IsSameFile(const QString& name) const
{
  // Names of different length never match, and an untitled frame matches nothing. Otherwise case
  // is ignored by the system locale's rules.
  if (IsUntitled() || name.isEmpty() || name.size() != FFileName.size())
    return false;
  const QLocale locale = QLocale::system();
  return locale.toUpper(name) == locale.toUpper(FFileName);
}

void TEditorFrame::LoadFile(const QString& name)
{
  FMaster->LoadFromFile(name);
  FSlave->SetModified(false);
  FSlave->SetCaretPos({0, 0});
  // The name is made absolute so that later comparisons do not depend on the current directory. It
  // is set after loading, so an exception there leaves the old name in place.
  FFileName = QFileInfo(name).absoluteFilePath();
  UpdateCaption();
}

void TEditorFrame::RestoreText(const QString& text, const QString& fileName)
{
  FTextSource->Lines().SetTextStr(text);
  FFileName = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
  // Restored text is marked as modified before the caption is built, so the title gets its
  // asterisk.
  SetModifiedState(true);
  UpdateCaption();
}

bool TEditorFrame::SaveFile(const QString& name)
{
  TSyntMemoStrings& lines = FTextSource->Lines();
  // Any answer but Yes keeps the present format and goes on saving; this question does not cancel.
  if (NeedsUnicodeFormat(lines)
      && MessageDlg(QStringLiteral("Text contains Unicode characters. Would you like to save text in Unicode format?"),
                    mtWarning, mbYes | mbNo, QStringLiteral("Warning"))
           == mrYes)
    lines.SetTextFormat(tfUnicode);

  // Asked of the name's own bytes: a name that is not UTF-8 is checked too.
  const int mode = FileMode(name);
  // A negative mode skips the question. Mode 0444 has no owner write bit and asks; 0644 has it and
  // does not.
  if (mode >= 0 && !(mode & S_IWUSR)) {
    if (MessageDlg(QStringLiteral("Do you want to overwrite read only file?"), mtWarning, mbYes | mbNo,
                   QStringLiteral("Warning"))
        != mrYes)
      return false;
    // Only the owner's write bit is added, so 0444 becomes 0644, and it stays set after the save.
    SetFileMode(name, mode | S_IWUSR);
  }

  FMaster->SaveToFile(name);
  FFileName = name;
  UpdateCaption();
  return true;
}

void TEditorFrame::SetModifiedState(bool value)
{
  FMaster->SetModified(value);
  FSlave->SetModified(value);
}

// The cast is unchecked and holds because the constructor creates the source as
// TznEmbeddedObjects.
TznEmbeddedObjects* TEditorFrame::FormatSource() const { return static_cast<TznEmbeddedObjects*>(FTextSource); }

void TEditorFrame::SetLexer(TSyntAnalyzer* lexer) { FTextSource->SetSyntaxAnalyzer(lexer); }

TSyntAnalyzer* TEditorFrame::Lexer() const { return FTextSource->SyntaxAnalyzer(); }

void TEditorFrame::SetReadOnly(bool value)
{
  FMaster->SetReadOnly(value);
  FSlave->SetReadOnly(value);
}

// The nearest MDI window or tab widget above the frame gets the title, and the walk ends there.
// OnTitleChanged is called even if neither is found.
void TEditorFrame::UpdateCaption()
{
  const QString title = Title();
  for (QWidget* host = parentWidget(); host; host = host->parentWidget()) {
    if (auto* child = qobject_cast<QMdiSubWindow*>(host)) {
      child->setWindowTitle(title);
      break;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(host)) {
      const int index = tabs->indexOf(this);
      // The index is -1 when the frame is not itself a page of these tabs; no tab is renamed then.
      if (index >= 0)
        tabs->setTabText(index, title);
      break;
    }
  }
  if (OnTitleChanged)
    OnTitleChanged(this);
}

} // namespace zn
