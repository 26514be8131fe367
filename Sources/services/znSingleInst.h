#pragma once
// One running instance per user: a second start of the program hands its
// command line to the instance that already runs and ends; the running one
// receives the text (the main window opens it as a file) and comes to the
// front.
//
// The instances meet at a local socket named "TznSingleInst_" + the
// component's name in the user's private runtime folder
// ($XDG_RUNTIME_DIR). Only that user reaches it: the folder must belong to
// the user and be closed to everyone else, the socket is made user-only,
// and each side checks the other's user id (SO_PEERCRED) before it reads
// or sends a byte. A message is a frame
//   "ZNSI", version 1, payload length (4 bytes, big-endian), UTF-8 payload
// of at most kMaxPayload bytes; the answer is one byte, 1 when the running
// instance took the text over. Anything else is dropped unanswered. The
// text is handed to AcceptInstInfo as it arrived and nothing here
// interprets it.
#include "platform/znPersistent.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace zn {

namespace SingleInstTypes {
Q_NAMESPACE
enum TsiSendParam : uint8_t { siNone, siFirstParam, siAllParams };
Q_ENUM_NS(TsiSendParam)
} // namespace SingleInstTypes
using namespace SingleInstTypes;

class TznSingleInstance : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive STORED true)
  Q_CLASSINFO("default:Active", "True")
  Q_PROPERTY(zn::TsiSendParam SendParam READ SendParam WRITE SetSendParam STORED true)
  Q_CLASSINFO("default:SendParam", "siFirstParam")

public:
  using TGetStrEvent = std::function<void(TznSingleInstance* Sender, QString& S)>;
  using TAcceptStrEvent = std::function<void(TznSingleInstance* Sender, const QString& S, bool& Accept)>;
  using TNotifyEvent = std::function<void(TznSingleInstance* Sender)>;

  static constexpr const char* kNamePrefix = "TznSingleInst_";
  static constexpr int kMaxPayload = 64 * 1024;
  // How long a second start waits for the running instance's answer.
  static constexpr int kDefaultAnswerTimeoutMs = 5000;

  // owner: a TComponent owns the component; any other object (the main
  // window) is its parent and the window brought to the front.
  explicit TznSingleInstance(QObject* owner = nullptr);
  ~TznSingleInstance() override;

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  TsiSendParam SendParam() const { return FSendParam; }
  void SetSendParam(TsiSendParam value) { FSendParam = value; }

  // The folder the socket lives in; empty: the user's runtime folder.
  QString SocketDirectory() const;
  void SetSocketDirectory(const QString& folder) { FSocketDirectory = folder; }
  QString SocketPath() const;
  bool Listening() const;
  // True while a connection's data is read. A handler must never run then:
  // its modal loop would let the connection be deleted under the read.
  bool ReadingConnection() const { return FReadingConnection; }

  // A running instance that does not answer within this time (it hangs, or
  // its handler waits for the user) counts as absent: the second start
  // gives up, says so on its error output and runs on its own.
  int AnswerTimeout() const { return FAnswerTimeoutMs; }
  void SetAnswerTimeout(int ms) { FAnswerTimeoutMs = ms; }

  // Run once at start with the program's parameters (without the program
  // itself). When Active, offers the text to a running instance; true when
  // it took it over, and the caller then ends the process at once, before
  // any settings are loaded or saved. Otherwise starts accepting hand-offs
  // and answers false.
  bool Start(const QStringList& params);

  // The text a second start sends for params.
  QString InstInfo(const QStringList& params);

  // Sending side: may replace the text (with siAllParams).
  TGetStrEvent GetInstInfo;
  // Running side: receives the text; Accept enters true.
  TAcceptStrEvent AcceptInstInfo;
  // Running side, after an accepted hand-off: replaces bringing the owner
  // window to the front.
  TNotifyEvent OnBringToFront;

protected:
  // Fire the events; an error in the handler is shown and the text counts
  // as taken over.
  virtual void DoAcceptInstInfo(const QString& text, bool& accept);
  virtual void BringToFront();

private:
  // Offers text to a running instance; true when it took it over.
  bool HandOff(const QString& text) const;
  void Listen();
  void NewConnection();
  void Receive(QLocalSocket* socket);
  // Hands the queued texts to AcceptInstInfo, one at a time, outside any
  // socket slot: the handler may run a modal loop, in which the peer's
  // socket can go away.
  void ProcessPending();

  struct TPendingText
  {
    QPointer<QLocalSocket> Socket; // null once the peer has gone
    QString Text;
  };

  bool FActive = true;
  TsiSendParam FSendParam = siFirstParam;
  int FAnswerTimeoutMs = kDefaultAnswerTimeoutMs;
  QString FSocketDirectory;
  QPointer<QLocalServer> FServer;
  std::deque<TPendingText> FPending;
  // True while ProcessPending runs; a text that arrives meanwhile (inside
  // the handler's modal loop) waits for its turn.
  bool FProcessing = false;
  bool FReadingConnection = false;
};

// Restores window when minimised, shows it, raises it and gives it the focus.
void BringWindowToFront(QWidget* window);

} // namespace zn
