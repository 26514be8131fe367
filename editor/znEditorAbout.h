#pragma once
// The About box: a fixed dialog centred on the screen, freed when closed.
#include <QDialog>

namespace zn {

class TznEditorAbout : public QDialog
{
  Q_OBJECT
public:
  explicit TznEditorAbout(QWidget* parent = nullptr);
};

// Shows the box and returns when it is closed.
void ShowEditorAbout(QWidget* parent);

} // namespace zn
