#include "platform/znSafeFile.h"
#include "platform/znIniFile.h"
#include "platform/znStream.h"
#include <QDir>
#include <QTemporaryDir>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zn {
namespace {

const QByteArray kOld = "old\n";
const QByteArray kNew = "new contents\n";

QByteArray Slurp(const QByteArray& path)
{
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
  if (fd < 0)
    return "<missing>";
  QByteArray out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    out.append(buffer, n);
  ::close(fd);
  return out;
}

void Put(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644)
{
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  ASSERT_GE(fd, 0) << path.constData();
  ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
  ::close(fd);
  ::chmod(path.constData(), mode);
}

struct stat StatOf(const QByteArray& path)
{
  struct stat info {};
  ::lstat(path.constData(), &info);
  return info;
}

int FileCount(const QByteArray& folder)
{
  DIR* dir = ::opendir(folder.constData());
  if (!dir)
    return 0;
  int count = 0;
  while (dirent* entry = ::readdir(dir))
    count += entry->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

// Who saves: a test user in a team group when the tests run as root (so
// that owners and folder permissions mean what they mean for a user), else
// the current user.
struct TSaver
{
  uid_t Uid = ::geteuid();
  gid_t Gid = ::getegid();
  gid_t Team = ::getegid(); // a group the saver is in besides its own
  bool Other = false;       // the saver is not the test process's user

  static const TSaver& Get()
  {
    static const TSaver saver = [] {
      TSaver s;
      if (::geteuid() != 0)
        return s;
      // Test processes run side by side: one of them creates the user while
      // the others may find the account files locked for a moment.
      for (int attempt = 0; attempt < 20 && !::getpwnam("zn_test_saver"); ++attempt) {
        if (std::system("groupadd -f zn_test_team && useradd -M -N -G zn_test_team -s /usr/sbin/nologin zn_test_saver"
                        " 2>/dev/null") != 0)
          ::usleep(200000);
      }
      const passwd* user = ::getpwnam("zn_test_saver");
      const group* team = ::getgrnam("zn_test_team");
      if (!user || !team)
        return s;
      s.Uid = user->pw_uid;
      s.Gid = user->pw_gid;
      s.Team = team->gr_gid;
      s.Other = true;
      return s;
    }();
    return saver;
  }
};

struct TSaveResult
{
  bool Ok = false;
  QString Error;
};

// Saves kNew to target in a child process running as the saver, with its
// own state folder and, when given, a limit on the size of files it writes.
TSaveResult SaveAs(const TSaver& saver, const QByteArray& target, const QByteArray& state, rlim_t sizeLimit,
                   void (*save)(const QString&, const std::function<void(TStream&)>&))
{
  int channel[2];
  if (::pipe(channel) != 0)
    return {false, QStringLiteral("pipe failed")};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (saver.Other) {
      const gid_t groups[] = {saver.Gid, saver.Team};
      if (::setgroups(2, groups) != 0 || ::setgid(saver.Gid) != 0 || ::setuid(saver.Uid) != 0)
        ::_exit(3);
    }
    ::setenv("XDG_STATE_HOME", state.constData(), 1);
    if (sizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{sizeLimit, sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    QByteArray message;
    try {
      save(FileNameFromBytes(target), [](TStream& s) { s.WriteBytes(kNew); });
    } catch (const std::exception& e) {
      message = e.what();
      if (message.isEmpty())
        message = "error";
    }
    (void)!::write(channel[1], message.constData(), size_t(message.size()));
    ::_exit(0);
  }
  ::close(channel[1]);
  QByteArray message;
  char buffer[1024];
  ssize_t n;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
    message.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {false, QStringLiteral("the saving process failed")};
  return {message.isEmpty(), QString::fromUtf8(message)};
}

struct TPlace
{
  QByteArray Folder; // owned by the saver, 0755
  QByteArray State;  // the saver's state folder
  const TSaver& Saver;
  void Own(const QByteArray& path, gid_t gid) const { ASSERT_EQ(::lchown(path.constData(), Saver.Uid, gid), 0); }
};

struct TSaveCase
{
  const char* Name;
  bool NeedsRoot;     // sets up files owned by someone other than the saver
  bool Saved;         // the new contents must land; otherwise the save is refused
  bool SameInode;     // written in place: links and ownership stay
  // Creates the target and returns its path.
  std::function<QByteArray(const TPlace&)> Setup;
  // Further checks after the save.
  std::function<void(const TPlace&, const QByteArray& target)> Check = {};
  rlim_t SizeLimit = 0;
};

const TSaveCase kSaveCases[] = {
  {"fifo", false, false, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/pipe";
     EXPECT_EQ(::mkfifo(path.constData(), 0666), 0);
     return path;
   },
   [](const TPlace&, const QByteArray& target) { EXPECT_TRUE(S_ISFIFO(StatOf(target).st_mode)); }},
  {"link to a device", false, false, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/null";
     EXPECT_EQ(::symlink("/dev/null", path.constData()), 0);
     return path;
   },
   [](const TPlace&, const QByteArray& target) {
     EXPECT_TRUE(S_ISLNK(StatOf(target).st_mode));
     EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
   }},
  {"folder", false, false, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/sub";
     EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
     return path;
   }},
  {"shared folder, file of another owner", true, true, true,
   [](const TPlace& p) {
     const QByteArray shared = p.Folder + "/shared";
     ::mkdir(shared.constData(), 0775);
     EXPECT_EQ(::chown(shared.constData(), 0, p.Saver.Team), 0);
     ::chmod(shared.constData(), 02775);
     const QByteArray path = shared + "/team.txt";
     Put(path, kOld, 0664);
     EXPECT_EQ(::chown(path.constData(), 0, p.Saver.Team), 0);
     return path;
   }},
  {"own file in the team group", true, true, false,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/mine.txt";
     Put(path, kOld, 0664);
     p.Own(path, p.Saver.Team);
     return path;
   }},
  {"hard link", false, true, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/a.txt";
     Put(path, kOld);
     p.Own(path, p.Saver.Gid);
     EXPECT_EQ(::link(path.constData(), (p.Folder + "/b.txt").constData()), 0);
     return path;
   },
   [](const TPlace& p, const QByteArray& target) {
     EXPECT_EQ(StatOf(target).st_nlink, 2u);
     EXPECT_EQ(Slurp(p.Folder + "/b.txt"), kNew);
     EXPECT_EQ(FileCount(p.State + "/zn_edit/backup"), 0) << "the backup is removed after a good write";
   }},
  {"writable file in a read-only folder", false, true, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/fixed.txt";
     Put(path, kOld, 0640);
     p.Own(path, p.Saver.Gid);
     ::chmod(p.Folder.constData(), 0555);
     return path;
   }},
  {"read-only file in a read-only folder", false, false, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/locked.txt";
     Put(path, kOld, 0444);
     p.Own(path, p.Saver.Gid);
     ::chmod(p.Folder.constData(), 0555);
     return path;
   }},
  {"new file in a read-only folder", false, false, true,
   [](const TPlace& p) {
     ::chmod(p.Folder.constData(), 0555);
     return p.Folder + "/new.txt";
   },
   [](const TPlace&, const QByteArray& target) { EXPECT_EQ(Slurp(target), "<missing>"); }},
  {"file name of 250 bytes", false, true, false,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + '/' + QByteArray(246, 'n') + ".txt";
     Put(path, kOld, 0640);
     p.Own(path, p.Saver.Gid);
     return path;
   }},
  {"file name that is not UTF-8", false, true, false,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/caf\xE9.txt";
     Put(path, kOld);
     p.Own(path, p.Saver.Gid);
     return path;
   },
   [](const TPlace& p, const QByteArray& target) {
     EXPECT_EQ(FileCount(p.Folder), 1);
     ::unlink(target.constData()); // a name Qt's own clean-up cannot spell
   }},
  {"in-place write that fails half way", false, false, true,
   [](const TPlace& p) {
     const QByteArray path = p.Folder + "/limited.txt";
     Put(path, kOld);
     p.Own(path, p.Saver.Gid);
     EXPECT_EQ(::link(path.constData(), (p.Folder + "/other.txt").constData()), 0);
     return path;
   },
   [](const TPlace& p, const QByteArray&) {
     EXPECT_EQ(Slurp(p.Folder + "/other.txt"), kOld);
     EXPECT_EQ(FileCount(p.State + "/zn_edit/backup"), 1) << "the backup stays when the write failed";
   },
   8},
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class SafeFileSave : public ::testing::TestWithParam<TSaveCase>
{
};

TEST_P(SafeFileSave, NeverDamagesTheTarget)
{
  const TSaveCase& c = GetParam();
  const TSaver& saver = TSaver::Get();
  if (c.NeedsRoot && !saver.Other)
    GTEST_SKIP() << "needs root to give files to another owner";
  if (::geteuid() == 0 && !saver.Other)
    GTEST_SKIP() << "no test user could be created: root ignores the permissions these cases are about";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QByteArray base = QFile::encodeName(root.path());
  ::chmod(base.constData(), 0755);
  const TPlace place{base + "/work", base + "/state", saver};
  for (const QByteArray& folder : {place.Folder, place.State}) {
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    place.Own(folder, saver.Gid);
  }

  const QByteArray target = c.Setup(place);
  const struct stat before = StatOf(target);
  const QByteArray oldBytes = S_ISREG(before.st_mode) ? Slurp(target) : QByteArray();
  const TSaveResult result = SaveAs(saver, target, place.State, c.SizeLimit, &SaveFileSafely);
  ::chmod(place.Folder.constData(), 0755);

  const struct stat after = StatOf(target);
  if (c.Saved) {
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(Slurp(target), kNew);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  } else {
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(QString::fromUtf8(target.mid(target.lastIndexOf('/') + 1))))
      << "the error names the file: " << result.Error.toStdString();
    if (S_ISREG(before.st_mode)) {
      EXPECT_EQ(Slurp(target), oldBytes);
    }
  }
  if (c.SameInode && before.st_ino != 0) {
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  if (c.Check)
    c.Check(place, target);
  // No temporary file is left behind.
  DIR* dir = ::opendir(place.Folder.constData());
  while (dirent* entry = dir ? ::readdir(dir) : nullptr)
    EXPECT_FALSE(QByteArray(entry->d_name).startsWith(".zn-")) << entry->d_name;
  if (dir)
    ::closedir(dir);
}

INSTANTIATE_TEST_SUITE_P(Targets, SafeFileSave, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(SafeFileStreams, PipesAndDevicesAreWrittenIntoWhenAsked)
{
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("out")));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // A reader is there first, so opening the pipe for writing does not wait.
  const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SaveFileOrStream(QFile::decodeName(fifo), [](TStream& s) { s.WriteBytes(kNew); });
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), kNew.size());
  EXPECT_EQ(QByteArray(buffer), kNew);
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));

  EXPECT_NO_THROW(SaveFileOrStream(QStringLiteral("/dev/null"), [](TStream& s) { s.WriteBytes(kNew); }));
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  // Regular files still take the safe path; folders are still refused.
  const QString plain = dir.filePath(QStringLiteral("plain.txt"));
  SaveFileOrStream(plain, [](TStream& s) { s.WriteBytes(kNew); });
  EXPECT_EQ(Slurp(QFile::encodeName(plain)), kNew);
  EXPECT_THROW(SaveFileOrStream(dir.path(), [](TStream&) {}), EFileError);
}

// A file that need not wait for the disk still goes through a temporary
// file: its mode stays, and a writer that fails leaves the old bytes.
// Writes of a block and more pass the buffer by; the order of the bytes
// stays whatever the sizes of the writes.
TEST(SafeFileStreams, UnsyncedSavesStillReplaceAsAWhole)
{
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.html")));
  const QString name = QFile::decodeName(path);
  Put(path, kOld, 0640);
  QByteArray expected;
  SaveFileOrStream(name, [&expected](TStream& s) {
    for (const qsizetype size : {qsizetype(10), qsizetype(3) << 20, qsizetype(1) << 20, qsizetype(7), qsizetype(1) << 19}) {
      const QByteArray part(size, char('a' + expected.size() % 26));
      s.WriteBytes(part);
      expected += part;
    }
  }, sdUnsynced);
  EXPECT_EQ(Slurp(path), expected);
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);

  Put(path, kOld, 0640);
  EXPECT_THROW(SaveFileSafely(name, [](TStream& s) {
    s.WriteBytes(QByteArray(2 << 20, 'x'));
    throw EFileError(QStringLiteral("the writer failed"));
  }, sdUnsynced), EFileError);
  EXPECT_EQ(Slurp(path), kOld);
  DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
  while (dirent* entry = folder ? ::readdir(folder) : nullptr)
    EXPECT_FALSE(QByteArray(entry->d_name).startsWith(".zn-")) << entry->d_name;
  if (folder)
    ::closedir(folder);
}

TEST(SafeFileRead, ReadsToTheEndAndRefusesWhatIsNoFile)
{
  // /proc files report a size of 0 but have contents.
  EXPECT_FALSE(ReadFileBytes(QStringLiteral("/proc/self/status")).isEmpty());
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // No writer: a blocking open would never return.
  for (const QString& name : {QFile::decodeName(fifo), QStringLiteral("/dev/null"), dir.path()}) {
    QString error;
    try {
      ReadFileBytes(name);
    } catch (const EFOpenError& e) {
      error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(name)) << name.toStdString() << ": " << error.toStdString();
  }
  EXPECT_THROW(ReadFileBytes(dir.filePath(QStringLiteral("missing"))), EFOpenError);
}

TEST(SafeFileNames, BytesSurviveTheTripThroughAString)
{
  const QByteArray names[] = {"plain.txt", "caf\xC3\xA9.txt", "caf\xE9.txt", "\xFF\xFE", "\xED\xA0\x80", "a\xF0\x9F\x98\x80\x80z", "\xF3", "ab\xF0\x9F"};
  for (const QByteArray& name : names)
    EXPECT_EQ(FileNameToBytes(FileNameFromBytes(name)), name) << name.toHex().constData();
  EXPECT_EQ(FileNameFromBytes("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_NE(FileNameFromBytes("caf\xE9"), FileNameFromBytes("caf?"));
}

// A file stream and a settings file find a file under a name that is not
// UTF-8; a folder or a missing file is refused with the reason.
TEST(SafeFileNames, StreamsAndSettingsOpenNamesThatAreNoUtf8)
{
  QTemporaryDir dir;
  const QString name = FileNameFromBytes(QFile::encodeName(dir.path()) + "/caf\xE9.ini");
  SaveFileSafely(name, [](TStream& s) { s.Write("[S]\nK=v\n", 8); });
  EXPECT_EQ(TFileStream(name, fmOpenRead).ReadRemaining(), QByteArray("[S]\nK=v\n"));
  EXPECT_EQ(TIniFile(name).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("v"));
  for (const QString& bad : {dir.path(), dir.filePath(QStringLiteral("missing"))}) {
    QString error;
    try {
      TFileStream stream(bad, fmOpenRead);
    } catch (const EFOpenError& e) {
      error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open file \"") + bad + u'"')) << error.toStdString();
    EXPECT_TRUE(error.contains(bad == dir.path() ? QStringLiteral("directory") : QStringLiteral("No such file")))
      << error.toStdString();
  }
  // Qt's removal of the folder would not find the file.
  ::unlink(FileNameToBytes(name).constData());
}

// A name as Qt decodes it finds the one file it stands for; a name that two
// files decode to, or that no file has, comes back unchanged.
TEST(SafeFileNames, NamesDecodedByQtFindTheirFile)
{
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const auto create = [&](const QByteArray& leaf) {
    const int fd = ::open((folder + "/" + leaf).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  };
  create("one\xE9.txt");
  create("two\xE8.txt");
  create("two\xE9.txt");
  const QString one = QFile::decodeName(folder + "/one\xE9.txt");
  EXPECT_EQ(FileNameToBytes(ResolveDecodedFileName(one)), folder + "/one\xE9.txt");
  const QString two = QFile::decodeName(folder + "/two\xE9.txt");
  EXPECT_EQ(ResolveDecodedFileName(two), two) << "two files decode to this name";
  const QString plain = dir.filePath(QStringLiteral("new.txt"));
  EXPECT_EQ(ResolveDecodedFileName(plain), plain);
  for (const char* leaf : {"one\xE9.txt", "two\xE8.txt", "two\xE9.txt"})
    ::unlink((folder + "/" + leaf).constData());
}

} // namespace
} // namespace zn
