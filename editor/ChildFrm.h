#pragma once
// The MDI child window that hosts one document frame in the MDI view. It
// opens maximised, reports its activation, asks its close query and frees
// itself (and the frame inside) when closed.
#include <QMdiSubWindow>
#include <functional>

namespace zn {

class TEditorFrame;

class TMDIChild : public QMdiSubWindow
{
  Q_OBJECT

public:
  using TChildEvent = std::function<void(TMDIChild* Sender)>;
  using TCloseQueryEvent = std::function<void(TMDIChild* Sender, bool& CanClose)>;

  explicit TMDIChild(TEditorFrame* frame, QWidget* parent = nullptr);

  TEditorFrame* Frame() const { return FFrame; }
  // Hands the frame to a new host; the child then closes without asking
  // and without taking the frame along.
  TEditorFrame* ReleaseFrame();

  TChildEvent OnActivate;
  TCloseQueryEvent OnCloseQuery;
  TChildEvent OnClosed;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TEditorFrame* FFrame;
};

} // namespace zn
