// The main window's own commands on the active document: its file
// encoding, line-break format, character set and code page, the two text
// conversions, Align Lines and Replace TABs.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "platform/znCodePages.h"
#include "platform/znErrors.h"
#include "platform/znUpdateScope.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

namespace zn {

namespace {

// RadioMenu knows a separator by its null Caption, not by the Tag, so a separator row needs
// nullptr there.
struct TItem
{
  const char* Caption;
  int Tag; // -1: a separator
};

const TItem kEncodings[] = {{"ANSI", tfAnsi}, {"Unicode", tfUnicode}, {"Swapped Unicode", tfSwappedUnicode}, {"UTF-8", tfUtf8}};
const TItem kLineBreaks[] = {{"Default", lbDefault}, {"Windows (CR/NL)", lbWindows}, {"Unix (NL)", lbUnix}, {"Macintosh (CR)", lbMac}};
const TItem kCharsets[] = {
  {"Default", 1},        {"Western", 0},    {nullptr, -1},       {"Cirillic", 204}, {"Hebrew", 177},
  {"Arabic", 178},       {"Greek", 161},    {"Turkish", 162},    {"Baltic", 186},   {"Central Europe", 238},
  {"Vietnamese", 163},   {nullptr, -1},     {"JOHAB", 130},      {"THAI", 222},     {"GB2312", 134},
  {"CHINESEBIG5", 136},  {"SHIFTJI", 128},  {"HANGEUL", 129},    {nullptr, -1},     {"MAC", 77},
  {"OEM", 255},          {"Symbol", 2},
};

// A submenu of radio items, each carrying its tag.
template <size_t N>
QMenu* RadioMenu(QMenu* parent, const QString& title, const char* name, const TItem (&items)[N])
{
  QMenu* menu = parent->addMenu(title);
  menu->setObjectName(QLatin1String(name));
  // An action group is exclusive by default, which gives the radio behaviour. Its parent is the
  // menu, so both go together.
  auto* group = new QActionGroup(menu);
  for (const TItem& item : items) {
    if (!item.Caption) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QLatin1String(item.Caption));
    action->setCheckable(true);
    action->setData(item.Tag);
    group->addAction(action);
  }
  return menu;
}

// With enabled false every mark is removed. A tag that no item carries, such as a code page this
// machine does not list, also leaves the whole menu unmarked.
void CheckTag(QMenu* menu, int tag, bool enabled)
{
  menu->setEnabled(enabled);
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      action->setChecked(enabled && action->data().toInt() == tag);
}

} // namespace

void TSyntEditMain::CreateDocumentCommands()
{
  QAction* closeAction = Action(QStringLiteral("actClose"));
  // Serves only to build the submenus and to own them. Their actions are inserted into the File
  // menu further down, so this hidden menu has to live as long as the File menu, its parent.
  auto* formats = new QMenu(FFileMenu);
  QMenu* encoding = RadioMenu(formats, QStringLiteral("File Encoding"), "FileEncodingMenu", kEncodings);
  QMenu* lineBreaks = RadioMenu(formats, QStringLiteral("File Format"), "FileFormatMenu", kLineBreaks);
  QMenu* charsets = RadioMenu(formats, QStringLiteral("Character Set"), "CharacterSetMenu", kCharsets);
  QMenu* codePages = formats->addMenu(QStringLiteral("Code Page"));
  codePages->setObjectName(QStringLiteral("CodePageMenu"));
  {
    auto* group = new QActionGroup(codePages);
    QAction* deflt = codePages->addAction(QStringLiteral("Default"));
    deflt->setData(0);
    deflt->setCheckable(true);
    group->addAction(deflt);
    codePages->addSeparator();
    // What this machine can convert.
    for (int codePage : InstalledCodePages()) {
      // A code page without a name is listed by its bare number, one with a name as "1252 (name)".
      // The handler reads the number from the action's data, so the caption can change freely.
      const QString name = CodePageName(codePage);
      QAction* action = codePages->addAction(name.isEmpty() ? QString::number(codePage)
                                                             : QStringLiteral("%1 (%2)").arg(codePage).arg(name));
      action->setData(codePage);
      action->setCheckable(true);
      group->addAction(action);
    }
  }
  QMenu* convert = formats->addMenu(QStringLiteral("Convert Text"));
  convert->setObjectName(QStringLiteral("ConvertTextMenu"));
  convert->addAction(QStringLiteral("Text to UTF8"), this, [this] { ConvertActiveText(true); })
    ->setObjectName(QStringLiteral("actTextToUtf8"));
  convert->addAction(QStringLiteral("UTF8 to Text"), this, [this] { ConvertActiveText(false); })
    ->setObjectName(QStringLiteral("actUtf8ToText"));
  // Each insertion goes directly before Close, so the submenus keep the order in which they were
  // built, and the separator added last ends up between them and Close.
  for (QAction* a : formats->actions())
    FFileMenu->insertAction(closeAction, a);
  FFileMenu->insertSeparator(closeAction);

  // Choosing the item that is already marked triggers too. The setters therefore compare with the
  // current value first and return when nothing changes.
  connect(encoding, &QMenu::triggered, this, [this](QAction* a) { SetActiveTextFormat(a->data().toInt()); });
  connect(lineBreaks, &QMenu::triggered, this, [this](QAction* a) { SetActiveLineBreakFormat(a->data().toInt()); });
  connect(charsets, &QMenu::triggered, this, [this](QAction* a) { SetActiveCharset(a->data().toInt(), false); });
  connect(codePages, &QMenu::triggered, this, [this](QAction* a) { SetActiveCharset(a->data().toInt(), true); });
  // The status bar shows the encoding and the line breaks; a click offers
  // the same choices as the File menu.
  for (QMenu* menu : {encoding, lineBreaks}) {
    auto* button = new QToolButton(statusBar());
    button->setObjectName(menu == encoding ? QStringLiteral("EncodingIndicator") : QStringLiteral("LineBreakIndicator"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setToolTip(menu->title());
    statusBar()->addPermanentWidget(button);
    // The same menu object hangs under the File menu and under the button. Opened from the button
    // it would show the marks of the last File menu opening, so its signal is passed on to run the
    // refresh below.
    connect(menu, &QMenu::aboutToShow, FFileMenu, &QMenu::aboutToShow);
  }
  // The menus show the active document's settings when the File menu opens.
  connect(FFileMenu, &QMenu::aboutToShow, this, [=, this] {
    // Each menu is enabled on the condition its handler checks: encoding and line breaks need only
    // a document, character set and code page also an active editor, conversion one that can be
    // edited. Keep both sides in step.
    TEditorFrame* frame = ActiveFrame();
    const TSyntMemoStrings* lines = frame ? &frame->TextSource()->Lines() : nullptr;
    CheckTag(encoding, lines ? lines->TextFormat() : -1, lines != nullptr);
    CheckTag(lineBreaks, lines ? lines->LineBreakFormat() : -1, lines != nullptr);
    CheckTag(charsets, lines ? lines->Charset() : -1, FActiveEditor != nullptr);
    CheckTag(codePages, lines ? lines->CodePage() : -1, FActiveEditor != nullptr);
    convert->setEnabled(FActiveEditor && !FActiveEditor->ReadOnly());
  });

  // The Edit menu has to exist under this object name before this method runs, as the pointer is
  // used at once.
  QMenu* edit = findChild<QMenu*>(QStringLiteral("EditMenu"));
  edit->addSeparator();
  QAction* align = edit->addAction(QStringLiteral("Align Lines"), this, [this] { AlignActiveLines(); });
  align->setObjectName(QStringLiteral("actAlignLines"));
  QAction* untab = edit->addAction(QStringLiteral("Replace TABs"), this, [this] { ReplaceActiveTabs(); });
  untab->setObjectName(QStringLiteral("actReplaceTabs"));
  connect(edit, &QMenu::aboutToShow, this, [this, align, untab] {
    const TPoint lines = FActiveEditor ? FActiveEditor->GetSelectedLines() : TPoint{0, 0};
    align->setEnabled(FActiveEditor && FActiveEditor->HaveSelection() && lines.Y > lines.X);
    untab->setEnabled(FActiveEditor != nullptr);
  });
}

// Does nothing until CreateDocumentCommands has made the two buttons, and hides them while no
// document is active.
void TSyntEditMain::UpdateDocumentIndicators()
{
  auto* encoding = statusBar()->findChild<QToolButton*>(QStringLiteral("EncodingIndicator"));
  auto* lineBreaks = statusBar()->findChild<QToolButton*>(QStringLiteral("LineBreakIndicator"));
  if (!encoding || !lineBreaks)
    return;
  TEditorFrame* frame = ActiveFrame();
  encoding->setVisible(frame != nullptr);
  lineBreaks->setVisible(frame != nullptr);
  if (!frame)
    return;
  const TSyntMemoStrings& lines = frame->TextSource()->Lines();
  // Takes the caption from the button's own menu, so the indicator and the menu cannot differ in
  // wording. A tag without an item gives an empty text.
  const auto captionOf = [](QToolButton* button, int tag) {
    for (QAction* a : button->menu()->actions())
      if (!a->isSeparator() && a->data().toInt() == tag)
        return a->text();
    return QString();
  };
  encoding->setText(captionOf(encoding, lines.TextFormat()));
  lineBreaks->setText(captionOf(lineBreaks, lines.LineBreakFormat()));
}

void TSyntEditMain::SetActiveTextFormat(int format)
{
  TEditorFrame* frame = ActiveFrame();
  if (!frame || frame->TextSource()->Lines().TextFormat() == format)
    return;
  // The text stays as it is; the next save writes the new encoding.
  frame->TextSource()->Lines().SetTextFormat(TTextFormat(format));
  // No character was edited, so the document has to be marked by hand. Otherwise closing it would
  // not ask to save, and the chosen encoding would be lost.
  frame->SetModifiedState(true);
  UpdateDocumentIndicators();
}

void TSyntEditMain::SetActiveLineBreakFormat(int format)
{
  TEditorFrame* frame = ActiveFrame();
  if (!frame || frame->TextSource()->Lines().LineBreakFormat() == format)
    return;
  frame->TextSource()->Lines().SetLineBreakFormat(TLineBreakFormat(format));
  frame->SetModifiedState(true);
  UpdateDocumentIndicators();
}

// Sets the code page or the character set, as the flag says, and then offers to read the file
// again. Answering No keeps the new setting and leaves the text on screen as it was.
void TSyntEditMain::SetActiveCharset(int value, bool codePage)
{
  TEditorFrame* frame = ActiveFrame();
  if (!frame || !FActiveEditor)
    return;
  TSyntMemoStrings& lines = frame->TextSource()->Lines();
  if ((codePage ? lines.CodePage() : lines.Charset()) == value)
    return;
  if (codePage)
    lines.SetCodePage(value);
  else
    lines.SetCharset(value);
  // Reading again makes sense only for a narrow file that exists on disk: the other formats do not
  // depend on this setting, and an untitled document has no file.
  if (lines.TextFormat() != tfAnsi || frame->IsUntitled())
    return;
  if (MessageDlg(QStringLiteral("Do you want to reload file with new settings?"), mtConfirmation, mbYes | mbNo,
                 QStringLiteral("Confirmation"))
      != mrYes)
    return;
  // Taken before the read and put back after it, so the document counts as modified exactly when
  // it did before.
  const bool modified = frame->Modified();
  try {
    // Read again, narrow text decoded with the new setting; the undo
    // records describe the text before, so they go (undoing them would
    // edit the new text with the old one's changes).
    lines.LoadFromFile(frame->FileName());
    lines.ClearUndo();
    frame->SetModifiedState(modified);
    statusBar()->showMessage(QStringLiteral("The file was read again with the new settings; its undo history was cleared."), 10000);
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

// Example with system code page 1252: "é" has the UTF-8 bytes C3 A9, which become the two
// characters "Ã©". The way back narrows these to C3 A9 and decodes them as "é". The last trip
// through the code page limits the result to characters that it can hold.
void TSyntEditMain::ConvertActiveText(bool toUtf8)
{
  if (!FActiveEditor || FActiveEditor->ReadOnly())
    return;
  const QString text = FActiveEditor->Text();
  const int ansi = SystemAnsiCodePage();
  // Text to UTF8: each byte of the UTF-8 form becomes one character of the
  // system code page; UTF8 to Text: the reverse.
  const QString converted = toUtf8 ? NarrowToWide(text.toUtf8(), ansi)
                                   : NarrowToWide(WideToNarrow(QString::fromUtf8(WideToNarrow(text, ansi)), ansi), ansi);
  // Plain ASCII text looks the same in both forms, and so adds no undo step and no modification.
  if (converted == text)
    return;
  // One edit of the whole text: one undo step gives the old text back.
  FActiveEditor->ReplaceText(0, FActiveEditor->TextLength(), converted);
}

void TSyntEditMain::AlignActiveLines()
{
  if (!FActiveEditor || !FActiveEditor->HaveSelection())
    return;
  const TPoint lines = FActiveEditor->GetSelectedLines();
  if (lines.Y <= lines.X)
    return;
  bool ok = false;
  const QString token = QInputDialog::getText(this, QStringLiteral("Align by Token"), QStringLiteral("Enter separator token"),
                                              QLineEdit::Normal, FAlignToken, &ok);
  if (!ok || token.isEmpty())
    return;
  // Offered as the default the next time. Cancelling or entering nothing returns earlier and keeps
  // the previous token.
  FAlignToken = token;
  AlignLinesAt(*FActiveEditor, lines.X, lines.Y, token);
}

// Works in two passes: the first finds the furthest column of the token, the second pads the other
// lines up to it. For "a = 1" and "long = 2" with the token "=", the token stands 2 and 5
// characters in, so the first line gets 3 spaces before it. Only the first occurrence on a line
// counts, and lines without the token stay as they are.
void AlignLinesAt(TCustomSyntaxMemo& editor, int first, int last, const QString& token)
{
  // The caller has to pass a first line that exists: the vector's size is last - first + 1 after
  // this clamp.
  last = std::min(last, editor.LineCount() - 1);
  // The token's visual column on each line, and the furthest one.
  std::vector<int> at(size_t(last - first + 1), -1);
  int target = -1;
  for (int y = first; y <= last; ++y) {
    const int x = int(editor.Lines().Get(y).indexOf(token));
    if (x < 0)
      continue;
    at[size_t(y - first)] = x;
    target = std::max(target, editor.CaretPosToColumn({x, y}));
  }
  if (target < 0)
    return;
  // Opened only after the early return, when at least one line has the token.
  TUpdateScope update(editor);
  for (int y = first; y <= last; ++y) {
    const int x = at[size_t(y - first)];
    if (x < 0)
      continue;
    const int pad = target - editor.CaretPosToColumn({x, y});
    // The text position is worked out anew for every line, because spaces inserted on earlier
    // lines have moved it. The stored index x still holds, as each line is changed only once.
    if (pad > 0)
      editor.ReplaceText(editor.CaretPosToStrPos({x, y}), 0, QString(pad, u' '));
  }
}

void TSyntEditMain::ReplaceActiveTabs()
{
  if (!FActiveEditor)
    return;
  TCustomSyntaxMemo& editor = *FActiveEditor;
  // A stream or line selection (msNone is the plain stream selection);
  // with a column block, or none, the whole text.
  const bool inSelection = editor.HaveSelection() && editor.SelectMode() != msColumn;
  int first = 0, last = editor.LineCount() - 1;
  int from = 0, to = editor.TextLength();
  if (inSelection) {
    from = editor.SelStart();
    to = from + editor.SelLength();
    first = editor.StrPosToCaretPos(from).Y;
    last = editor.StrPosToCaretPos(to).Y;
  }
  TUpdateScope update(editor);
  for (int y = first; y <= last && y < editor.LineCount(); ++y) {
    // From the line's end back, so the positions before stay valid.
    const QString line = editor.Lines().Get(y);
    // The copy of the line is not refreshed after a replacement. Going backwards keeps it usable,
    // as only characters behind the current one have changed.
    for (int x = int(line.size()) - 1; x >= 0; --x) {
      if (line[x] != u'\t')
        continue;
      const int pos = editor.CaretPosToStrPos({x, y});
      if (pos < from || pos >= to)
        continue;
      // A TAB becomes as many spaces as the columns it spans. With TAB stops every 4 columns, the
      // one in "a" TAB "b" reaches from column 1 to 4 and gives 3 spaces. The lower bound of 1
      // keeps the characters around it apart.
      const int width = std::max(1, editor.CaretPosToColumn({x + 1, y}) - editor.CaretPosToColumn({x, y}));
      editor.ReplaceText(pos, 1, QString(width, u' '));
    }
  }
}

} // namespace zn
