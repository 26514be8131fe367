/*
 * Starts TznSingleInstance twice and checks that the second start finds the first through a local
 * socket, hands over its text and learns whether to end. Start returns true if the text was taken,
 * and false if the caller should run on its own. TRunningInstance keeps the first one on its own
 * thread, because Start blocks the test's thread until an answer or a timeout. Its callbacks run
 * on that thread, so the received texts are kept under a mutex and the counters are atomic. Other
 * tests write raw frames to the socket or run a helper program as separate processes.
 */
#include "services/znSingleInst.h"
#include "platform/znSafeFile.h"
#include "platform/znErrors.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zn {
namespace {

using THandler = std::function<void(const QString& text, bool& accept)>;

// A running instance on a thread of its own, as in another process, so
// that a second start may block in this thread while it answers.
class TRunningInstance
{
public:
  TRunningInstance(const QString& folder, const QString& name, bool active = true, THandler handler = {})
  {
    // The thread must be started before Run is used: a blocking call into a thread that handles no
    // events would wait forever.
    FThread.start();
    FContext.moveToThread(&FThread);
    Run([&] {
      // Created inside the thread so that its sockets and events belong there and are served while
      // the test's thread is blocked.
      FInstance = new TznSingleInstance;
      FInstance->SetName(name);
      FInstance->SetSocketDirectory(folder);
      FInstance->SetActive(active);
      FInstance->AcceptInstInfo = [this, handler](TznSingleInstance* instance, const QString& text, bool& accept) {
        {
          // The text is recorded before the handler decides, so refused and failed texts are
          // counted too. The lock ends before the handler runs; a handler that waits would
          // otherwise block Received() as well.
          QMutexLocker lock(&FMutex);
          FReceived.append(text);
        }
        if (instance->ReadingConnection())
          ++FHandledWhileReading;
        if (handler)
          handler(text, accept);
      };
      FInstance->OnBringToFront = [this](TznSingleInstance*) { ++FFronts; };
      FInstance->Start({});
      FListening = FInstance->Listening();
    });
  }
  ~TRunningInstance()
  {
    // The instance must be deleted on its own thread while that still handles events. Only then
    // may the thread be stopped, and it must have ended before the QThread is destroyed.
    Run([this] { delete FInstance; });
    FThread.quit();
    FThread.wait();
  }

  bool Listening() const { return FListening; }
  // Handler calls made from inside a connection's read; there must be none.
  int HandledWhileReading() const { return FHandledWhileReading; }
  QStringList Received() const
  {
    QMutexLocker lock(&FMutex);
    return FReceived;
  }
  // Bringing to the front follows the answer; once this thread has
  // handled everything queued before, it has happened.
  int Fronts()
  {
    // The empty job is queued behind the pending ones and this call waits for it, so the counter
    // is up to date when it is read.
    Run([] {});
    return FFronts;
  }

private:
  void Run(const std::function<void()>& work)
  {
    // Waits until the work is done, which is why callers may capture locals by reference. Called
    // from FThread itself it would deadlock.
    QMetaObject::invokeMethod(&FContext, work, Qt::BlockingQueuedConnection);
  }

  QThread FThread;
  QObject FContext;
  TznSingleInstance* FInstance = nullptr;
  bool FListening = false;
  mutable QMutex FMutex;
  QStringList FReceived;
  std::atomic<int> FFronts{0};
  std::atomic<int> FHandledWhileReading{0};
};

// The later start, run in the test's own thread. Its default name is the one most running
// instances here use, so the two meet.
struct TSecondStart
{
  explicit TSecondStart(const QString& folder, const QString& name = QStringLiteral("znSingleInstance1"))
  {
    Instance.SetName(name);
    Instance.SetSocketDirectory(folder);
  }
  TznSingleInstance Instance;
};

class SingleInstance : public ::testing::Test
{
protected:
  QString Folder() const { return FDir.path(); }
  QTemporaryDir FDir;
};

TEST_F(SingleInstance, SecondStartHandsItsTextToTheRunningOne)
{
  TRunningInstance running(Folder(), QStringLiteral("znSingleInstance1"));
  ASSERT_TRUE(running.Listening());
  // Longer than 1000 characters, with letters outside ASCII, quotes, blanks and the ';' that also
  // joins parameters, so cutting or splitting the text would show.
  QString longPath = QStringLiteral("/home/user/");
  while (longPath.size() < 1000)
    longPath += QStringLiteral("d\u00e9j\u00e0 vu; $HOME `x` #/");
  longPath += QStringLiteral("file.txt");
  // siFirstParam sends only "a.txt" of two parameters, siAllParams joins three into "a;b;c", and
  // siNone sends an empty text that still arrives as a message.
  const struct
  {
    QStringList Params;
    TsiSendParam SendParam;
    QString Expected;
  } cases[] = {
      {{}, siFirstParam, QString()},
      {{QStringLiteral("a.txt"), QStringLiteral("r")}, siFirstParam, QStringLiteral("a.txt")},
      {{longPath}, siFirstParam, longPath},
      {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, siAllParams, QStringLiteral("a;b;c")},
      {{QStringLiteral("a.txt")}, siNone, QString()},
  };
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected.left(20).toStdString());
    TSecondStart second(Folder());
    second.Instance.SetSendParam(c.SendParam);
    EXPECT_TRUE(second.Instance.Start(c.Params));
    EXPECT_FALSE(second.Instance.Listening());
    ++sent;
    // The answer follows the handler, so the text is already recorded when Start returns. The size
    // is asserted because back() needs a non-empty list.
    ASSERT_EQ(running.Received().size(), sent);
    EXPECT_EQ(running.Received().back(), c.Expected);
  }
  EXPECT_EQ(running.Fronts(), sent);

  TSecondStart custom(Folder());
  custom.Instance.SetSendParam(siAllParams);
  // The hook receives the text already joined, "x;y", and what it leaves there is sent.
  custom.Instance.GetInstInfo = [](TznSingleInstance*, QString& text) { text = QStringLiteral("[") + text + u']'; };
  EXPECT_TRUE(custom.Instance.Start({QStringLiteral("x"), QStringLiteral("y")}));
  EXPECT_EQ(running.Received().back(), QStringLiteral("[x;y]"));
}

TEST_F(SingleInstance, DifferentNamesDoNotMeet)
{
  TRunningInstance running(Folder(), QStringLiteral("ZnA"));
  TSecondStart other(Folder(), QStringLiteral("ZnB"));
  EXPECT_FALSE(other.Instance.Start({QStringLiteral("file.txt")}));
  // A start that finds no partner listens under its own name and so becomes the running instance.
  EXPECT_TRUE(other.Instance.Listening());
  EXPECT_TRUE(running.Received().isEmpty());
}

TEST_F(SingleInstance, RefusalsLetTheSecondStartRunOnItsOwn)
{
  {
    TRunningInstance inactive(Folder(), QStringLiteral("znSingleInstance1"), false);
    TSecondStart second(Folder());
    EXPECT_FALSE(second.Instance.Start({QStringLiteral("a.txt")}));
    EXPECT_TRUE(inactive.Received().isEmpty());
    EXPECT_EQ(inactive.Fronts(), 0);
  }
  {
    TRunningInstance refusing(Folder(), QStringLiteral("znSingleInstance1"), true,
                              [](const QString&, bool& accept) { accept = false; });
    TSecondStart second(Folder());
    EXPECT_FALSE(second.Instance.Start({QStringLiteral("a.txt")}));
    EXPECT_EQ(refusing.Received(), QStringList{QStringLiteral("a.txt")});
    // A refused text was delivered, but the window is not brought to the front for it.
    EXPECT_EQ(refusing.Fronts(), 0);
  }
  // An error in the handler is shown and the text counts as taken.
  QMutex mutex;
  QString shown;
  // The provider is called on the running instance's thread, hence the lock. The block below ends
  // that thread before the old provider is restored and the message is read.
  const TErrorProvider previous = SetErrorProvider([&](const QString& message) {
    QMutexLocker lock(&mutex);
    shown = message;
  });
  {
    TRunningInstance failing(Folder(), QStringLiteral("znSingleInstance1"), true,
                             [](const QString&, bool&) { throw EFOpenError(QStringLiteral("Cannot open a.txt")); });
    TSecondStart second(Folder());
    EXPECT_TRUE(second.Instance.Start({QStringLiteral("a.txt")}));
  }
  SetErrorProvider(previous);
  EXPECT_EQ(shown, QStringLiteral("Cannot open a.txt"));
}

// Builds a message: four fixed letters, one version byte, the length as four bytes with the
// highest first, then the payload. The length is a separate argument so that a test can announce
// more than it sends.
QByteArray Frame(char version, quint32 length, const QByteArray& payload)
{
  QByteArray frame("ZNSI");
  frame += version;
  char size[4];
  qToBigEndian(length, size);
  frame.append(size, 4);
  return frame + payload;
}

// File names are bytes: one that is not UTF-8 is handed over whole.
TEST_F(SingleInstance, AFileNameThatIsNotUtf8ArrivesByteForByte)
{
  TRunningInstance running(Folder(), QStringLiteral("znSingleInstance1"));
  // Neither byte forms valid UTF-8 here, so an ordinary conversion to QString and back would
  // replace them.
  const QByteArray bytes("/tmp/caf\xe9 \xff.txt");
  TSecondStart second(Folder());
  EXPECT_TRUE(second.Instance.Start({FileNameFromBytes(bytes)}));
  ASSERT_EQ(running.Received().size(), 1);
  EXPECT_EQ(FileNameToBytes(running.Received().front()), bytes);
}

TEST_F(SingleInstance, MalformedMessagesAreDroppedUnanswered)
{
  TRunningInstance running(Folder(), QStringLiteral("znSingleInstance1"));
  // The two oversized frames announce far more than the one byte they carry, so they must be
  // dropped on the header alone. The last payload gives its length explicitly because it contains
  // a zero.
  const struct
  {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {
      {"not a frame", QByteArray("GET / HTTP/1.0\r\n\r\n")},
      {"unknown version", Frame(2, 1, "a")},
      {"oversized", Frame(1, 0x7FFFFFFF, "a")},
      {"just above the limit", Frame(1, TznSingleInstance::kMaxPayload + 1, "a")},
      {"zero character", Frame(1, 3, QByteArray("a\0b", 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QLocalSocket peer;
    peer.connectToServer(QDir(Folder()).filePath(QStringLiteral("TznSingleInst_znSingleInstance1")));
    ASSERT_TRUE(peer.waitForConnected(5000));
    peer.write(c.Bytes);
    peer.flush();
    // The connection may already have been closed during the flush, and waiting for the end of a
    // closed connection would report failure.
    if (peer.state() == QLocalSocket::ConnectedState) {
      EXPECT_TRUE(peer.waitForDisconnected(30000));
    }
    EXPECT_EQ(peer.bytesAvailable(), 0);
  }
  EXPECT_TRUE(running.Received().isEmpty());
  // The running instance still takes a proper hand-off.
  TSecondStart second(Folder());
  EXPECT_TRUE(second.Instance.Start({QStringLiteral("ok.txt")}));
  EXPECT_EQ(running.Received(), QStringList{QStringLiteral("ok.txt")});
}

QString SocketPath(const QString& folder)
{
  return QDir(folder).filePath(QStringLiteral("TznSingleInst_znSingleInstance1"));
}

// The handler shows a box (a modal loop) while the peer that sent the text
// goes away: the peer's socket is deleted inside that loop, which must not
// pull the ground from under the code that received the text.
TEST_F(SingleInstance, PeerLeavingDuringAModalHandlerLosesNothing)
{
  std::atomic<int> handled{0};
  TRunningInstance running(Folder(), QStringLiteral("znSingleInstance1"), true, [&](const QString&, bool&) {
    QEventLoop box;
    // The box stays open for 600 ms. The peer leaves after 150 ms, inside that time, and the
    // further 700 ms let the handler finish before the next round.
    QTimer::singleShot(600, &box, &QEventLoop::quit);
    box.exec();
    ++handled;
  });
  ASSERT_TRUE(running.Listening());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QLocalSocket peer;
    peer.connectToServer(SocketPath(Folder()));
    ASSERT_TRUE(peer.waitForConnected(5000));
    const QByteArray name("/missing/file.txt");
    peer.write(Frame(1, quint32(name.size()), name));
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    QThread::msleep(150);
    peer.disconnectFromServer();
    QThread::msleep(700);
  }
  TSecondStart second(Folder());
  EXPECT_TRUE(second.Instance.Start({QStringLiteral("/after.txt")}));
  // Three rounds and the final start, which also has to wait for the box before it gets its
  // answer.
  EXPECT_EQ(handled.load(), 4);
  // The handler's modal loop ran after the read returned, never inside it.
  EXPECT_EQ(running.HandledWhileReading(), 0);
  EXPECT_EQ(running.Received(), (QStringList{QStringLiteral("/missing/file.txt"), QStringLiteral("/missing/file.txt"),
                                             QStringLiteral("/missing/file.txt"), QStringLiteral("/after.txt")}));
}

// A running instance that never answers (it hangs, or its handler waits for
// the user) does not hold a second start: it gives up and runs on its own.
TEST_F(SingleInstance, SecondStartGivesUpOnAnInstanceThatDoesNotAnswer)
{
  QSemaphore userClosesTheBox;
  std::atomic<bool> closedBeforeTheSenderGaveUp{false};
  std::atomic<bool> senderGaveUp{false};
  TRunningInstance hanging(Folder(), QStringLiteral("znSingleInstance1"), true, [&](const QString&, bool&) {
    // The limit of 30 seconds lets the thread end even if the semaphore is never released.
    userClosesTheBox.tryAcquire(1, 30000);
    closedBeforeTheSenderGaveUp = !senderGaveUp;
  });
  ASSERT_TRUE(hanging.Listening());
  TSecondStart second(Folder());
  second.Instance.SetAnswerTimeout(300);
  EXPECT_FALSE(second.Instance.Start({QStringLiteral("/a.txt")}));
  // Must be set before the release, or the handler could wake up and still see that the sender had
  // not given up.
  senderGaveUp = true;
  userClosesTheBox.release();
  EXPECT_EQ(hanging.Received(), QStringList{QStringLiteral("/a.txt")});
  // Once the handler returns, the running instance completes the request as accepted, although the
  // sender has already left.
  EXPECT_EQ(hanging.Fronts(), 1);
  EXPECT_FALSE(closedBeforeTheSenderGaveUp.load());
}

TEST_F(SingleInstance, LeftoverSocketOfADeadInstanceIsReplaced)
{
  const QByteArray path = QFile::encodeName(QDir(Folder()).filePath(QStringLiteral("TznSingleInst_znSingleInstance1")));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path has a fixed size. The strict comparison leaves a byte for the terminator, which is
  // already zero because the structure was cleared.
  ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  // Binding creates the file and closing the descriptor does not remove it, just as after a crash:
  // the path exists but nobody listens.
  ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

  TSecondStart first(Folder());
  // False because nobody took the text. The start then replaces the stale file and listens there
  // itself.
  EXPECT_FALSE(first.Instance.Start({QStringLiteral("a.txt")}));
  EXPECT_TRUE(first.Instance.Listening());
}

TEST_F(SingleInstance, FolderOthersCanEnterIsNotUsed)
{
  ASSERT_TRUE(QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther | QFile::WriteOther));
  TSecondStart first(Folder());
  EXPECT_FALSE(first.Instance.Start({}));
  EXPECT_FALSE(first.Instance.Listening());
  // A socket is listed only with QDir::System, so without that flag the folder could look empty
  // when it is not.
  EXPECT_TRUE(QDir(Folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SingleInstance, SecondProcessHandsItsFileToTheFirstAndEnds)
{
  const QString helper = QStringLiteral(ZN_SINGLEINST_HELPER);
  const QString out = QDir(Folder()).filePath(QStringLiteral("received.txt"));
  const QString file = QStringLiteral("/tmp/some folder/n\u00e4me with spaces.txt");
  QProcess first;
  first.start(helper, {QStringLiteral("serve"), Folder(), QStringLiteral("znSingleInstance1"), out});
  ASSERT_TRUE(first.waitForStarted(10000));
  // Output may arrive in pieces, so this waits for a complete line. Only after "ready" may the
  // second process start, or it might find nobody listening.
  while (!first.canReadLine()) {
    ASSERT_TRUE(first.waitForReadyRead(30000)) << first.readAllStandardError().toStdString();
  }
  ASSERT_EQ(first.readLine().trimmed(), QByteArray("ready"));

  QProcess second;
  second.start(helper, {QStringLiteral("send"), Folder(), QStringLiteral("znSingleInstance1"), file});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0);
  QFile received(out);
  ASSERT_TRUE(received.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(received.readAll()), file);

  // With the first one gone, a start runs on its own.
  QProcess alone;
  alone.start(helper, {QStringLiteral("send"), Folder(), QStringLiteral("znSingleInstance1"), file});
  ASSERT_TRUE(alone.waitForFinished(30000));
  // The helper returns 3 when its text found no taker, against 0 when it was handed over above.
  EXPECT_EQ(alone.exitCode(), 3);
}

} // namespace
} // namespace zn
