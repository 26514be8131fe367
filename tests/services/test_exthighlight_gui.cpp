// The hyperlink highlighter: what the document rules find and open, how the
// results follow edits, the idle scan in blocks, and the links that are
// refused.
#include "editor/znSyntMemo.h"
#include "platform/gui/znDesktop.h"
#include "platform/znErrors.h"
#include "services/znExtHighlight.h"
#include "text/znMemoStrings.h"
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

struct TLink
{
  QString Text;
  QString Command;
};

// An editor holding a text, with a document link highlighter on it; the
// URLs handed to the desktop and the errors shown are recorded.
class LinkTest : public ::testing::Test
{
protected:
  // The opener and the error provider are set for the whole program, so the previous ones are kept
  // and put back in TearDown.
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(500, 200);
    Links = std::make_unique<THyperlinkHighlighter>();
    AddDocumentLinkRules(*Links);
    Links->SetEditor(Memo.get());
    FOldOpener = SetUrlOpener([this](const QUrl& url) {
      Opened.push_back(url.toString());
      return true;
    });
    FOldError = SetErrorProvider([this](const QString& text) { Errors.push_back(text); });
  }
  void TearDown() override
  {
    // The highlighter goes first, while the editor it was given still exists. The two lambdas
    // capture this fixture, so they must be out of place before it is destroyed.
    Links.reset();
    SetUrlOpener(FOldOpener);
    SetErrorProvider(FOldError);
  }
  void Scan(const QString& text)
  {
    Memo->SetText(text);
    // With false the scan runs through to the end inside this call, so results can be read right
    // after it; true does one block and leaves the rest to the event loop.
    Links->Run(false);
  }
  std::vector<TLink> Found() const
  {
    std::vector<TLink> out;
    for (int i = 0; i < Links->FoundRangeCount(); ++i) {
      auto* r = static_cast<THyperlinkRange*>(Links->FoundRanges(i));
      // Range positions count from 0 and EndPos lies just behind the last character, so the
      // difference is the length.
      out.push_back({Memo->Text().mid(r->StartPos, r->EndPos - r->StartPos), r->Command});
    }
    return out;
  }
  QPoint PointOf(int pos) const
  {
    const QPoint p = Memo->CaretToClient(Memo->StrPosToCaretPos(pos));
    // Two pixels in and half a line down puts the point inside the character's cell instead of on
    // its edge.
    return p + QPoint(2, Memo->DefTextExt().height() / 2);
  }

  std::unique_ptr<TSyntaxMemo> Memo;
  std::unique_ptr<THyperlinkHighlighter> Links;
  std::vector<QString> Opened;
  std::vector<QString> Errors;

private:
  TUrlOpener FOldOpener;
  TErrorProvider FOldError;
};

struct TLinkCase
{
  const char* Text;
  std::vector<TLink> Links;
};

class DocumentRules : public LinkTest, public ::testing::WithParamInterface<TLinkCase>
{
};

TEST_P(DocumentRules, FindTheLinksAndTheirCommands)
{
  const TLinkCase& c = GetParam();
  Scan(QString::fromUtf8(c.Text));
  const std::vector<TLink> found = Found();
  // Must stop the test on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(found.size(), c.Links.size()) << c.Text;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].Text, c.Links[i].Text) << c.Text;
    EXPECT_EQ(found[i].Command, c.Links[i].Command) << c.Text;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Texts, DocumentRules,
  ::testing::Values(
    TLinkCase{"see www.example.com/docs/index.html here",
              {{"www.example.com/docs/index.html", "http://www.example.com/docs/index.html"}}},
    TLinkCase{"go https://host.org:8080/a/b?x=1&y=2#top now",
              {{"https://host.org:8080/a/b?x=1&y=2#top", "https://host.org:8080/a/b?x=1&y=2#top"}}},
    TLinkCase{"FTP://Files.Example.net/pub", {{"FTP://Files.Example.net/pub", "FTP://Files.Example.net/pub"}}},
    TLinkCase{"write to john.doe@mail.example.com.", {{"john.doe@mail.example.com", "mailto:john.doe@mail.example.com"}}},
    TLinkCase{"mailto: ann@x.org", {{"mailto: ann@x.org", "mailto: ann@x.org"}}},
    TLinkCase{"a@b.cc and www.q.org\nhttp://z.io", {{"a@b.cc", "mailto:a@b.cc"}, {"www.q.org", "http://www.q.org"},
                                                   {"http://z.io", "http://z.io"}}},
    TLinkCase{"no links: www alone, http:// and user@host", {}}));

TEST_F(LinkTest, EarlierRuleWinsAndNoLinkIsSearchedInsideAnother)
{
  Links->Rules()->Clear();
  // In "xabc abc" the rule "ab" takes characters 1 and 2. "abc" loses although it is longer,
  // because it comes later, and "b" finds nothing since its only letters lie inside links already
  // found.
  for (const char* expr : {"ab", "abc", "b"}) {
    THyperlinkRule* rule = Links->Rules()->Add();
    rule->SetExpression(QLatin1String(expr));
  }
  Scan(QStringLiteral("xabc abc"));
  const std::vector<TLink> found = Found();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Text, "ab");
  EXPECT_EQ(found[1].Text, "ab");
  EXPECT_EQ(found[0].Command, "") << "a rule without a command gives none";
}

TEST_F(LinkTest, MatchesAreBoundedSoNoTextHoldsUpAStep)
{
  QString url = QStringLiteral("http://host.example.org/");
  // Starts at 24 characters and grows by 6, ending at 2004.
  while (url.size() < 2000)
    url += QStringLiteral("dir-a/");
  Scan(QStringLiteral("see ") + url + QStringLiteral(" here"));
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].Text, url) << "long links are still found whole";

  // Every letter could start an address running to the far end; past the
  // step budget an attempt simply does not match.
  QString dots;
  while (dots.size() < 12000)
    dots += QStringLiteral("a.");
  Scan(dots + QStringLiteral("a@x.org"));
  ASSERT_FALSE(Found().empty());
  // The text before the "@" runs to 12001 characters, so a match this short must begin close to
  // the end, where an attempt fits in the budget.
  EXPECT_LT(Found()[0].Text.size(), THyperlinkRule::MaxSteps);
  EXPECT_EQ(Found()[0].Command, "mailto:" + Found()[0].Text);
}

TEST_F(LinkTest, ResultsFollowEdits)
{
  Scan(QStringLiteral("x www.abc.org y"));
  ASSERT_EQ(Found().size(), 1u);
  // Typing inside the address drops its range until the word is examined
  // again; then the address is found whole.
  Memo->SetCaretStrPos(9);
  // Position 9 is the dot after "abc", so the new letters continue that word.
  Memo->InsertText(QStringLiteral("def"));
  EXPECT_EQ(Links->FoundRangeCount(), 0);
  // The dropped range is not lost for good: the edit has queued the word, and the running timer
  // would scan it without the explicit Run below.
  EXPECT_TRUE(Links->TimerActive());
  Links->Run(false);
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].Text, "www.abcdef.org");

  // Text typed before a link moves it without a rescan.
  Memo->SetCaretStrPos(0);
  Memo->InsertText(QStringLiteral("12 "));
  ASSERT_EQ(Links->FoundRangeCount(), 1);
  // The link began at 2 and three characters went in before it, giving 5 with no Run in between.
  EXPECT_EQ(Links->FoundRanges(0)->StartPos, 5);

  // A deletion that joins two words re-examines the joined word.
  Scan(QStringLiteral("www.a .org"));
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].Text, "www.a");
  Memo->SetCaretStrPos(5);
  Memo->DeleteText(1);
  Links->Run(false);
  ASSERT_EQ(Found().size(), 1u);
  EXPECT_EQ(Found()[0].Text, "www.a.org");
}

TEST_F(LinkTest, SwitchingOffAndOn)
{
  Scan(QStringLiteral("www.a.org"));
  Links->SetHighlighting(false);
  TStyleEntries entries;
  // While highlighting is off, -1 and an untouched list say there is nothing to paint here; the
  // ranges themselves stay, so LinkAt still answers.
  EXPECT_EQ(Links->GetStyleEntries(0, entries), -1);
  EXPECT_TRUE(entries.empty());
  EXPECT_NE(Links->LinkAt(2), nullptr) << "unpainted links are still kept";
  Links->SetHighlighting(true);
  EXPECT_EQ(Links->GetStyleEntries(0, entries), 9);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Style, Links->Style());

  // Unlike SetHighlighting, this throws the results away and moves the scan back to the start, so
  // a new scan is needed after switching on again.
  Links->SetActive(false);
  EXPECT_EQ(Links->FoundRangeCount(), 0);
  EXPECT_EQ(Links->ScannedUpTo(), 0);
  Links->Run(false);
  EXPECT_EQ(Links->FoundRangeCount(), 0) << "an inactive highlighter does not scan";
  Links->SetActive(true);
  EXPECT_TRUE(Links->TimerActive());
  Links->Run(false);
  EXPECT_EQ(Links->FoundRangeCount(), 1);
}

TEST_F(LinkTest, CtrlClickOpensTheLinkAndShowsTheHand)
{
  Memo->show();
  Scan(QStringLiteral("open www.example.com/x now"));
  // Character 8 is the first dot of the address, which starts at 5; character 1, used further
  // down, lies in "open".
  const QPoint onLink = PointOf(8);
  QTest::mouseClick(Memo->viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
  EXPECT_TRUE(Opened.empty()) << "a plain click only places the caret";
  QTest::mouseClick(Memo->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], "http://www.example.com/x");

  Qt::CursorShape shape = Qt::IBeamCursor;
  Links->GetCursor(onLink.x(), onLink.y(), Qt::ControlModifier, shape);
  EXPECT_EQ(shape, Qt::PointingHandCursor);
  // Put back by hand, since the previous call left the pointing hand in the variable.
  shape = Qt::IBeamCursor;
  Links->GetCursor(onLink.x(), onLink.y(), Qt::NoModifier, shape);
  EXPECT_EQ(shape, Qt::IBeamCursor);
  const QPoint offLink = PointOf(1);
  Links->GetCursor(offLink.x(), offLink.y(), Qt::ControlModifier, shape);
  EXPECT_EQ(shape, Qt::IBeamCursor);
}

TEST_F(LinkTest, ExecuteTellsOnExecuteAndRefusesLocalTargets)
{
  // A rule whose command turns a document's text into a local file.
  Links->Rules()->Clear();
  THyperlinkRule* rule = Links->Rules()->Add();
  rule->SetExpression(QStringLiteral("\\[(\\w+)\\]"));
  rule->SetShellCommand(QStringLiteral("file:///etc/\\1"));
  int told = 0;
  Links->OnExecute = [&](THyperlinkHighlighter*, THyperlinkRange* range, bool) {
    ++told;
    EXPECT_EQ(range->Command, "file:///etc/passwd");
  };
  Scan(QStringLiteral("[passwd]"));
  ASSERT_NE(Links->LinkAt(1), nullptr);
  // True means that the link had a command and was dealt with, not that it was opened: OnExecute
  // is told, then the target is refused with one error and the opener is not called.
  EXPECT_TRUE(Links->ExecuteLink(Links->LinkAt(1)));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(Opened.empty());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains("file:///etc/passwd")) << Errors[0].toStdString();

  Links->OnExecute = nullptr;
  rule->SetShellCommand(QString());
  EXPECT_EQ(Links->FoundRangeCount(), 0) << "changing a rule clears the results";
  // The earlier ranges went with the rule change, so the text has to be scanned again before
  // LinkAt can return one.
  Links->Run(false);
  EXPECT_FALSE(Links->ExecuteLink(Links->LinkAt(1))) << "no command, nothing to open";
}

TEST(OpenableUrl, OnlyWebAndMailLinks)
{
  const struct
  {
    const char* Link;
    const char* Url; // empty: refused
  } cases[] = {
    {"http://example.com/a?b=c", "http://example.com/a?b=c"},
    {"HTTPS://Example.com", "https://example.com"},
    {"ftp://files.example.net/pub", "ftp://files.example.net/pub"},
    {"mailto:  ann@x.org", "mailto:ann@x.org"},
    {"file:///etc/passwd", ""},
    {"javascript:alert(1)", ""},
    {"/usr/bin/xterm", ""},
    {"smb://server/share", ""},
    {"http://", ""},
    {"http://a b.com", ""},
    {"http://a.com/\n-rf", ""},
    {"mailto:nobody", ""},
    {"", ""},
  };
  for (const auto& c : cases) {
    const QUrl url = OpenableUrl(QString::fromUtf8(c.Link));
    EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.Url)) << c.Link;
  }
}

// Records the stretches each step examines.
class TStepProbe : public TCustomHighlighter
{
public:
  std::vector<std::pair<int, int>> Steps;

protected:
  int CheckText(const TTextView& text, int start, int end) override
  {
    Steps.emplace_back(start, end);
    // Passes the stretch on to the base class, so recording does not change how the scan proceeds.
    return TCustomHighlighter::CheckText(text, start, end);
  }
};

TEST_F(LinkTest, IdleScanExaminesBlocksFromTheEventLoop)
{
  TStepProbe probe;
  probe.SetEditor(Memo.get());
  QString text;
  for (int i = 0; i < 100; ++i)
    text += QStringLiteral("aaaaaaaaa ");
  Memo->SetText(text);
  EXPECT_TRUE(probe.TimerActive());
  // Drops what was recorded while attaching and setting the text, so the counts below start from
  // the Run call.
  probe.Steps.clear();
  probe.Run(true);
  EXPECT_TRUE(probe.Busy()) << "one block, then back to the event loop";
  EXPECT_EQ(probe.Steps.size(), 1u);
  // The limit of 20 rounds turns a scan that does not finish into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 20 && probe.Busy(); ++i)
    QCoreApplication::processEvents();
  EXPECT_FALSE(probe.Busy());
  // The 1000 characters go in blocks of 200. Here positions count from 1 with the end exclusive,
  // unlike the zero-based ranges found, so the last block ends at 1001.
  const std::vector<std::pair<int, int>> expected = {{1, 201}, {201, 401}, {401, 601}, {601, 801}, {801, 1001}};
  EXPECT_EQ(probe.Steps, expected);

  // An edit far behind the start re-examines only its word, as a pending
  // stretch, before anything else.
  probe.Steps.clear();
  Memo->SetCaretStrPos(500);
  Memo->InsertText(QStringLiteral("b"));
  probe.Run(false);
  ASSERT_EQ(probe.Steps.size(), 2u);
  // Zero-based 500 is the first letter of a word of nine. With the "b" it has ten, at 501 to 510
  // counted from 1, hence the exclusive end 511.
  EXPECT_EQ(probe.Steps[0], std::make_pair(501, 511)) << "the blank-delimited word around the edit";
  EXPECT_EQ(probe.Steps[1], std::make_pair(1001, 1002)) << "then the text that moved behind the scanned part";
}

} // namespace
