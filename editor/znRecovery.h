#pragma once
// Crash recovery and hot exit. While a document is modified, a copy of its
// text (with its caret, encoding and line-break style) is kept in the
// recovery folder, $XDG_STATE_HOME/zn_edit/recovery/ (by default
// ~/.local/state/zn_edit/recovery/). Each running program has a session
// folder there, held by a lock file; a session whose program is gone (it
// crashed or was killed) leaves its copies for the next start to offer.
//
// A copy is written 2 s after the last change, and at least every 30 s
// while changes go on. The typing path only restarts a timer; the timer
// takes a snapshot of the text and a worker thread writes it through the
// safe writer, so a large text never blocks the editor. The copy goes when
// the document is saved or closed without saving. With hot exit, closing
// the program keeps a record of every open document, and the next start
// reopens them all in their order.
#include "platform/znTypes.h"
#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QWidget>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zn {

class TEditorFrame;

// One document of a session, as its record file holds it.
struct TRecoveryRecord
{
  QString Session;         // the session folder
  QString Id;              // the record's name in it
  int Order = 0;           // the document's place among the open ones
  QString FileName;        // empty for an untitled document
  bool Modified = false;   // a text copy belongs to the record
  int CaretX = 0;
  int CaretY = 0;
  int TextFormat = 0;      // TTextFormat
  int LineBreakFormat = 0; // TLineBreakFormat
  bool NoSignature = false;
  int CodePage = 0;
  // The document's title for the restore list.
  QString DisplayName() const;
};

// What a session left behind: its records in order, and whether it ended
// by a hot exit (then everything reopens without a question).
struct TRecoveredSession
{
  QString Folder;
  bool HotExit = false;
  std::vector<TRecoveryRecord> Records;
};

// Writes record files in the background, one at a time, in the order they
// were queued; a later job for the same record replaces an unstarted one.
class TRecoveryWriter
{
public:
  struct TJob
  {
    QString RecordPath;
    QByteArray Record;
    QString TextPath;                      // empty: the record only
    std::shared_ptr<const QString> Text;   // the snapshot, UTF-16 as it is
  };
  // Told, on the writer's thread, of a job that failed.
  std::function<void(const QString& message)> OnError;

  TRecoveryWriter();
  ~TRecoveryWriter();
  void Queue(TJob job);
  // Waits until every queued job is written.
  void Drain();
  // Writes one job on the calling thread; raises on failure.
  static void Write(const TJob& job);

private:
  void Run();

  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::deque<TJob> FJobs;
  bool FBusy = false;
  bool FStop = false;
  std::thread FThread;
};

class TRecoveryManager : public QObject
{
  Q_OBJECT

public:
  // folder: the recovery folder (tests give their own); empty: the default.
  explicit TRecoveryManager(const QString& folder = {}, QObject* parent = nullptr);
  ~TRecoveryManager() override;

  static QString DefaultFolder();
  const QString& Folder() const { return FFolder; }
  const QString& SessionFolder() const { return FSession; }

  // Creates this program's session folder; false, with ErrorText set, when
  // the folder cannot be written (the editor then works without copies).
  bool Start();
  const QString& ErrorText() const { return FErrorText; }

  // The sessions whose programs are gone, oldest first. Each is locked for
  // this program until Discard or Adopt.
  std::vector<TRecoveredSession> TakeOrphans();
  // Reads the text copy of a record.
  static QString ReadText(const TRecoveryRecord& record);
  // Removes a whole session folder that TakeOrphans handed out.
  void DiscardSession(const QString& folder);

  // Follows the frame's document: copies while it is modified.
  void Watch(TEditorFrame* frame);
  // The document was saved or closed without saving: its copy goes.
  void Forget(TEditorFrame* frame);
  // Writes a copy of every modified frame now (a fresh text snapshot) and
  // waits for the writer.
  void Flush();
  // Hot exit: records every frame in order (the modified ones with their
  // text), waits for the writer and marks the session so the next start
  // reopens it whole; the session is kept when the program ends.
  void KeepForHotExit(const std::vector<TEditorFrame*>& frames);
  // The program ends normally: without hot exit the session goes.
  void Finish();

  // Told on the user-interface thread of each failed write.
  std::function<void(const QString& message)> OnError;

  // How long the text must rest before a copy, and the longest time a
  // changing text goes without one (tests shorten them).
  int RestMs = 2000;
  int LongestMs = 30000;

private:
  class TWatch;
  TWatch* WatchOf(TEditorFrame* frame) const;
  void WriteCopy(TWatch& watch, bool wait);
  void RemoveRecord(TWatch& watch);
  TRecoveryRecord RecordOf(TWatch& watch, int order) const;
  QByteArray RecordBytes(const TRecoveryRecord& record) const;

  QString FFolder;
  QString FSession;
  QString FErrorText;
  std::unique_ptr<QLockFile> FLock;
  std::vector<std::unique_ptr<QLockFile>> FAdopted;
  TRecoveryWriter FWriter;
  std::vector<TWatch*> FWatches;
  int FNextId = 1;
  bool FKeep = false;
};

} // namespace zn

namespace zn {

// The question at start after a crash: the recoverable documents, each
// checked to restore; "Restore" restores the checked ones and discards the
// others, "Restore All" and "Discard All" decide for every one. Answers
// false when the window was closed without a choice (the copies stay for
// the next start).
bool AskRecovery(QWidget* parent, const std::vector<TRecoveryRecord>& records, std::vector<bool>& restore);

} // namespace zn
