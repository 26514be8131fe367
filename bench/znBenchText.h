#pragma once
// Real C++ for benchmarks: the system's C++ headers, concatenated in name
// order and repeated until the text has the asked size.
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

namespace zn::bench {

inline QString CppText(qsizetype size)
{
  QStringList files;
  QDirIterator it(QStringLiteral("/usr/include/c++"), {QStringLiteral("*.h"), QStringLiteral("*.tcc")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();
  QString out;
  while (out.size() < size && !files.isEmpty())
    for (const QString& f : files) {
      QFile file(f);
      if (file.open(QIODevice::ReadOnly))
        out += QString::fromUtf8(file.readAll());
      if (out.size() >= size)
        break;
    }
  out.truncate(size);
  return out;
}

} // namespace zn::bench
