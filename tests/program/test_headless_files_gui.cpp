// The headless jobs with outputs and inputs that are not plain files: they
// never replace a pipe or a device, never overwrite their input, refuse a
// repeated option and keep file names as bytes.
#include "platform/znSafeFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zn {
namespace {

const QByteArray kText = "alpha\nbeta\n";

struct TRun
{
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

// Runs the program with argument bytes as they are (no encoding on the way)
// in folder; gives up after 20 s, so a job that waits forever fails.
TRun RunProgram(const QByteArray& folder, const QList<QByteArray>& arguments, const char* program = ZN_EDIT_PATH)
{
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0)
    return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    if (::chdir(folder.constData()) != 0)
      ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const QByteArray& a : arguments)
      argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  TRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && ::poll(fds, 2, 20000) > 0) {
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP)))
        continue;
      char buffer[4096];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(p.fd);
        p.fd = -1;
        --open;
      } else {
        (p.fd == out[0] ? run.Out : run.Err).append(buffer, n);
      }
    }
  }
  if (open > 0)
    ::kill(child, SIGKILL);
  for (const pollfd& p : fds)
    if (p.fd >= 0)
      ::close(p.fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.ExitCode = open == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

QByteArray Slurp(const QByteArray& path)
{
  try {
    return ReadFileBytes(FileNameFromBytes(path));
  } catch (const std::exception&) {
    return "<missing>";
  }
}

bool IsKind(const QByteArray& path, mode_t kind)
{
  struct stat info {};
  return ::stat(path.constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// What the same job writes into a plain file.
QByteArray PlainExport(const QByteArray& folder, const QByteArray& input)
{
  const TRun run = RunProgram(folder, {"--export", "txt", input, "-o", "plain.out"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err.constData();
  const QByteArray bytes = Slurp(folder + "/plain.out");
  EXPECT_TRUE(bytes.contains("beta"));
  return bytes;
}

struct THeadlessCase
{
  const char* Name;
  QList<QByteArray> Arguments; // run in a folder holding a.txt, caf\xE9.txt, sub/, in.pipe, out.pipe
  int ExitCode;
  const char* Error;  // part of the message on standard error; empty when none is expected
  std::function<void(const QByteArray& folder, const TRun& run)> Check;
};

const THeadlessCase kCases[] = {
  {"output into a pipe", {"--export", "txt", "a.txt", "-o", "out.pipe"}, 0, "",
   [](const QByteArray& folder, const TRun&) { EXPECT_TRUE(IsKind(folder + "/out.pipe", S_IFIFO)); }},
  {"output into a device", {"--export", "txt", "a.txt", "-o", "/dev/null"}, 0, "",
   [](const QByteArray&, const TRun&) { EXPECT_TRUE(IsKind("/dev/null", S_IFCHR)); }},
  {"output to standard output", {"--export", "txt", "a.txt", "-o", "-"}, 0, "",
   [](const QByteArray& folder, const TRun& run) {
     EXPECT_EQ(run.Out, PlainExport(folder, "a.txt"));
     EXPECT_EQ(Slurp(folder + "/-"), "<missing>");
   }},
  {"output that is the input", {"--export", "html", "a.txt", "-o", "a.txt"}, 2, "is the input file",
   [](const QByteArray& folder, const TRun&) { EXPECT_EQ(Slurp(folder + "/a.txt"), kText); }},
  {"output that is a link to the input", {"--export", "html", "a.txt", "-o", "link.txt"}, 2, "is the input file",
   [](const QByteArray& folder, const TRun&) { EXPECT_EQ(Slurp(folder + "/a.txt"), kText); }},
  {"output given twice", {"--export", "txt", "a.txt", "-o", "x.txt", "-o", "y.txt"}, 2, "-o is given more than once",
   [](const QByteArray& folder, const TRun&) {
     EXPECT_EQ(Slurp(folder + "/x.txt"), "<missing>");
     EXPECT_EQ(Slurp(folder + "/y.txt"), "<missing>");
   }},
  {"output that is a folder", {"--export", "txt", "a.txt", "-o", "sub"}, 2, "sub",
   [](const QByteArray& folder, const TRun&) { EXPECT_TRUE(IsKind(folder + "/sub", S_IFDIR)); }},
  {"input that is a pipe", {"--export", "txt", "in.pipe", "-o", "x.txt"}, 2, "in.pipe\". It is not a regular file",
   [](const QByteArray& folder, const TRun&) { EXPECT_EQ(Slurp(folder + "/x.txt"), "<missing>"); }},
  {"tokens of a folder", {"--dump-tokens", "sub"}, 2, "Cannot open file \"sub\"",
   [](const QByteArray&, const TRun& run) { EXPECT_FALSE(run.Err.contains("no lexer")); }},
  {"names that are not UTF-8", {"--export", "txt", "caf\xE9.txt", "-o", "caf\xE9.out"}, 0, "",
   [](const QByteArray& folder, const TRun&) {
     EXPECT_EQ(Slurp(folder + "/caf\xE9.out"), PlainExport(folder, "caf\xE9.txt"));
   }},
  {"a missing input named as it was given", {"--export", "txt", "gone\xE9.txt", "-o", "x.txt"}, 2, "gone\xE9.txt", {}},
};

void PrintTo(const THeadlessCase& c, std::ostream* os) { *os << c.Name; }

class HeadlessFiles : public ::testing::TestWithParam<THeadlessCase>
{
};

TEST_P(HeadlessFiles, LeaveEveryFileAsItShouldBe)
{
  const THeadlessCase& c = GetParam();
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  for (const char* name : {"/a.txt", "/caf\xE9.txt"}) {
    const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(fd, kText.constData(), size_t(kText.size())), kText.size());
    ::close(fd);
  }
  ASSERT_EQ(::symlink("a.txt", (folder + "/link.txt").constData()), 0);
  ASSERT_EQ(::mkdir((folder + "/sub").constData(), 0755), 0);
  ASSERT_EQ(::mkfifo((folder + "/in.pipe").constData(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder + "/out.pipe").constData(), 0600), 0);
  // A reader on the output pipe, so the job's open does not wait for one;
  // the writer end held here keeps the input pipe from ever ending.
  const int reader = ::open((folder + "/out.pipe").constData(), O_RDONLY | O_NONBLOCK);
  const int holder = ::open((folder + "/in.pipe").constData(), O_RDWR | O_NONBLOCK);

  const TRun run = RunProgram(folder, c.Arguments);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err.constData();
  if (*c.Error) {
    EXPECT_TRUE(run.Err.contains(c.Error)) << run.Err.constData();
  }
  if (c.Check)
    c.Check(folder, run);
  if (c.Arguments.contains("out.pipe")) {
    char buffer[256] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    EXPECT_EQ(QByteArray(buffer, int(std::max<ssize_t>(n, 0))), PlainExport(folder, "a.txt"));
  }
  ::close(reader);
  ::close(holder);
  // Names Qt's own clean-up cannot spell.
  ::unlink((folder + "/caf\xE9.txt").constData());
  ::unlink((folder + "/caf\xE9.out").constData());
}

INSTANTIATE_TEST_SUITE_P(Jobs, HeadlessFiles, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.Name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(FirstStart, OpensAFileWhoseNameIsNotUtf8)
{
  // A copy of the program, so its settings land in the test's folder. With
  // --startup-time it quits after the document's first paint; an error box
  // instead would wait for an answer until the run is given up.
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray program = folder + "/zn_edit";
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZN_EDIT_PATH), QFile::decodeName(program)));
  const int fd = ::open((folder + "/caf\xE9.txt").constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(fd, kText.constData(), size_t(kText.size())), kText.size());
  ::close(fd);
  const TRun run = RunProgram(folder, {"--startup-time", "caf\xE9.txt"}, program.constData());
  EXPECT_EQ(run.ExitCode, 0) << run.Err.constData();
  bool isNumber = false;
  run.Out.trimmed().toDouble(&isNumber);
  EXPECT_TRUE(isNumber) << run.Out.constData();
  ::unlink((folder + "/caf\xE9.txt").constData());
}

} // namespace
} // namespace zn
