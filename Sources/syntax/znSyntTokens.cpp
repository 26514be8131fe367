// The process-wide table of token kinds (rule and type pairs).
#include "syntax/znSyntTokens.h"
#include <QtGlobal>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace zn::token_kinds {

namespace {
// The first chunk is there from the start: (null, 0) needs no table.
TKind GFirstChunk[ChunkSize];
} // namespace

TKind* GChunks[MaxChunks] = {GFirstChunk};

namespace {

struct TKey
{
  const TRuleCollectionItem* Rule;
  int TokenType;
  bool operator==(const TKey&) const = default;
};

struct TKeyHash
{
  size_t operator()(const TKey& k) const
  {
    return std::hash<const void*>()(k.Rule) ^ (size_t(uint32_t(k.TokenType)) * 0x9E3779B97F4A7C15ull);
  }
};

// Guards the map and the growth of the table; readers of existing entries
// need no lock, since an entry is written once before its number is given
// out and chunks never move.
struct TTable
{
  std::mutex Lock;
  std::unordered_map<TKey, uint32_t, TKeyHash> Numbers;
  uint32_t Count = 0;

  TTable()
  {
    Numbers.emplace(TKey{nullptr, 0}, 0);
    Count = 1;
  }

  uint32_t Add(TRuleCollectionItem* rule, int tokenType)
  {
    const uint32_t id = Count;
    TKind*& chunk = GChunks[id >> ChunkBits];
    if (!chunk) {
      if ((id >> ChunkBits) >= MaxChunks - 1)
        qFatal("too many distinct token kinds");
      chunk = new TKind[ChunkSize];
    }
    chunk[id & (ChunkSize - 1)] = {rule, tokenType};
    Numbers.emplace(TKey{rule, tokenType}, id);
    ++Count;
    return id;
  }
};

TTable& Table()
{
  static TTable* table = new TTable; // outlives every token, also at exit
  return *table;
}

// The last pairs asked for by this thread: the token pass asks for the
// same few rules over and over.
struct TRecent
{
  const TRuleCollectionItem* Rule = nullptr;
  int TokenType = 0;
  uint32_t Id = 0;
};
constexpr int RecentSize = 64;
thread_local TRecent GRecent[RecentSize];

inline unsigned RecentSlot(const TRuleCollectionItem* rule, int tokenType)
{
  const auto bits = reinterpret_cast<uintptr_t>(rule);
  return unsigned((bits >> 4) ^ (bits >> 10) ^ unsigned(tokenType) * 7u) & (RecentSize - 1);
}

} // namespace

uint32_t KindOf(TRuleCollectionItem* rule, int tokenType)
{
  if (!rule && tokenType == 0)
    return 0;
  TRecent& recent = GRecent[RecentSlot(rule, tokenType)];
  if (recent.Rule == rule && recent.TokenType == tokenType && recent.Id != 0)
    return recent.Id;
  TTable& table = Table();
  uint32_t id;
  {
    std::lock_guard<std::mutex> lock(table.Lock);
    auto it = table.Numbers.find(TKey{rule, tokenType});
    id = it != table.Numbers.end() ? it->second : table.Add(rule, tokenType);
  }
  recent = {rule, tokenType, id};
  return id;
}

uint32_t KindCount()
{
  TTable& table = Table();
  std::lock_guard<std::mutex> lock(table.Lock);
  return table.Count;
}

} // namespace zn::token_kinds
