/*
 * Checks the text of a link and hands the resulting URL to a replaceable opener. OpenLink passes
 * the text through OpenableUrl and reports an error for what that refuses, so the opener is called
 * just for URLs that passed. The opener is one process-wide function, exchanged through
 * SetUrlOpener.
 */
#include "platform/gui/znDesktop.h"
#include "platform/znErrors.h"
#include <QDesktopServices>

namespace zn {

namespace {

TUrlOpener& Opener()
{
  static TUrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

bool HasControlOrBlank(const QString& text)
{
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace())
      return true;
  return false;
}

} // namespace

QUrl OpenableUrl(const QString& link)
{
  QString text = link.trimmed();
  static const QString kMailto = QStringLiteral("mailto:");
  const bool mail = text.startsWith(kMailto, Qt::CaseInsensitive);
  if (mail) {
    // The mail rule allows blanks between the scheme and the address.
    qsizetype at = kMailto.size();
    while (at < text.size() && text[at].isSpace())
      ++at;
    // Rebuilding from kMailto also lowers the case of the scheme: "MAILTO: x" becomes "mailto:x".
    text = kMailto + text.mid(at);
  }
  if (text.isEmpty() || HasControlOrBlank(text))
    return {};
  const QUrl url(text, QUrl::StrictMode);
  // A text without a scheme, such as "page.html", parses as a relative URL and ends here.
  if (!url.isValid() || url.isRelative())
    return {};
  const QString scheme = url.scheme().toLower();
  // The path alone is searched, so a recipient given only in the query does not count.
  if (scheme == QLatin1String("mailto"))
    return url.path().contains(u'@') ? url : QUrl();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
    return url.host().isEmpty() ? QUrl() : url;
  return {};
}

bool OpenLink(const QString& link)
{
  const QUrl url = OpenableUrl(link);
  if (!url.isValid()) {
    ShowError(QStringLiteral("The link \"%1\" was not opened: only http, https, ftp and mailto links are opened.")
                .arg(link));
    return false;
  }
  // An empty function may have been installed; calling it would throw, so the answer is false
  // instead.
  return Opener() && Opener()(url);
}

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
  TUrlOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

} // namespace zn
