#pragma once
// Tokens as the token pass produces them, and the read-only view of a token
// list that grammar matching and block analysis walk. The text source's
// results implement the view; tests and the grammar's own tokenizer feed
// plain lists through it.
#include "text/znLists.h"
#include <QString>
#include <QStringView>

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

// One token: [StartPos, EndPos) in 0-based text offsets, its type number
// (an index into the lexer's TokenTypeNames) and the rule whose style it
// shows: the token rule that made it, or a tag-detect block rule that
// recognised it later; Rule may be null for tokens not made by a rule.
// A plain 24-byte value: a text holds millions of them in one array.
struct TSyntToken
{
  TSyntToken(int startPos, int endPos, int tokenType = 0, TRuleCollectionItem* rule = nullptr)
    : StartPos(startPos), EndPos(endPos), TokenType(tokenType), Rule(rule) {}
  int GetKey() const { return StartPos; }

  int StartPos;
  int EndPos;
  int TokenType;
  TRuleCollectionItem* Rule;
};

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
