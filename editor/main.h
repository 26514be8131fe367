#pragma once
// The main window of the program. It will own the document set and every
// shared service; for now it is the empty frame the program starts with.
#include <QMainWindow>

namespace zn {

class TSyntEditMain : public QMainWindow
{
  Q_OBJECT

public:
  explicit TSyntEditMain(QWidget* parent = nullptr);
};

} // namespace zn
