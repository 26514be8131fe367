#pragma once
// A toolbar of the main window whose place and visibility are window
// settings: Top and
// Left are its position in the toolbar area at the top of the window (Top
// from the area's first row, Left from the window's left edge). Setting
// them asks for that place; the window's ArrangeToolBars puts every
// toolbar into rows by Top, left to right by Left.
#include <QToolBar>
#include <optional>

namespace zn {

class TznToolBar : public QToolBar
{
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible STORED true)
  Q_PROPERTY(int Top READ Top WRITE SetTop STORED true)
  Q_PROPERTY(int Left READ Left WRITE SetLeft STORED true)

public:
  explicit TznToolBar(const QString& title, QWidget* parent = nullptr) : QToolBar(title, parent) {}

  // Its own flag: the toolbar of a window that is not shown still counts
  // as shown.
  bool Visible() const { return !isHidden(); }
  // The asked-for place until the window arranged its toolbars, then the
  // place the toolbar has.
  int Top() const;
  void SetTop(int value) { FWantedTop = value; }
  int Left() const;
  void SetLeft(int value) { FWantedLeft = value; }
  bool PlaceWanted() const { return FWantedTop || FWantedLeft; }
  void ForgetWantedPlace()
  {
    FWantedTop.reset();
    FWantedLeft.reset();
  }

private:
  // The top of the toolbar area: the bottom of the window's menu bar.
  int AreaTop() const;

  std::optional<int> FWantedTop;
  std::optional<int> FWantedLeft;
};

} // namespace zn
