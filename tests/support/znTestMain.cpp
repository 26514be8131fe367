// Test entry shared by every layer's executable: a Qt application object is
// created first (a GUI one where the layer needs QtGui) so that units using
// Qt services behave as they do inside the program.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef ZN_TEST_GUI
#include <QApplication>
using ZnTestApplication = QApplication;
#else
#include <QCoreApplication>
using ZnTestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // Run without a display unless the caller chose a platform (xvfb runs).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // What the program keeps between runs (recovery copies) goes to a folder
  // of this run, never to the user's own.
  QTemporaryDir state;
  if (state.isValid())
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  ZnTestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
