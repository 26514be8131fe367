/*
 * Translates numbered clipboard formats to and from the MIME types of Qt's clipboard. Registered
 * names sit in one process-wide list behind a mutex; a name's position gives its number, and
 * ClipboardMimeType turns the number back into a type. Writing fills a QMimeData through Put and
 * hands it over in Publish; reading checks ClipboardHasFormat before it fetches bytes. Unicode
 * text takes its own path as Qt text, with the two Utf16 functions converting between it and
 * zero-terminated bytes.
 */
#include "platform/gui/znClipboard.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <cstring>
#include <mutex>

namespace zn {

namespace {

constexpr TClipboardFormat kFirstRegistered = 0xC000;

// Registered names; the index plus kFirstRegistered is the format.
QStringList& RegisteredNames()
{
  // Names are only ever appended: removing or reordering them would change the meaning of numbers
  // already given out.
  static QStringList names;
  return names;
}

std::mutex& RegistryLock()
{
  static std::mutex lock;
  return lock;
}

QString NamedFormatMime(const QString& name)
{
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
}

void Put(QMimeData& mime, TClipboardFormat format, const QByteArray& bytes)
{
  if (format == CF_UNICODETEXT) {
    mime.setText(Utf16ClipboardText(bytes));
    return;
  }
  // A number never registered has no name another program could ask for.
  const QString type = ClipboardMimeType(format);
  if (!type.isEmpty())
    mime.setData(type, bytes);
}

void Publish(QMimeData* mime)
{
  // The clipboard takes ownership, so mime must come from new and must not be used afterwards.
  QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace

QString Utf16ClipboardText(const QByteArray& bytes)
{
  // The division drops an odd last byte: 5 bytes give 2 code units.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  std::memcpy(text.data(), bytes.constData(), size_t(text.size()) * 2);
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0)
    text.truncate(zero);
  return text;
}

QByteArray Utf16ClipboardBytes(const QString& text)
{
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // Two zero bytes make one UTF-16 terminator, so "AB" gives 6 bytes.
  bytes.append(2, '\0');
  return bytes;
}

TClipboardFormat RegisterClipboardFormat(const QString& name)
{
  if (name.isEmpty())
    return 0;
  // The mutex is not recursive: code that holds it must not call this function or
  // ClipboardFormatName.
  std::lock_guard guard(RegistryLock());
  QStringList& names = RegisteredNames();
  // The first spelling is the one kept. If "Foo" is the first name registered, "FOO" later also
  // gives 0xC000, and the MIME type still says "Foo".
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0)
      return kFirstRegistered + TClipboardFormat(i);
  names.append(name);
  return kFirstRegistered + TClipboardFormat(names.size() - 1);
}

QString ClipboardFormatName(TClipboardFormat format)
{
  if (format == CF_TEXT)
    return QStringLiteral("CF_TEXT");
  if (format == CF_UNICODETEXT)
    return QStringLiteral("CF_UNICODETEXT");
  std::lock_guard guard(RegistryLock());
  const QStringList& names = RegisteredNames();
  // With two names registered, 0xC000 and 0xC001 are known and 0xC002 gives an empty name.
  if (format < kFirstRegistered || format - kFirstRegistered >= TClipboardFormat(names.size()))
    return {};
  return names[qsizetype(format - kFirstRegistered)];
}

QString ClipboardMimeType(TClipboardFormat format)
{
  if (format == CF_UNICODETEXT)
    return QStringLiteral("text/plain");
  const QString name = ClipboardFormatName(format);
  return name.isEmpty() ? QString() : NamedFormatMime(name);
}

void SetClipboardData(const TClipboardData& data)
{
  auto* mime = new QMimeData;
  // When data lists a format twice, the later entry replaces the earlier one.
  for (const auto& [format, bytes] : data)
    Put(*mime, format, bytes);
  Publish(mime);
}

void AddClipboardData(const TClipboardData& data)
{
  auto* mime = new QMimeData;
  // QMimeData cannot be extended once the clipboard owns it: copy what is
  // there, then add.
  if (const QMimeData* current = QGuiApplication::clipboard()->mimeData()) {
    // Urls alone also count as text for Qt; only real text is copied.
    if (current->hasFormat(QStringLiteral("text/plain")))
      mime->setText(current->text());
    // Types that start with text/plain, such as those naming a charset, are skipped because
    // setText above already carries the text.
    for (const QString& type : current->formats())
      if (!type.startsWith(QLatin1String("text/plain")))
        mime->setData(type, current->data(type));
  }
  // Added after the copy, so that new bytes win over an old entry of the same type.
  for (const auto& [format, bytes] : data)
    Put(*mime, format, bytes);
  Publish(mime);
}

bool ClipboardHasFormat(TClipboardFormat format)
{
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime)
    return false;
  const QString type = ClipboardMimeType(format);
  return !type.isEmpty() && mime->hasFormat(type);
}

QByteArray GetClipboardData(TClipboardFormat format, qsizetype maxCount)
{
  // Without this test, absent Unicode text would come back as a lone terminator of two bytes
  // instead of as empty.
  if (!ClipboardHasFormat(format))
    return {};
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  QByteArray bytes = format == CF_UNICODETEXT ? Utf16ClipboardBytes(mime->text()) : mime->data(ClipboardMimeType(format));
  // The limit counts bytes, terminator included: "AB" with maxCount 4 comes back without its zero.
  if (maxCount >= 0 && bytes.size() > maxCount)
    bytes.truncate(maxCount);
  return bytes;
}

QStringList ClipboardMimeTypes()
{
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime ? mime->formats() : QStringList();
}

void SetClipboardImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

QImage ClipboardImage()
{
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime && mime->hasImage() ? qvariant_cast<QImage>(mime->imageData()) : QImage();
}

} // namespace zn
