#pragma once
// Opening links with the user's default programs. A document's text decides
// what a link says, so only web and mail addresses are ever handed on, as
// URLs, to the desktop's URL handler; nothing reaches a shell and no local
// file or program can be started this way.
#include <QString>
#include <QUrl>
#include <functional>

namespace zn {

// The link as a URL when it is one that may be opened: a valid http, https
// or ftp URL with a host, or a mailto URL with an address; an invalid QUrl
// otherwise. Blanks after "mailto:" are dropped.
QUrl OpenableUrl(const QString& link);

// Opens an openable link and answers whether the handler took it; any other
// link is refused with an error message that names it, and answers false.
bool OpenLink(const QString& link);

// The function that hands a checked URL to the desktop (by default
// QDesktopServices::openUrl); tests install one that records the URL.
// Returns the previous one.
using TUrlOpener = std::function<bool(const QUrl& Url)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);

} // namespace zn
