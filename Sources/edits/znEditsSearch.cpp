/*
 * Supplies syntax-highlighting combo boxes as the text boxes for searching. One class joins the
 * combo box widget to the search box interface, so interface calls pass straight on to the combo
 * box, while choosing a search syntax swaps the lexer. Boxes are made this way only after the
 * factory has been installed.
 */
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "input/znSyntMemoKeys.h"
#include "search/znSyntDlgBox.h"

namespace zn {

namespace {

class TSyntaxSearchBox : public TSyntaxComboBox, public TSearchTextBox
{
public:
  explicit TSyntaxSearchBox(QWidget* parent) : TSyntaxComboBox(parent)
  {
    // Ctrl+Enter puts a line break into a search text; it must stay one.
    SetMultiLine(true);
    SetKeyMapping(std::make_unique<TSyntMemoKeys>(SyntaxEditsRes().CtrlKeyMapping()));
    setMinimumWidth(fontMetrics().averageCharWidth() * 36 + Button(0)->Width());
    // The handler is looked up at each change, so it may be assigned or replaced after
    // construction; an empty one is skipped.
    OnChange = [this](TCustomSyntaxMemo*) {
      if (TSearchTextBox::OnTextChanged)
        TSearchTextBox::OnTextChanged();
    };
  }

  QWidget* Widget() override { return this; }
  QWidget* KeyTarget() override { return this; }
  QString Text() const override { return TSyntaxComboBox::Text(); }
  void SetText(const QString& value) override { TSyntaxComboBox::SetText(value); }
  void SelectAll() override { TSyntaxComboBox::SelectAll(); }
  void InsertText(const QString& value) override { TSyntaxComboBox::InsertText(value); }
  QStringList Items() const override { return TSyntaxComboBox::Items(); }
  void SetItems(const QStringList& items) override { TSyntaxComboBox::SetItems(items); }
  TSearchBoxSyntax Syntax() const override { return FSyntax; }
  void SetSyntax(TSearchBoxSyntax value) override
  {
    FSyntax = value;
    const TSyntaxEditsRes& res = SyntaxEditsRes();
    // The lexers belong to the shared resources and are only lent here. Plain text passes null,
    // which takes a former lexer away again.
    SetSyntaxAnalyzer(value == sbRegularExpression ? res.Lex_RegExpressions()
                      : value == sbTemplate        ? res.Lex_SubstituteTempl()
                                                   : nullptr);
  }

private:
  TSearchBoxSyntax FSyntax = sbPlain;
};

} // namespace

void InstallSyntaxSearchBoxes()
{
  SetSearchTextBoxFactory([](QWidget* parent, const QString&) -> TSearchTextBox* { return new TSyntaxSearchBox(parent); });
}

} // namespace zn
