/*
 * Keeps one factory in a function-local static and asks it for a box each time a form needs one,
 * falling back to a combo box class that is both the widget and the interface. A factory affects
 * only the boxes made after it is installed. Whichever way a box is made, its object name is set
 * here.
 */
#include "search/znSyntDlgBox.h"
#include <QComboBox>
#include <QLineEdit>

namespace zn {

namespace {

// An editable combo box that keeps texts of several lines as they are.
class TPlainSearchBox : public QComboBox, public TSearchTextBox
{
public:
  explicit TPlainSearchBox(QWidget* parent) : QComboBox(parent)
  {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(28);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo's own completion would replace such a text with a
    // history entry.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, [this] {
      if (OnTextChanged)
        OnTextChanged();
    });
  }

  QWidget* Widget() override { return this; }
  QWidget* KeyTarget() override { return lineEdit(); }
  QString Text() const override { return currentText(); }
  void SetText(const QString& value) override { setEditText(value); }
  void SelectAll() override { lineEdit()->selectAll(); }
  void InsertText(const QString& value) override { lineEdit()->insert(value); }
  QStringList Items() const override
  {
    QStringList out;
    for (int i = 0; i < count(); ++i)
      out << itemText(i);
    return out;
  }
  void SetItems(const QStringList& items) override
  {
    // clear() also empties the edit line, and addItems() then puts the first entry into it, so the
    // typed text is saved before and put back after.
    const QString text = currentText();
    clear();
    addItems(items);
    setEditText(text);
  }
  TSearchBoxSyntax Syntax() const override { return FSyntax; }
  void SetSyntax(TSearchBoxSyntax value) override { FSyntax = value; }

private:
  TSearchBoxSyntax FSyntax = sbPlain;
};

TSearchTextBoxFactory& Factory()
{
  static TSearchTextBoxFactory factory;
  return factory;
}

} // namespace

void SetSearchTextBoxFactory(TSearchTextBoxFactory factory) { Factory() = std::move(factory); }

TSearchTextBox* NewSearchTextBox(QWidget* parent, const QString& name)
{
  TSearchTextBox* box = Factory() ? Factory()(parent, name) : new TPlainSearchBox(parent);
  // A factory must hand over a widget that is already a child of parent, or the form would not own
  // it.
  Q_ASSERT(box && box->Widget()->parent() == parent);
  box->Widget()->setObjectName(name);
  return box;
}

} // namespace zn
