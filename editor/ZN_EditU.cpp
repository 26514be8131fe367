// Entry of the editor program. --version and --help are answered before any
// Qt application object exists, so they work without a display.
#include "main.h"
#include "znHeadless.h"
#include "platform/gui/znDialogs.h"
#include "platform/znSafeFile.h"
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
  "Usage: zn_edit [FILE [r]]\n"
  "       zn_edit --dump-tokens FILE [--lexer NAME]\n"
  "       zn_edit --export html|rtf|txt FILE -o OUT [--lexer NAME]\n"
  "       zn_edit --print-pdf FILE -o OUT.pdf [--lexer NAME]\n"
  "       zn_edit --version | --help\n"
  "\n"
  "Opens FILE in the editor; a second parameter \"r\" opens it read-only.\n"
  "\n"
  "Options:\n"
  "  --dump-tokens FILE   analyse FILE and print its tokens (start, end,\n"
  "                       token type, style, escaped text), tab-separated\n"
  "  --export FORMAT FILE  write FILE, highlighted, as an HTML page, an RTF\n"
  "                       document or plain text to the file given by -o\n"
  "                       (\"-\" is standard output; a pipe or device is\n"
  "                       written into, never replaced)\n"
  "  --print-pdf FILE     print FILE, highlighted, with the stored page\n"
  "                       settings to the PDF file given by -o\n"
  "  --lexer NAME         use the lexer NAME instead of the one for the\n"
  "                       file's extension\n"
  "  --startup-time  open FILE, print the milliseconds from process start\n"
  "                  to the first paint of the document, and quit\n"
  "  --version   print the program's version and exit\n"
  "  --help      print this text and exit\n";

} // namespace

int main(int argc, char** argv)
{
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Zenobar Syntax Editor %s\n", ZN_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  if (std::optional<int> code = zn::RunHeadlessJob(argc, argv))
    return *code;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zn_edit"));
  QApplication::setApplicationDisplayName(QStringLiteral("Zenobar Syntax Editor"));
  QApplication::setApplicationVersion(QStringLiteral(ZN_VERSION));
  zn::InstallDialogProviders();
  if (QIcon::fallbackThemeName().isEmpty())
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

  // File names are bytes: each parameter is kept as it came, whatever its
  // encoding (Qt has taken its own options out of argv by now).
  QStringList params;
  for (int i = 1; i < argc; ++i)
    params.append(zn::FileNameFromBytes(argv[i]));
  const bool startupTime = params.removeAll(QStringLiteral("--startup-time")) > 0;
  zn::TSyntEditMain window;
  window.SetReportStartupTime(startupTime);
  // A second start hands its file to the running instance and ends here,
  // before any settings are read or written.
  if (startupTime)
    window.SetParameters(params);
  else if (window.StartSingleInstance(params))
    return 0;
  window.show();
  return app.exec();
}
