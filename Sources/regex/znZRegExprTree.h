#pragma once
// The node tree that compiling a TznRegExpr builds. Each node is
// owned by the list that holds it and the root owns everything. The tree is
// read-only once built: matching runs on the instruction array compiled from
// it (znZRegExprProgram.h), and the match state (group spans) lives in the
// expression's scratch, not in the nodes.
// Invariant: within a branch, Next links the nodes of the list in order and
// the last has none; Owner is the enclosing group, none for the root and for
// the nodes directly inside a look-around body.
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zn {

class TreSubExpr;
class TreBranchNode;
class TreRootNode;
class TznRegExpr;

enum TRENodeKind : uint8_t { nkCharSeq, nkCharSet, nkSpecCheck, nkRef, nkZeroWidth, nkBranch, nkSubExpr };

enum TSpecCheckKind : uint8_t {
  sckLineStart, sckLineEnd, sckTextStart, sckTextEnd, sckWordBoundary, sckNotWordBoundary,
  sckLineBreak, sckAnyChar, sckAnyButLineBreak, sckClass,
};

class TRENodeBase
{
public:
  TRENodeBase(TreSubExpr* owner, TRENodeKind kind) : Owner(owner), Kind(kind) {}
  virtual ~TRENodeBase() = default;
  TRENodeBase(const TRENodeBase&) = delete;
  TRENodeBase& operator=(const TRENodeBase&) = delete;

  int LoopMin = 1;
  int LoopMax = 1;          // -1 = unbounded
  bool NonGreedy = false;
  TRENodeBase* Next = nullptr;
  TreSubExpr* Owner = nullptr;
  const TRENodeKind Kind;
  int Index = -1;           // the node's instruction once compiled
};

class TCharSeqNode : public TRENodeBase
{
public:
  TCharSeqNode(TreSubExpr* owner, char16_t c, bool ignoreCase)
    : TRENodeBase(owner, nkCharSeq), Char(c), IgnoreCase(ignoreCase) {}
  char16_t Char;            // upper-cased already when IgnoreCase
  bool IgnoreCase;
};

class TCharSetNode : public TRENodeBase
{
public:
  explicit TCharSetNode(TreSubExpr* owner) : TRENodeBase(owner, nkCharSet) {}
  bool IgnoreCase = false;
  bool Negated = false;
  std::vector<std::pair<char16_t, char16_t>> Ranges;
  std::vector<char16_t> Classes; // class letters
  std::vector<char16_t> Chars;
};

class TSpecCheckNode : public TRENodeBase
{
public:
  TSpecCheckNode(TreSubExpr* owner, TSpecCheckKind check, char16_t letter = 0)
    : TRENodeBase(owner, nkSpecCheck), Check(check), ClassLetter(letter) {}
  TSpecCheckKind Check;
  char16_t ClassLetter;     // for sckClass
};

class TRefNode : public TRENodeBase
{
public:
  TRefNode(TreSubExpr* owner, int group, bool ignoreCase)
    : TRENodeBase(owner, nkRef), GroupIndex(group), IgnoreCase(ignoreCase) {}
  int GroupIndex;
  bool IgnoreCase;
};

class TreListNodeBase : public TRENodeBase
{
public:
  using TRENodeBase::TRENodeBase;
  std::vector<std::unique_ptr<TRENodeBase>> Nodes;
  virtual void Clear() { Nodes.clear(); }
};

// One alternative: a sequence of nodes linked by Next.
class TreBranchNode : public TreListNodeBase
{
public:
  explicit TreBranchNode(TreSubExpr* owner) : TreListNodeBase(owner, nkBranch) {}
};

class TZeroWidth : public TRENodeBase
{
public:
  TZeroWidth(TreSubExpr* owner, bool behind, bool negative, std::unique_ptr<TreBranchNode> body)
    : TRENodeBase(owner, nkZeroWidth), Behind(behind), Negative(negative), Body(std::move(body)) {}
  bool Behind;
  bool Negative;
  std::unique_ptr<TreBranchNode> Body; // a look-behind's top level is stored reversed
};

// A group: its Nodes are its alternatives (TreBranchNode). GroupIndex is its
// number (0 for the root), -1 for groups inside look-around bodies; Slot
// indexes its span in the match scratch.
class TreSubExpr : public TreListNodeBase
{
public:
  explicit TreSubExpr(TreSubExpr* owner) : TreListNodeBase(owner, nkSubExpr) {}
  TreBranchNode* Branch(size_t i) const { return static_cast<TreBranchNode*>(Nodes[i].get()); }
  int GroupIndex = -1;
  int Slot = -1;
};

class TreRootNode : public TreSubExpr
{
public:
  explicit TreRootNode(TznRegExpr* regExpr) : TreSubExpr(nullptr), RegExpr(regExpr)
  {
    GroupIndex = 0;
    Slot = 0;
    Groups.push_back(this);
  }
  void Clear() override
  {
    TreSubExpr::Clear();
    Groups.assign(1, this);
    SlotCount = 1;
  }
  std::vector<TreSubExpr*> Groups; // entry 0 is the root itself
  int SlotCount = 1;               // numbered groups and look-around groups
  TznRegExpr* RegExpr;
};

} // namespace zn
