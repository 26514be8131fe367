/*
 * Checks a tree view that turns the blocks a lexer finds in an editor's text into nodes, with
 * optional group nodes between them. An edit cancels a pending rebuild, a finished analysis starts
 * a timer, and the timer or a direct UpdateTree builds the tree anew while keeping expanded and
 * current nodes. Control also runs back from the tree: a double-click moves the caret or selects a
 * block, and a drop moves a block in the text. The tests finish the analysis with Settle before
 * building, because the nodes are made from its ranges, and compare the result as a list of node
 * paths.
 */
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "syntax/znSyntClient.h"
#include "../syntax/znTestLexer.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// Two kinds of blocks, "class NAME ... endclass" and "fn NAME ... endfn",
// each named by the token after its keyword, and "open NAME", which never
// closes; shown in an editor with the tree attached.
class SyntTree : public ::testing::Test
{
protected:
  void SetUp() override
  {
    cls = t.Pair("class", "endclass", "cls");
    fn = t.Pair("fn", "endfn", "fn");
    open = t.Pair("open", "never", "open");
    for (TTagBlockCondition* rule : {cls, fn, open})
      rule->SetNameFmt(QStringLiteral("%s-1"));
    memo.resize(400, 300);
    view.resize(200, 300);
  }

  void Load(const QString& text)
  {
    memo.SetSyntaxAnalyzer(&t.lexer);
    memo.SetText(text);
    // Loading leaves no undo step behind, so a test that undoes its own edit can check that
    // nothing further is left.
    memo.Lines().ClearUndo();
    Settle(memo.Source());
    // Attaching the editor builds the tree by itself. Once it is attached, a new text needs the
    // direct rebuild.
    if (view.SyntaxMemo() != &memo)
      view.SetSyntaxMemo(&memo);
    else
      view.UpdateTree();
  }

  // Re-analyses after an edit and rebuilds as the timer would.
  void Rebuild()
  {
    Settle(memo.Source());
    view.UpdateTree();
  }

  // Every node depth first: its path, "#image" and "{style}" when it has them.
  QStringList Dump() const
  {
    QStringList out;
    Walk(QModelIndex(), out);
    return out;
  }

  // Visits a node before its children, so the list has the order of a fully expanded tree whether
  // or not the view shows the nodes.
  void Walk(const QModelIndex& parent, QStringList& out) const
  {
    const TSyntTreeModel& m = *view.Model();
    for (int row = 0; row < m.rowCount(parent); ++row) {
      const QModelIndex index = m.index(row, 0, parent);
      const TSyntTreeNode& node = *m.Node(index);
      QString line = view.NodePath(index);
      // Image 0 is a real image; a negative number means none.
      if (node.Image >= 0)
        line += u'#' + QString::number(node.Image);
      const TSyntNodeRange* range = node.Range;
      // The style is an index into the style list of the tree's own data, negative when the node
      // has none. A node may also come without a range.
      if (range && range->Style >= 0)
        line += u'{' + m.Data().Styles[size_t(range->Style)]->DisplayName() + u'}';
      out << line;
      Walk(index, out);
    }
  }

  // A real double-click: a click, then the double-click press.
  void DoubleClick(const QModelIndex& index)
  {
    // The node has to be visible, for an item under a closed parent has no rectangle to click in.
    const QPoint at = view.visualRect(index).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
  }

  // The node at a path of texts ("A/x").
  QModelIndex Find(const QString& path) const
  {
    // Starts at the invisible root and goes down one level for each part, taking the first row
    // with that text. A part that is not found gives an invalid index, and of equal siblings only
    // the first can be reached.
    QModelIndex at;
    for (const QString& part : path.split(u'/')) {
      const TSyntTreeModel& m = *view.Model();
      QModelIndex next;
      for (int row = 0; row < m.rowCount(at) && !next.isValid(); ++row)
        if (m.index(row, 0, at).data().toString() == part)
          next = m.index(row, 0, at);
      if (!next.isValid())
        return {};
      at = next;
    }
    return at;
  }

  // The view is declared last and so destroyed first, while the editor and the lexer are still
  // there.
  TTestLexer t;
  TTagBlockCondition* cls;
  TTagBlockCondition* fn;
  TTagBlockCondition* open;
  TSyntaxMemo memo;
  TSyntaxTreeView view;
};

TEST_F(SyntTree, BuildsNodesFromRangesAndFormats)
{
  // A group format is a path of names parted by backslashes, and C++ doubles each of them once
  // more. The row with four backslashes thus hands the tree two, which stand for one real
  // backslash inside a name.
  struct Case
  {
    const char* Name;
    const char* Text;
    const char* FnGroup;
    const char* ClsGroup;
    bool ShowClasses;
    // 0 sets no limit. Groups do not count as levels: with a limit of 1, A/Methods remains
    // although the block x below it is left out.
    int MaxLevels;
    QStringList Expected;
  } cases[] = {
    {"nesting", "class A fn x endfn endclass fn z endfn", "", "", true, 0, {"A", "A/x", "z"}},
    {"group under the parent", "class A fn x endfn endclass fn z endfn", "Methods", "", true, 0,
     {"A", "A/Methods", "A/Methods/x", "Methods", "Methods/z"}},
    {"leading backslash starts at the top", "class A fn x endfn endclass fn z endfn", "\\Functions", "", true, 0,
     {"A", "Functions", "Functions/x", "Functions/z"}},
    {"two segments", "fn x endfn fn y endfn", "Classes\\Methods", "", true, 0,
     {"Classes", "Classes/Methods", "Classes/Methods/x", "Classes/Methods/y"}},
    {"trailing .. is ignored", "class A fn x endfn endclass", "Methods\\..", "", true, 0,
     {"A", "A/Methods", "A/Methods/x"}},
    {"doubled backslash is one inside a name", "fn x endfn", "a\\\\b", "", true, 0, {"a\\b", "a\\b/x"}},
    {"trailing backslash ends the name", "fn x endfn", "G\\", "", true, 0, {"G", "G/x"}},
    {"dot keeps the current node", "class A fn x endfn endclass", "Sub\\.", "", true, 0, {"A", "A/Sub", "A/Sub/x"}},
    {"no group named like its parent", "class A fn x endfn endclass", "%ps-1", "", true, 0, {"A", "A/x"}},
    {"an item takes the range of its group name", "class Functions endclass fn z endfn", "Functions", "", true, 0,
     {"Functions", "Functions/z"}},
    {"group names ignore case", "fn x endfn fn y endfn", "%s-1\\G", "", true, 0,
     {"x", "x/G", "x/G/x", "y", "y/G", "y/G/y"}},
    {"hidden rule: children move up", "class A fn x endfn endclass fn z endfn", "", "", false, 0, {"x", "z"}},
    {"open range has no children", "open q class A endclass", "", "", true, 0, {"q", "A"}},
    {"max levels 1", "class A fn x endfn endclass fn z endfn", "", "", true, 1, {"A", "z"}},
    {"max levels 1 keeps groups", "class A fn x endfn endclass fn z endfn", "Methods", "", true, 1,
     {"A", "A/Methods", "Methods"}},
    {"max levels 2", "class A class B fn x endfn endclass endclass", "", "", true, 2, {"A", "A/B"}},
    {"class group shared", "class A endclass class B endclass", "", "Classes", true, 0,
     {"Classes", "Classes/A", "Classes/B"}},
  };
  for (const Case& c : cases) {
    // All four settings are written for each row, empty ones too, since the rules and the view
    // keep the values of the row before. They come before Load, which builds the tree.
    fn->SetGroupFmt(QString::fromUtf8(c.FnGroup));
    cls->SetGroupFmt(QString::fromUtf8(c.ClsGroup));
    cls->SetDisplayInTree(c.ShowClasses);
    view.SetMaxLevels(c.MaxLevels);
    Load(QString::fromUtf8(c.Text));
    EXPECT_EQ(Dump(), c.Expected) << c.Name;
  }
}

TEST_F(SyntTree, ImagesStylesAndPositions)
{
  fn->SetGroupFmt(QStringLiteral("Functions"));
  fn->SetTreeItemImage(3);
  fn->SetTreeGroupImage(1);
  fn->SetTreeItemStyle(QStringLiteral("Keyword"));
  fn->SetTreeGroupStyle(QStringLiteral("Block"));
  cls->SetTreeItemImage(0);
  Load(QStringLiteral("class A endclass fn x endfn open q"));
  // The class has image 0 and still shows it, while q has neither image nor style and shows its
  // bare path.
  EXPECT_EQ(Dump(), (QStringList{"A#0", "Functions#1{Block}", "Functions/x#3{Keyword}", "q"}));
  const TSyntNodeRange* x = view.NodeRange(Find(QStringLiteral("Functions/x")));
  ASSERT_TRUE(x);
  // The class block takes 16 characters and a space follows, so fn starts at 17; fn x endfn is 10
  // long and ends at 27.
  EXPECT_EQ(x->StartPos, 17);
  EXPECT_EQ(x->EndPos, 27);
  EXPECT_EQ(view.NodeRange(Find(QStringLiteral("q")))->EndPos, -1) << "an open range has no end";
  // A group covers no text of its own, so its start holds a negative serial number instead of a
  // position.
  EXPECT_EQ(view.NodeRange(Find(QStringLiteral("Functions")))->StartPos, -1) << "the first group's serial";

  // The nodes keep their look when the lexer's style changes afterwards.
  t.keyword->SetDisplayName(QStringLiteral("Renamed"));
  EXPECT_TRUE(Dump().contains(QStringLiteral("Functions/x#3{Keyword}")));
}

TEST_F(SyntTree, GroupIndexFiltersRulesByBits)
{
  // Rule bits 0, 1, 2, 3, 4, 5; the mask 3 shows 1, 2, 3 and 5.
  const char* names[] = {"a", "b", "c", "d", "e", "f"};
  QString text;
  for (int bits = 0; bits < 6; ++bits) {
    TTagBlockCondition* rule = t.Pair(names[bits], (std::string("end") + names[bits]).c_str(), names[bits]);
    // A rule is shown when its index shares a bit with the mask. With the mask 3, index 5 is 101
    // in binary and shares the lowest bit, while 4 is 100 and shares none.
    rule->SetGroupIndex(bits);
    rule->SetNameFmt(QStringLiteral("%s0"));
    text += QStringLiteral("%1 end%1 ").arg(QLatin1String(names[bits]));
  }
  view.SetGroupIndex(3);
  Load(text);
  EXPECT_EQ(Dump(), (QStringList{"b", "c", "d", "f"}));
  // A mask of 0 does not filter, so the rules with index 0 and 4 appear as well.
  view.SetGroupIndex(0);
  EXPECT_EQ(Dump().size(), 6) << "setting the mask rebuilds";
}

TEST_F(SyntTree, EventsDecideAndDecorate)
{
  int created = 0, groups = 0;
  QList<int> progress;
  // The handlers are set before Load because the build itself calls them. Accept comes in with the
  // tree's own decision, and this handler only narrows it.
  view.OnAcceptRange = [](TCustomSyntaxTreeView*, const TTextRange* r, bool& accept) {
    // Turns away the block that starts at the first token, which is the one named skipped.
    accept = accept && r->StartIdx != 0;
  };
  view.OnCreateTreeNode = [&](TCustomSyntaxTreeView*, TSyntTreeNode& node, const TTextRange*) {
    ++created;
    node.Text += QStringLiteral("()");
  };
  view.OnCreateGroupNode = [&](TCustomSyntaxTreeView*, TSyntTreeNode&, const TTextRange*) { ++groups; };
  view.OnLoadProgress = [&](TCustomSyntaxTreeView*, int current, int total) {
    // Keeps only the first and the last report, so the list does not depend on how often progress
    // is told in between.
    if (progress.isEmpty() || current == total)
      progress << current << total;
  };
  fn->SetGroupFmt(QStringLiteral("F"));
  Load(QStringLiteral("fn skipped endfn fn x endfn fn y endfn"));
  EXPECT_EQ(Dump(), (QStringList{"F", "F/x()", "F/y()"}));
  // Groups are not counted here; they go to their own handler, which runs once for the group that
  // both blocks share.
  EXPECT_EQ(created, 2);
  EXPECT_EQ(groups, 1);
  // The total is 3: the block that was turned away still counts as work done.
  EXPECT_EQ(progress, (QList<int>{0, 3, 3, 3}));
}

TEST_F(SyntTree, BadInputBuildsWithoutHarm)
{
  // A thousand and more nested blocks, and a name of a whole line of text.
  QString text;
  // Deep enough to show that nesting far beyond ordinary source text is built in full.
  const int depth = 1500;
  for (int i = 0; i < depth; ++i)
    text += QStringLiteral("class c%1 ").arg(i);
  for (int i = 0; i < depth; ++i)
    text += QStringLiteral("endclass ");
  fn->SetNameFmt(QStringLiteral("%sz0"));
  text += QStringLiteral("fn ") + QString(5000, u'w') + QStringLiteral(" endfn");
  Load(text);
  const QStringList dump = Dump();
  ASSERT_EQ(dump.size(), depth + 1);
  // The innermost class has 1499 parents, one slash for each.
  EXPECT_EQ(dump[depth - 1].count(u'/'), depth - 1);
  EXPECT_LE(dump.back().size(), 600) << "an enormous name is cut";
  EXPECT_TRUE(dump.back().startsWith(QStringLiteral("fn www")));
}

TEST_F(SyntTree, ChangesDuringABuildEndItEarly)
{
  const QString text = QStringLiteral("class A fn x endfn endclass fn y endfn fn z endfn");
  Load(text);
  view.setExpanded(Find(QStringLiteral("A")), true);
  view.setCurrentIndex(Find(QStringLiteral("z")));

  // A text change while the build runs: the nodes made so far stay, and
  // the saved state waits for the next complete build.
  int calls = 0;
  // The edit comes while the second node is being made, so A and A/x exist and y and z are never
  // reached.
  view.OnCreateTreeNode = [&](TCustomSyntaxTreeView*, TSyntTreeNode&, const TTextRange*) {
    if (++calls == 2)
      memo.InsertText(QStringLiteral(" "));
  };
  // The build has to stop in the same place whether or not it yields while running.
  for (bool yield : {false, true}) {
    calls = 0;
    view.FillTree(memo.Source().SyntClient(), yield);
    EXPECT_EQ(Dump(), (QStringList{"A", "A/x"})) << yield;
    EXPECT_FALSE(view.IsBusy());
    // Brings back the loaded text and its analysis, so the second pass starts like the first.
    memo.Undo();
    Settle(memo.Source());
  }
  view.OnCreateTreeNode = nullptr;
  view.UpdateTree();
  EXPECT_EQ(Dump(), (QStringList{"A", "A/x", "y", "z"}));
  EXPECT_TRUE(view.isExpanded(Find(QStringLiteral("A"))));
  // The two aborted builds had no node z, so the selection can only come from the state saved
  // before them.
  EXPECT_EQ(view.currentIndex(), Find(QStringLiteral("z"))) << "the state from before the aborted builds";

  // A refresh asked for during a build brings one more build later.
  calls = 0;
  view.OnCreateTreeNode = [&](TCustomSyntaxTreeView*, TSyntTreeNode&, const TTextRange*) {
    // Called from inside a build, this does not build again at once. It ends the running build
    // after its first node and leaves the timer to start a new one.
    if (++calls == 1)
      view.UpdateTree();
  };
  view.UpdateTree();
  EXPECT_TRUE(view.TimerActive());
  EXPECT_EQ(Dump(), QStringList{"A"});

  // The editor let go of during a build: none of its nodes are left.
  view.OnCreateTreeNode = [&](TCustomSyntaxTreeView*, TSyntTreeNode&, const TTextRange*) {
    view.SetSyntaxMemo(nullptr);
  };
  // Letting go of the editor empties the tree, and the build that is still running must not add
  // its node afterwards.
  view.FillTree(memo.Source().SyntClient(), true);
  EXPECT_TRUE(Dump().isEmpty());
}

TEST_F(SyntTree, RebuildKeepsExpandedSelectedAndFollowsEdits)
{
  view.show();
  Load(QStringLiteral("class A fn x endfn endclass class B fn y endfn endclass"));
  view.setExpanded(Find(QStringLiteral("A")), true);
  view.setCurrentIndex(Find(QStringLiteral("A/x")));
  // An edit in front of everything shifts all blocks.
  memo.SetCaretStrPos(0);
  memo.InsertText(QStringLiteral("fn w endfn "));
  // Edits made since the last build are collected here, and a complete rebuild empties the
  // collection again.
  EXPECT_FALSE(view.ChangeFixer().Empty());
  Rebuild();
  EXPECT_EQ(Dump(), (QStringList{"w", "A", "A/x", "B", "B/y"}));
  EXPECT_TRUE(view.isExpanded(Find(QStringLiteral("A"))));
  // B was closed before the edit. It takes over neither the open state of A nor the selection when
  // the blocks move by the 11 inserted characters.
  EXPECT_FALSE(view.isExpanded(Find(QStringLiteral("B"))));
  EXPECT_EQ(view.currentIndex(), Find(QStringLiteral("A/x")));
  EXPECT_TRUE(view.ChangeFixer().Empty());

  // With nothing selected the first node becomes selected.
  view.setCurrentIndex(QModelIndex());
  Rebuild();
  EXPECT_EQ(view.currentIndex(), Find(QStringLiteral("w")));
}

TEST_F(SyntTree, TextChangesCoalesceIntoOneTimedRebuild)
{
  Load(QStringLiteral("fn x endfn"));
  int builds = 0;
  // Set after Load, so the first build is not counted.
  view.OnTreeUpdated = [&](TCustomSyntaxTreeView*) { ++builds; };
  memo.SetCaretStrPos(0);
  memo.InsertText(QStringLiteral("fn w endfn "));
  EXPECT_FALSE(view.TimerActive()) << "a text change cancels a pending rebuild";
  Settle(memo.Source());
  EXPECT_TRUE(view.TimerActive()) << "a finished analysis starts the timer";
  // The timer has been started but no events have run yet, so nothing has been built.
  EXPECT_EQ(builds, 0);
  // Runs the event loop until the timer has fired, for at most three seconds.
  QTRY_COMPARE_WITH_TIMEOUT(builds, 1, 3000);
  EXPECT_EQ(Dump(), (QStringList{"w", "x"}));

  // A rebuild asked for directly takes the place of a pending one.
  memo.InsertText(QStringLiteral("fn v endfn "));
  Settle(memo.Source());
  ASSERT_TRUE(view.TimerActive());
  view.UpdateTree();
  // The direct rebuild stops the timer; left running, it would build the same tree a second time.
  EXPECT_FALSE(view.TimerActive());
  EXPECT_EQ(builds, 2);

  view.SetSyntaxMemo(nullptr);
  EXPECT_TRUE(Dump().isEmpty());
}

TEST_F(SyntTree, SortsByTextAndBack)
{
  // This format gives a group the name of its parent, and such a group is not made, so the tree
  // holds only the blocks.
  fn->SetGroupFmt(QStringLiteral("%ps-1"));
  Load(QStringLiteral("fn zeta endfn class B fn m endfn fn b endfn endclass fn Alpha endfn"));
  // The order of the blocks in the text, which stNone has to bring back after sorting.
  const QStringList order{"zeta", "B", "B/m", "B/b", "Alpha"};
  EXPECT_EQ(Dump(), order);
  view.setCurrentIndex(Find(QStringLiteral("B/m")));
  view.SetSortType(stText);
  EXPECT_EQ(Dump(), (QStringList{"Alpha", "B", "B/b", "B/m", "zeta"}));
  EXPECT_EQ(view.currentIndex(), Find(QStringLiteral("B/m"))) << "sorting keeps the selection";
  view.UpdateTree();
  EXPECT_EQ(Dump()[0], QStringLiteral("Alpha")) << "rebuilds stay sorted";
  view.SetSortType(stNone);
  EXPECT_EQ(Dump(), order);
}

TEST_F(SyntTree, FollowsTheCaret)
{
  view.show();
  view.SetAutoSynchronize(true);
  const QString text = QStringLiteral("class A fn x endfn endclass class B fn y endfn endclass");
  Load(text);
  // The innermost block around the caret is chosen. At the endclass of A the caret is behind x but
  // still inside A, so A itself becomes current.
  struct Case
  {
    const char* At;
    const char* Node;
  } cases[] = {{"x endfn", "A/x"}, {"class B", "B"}, {"y", "B/y"}, {"endclass class", "A"}};
  for (const Case& c : cases) {
    memo.SetCaretStrPos(int(text.indexOf(QLatin1String(c.At))));
    EXPECT_EQ(view.NodePath(view.currentIndex()), QLatin1String(c.Node)) << c.At;
  }

  view.SetAutoCollapse(true);
  // Everything is opened first, so that the next caret move has a branch to close.
  view.expandAll();
  memo.SetCaretStrPos(int(text.indexOf(QLatin1String("y"))));
  EXPECT_FALSE(view.isExpanded(Find(QStringLiteral("A")))) << "off the path";
  EXPECT_TRUE(view.isExpanded(Find(QStringLiteral("B"))));

  view.SetAutoSynchronize(false);
  memo.SetCaretStrPos(int(text.indexOf(QLatin1String("x"))));
  // The caret is now in x, but the current node stays where the last followed move left it.
  EXPECT_EQ(view.NodePath(view.currentIndex()), QStringLiteral("B/y")) << "not following any more";
}

TEST_F(SyntTree, DoubleClickRunsTheClickAction)
{
  memo.show();
  view.show();
  fn->SetGroupFmt(QStringLiteral("Functions"));
  const QString text = QStringLiteral("class A fn x endfn endclass\nfn y endfn");
  Load(text);
  // The class block is 27 characters long and the whole text 38, so a selection of the block
  // differs from the end position where each row starts.
  const int end = int(QStringLiteral("class A fn x endfn endclass").size());
  struct Case
  {
    TSyntaxTreeAction Action;
    int Caret;
    int SelStart;
    int SelLength;
  } cases[] = {
    {staMoveCaret, 0, 0, 0},
    {staSelect, 0, 0, end},
    {staSelectEnd, end, 0, end},
    {staNone, int(text.size()), int(text.size()), 0},
  };
  const QModelIndex item = Find(QStringLiteral("A"));
  for (const Case& c : cases) {
    // Each row begins with the caret at the end of the text and nothing selected, so staNone can
    // be seen to change neither.
    memo.ResetSelection();
    memo.SetCaretStrPos(int(text.size()));
    view.SetClickAction(c.Action);
    DoubleClick(item);
    EXPECT_EQ(memo.CaretStrPos(), c.Caret) << int(c.Action);
    EXPECT_EQ(memo.SelStart(), c.SelStart) << int(c.Action);
    EXPECT_EQ(memo.SelLength(), c.SelLength) << int(c.Action);
    // The node has a child, and a double-click would normally open it in a Qt tree; here the click
    // action takes its place.
    EXPECT_FALSE(view.isExpanded(item)) << "an item node does not open";
  }

  // A group node opens and closes; the caret stays.
  view.SetClickAction(staSelect);
  memo.SetCaretStrPos(0);
  const QModelIndex group = Find(QStringLiteral("Functions"));
  ASSERT_FALSE(view.isExpanded(group));
  DoubleClick(group);
  EXPECT_TRUE(view.isExpanded(group));
  // The action is staSelect, yet a group has no block in the text to select.
  EXPECT_EQ(memo.CaretStrPos(), 0);
}

// A drop puts the block in front of the target, whichever of the two came first in the text, and
// only siblings may change places.
TEST_F(SyntTree, DroppingANodeMovesItsBlockAsOneUndoStep)
{
  const QString text = QStringLiteral("class A fn x endfn fn y endfn fn v endfn endclass fn z endfn");
  Load(text);
  // In turn: a node onto itself, onto a node with another parent, onto its own child and onto its
  // own parent.
  struct Refused
  {
    const char* Source;
    const char* Target;
  } refused[] = {{"A/x", "A/x"}, {"A/x", "z"}, {"A", "A/y"}, {"A/x", "A"}};
  for (const Refused& r : refused) {
    view.setCurrentIndex(Find(QLatin1String(r.Source)));
    EXPECT_FALSE(view.DropOnNode(Find(QLatin1String(r.Target)))) << r.Source << " onto " << r.Target;
  }
  EXPECT_EQ(memo.Text(), text) << "refused drops change nothing";
  view.setCurrentIndex(Find(QStringLiteral("A")));
  EXPECT_TRUE(view.CanDropOn(Find(QStringLiteral("z")))) << "top-level siblings";

  struct Move
  {
    const char* Source;
    const char* Target;
    const char* Expected;
  } moves[] = {
    {"A/v", "A/x", "class A fn v endfn fn x endfn fn y endfn endclass fn z endfn"},
    {"A/x", "A/v", "class A fn y endfn fn x endfn fn v endfn endclass fn z endfn"},
    // The last block of the text takes the white space in front of it.
    {"z", "A", "fn z endfn class A fn x endfn fn y endfn fn v endfn endclass"},
  };
  for (const Move& m : moves) {
    view.setCurrentIndex(Find(QLatin1String(m.Source)));
    ASSERT_TRUE(view.DropOnNode(Find(QLatin1String(m.Target)))) << m.Source;
    EXPECT_EQ(memo.Text(), QLatin1String(m.Expected)) << m.Source;
    // The text changed: until the rebuild no further drop is taken.
    view.setCurrentIndex(Find(QLatin1String(m.Target)));
    EXPECT_FALSE(view.DropOnNode(Find(QLatin1String(m.Source))));
    ASSERT_TRUE(memo.Undo());
    EXPECT_EQ(memo.Text(), text) << "one undo step";
    // Load cleared the history, so the move was the only step. Had it been recorded as a deletion
    // and an insertion, one would be left.
    EXPECT_FALSE(memo.CanUndo());
    // The undo changed the text once more, and drops are refused until the tree matches it again.
    Rebuild();
  }

  memo.SetReadOnly(true);
  view.setCurrentIndex(Find(QStringLiteral("A/x")));
  EXPECT_FALSE(view.DropOnNode(Find(QStringLiteral("A/y")))) << "read-only";
}

TEST_F(SyntTree, SwitchingEditorsOfOneTextKeepsTheTree)
{
  Load(QStringLiteral("fn x endfn"));
  TSyntaxMemo second;
  second.SetTextSource(&memo.Source());
  int builds = 0;
  view.OnTreeUpdated = [&](TCustomSyntaxTreeView*) { ++builds; };
  view.SetSyntaxMemo(&second);
  // The tree belongs to the text and not to the editor showing it, so a second editor on the same
  // source needs no new build.
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(Dump(), QStringList{"x"});

  TSyntaxMemo other;
  other.SetSyntaxAnalyzer(&t.lexer);
  other.SetText(QStringLiteral("fn other endfn"));
  Settle(other.Source());
  view.SetSyntaxMemo(&other);
  EXPECT_EQ(Dump(), QStringList{"other"});
  // A different text does need one, and exactly one, although the analysis had already finished
  // before the switch.
  EXPECT_EQ(builds, 1);
}

TEST_F(SyntTree, AnEditorGoingAwayClearsTheView)
{
  auto gone = std::make_unique<TSyntaxMemo>();
  gone->SetSyntaxAnalyzer(&t.lexer);
  gone->SetText(QStringLiteral("fn x endfn"));
  Settle(gone->Source());
  view.SetSyntaxMemo(gone.get());
  EXPECT_EQ(Dump(), QStringList{"x"});
  gone.reset();
  // The view notices the destruction itself; the test does not detach the editor first.
  EXPECT_EQ(view.SyntaxMemo(), nullptr);
  EXPECT_TRUE(Dump().isEmpty());
}

} // namespace
} // namespace zn::test
