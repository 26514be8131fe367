// Entry of the editor program. --version and --help are answered before any
// Qt application object exists, so they work without a display.
#include "main.h"
#include "znHeadless.h"
#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
  "Usage: zn_edit [FILE [r]]\n"
  "       zn_edit --dump-tokens FILE [--lexer NAME]\n"
  "       zn_edit --export html|rtf|txt FILE -o OUT [--lexer NAME]\n"
  "       zn_edit --version | --help\n"
  "\n"
  "Opens FILE in the editor; a second parameter \"r\" opens it read-only.\n"
  "\n"
  "Options:\n"
  "  --dump-tokens FILE   analyse FILE and print its tokens (start, end,\n"
  "                       token type, style), tab-separated\n"
  "  --export FORMAT FILE  write FILE, highlighted, as an HTML page, an RTF\n"
  "                       document or plain text to the file given by -o\n"
  "  --lexer NAME         use the lexer NAME instead of the one for the\n"
  "                       file's extension\n"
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

  zn::TSyntEditMain window;
  window.show();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1)
    window.OpenFile(args[1], args.size() > 2 && args[2].compare(QStringLiteral("r"), Qt::CaseInsensitive) == 0);
  return app.exec();
}
