#pragma once
// The About box: a fixed dialog centred on the screen, freed when closed.
#include <QDialog>
#include <QPixmap>

namespace zn {

class TznEditorAbout : public QDialog
{
  Q_OBJECT
public:
  explicit TznEditorAbout(QWidget* parent = nullptr);
};

// The program's picture, also its window icon.
QPixmap ProgramPicture();

// Shows the box and returns when it is closed.
void ShowEditorAbout(QWidget* parent);

} // namespace zn
