#include "services/znSingleInst.h"
#include "platform/znSafeFile.h"
#include "platform/znErrors.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QDeadlineTimer>
#include <QWidget>
#include <QtEndian>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {

namespace {

constexpr char kMagic[] = {'Z', 'N', 'S', 'I'};
constexpr char kVersion = 1;
constexpr qsizetype kHeaderSize = 9; // magic, version, length
constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
// A peer that has not sent its whole message by then is dropped.
constexpr int kReceiveTimeoutMs = 5000;
// Other starts wait this long for the one that is deciding.
constexpr int kLockTimeoutMs = 10000;

// Only a folder that is this user's alone (and no link to one) is a safe
// meeting place: anybody who can write there could pose as the instance.
bool IsPrivateFolder(const QString& folder)
{
  if (folder.isEmpty())
    return false;
  struct stat st {};
  if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
    return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether the process at the other end of a connected local socket runs as
// this user.
bool PeerIsSameUser(qintptr descriptor)
{
#ifdef SO_PEERCRED
  struct ucred cred {};
  socklen_t size = sizeof cred;
  if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
    return false;
  return cred.uid == ::geteuid();
#else
  // Without peer credentials the private folder is the only fence.
  return descriptor >= 0;
#endif
}

QByteArray Frame(const QByteArray& payload)
{
  QByteArray frame(kMagic, sizeof kMagic);
  frame += kVersion;
  char length[4];
  qToBigEndian<quint32>(quint32(payload.size()), length);
  frame.append(length, 4);
  frame += payload;
  return frame;
}

enum TFrameState : uint8_t { fsIncomplete, fsMalformed, fsComplete };

// Checks what has arrived so far; text is set when the frame is complete.
TFrameState ParseFrame(const QByteArray& data, QString& text)
{
  const qsizetype magic = std::min<qsizetype>(data.size(), sizeof kMagic);
  if (QByteArrayView(data).first(magic) != QByteArrayView(kMagic, magic))
    return fsMalformed;
  if (data.size() > 4 && data[4] != kVersion)
    return fsMalformed;
  if (data.size() < kHeaderSize)
    return fsIncomplete;
  const quint32 length = qFromBigEndian<quint32>(data.constData() + 5);
  if (length > quint32(TznSingleInstance::kMaxPayload))
    return fsMalformed;
  const qsizetype total = kHeaderSize + qsizetype(length);
  if (data.size() < total)
    return fsIncomplete;
  if (data.size() > total)
    return fsMalformed;
  // File names are bytes: UTF-8 where they are, the other bytes kept as
  // they are (see FileNameFromBytes), so any name the sender could open
  // arrives whole.
  text = FileNameFromBytes(data.sliced(kHeaderSize));
  // No file name holds a zero character.
  if (text.contains(QChar(u'\0')))
    return fsMalformed;
  return fsComplete;
}

void Drop(QLocalSocket* socket)
{
  socket->abort();
  socket->deleteLater();
}

bool ServerAnswers(const QString& path)
{
  QLocalSocket probe;
  probe.connectToServer(path);
  return probe.waitForConnected(kConnectTimeoutMs);
}

} // namespace

TznSingleInstance::TznSingleInstance(QObject* owner) : TComponent(qobject_cast<TComponent*>(owner))
{
  if (!Owner() && owner)
    setParent(owner);
}

TznSingleInstance::~TznSingleInstance() = default;

QString TznSingleInstance::SocketDirectory() const
{
  return FSocketDirectory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                    : FSocketDirectory;
}

QString TznSingleInstance::SocketPath() const
{
  return QDir(SocketDirectory()).filePath(QLatin1String(kNamePrefix) + Name());
}

bool TznSingleInstance::Listening() const { return FServer && FServer->isListening(); }

QString TznSingleInstance::InstInfo(const QStringList& params)
{
  if (params.isEmpty() || FSendParam == siNone)
    return QString();
  if (FSendParam == siFirstParam)
    return params.front();
  QString text = params.join(u';');
  if (GetInstInfo)
    GetInstInfo(this, text);
  return text;
}

bool TznSingleInstance::Start(const QStringList& params)
{
  if (!IsPrivateFolder(SocketDirectory()))
    return false;
  // Two starts at the same moment must not both decide to be the first.
  QLockFile lock(SocketPath() + QLatin1String(".lock"));
  lock.tryLock(kLockTimeoutMs);
  if (FActive && HandOff(InstInfo(params)))
    return true;
  if (!Listening())
    Listen();
  return false;
}

bool TznSingleInstance::HandOff(const QString& text) const
{
  const QByteArray payload = FileNameToBytes(text);
  // A text the running instance would refuse is opened here instead.
  if (payload.size() > kMaxPayload)
    return false;
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kConnectTimeoutMs))
    return false;
  if (!PeerIsSameUser(socket.socketDescriptor()))
    return false;
  socket.write(Frame(payload));
  if (!socket.waitForBytesWritten(kWriteTimeoutMs) && socket.bytesToWrite() > 0)
    return false;
  // The running instance answers once its handler is done; one that hangs
  // or waits for its user must not hold this start for ever.
  const QDeadlineTimer deadline(FAnswerTimeoutMs);
  while (socket.bytesAvailable() < 1) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
      if (socket.state() == QLocalSocket::ConnectedState)
        qWarning("The running instance did not answer within %d ms; starting on its own.", FAnswerTimeoutMs);
      return false;
    }
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == 1;
}

void TznSingleInstance::Listen()
{
  const QString path = SocketPath();
  auto server = std::make_unique<QLocalServer>(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  bool listening = server->listen(path);
  // A socket file left by an instance that died answers nobody.
  if (!listening && server->serverError() == QAbstractSocket::AddressInUseError && !ServerAnswers(path)) {
    QLocalServer::removeServer(path);
    listening = server->listen(path);
  }
  if (!listening)
    return;
  connect(server.get(), &QLocalServer::newConnection, this, &TznSingleInstance::NewConnection);
  FServer = server.release();
}

void TznSingleInstance::NewConnection()
{
  while (FServer && FServer->hasPendingConnections()) {
    QLocalSocket* socket = FServer->nextPendingConnection();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Past one whole frame nothing more is read: a peer that floods only
    // fills this much before it is dropped.
    socket->setReadBufferSize(kHeaderSize + kMaxPayload + 1);
    if (!PeerIsSameUser(socket->socketDescriptor())) {
      Drop(socket);
      continue;
    }
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] { Drop(socket); });
    timer->start(kReceiveTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
    if (socket->bytesAvailable() > 0)
      Receive(socket);
  }
}

void TznSingleInstance::Receive(QLocalSocket* socket)
{
  const QScopedValueRollback<bool> reading(FReadingConnection, true);
  // What has arrived so far waits in the socket until the frame is whole.
  const QByteArray data = socket->peek(kHeaderSize + kMaxPayload + 1);
  QString text;
  switch (ParseFrame(data, text)) {
  case fsIncomplete:
    return;
  case fsMalformed:
    Drop(socket);
    return;
  case fsComplete:
    break;
  }
  socket->readAll();
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  qDeleteAll(socket->findChildren<QTimer*>());
  FPending.push_back({socket, text});
  QMetaObject::invokeMethod(this, &TznSingleInstance::ProcessPending, Qt::QueuedConnection);
}

void TznSingleInstance::ProcessPending()
{
  if (FProcessing)
    return;
  FProcessing = true;
  const QPointer<TznSingleInstance> self(this);
  while (!FPending.empty()) {
    TPendingText pending = std::move(FPending.front());
    FPending.pop_front();
    bool accept = false;
    if (FActive) {
      accept = true;
      DoAcceptInstInfo(pending.Text, accept);
    }
    // The handler's modal loop may have closed the program.
    if (!self)
      return;
    if (pending.Socket) {
      pending.Socket->write(QByteArray(1, accept ? '\1' : '\0'));
      pending.Socket->flush();
      pending.Socket->disconnectFromServer();
    }
    if (accept)
      BringToFront();
  }
  FProcessing = false;
}

void TznSingleInstance::DoAcceptInstInfo(const QString& text, bool& accept)
{
  if (!AcceptInstInfo)
    return;
  try {
    AcceptInstInfo(this, text, accept);
  } catch (const std::exception& error) {
    ShowException(error);
    accept = true;
  }
}

void TznSingleInstance::BringToFront()
{
  if (OnBringToFront) {
    OnBringToFront(this);
    return;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return;
  QWidget* window = nullptr;
  for (QObject* o = Owner() ? static_cast<QObject*>(Owner()) : parent(); o && !window; o = o->parent())
    if (o->isWidgetType())
      window = static_cast<QWidget*>(o)->window();
  if (!window)
    window = QApplication::activeWindow();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!window && top->isVisible() && qobject_cast<QMainWindow*>(top))
      window = top;
  BringWindowToFront(window);
}

void BringWindowToFront(QWidget* window)
{
  if (!window)
    return;
  if (window->isMinimized())
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

} // namespace zn
