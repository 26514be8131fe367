// A tiny program for the single-instance tests: two real processes meet
// through TznSingleInstance.
//   serve DIR NAME OUT   accept hand-offs; write the first text to OUT, end
//   send DIR NAME PARAM  hand PARAM over; exit 0 when taken, 3 when not
#include "services/znSingleInst.h"
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 4)
    return 64;
  zn::TznSingleInstance instance;
  instance.SetName(args[2]);
  instance.SetSocketDirectory(args[1]);
  if (args[0] == QLatin1String("send"))
    return instance.Start({args[3]}) ? 0 : 3;
  if (args[0] != QLatin1String("serve"))
    return 64;
  const QString out = args[3];
  instance.AcceptInstInfo = [&app, out](zn::TznSingleInstance*, const QString& text, bool&) {
    QFile file(out);
    if (file.open(QIODevice::WriteOnly))
      file.write(text.toUtf8());
    // Quit once the answer has gone out.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
  };
  if (instance.Start({}))
    return 2;
  if (!instance.Listening())
    return 4;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return app.exec();
}
