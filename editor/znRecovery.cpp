/*
 * Keeps copies of modified documents on disk and hands them back after a crash or a hot exit. A
 * text change reaches TWatch::Changed, whose timer calls WriteCopy; that takes a snapshot of the
 * frame and queues a job, which the writer's thread saves. The two threads share the job queue,
 * FBusy and FStop under FMutex, while frames and watches stay with the manager's thread. Start has
 * to succeed first: until then FSession is empty and no copy is written. Lock files tell the
 * sessions of running programs from orphaned ones.
 */
#include "znRecovery.h"
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "platform/znException.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntTextSource.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>

namespace zn {

namespace {

const QString kLock = QStringLiteral("lock");
const QString kHotExit = QStringLiteral("hotexit");
const QString kRecordSuffix = QStringLiteral(".json");
const QString kTextSuffix = QStringLiteral(".text");

QString StateHome()
{
  // A relative value is ignored, as the XDG base directory rules ask; otherwise the copies would
  // land in whatever folder the program was started from.
  const QByteArray home = qgetenv("XDG_STATE_HOME");
  if (!home.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(home)))
    return QString::fromLocal8Bit(home);
  return QDir(QDir::homePath()).filePath(QStringLiteral(".local/state"));
}

// File names are bytes on Linux: the record keeps them as their bytes.
QString NameToRecord(const QString& name) { return QString::fromLatin1(QFile::encodeName(name).toBase64()); }
QString NameFromRecord(const QString& text) { return QFile::decodeName(QByteArray::fromBase64(text.toLatin1())); }

TRecoveryRecord ParseRecord(const QString& session, const QString& id, const QByteArray& bytes)
{
  // Bytes that are not valid JSON give an empty object, and each missing field then reads as 0,
  // false or empty.
  const QJsonObject o = QJsonDocument::fromJson(bytes).object();
  TRecoveryRecord r;
  r.Session = session;
  r.Id = id;
  r.Order = o.value(QStringLiteral("order")).toInt();
  r.FileName = NameFromRecord(o.value(QStringLiteral("file")).toString());
  r.Modified = o.value(QStringLiteral("modified")).toBool();
  r.CaretX = o.value(QStringLiteral("caretX")).toInt();
  r.CaretY = o.value(QStringLiteral("caretY")).toInt();
  r.TextFormat = o.value(QStringLiteral("textFormat")).toInt();
  r.LineBreakFormat = o.value(QStringLiteral("lineBreaks")).toInt();
  r.NoSignature = o.value(QStringLiteral("noSignature")).toBool();
  r.CodePage = o.value(QStringLiteral("codePage")).toInt();
  return r;
}

} // namespace

QString TRecoveryRecord::DisplayName() const
{
  return FileName.isEmpty() ? QStringLiteral("Untitled") : FileName;
}

// ---------------------------------------------------------------------------
// TRecoveryWriter

TRecoveryWriter::TRecoveryWriter() : FThread([this] { Run(); }) {}

// Run leaves its loop only when the queue is empty, so jobs still queued here are written before
// join returns.
TRecoveryWriter::~TRecoveryWriter()
{
  {
    std::lock_guard lock(FMutex);
    // Set under the mutex: otherwise the worker could test its wait condition just before the
    // change, miss the wake-up and sleep on, and join would never return.
    FStop = true;
  }
  FWake.notify_all();
  FThread.join();
}

void TRecoveryWriter::Queue(TJob job)
{
  {
    std::lock_guard lock(FMutex);
    // A newer snapshot makes an unwritten older one of the same record moot.
    auto same = std::find_if(FJobs.begin(), FJobs.end(), [&](const TJob& j) { return j.RecordPath == job.RecordPath; });
    // The newer job takes the older one's place in the queue, so at most one job per record waits.
    // A job already being written has left the queue; a newer one for the same record is then
    // appended and runs after it.
    if (same != FJobs.end())
      *same = std::move(job);
    else
      FJobs.push_back(std::move(job));
  }
  FWake.notify_one();
}

void TRecoveryWriter::Drain()
{
  std::unique_lock lock(FMutex);
  // An empty queue is not enough: Run takes a job out before writing it, and FBusy stands for that
  // one.
  FIdle.wait(lock, [this] { return FJobs.empty() && !FBusy; });
}

void TRecoveryWriter::Write(const TJob& job)
{
  if (!job.TextPath.isEmpty() && job.Text) {
    const QString& text = *job.Text;
    SaveFileSafely(job.TextPath, [&](TStream& stream) {
      // Raw UTF-16 units in the machine's byte order, without a signature: 3 units make 6 bytes.
      // ReadText relies on exactly this layout.
      stream.WriteBuffer(text.utf16(), qint64(text.size()) * qint64(sizeof(char16_t)));
    });
  }
  // The record goes last: a record on disk always has its text beside it.
  SaveFileSafely(job.RecordPath, [&](TStream& stream) { stream.WriteBuffer(job.Record.constData(), job.Record.size()); });
}

void TRecoveryWriter::Run()
{
  std::unique_lock lock(FMutex);
  for (;;) {
    FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
    // A stop request counts only once the queue is empty.
    if (FJobs.empty() && FStop)
      return;
    TJob job = std::move(FJobs.front());
    FJobs.pop_front();
    FBusy = true;
    // The write runs unlocked, so Queue does not hold up the typing thread while the disk is busy.
    lock.unlock();
    QString failure;
    try {
      Write(job);
    } catch (const std::exception& e) {
      // Kept as text and not let out: an exception that leaves a thread's function ends the whole
      // program.
      failure = QString::fromUtf8(e.what());
    }
    // Called without the mutex, so a handler may call Queue. It must not call Drain, which would
    // wait for FBusy while this very thread is the one to clear it. The handler is read without a
    // lock, so set it before the first job is queued.
    if (!failure.isEmpty() && OnError)
      OnError(failure);
    lock.lock();
    FBusy = false;
    if (FJobs.empty())
      FIdle.notify_all();
  }
}

// ---------------------------------------------------------------------------
// TRecoveryManager::TWatch: one document followed.

class TRecoveryManager::TWatch : public QObject
{
public:
  TWatch(TRecoveryManager& owner, TEditorFrame* frame, int id)
    : QObject(&owner), Owner(owner), Frame(frame), Id(QString::number(id))
  {
    // One copy for each rest; the next change arms the timer again.
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, [this] { Owner.WriteCopy(*this, false); });
  }

  // Restarts the rest timer; once the text has changed for the longest
  // time without a copy, the copy is taken now. Costs a timer restart.
  void Changed()
  {
    if (!Since.isValid())
      Since.start();
    // With the defaults, a change every second keeps pushing the copy back by 2 s until the change
    // at 30 s finds the limit reached and starts the timer with 0, which fires on the next turn of
    // the event loop. The limit is tested only on a change: if the last one comes at 29.9 s, the
    // copy follows at 31.9 s.
    Timer.start(Since.elapsed() >= Owner.LongestMs ? 0 : Owner.RestMs);
  }

  TRecoveryManager& Owner;
  QPointer<TEditorFrame> Frame;
  QString Id;
  QTimer Timer;
  QElapsedTimer Since; // valid while a change has no copy yet
  // Set once a copy has been queued or written, so that RemoveRecord can skip waiting for the
  // writer when there is nothing to remove.
  bool Written = false;
};

// ---------------------------------------------------------------------------
// TRecoveryManager

TRecoveryManager::TRecoveryManager(const QString& folder, QObject* parent)
  : QObject(parent), FFolder(folder.isEmpty() ? DefaultFolder() : folder)
{
  // The writer calls this on its own thread; the queued call moves the message to the manager's
  // thread and is dropped if the manager is destroyed first.
  FWriter.OnError = [this](const QString& message) {
    QMetaObject::invokeMethod(this, [this, message] {
      if (OnError)
        OnError(message);
    }, Qt::QueuedConnection);
  };
}

TRecoveryManager::~TRecoveryManager()
{
  for (TWatch* watch : FWatches)
    watch->Timer.stop();
  // An orderly end without a hot exit: whatever is left was settled.
  Finish();
}

QString TRecoveryManager::DefaultFolder() { return QDir(StateHome()).filePath(QStringLiteral("zn_edit/recovery")); }

bool TRecoveryManager::Start()
{
  if (FLock)
    return true;
  // Process number and eight hexadecimal digits, such as 4711-0a3f09c2. The random part keeps a
  // reused process number from meeting the folder of an earlier program.
  const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  const QString session = QDir(FFolder).filePath(name);
  if (!QDir().mkpath(session)) {
    FErrorText = QStringLiteral("Cannot create the recovery folder %1").arg(FFolder);
    return false;
  }
  auto lock = std::make_unique<QLockFile>(QDir(session).filePath(kLock));
  // Zero turns off ageing. With QLockFile's default of 30 s, another program could take the lock
  // of an editor that is still running.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    FErrorText = QStringLiteral("Cannot write in the recovery folder %1").arg(FFolder);
    QDir(session).removeRecursively();
    return false;
  }
  // Set only now that the lock is held: the other methods take a non-empty FSession to mean that
  // FLock exists too.
  FSession = session;
  FLock = std::move(lock);
  return true;
}

std::vector<TRecoveredSession> TRecoveryManager::TakeOrphans()
{
  std::vector<TRecoveredSession> out;
  QDir root(FFolder);
  // Sorting by time puts the newest first, so it is reversed to give the oldest first.
  const QFileInfoList sessions = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
  for (const QFileInfo& info : sessions) {
    const QString folder = info.absoluteFilePath();
    if (folder == QFileInfo(FSession).absoluteFilePath())
      continue;
    // A session whose program still runs holds its lock; the lock of a
    // program that is gone is stale (its process no longer exists).
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLock));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
      continue;
    TRecoveredSession session;
    session.Folder = folder;
    session.HotExit = QFileInfo::exists(QDir(folder).filePath(kHotExit));
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*") + kRecordSuffix}, QDir::Files)) {
      QFile f(dir.filePath(file));
      if (!f.open(QIODevice::ReadOnly))
        continue;
      // The id is the file name without its suffix: 3.json gives 3, whose text is 3.text.
      TRecoveryRecord record = ParseRecord(folder, file.chopped(kRecordSuffix.size()), f.readAll());
      // A copy without its text is of no use.
      if (record.Modified && !QFileInfo::exists(dir.filePath(record.Id + kTextSuffix)))
        continue;
      session.Records.push_back(record);
    }
    // The folder lists by name, where 10 comes before 2, so the stored order decides.
    std::sort(session.Records.begin(), session.Records.end(),
              [](const TRecoveryRecord& a, const TRecoveryRecord& b) { return a.Order < b.Order; });
    // Nothing usable is left, so the folder goes at once, even if it bears the hot-exit mark.
    if (session.Records.empty()) {
      lock->unlock();
      QDir(folder).removeRecursively();
      continue;
    }
    // The lock object has to live on here, since destroying a QLockFile releases it and another
    // starting editor could then offer the same session.
    FAdopted.push_back(std::move(lock));
    out.push_back(std::move(session));
  }
  return out;
}

QString TRecoveryManager::ReadText(const TRecoveryRecord& record)
{
  QFile file(QDir(record.Session).filePath(record.Id + kTextSuffix));
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot read the recovery copy of %1: %2").arg(record.DisplayName(), file.errorString()));
  const QByteArray bytes = file.readAll();
  // The division drops an odd last byte: 7 bytes give 3 characters. The constructor copies the
  // characters, so the result does not depend on the local buffer.
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / qsizetype(sizeof(char16_t)));
}

void TRecoveryManager::DiscardSession(const QString& folder)
{
  const QString lockName = QDir(folder).filePath(kLock);
  auto held = std::find_if(FAdopted.begin(), FAdopted.end(), [&](const auto& lock) {
    // Absolute paths are compared, so a relative spelling of the same folder still finds its lock.
    return QFileInfo(lock->fileName()).absoluteFilePath() == QFileInfo(lockName).absoluteFilePath();
  });
  if (held != FAdopted.end()) {
    (*held)->unlock();
    FAdopted.erase(held);
  }
  // Runs whether or not a held lock was found, so the caller must pass only a folder that
  // TakeOrphans returned.
  QDir(folder).removeRecursively();
}

TRecoveryManager::TWatch* TRecoveryManager::WatchOf(TEditorFrame* frame) const
{
  for (TWatch* watch : FWatches)
    if (watch->Frame == frame)
      return watch;
  return nullptr;
}

void TRecoveryManager::Watch(TEditorFrame* frame)
{
  // A second call for the same frame does nothing; otherwise the text handler would be chained
  // twice and two records kept.
  if (!frame || WatchOf(frame))
    return;
  // Ids are not reused within a session, so a new document cannot meet the files of a closed one.
  auto* watch = new TWatch(*this, frame, FNextId++);
  FWatches.push_back(watch);
  TSyntaxMemo* master = frame->EditorMaster();
  // Chained behind the frame's own handler.
  auto previous = master->OnTextChanged;
  master->OnTextChanged = [previous, watch](TCustomSyntaxMemo* sender, int pos, int count, int lines) {
    if (previous)
      previous(sender, pos, count, lines);
    watch->Changed();
  };
  // By now the frame is being destroyed, so only the watch may be used; RemoveRecord needs nothing
  // from the frame. After KeepForHotExit the records must outlive the closing frames, which is why
  // FKeep is tested.
  connect(frame, &QObject::destroyed, this, [this, watch] {
    // Closed: without hot exit the document was settled, its copy goes.
    if (!FKeep)
      RemoveRecord(*watch);
    FWatches.erase(std::remove(FWatches.begin(), FWatches.end(), watch), FWatches.end());
    delete watch;
  });
}

void TRecoveryManager::Forget(TEditorFrame* frame)
{
  if (TWatch* watch = WatchOf(frame))
    RemoveRecord(*watch);
}

TRecoveryRecord TRecoveryManager::RecordOf(TWatch& watch, int order) const
{
  // The frame must still exist here; WriteCopy checks that before it calls.
  TEditorFrame* frame = watch.Frame;
  const TSyntMemoStrings& lines = frame->TextSource()->Lines();
  TRecoveryRecord r;
  r.Session = FSession;
  r.Id = watch.Id;
  r.Order = order;
  r.FileName = frame->FileName();
  r.Modified = frame->Modified();
  const TPoint caret = frame->EditorMaster()->CaretPos();
  r.CaretX = caret.X;
  r.CaretY = caret.Y;
  r.TextFormat = lines.TextFormat();
  r.LineBreakFormat = lines.LineBreakFormat();
  r.NoSignature = lines.NoSignature();
  r.CodePage = lines.CodePage();
  return r;
}

QByteArray TRecoveryManager::RecordBytes(const TRecoveryRecord& r) const
{
  QJsonObject o;
  o.insert(QStringLiteral("order"), r.Order);
  o.insert(QStringLiteral("file"), NameToRecord(r.FileName));
  o.insert(QStringLiteral("modified"), r.Modified);
  o.insert(QStringLiteral("caretX"), r.CaretX);
  o.insert(QStringLiteral("caretY"), r.CaretY);
  o.insert(QStringLiteral("textFormat"), r.TextFormat);
  o.insert(QStringLiteral("lineBreaks"), r.LineBreakFormat);
  o.insert(QStringLiteral("noSignature"), r.NoSignature);
  o.insert(QStringLiteral("codePage"), r.CodePage);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void TRecoveryManager::WriteCopy(TWatch& watch, bool wait)
{
  // Ends the current period even when no copy follows, so the next change starts counting from
  // zero.
  watch.Since.invalidate();
  if (FSession.isEmpty() || !watch.Frame)
    return;
  // A document that is no longer modified (saved, or undone to its saved
  // state) needs no copy.
  if (!watch.Frame->Modified()) {
    RemoveRecord(watch);
    return;
  }
  // The place among the watched frames, which is the order in which they were first watched.
  // KeepForHotExit uses the order its caller gives instead.
  const int order = int(std::find(FWatches.begin(), FWatches.end(), &watch) - FWatches.begin());
  const TRecoveryRecord record = RecordOf(watch, order);
  const QDir session(FSession);
  TRecoveryWriter::TJob job;
  job.RecordPath = session.filePath(watch.Id + kRecordSuffix);
  job.Record = RecordBytes(record);
  job.TextPath = session.filePath(watch.Id + kTextSuffix);
  // Taken on this thread, because the worker must not touch the frame: it receives a constant
  // string that later typing does not alter.
  job.Text = std::make_shared<const QString>(watch.Frame->TextSource()->Lines().TextView().Mid(0, watch.Frame->TextSource()->Lines().TextLength()));
  FWriter.Queue(std::move(job));
  // Set at queueing and not after the write, so a removal that comes right away still waits for
  // the job and deletes its files.
  watch.Written = true;
  if (wait)
    FWriter.Drain();
}

void TRecoveryManager::RemoveRecord(TWatch& watch)
{
  // A copy that was still due is dropped along with the files.
  watch.Timer.stop();
  watch.Since.invalidate();
  if (!watch.Written || FSession.isEmpty())
    return;
  // A queued write must not bring the copy back after it was removed.
  FWriter.Drain();
  const QDir session(FSession);
  // The reverse of the order of writing: if the program dies between the two, a text without a
  // record is left, which TakeOrphans passes over.
  QFile::remove(session.filePath(watch.Id + kRecordSuffix));
  QFile::remove(session.filePath(watch.Id + kTextSuffix));
  watch.Written = false;
}

void TRecoveryManager::Flush()
{
  for (TWatch* watch : FWatches)
    if (watch->Frame && watch->Frame->Modified()) {
      // The copy made now covers the pending change, so the timer need not fire for it.
      watch->Timer.stop();
      WriteCopy(*watch, false);
    }
  // One wait for the whole batch, instead of one for each document.
  FWriter.Drain();
}

void TRecoveryManager::KeepForHotExit(const std::vector<TEditorFrame*>& frames)
{
  if (FSession.isEmpty())
    return;
  // The jobs below are written on this thread. A queued older snapshot must be finished first, or
  // the worker could put it over the newer copy.
  FWriter.Drain();
  for (TWatch* watch : FWatches)
    watch->Timer.stop();
  const QDir session(FSession);
  for (int order = 0; order < int(frames.size()); ++order) {
    TWatch* watch = WatchOf(frames[size_t(order)]);
    if (!watch)
      continue;
    const TRecoveryRecord record = RecordOf(*watch, order);
    TRecoveryWriter::TJob job;
    job.RecordPath = session.filePath(watch->Id + kRecordSuffix);
    job.Record = RecordBytes(record);
    if (record.Modified) {
      const TSyntMemoStrings& lines = watch->Frame->TextSource()->Lines();
      job.TextPath = session.filePath(watch->Id + kTextSuffix);
      job.Text = std::make_shared<const QString>(lines.TextView().Mid(0, lines.TextLength()));
    } else {
      // An earlier copy may have left a text here; the document now matches its file and its
      // record refers to no text.
      QFile::remove(session.filePath(watch->Id + kTextSuffix));
    }
    // Written here and now: the program is about to end.
    TRecoveryWriter::Write(job);
    watch->Written = true;
  }
  // The mark comes last: a write that raises above leaves the session unmarked and FKeep false.
  SaveFileSafely(session.filePath(kHotExit), [](TStream&) {});
  // From here on closing frames leave their records in place, and Finish leaves the folder.
  FKeep = true;
}

// May run more than once, since the destructor calls it too: after the first removal FSession is
// empty and the rest is skipped.
void TRecoveryManager::Finish()
{
  FWriter.Drain();
  // Sessions taken over but not discarded are only unlocked; their folders stay, so the next start
  // can offer them again.
  for (auto& lock : FAdopted)
    lock->unlock();
  FAdopted.clear();
  // After a hot exit FLock is held until the manager's members are destroyed; the session then
  // looks orphaned to the next start, as intended.
  if (FKeep || FSession.isEmpty())
    return;
  // Every document was settled by the close query; nothing is left to keep.
  FLock->unlock();
  FLock.reset();
  QDir(FSession).removeRecursively();
  FSession.clear();
}

} // namespace zn

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {

bool AskRecovery(QWidget* parent, const std::vector<TRecoveryRecord>& records, std::vector<bool>& restore)
{
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Recover Documents"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("The editor ended without saving these documents. Check the ones to restore:"), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("RecoveryList"));
  // Row i of the list stands for records[i]; the answer below relies on that.
  for (const TRecoveryRecord& record : records) {
    auto* item = new QListWidgetItem(record.DisplayName(), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* selected = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::AcceptRole);
  QPushButton* all = buttons->addButton(QStringLiteral("Restore All"), QDialogButtonBox::AcceptRole);
  QPushButton* none = buttons->addButton(QStringLiteral("Discard All"), QDialogButtonBox::DestructiveRole);
  layout->addWidget(buttons);
  const auto checkAll = [list](Qt::CheckState state) {
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setCheckState(state);
  };
  QObject::connect(selected, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(all, &QPushButton::clicked, &dialog, [&] { checkAll(Qt::Checked); dialog.accept(); });
  // Discarding accepts the dialog as well, with each row unchecked, so the caller gets true and
  // can tell it from a closed window.
  QObject::connect(none, &QPushButton::clicked, &dialog, [&] { checkAll(Qt::Unchecked); dialog.accept(); });
  selected->setDefault(true);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reached only after a choice; when the window is just closed, restore keeps what the caller had
  // in it. Three records with the second unchecked give true, false, true.
  restore.assign(records.size(), false);
  for (int i = 0; i < list->count(); ++i)
    restore[size_t(i)] = list->item(i)->checkState() == Qt::Checked;
  return true;
}

} // namespace zn
