#pragma once
// Tokens as the token pass produces them, and the read-only view of a token
// list that grammar matching and block analysis walk. The text source's
// results implement the view; tests and the grammar's own tokenizer feed
// plain lists through it.
#include "text/znLists.h"
#include <QString>
#include <QStringView>
#include <cstdint>
#include <type_traits>

namespace zn {

// Equal when they differ at most in the case of ASCII letters: names of
// grammar rules and code templates, and case-free grammar literals.
inline bool SameTextAscii(QStringView a, QStringView b)
{
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'a' && x <= 'z')
      x = char16_t(x - 32);
    if (y >= 'a' && y <= 'z')
      y = char16_t(y - 32);
    if (x != y)
      return false;
  }
  return true;
}

class TRuleCollectionItem;

namespace token_kinds {

// A token's rule and type, kept once per distinct pair in a process-wide
// table, so that a token holds a 32-bit number instead of a pointer and an
// int. Entries are never removed or moved: a number stays valid for the
// whole process (a rule destroyed and another made at its address share the
// entry, which holds nothing but the pair), and readers on other threads
// see an entry that was complete before the number reached them.
struct TKind
{
  TRuleCollectionItem* Rule;
  int TokenType;
};

constexpr int ChunkBits = 12;
constexpr uint32_t ChunkSize = uint32_t(1) << ChunkBits;
constexpr uint32_t MaxChunks = uint32_t(1) << 16;
extern TKind* GChunks[MaxChunks];

inline const TKind& Kind(uint32_t id)
{
  return GChunks[id >> ChunkBits][id & (ChunkSize - 1)];
}
// The number of (rule, type); 0 is (null, 0).
uint32_t KindOf(TRuleCollectionItem* rule, int tokenType);
// How many distinct pairs the table holds.
uint32_t KindCount();

} // namespace token_kinds

// Both fields of a token share one kind number; reading either one looks
// the pair up, writing one keeps the other.
struct TTokenRuleField
{
  uint32_t Kind;
  TRuleCollectionItem* Get() const { return token_kinds::Kind(Kind).Rule; }
  operator TRuleCollectionItem*() const { return token_kinds::Kind(Kind).Rule; }
  TRuleCollectionItem* operator->() const { return token_kinds::Kind(Kind).Rule; }
  TTokenRuleField& operator=(TRuleCollectionItem* rule)
  {
    Kind = token_kinds::KindOf(rule, token_kinds::Kind(Kind).TokenType);
    return *this;
  }
};

struct TTokenTypeField
{
  uint32_t Kind;
  operator int() const { return token_kinds::Kind(Kind).TokenType; }
  TTokenTypeField& operator=(int tokenType)
  {
    Kind = token_kinds::KindOf(token_kinds::Kind(Kind).Rule, tokenType);
    return *this;
  }
};

// One token: [StartPos, EndPos) in 0-based text offsets, its type number
// (an index into the lexer's TokenTypeNames) and the rule whose style it
// shows: the token rule that made it, or a tag-detect block rule that
// recognised it later; Rule may be null for tokens not made by a rule.
// A plain 12-byte value: a text holds millions of them in one array.
struct TSyntToken
{
  TSyntToken(int startPos, int endPos, int tokenType = 0, TRuleCollectionItem* rule = nullptr)
    : StartPos(startPos), EndPos(endPos), Rule{token_kinds::KindOf(rule, tokenType)} {}
  // A token of a kind number that KindOf gave.
  static TSyntToken OfKind(int startPos, int endPos, uint32_t kind)
  {
    TSyntToken t(startPos, endPos);
    t.Rule.Kind = kind;
    return t;
  }
  int GetKey() const { return StartPos; }
  // Rule and type at once, with one look-up.
  void SetKind(TRuleCollectionItem* rule, int tokenType) { Rule.Kind = token_kinds::KindOf(rule, tokenType); }

  int StartPos;
  int EndPos;
  // Rule and TokenType are two views of the same kind number.
  union {
    TTokenRuleField Rule;
    TTokenTypeField TokenType;
  };
};
static_assert(sizeof(TSyntToken) == 12);
static_assert(std::is_trivially_copyable_v<TSyntToken>);

// Tokens in text order, indexed from 0.
class ISyntTokenList
{
public:
  virtual int TokenCount() const = 0;
  virtual const TSyntToken& Tags(int index) const = 0;
  // The token's text: EndPos - StartPos characters from StartPos.
  virtual QString TokenText(int index) const = 0;

protected:
  ~ISyntTokenList() = default;
};

} // namespace zn
