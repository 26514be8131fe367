#pragma once
// A one-line edit that captures a key combination instead of text: the
// key-mapping editor uses it to record keystrokes.
#include "platform/gui/znKeys.h"
#include <QLineEdit>

namespace zn {

// Every key press other than a modifier alone becomes HotKey (with the
// modifiers held) and is shown as its shortcut text; no key reaches the
// text or moves the focus. The text changes with HotKey, so textChanged
// tells listeners of a new key.
class TznHotKey : public QLineEdit
{
  Q_OBJECT
  Q_PROPERTY(quint16 HotKey READ HotKey WRITE SetHotKey STORED true)

public:
  explicit TznHotKey(QWidget* parent = nullptr);

  TShortCut HotKey() const { return FHotKey; }
  void SetHotKey(TShortCut value);

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

private:
  TShortCut FHotKey = 0;
};

} // namespace zn
