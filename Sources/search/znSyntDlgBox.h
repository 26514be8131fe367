#pragma once
// The text boxes of the find and replace forms. The form works through this
// interface only, so a layer above can give it boxes that highlight what is
// typed: it installs a factory, and every form made afterwards uses it.
// Without one the form gets plain editable combo boxes.
#include <QStringList>
#include <functional>

class QWidget;

namespace zn {

// What a box highlights: nothing, a regular expression or a substitution
// template.
enum TSearchBoxSyntax : uint8_t { sbPlain, sbRegularExpression, sbTemplate };

class TSearchTextBox
{
public:
  virtual ~TSearchTextBox() = default;
  // The control placed in the form; its parent owns it.
  virtual QWidget* Widget() = 0;
  // The widget the keys of the box arrive at.
  virtual QWidget* KeyTarget() = 0;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& value) = 0;
  virtual void SelectAll() = 0;
  // Types value at the caret (a line break keeps its characters).
  virtual void InsertText(const QString& value) = 0;
  // The drop-down list: the history, most recent first.
  virtual QStringList Items() const = 0;
  virtual void SetItems(const QStringList& items) = 0;
  virtual TSearchBoxSyntax Syntax() const = 0;
  virtual void SetSyntax(TSearchBoxSyntax value) = 0;

  std::function<void()> OnTextChanged;
};

// Makes a box with the given object name as a child of parent.
using TSearchTextBoxFactory = std::function<TSearchTextBox*(QWidget* parent, const QString& name)>;
void SetSearchTextBoxFactory(TSearchTextBoxFactory factory);
// A box from the installed factory, or a plain one.
TSearchTextBox* NewSearchTextBox(QWidget* parent, const QString& name);

} // namespace zn
