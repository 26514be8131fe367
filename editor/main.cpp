#include "main.h"

namespace zn {

TSyntEditMain::TSyntEditMain(QWidget* parent) : QMainWindow(parent)
{
  setWindowTitle(QStringLiteral("Zenobar syntax (unicode) editor"));
  resize(900, 640);
}

} // namespace zn
