/*
 * Ties the MDI window's activation and closing to its owner's callbacks: a close runs the query,
 * then the closed report, then the base handler, and a refusal stops it at the query.
 */
#include "ChildFrm.h"
#include "EditFrm.h"
#include <QCloseEvent>

namespace zn {

TMDIChild::TMDIChild(TEditorFrame* frame, QWidget* parent) : QMdiSubWindow(parent), FFrame(frame)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(frame);
  setWindowTitle(frame->Title());
  connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
    if (OnActivate)
      OnActivate(this);
  });
}

TEditorFrame* TMDIChild::ReleaseFrame()
{
  TEditorFrame* frame = FFrame;
  FFrame = nullptr;
  if (frame) {
    setWidget(nullptr);
    // Without a parent the frame survives this window's deletion; the caller must now own it.
    frame->setParent(nullptr);
  }
  return frame;
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
  bool canClose = true;
  if (FFrame && OnCloseQuery)
    OnCloseQuery(this, canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  if (OnClosed)
    OnClosed(this);
  QMdiSubWindow::closeEvent(event);
}

} // namespace zn
