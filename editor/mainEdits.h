#pragma once
// The program's single-line edits: the find and replace forms' syntax
// boxes, and the zoom box of the main tool bar.
#include <functional>

class QWidget;

namespace zn {

class TSpinSyntaxEdit;

// Makes the find and replace forms use the syntax combo boxes.
void InstallProgramSearchBoxes();

// A spin edit for the zoom in percent (11 to 999, in steps of 10): apply
// runs with the value whenever the user steps it, presses Enter or leaves
// the box.
TSpinSyntaxEdit* NewZoomBox(QWidget* parent, std::function<void(int Zoom)> apply);

} // namespace zn
