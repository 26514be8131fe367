#pragma once
// The program's single-line edits: the find and replace forms' syntax
// boxes, and the zoom box of the main tool bar.
#include "edits/znEdits.h"
#include <functional>

class QWidget;

namespace zn {

// Makes the find and replace forms use the syntax combo boxes.
void InstallProgramSearchBoxes();

// The zoom box: a syntax combo box with the usual zooms in its list. A
// zoom is taken from the leading digits of the text when there are at
// least two of them ("75%" is 75, "5" is nothing), on choosing an item,
// on Enter and on leaving the box; the box then shows the editor's zoom
// followed by " %".
class TZoomBox : public TSyntaxComboBox
{
  Q_OBJECT

public:
  // apply: sets the zoom asked for (-1: none) and answers the zoom to show.
  TZoomBox(QWidget* parent, std::function<int(int Zoom)> apply);

  void DropDown() override;
  void ShowZoom(int zoom);
  // The zoom a text asks for: its leading digits, -1 for fewer than two.
  static int ZoomOf(const QString& text);
  // Takes the zoom from the text and shows the result.
  void ApplyZoom(const QString& text);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  std::function<int(int Zoom)> FApply;
};

} // namespace zn
