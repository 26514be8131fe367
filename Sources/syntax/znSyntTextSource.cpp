/*
 * Joins one text buffer to an optional lexer and passes events to the linked clients. A buffer
 * edit arrives through the OnTextChange hook, goes first to the analysis client and then to the
 * linked clients, while style changes and finished analyses come back from the analysis client by
 * the same fan-out. Lexer and clients are held as plain pointers, so free notifications must clear
 * them before they dangle.
 */
#include "syntax/znSyntTextSource.h"
#include <algorithm>

namespace zn {

TSyntTextSource::TSyntTextSource(TComponent* owner) : TComponent(owner)
{
  FLines.OnTextChange = [this](TSyntMemoStrings*, int pos, int count, int lineChange) { TextChanged(pos, count, lineChange); };
}

TSyntTextSource::~TSyntTextSource()
{
  // The hook captures this, and the analysis client reports to this object, so both go while the
  // members they reach still exist.
  FLines.OnTextChange = nullptr;
  FClient.reset();
}

void TSyntTextSource::SetSyntaxAnalyzer(TSyntAnalyzer* value)
{
  if (value == FSyntaxAnalyzer)
    return;
  FClient.reset();
  // A lexer that is also a linked client stays watched.
  if (FSyntaxAnalyzer && std::find(FClients.begin(), FClients.end(), FSyntaxAnalyzer) == FClients.end())
    RemoveFreeNotification(FSyntaxAnalyzer);
  FSyntaxAnalyzer = value;
  if (value) {
    FClient = std::make_unique<TClientSyntAnalyzer>(value, this, [this] { return &FLines; });
    FreeNotification(value);
  }
  // Sent after FClient is replaced, so the new analysis client also hears that the whole text
  // changed.
  TextChanged(-1, 0, 0);
  // With no lexer nothing will run that could report an end, so Finished is sent at once.
  if (FClient)
    StartAnalysis();
  else
    Finished();
}

void TSyntTextSource::StartAnalysis()
{
  FClient->RestartTimer();
}

void TSyntTextSource::AddClient(TComponent* client)
{
  if (!client || std::find(FClients.begin(), FClients.end(), client) != FClients.end())
    return;
  FClients.push_back(client);
  FreeNotification(client);
}

void TSyntTextSource::RemoveClient(TComponent* client)
{
  auto it = std::find(FClients.begin(), FClients.end(), client);
  if (it == FClients.end())
    return;
  FClients.erase(it);
  // The current lexer stays watched even when unlinked, because FSyntaxAnalyzer still points to
  // it.
  if (client != FSyntaxAnalyzer)
    RemoveFreeNotification(client);
}

// Last linked first; a copy, so a client may unlink itself when called.
template <class I, class F>
void TSyntTextSource::ForEachClient(F f)
{
  const std::vector<TComponent*> clients = FClients;
  // The second lookup skips a client that an earlier call unlinked: with A, B, C linked, C is
  // called first, and if it removes B, only A follows.
  for (auto it = clients.rbegin(); it != clients.rend(); ++it)
    if (std::find(FClients.begin(), FClients.end(), *it) != FClients.end())
      if (I* client = dynamic_cast<I*>(*it))
        f(client);
}

void TSyntTextSource::TextChanged(int pos, int count, int lineChange)
{
  if (FClient)
    FClient->TextChanged(pos, count);
  ForEachClient<ITextChangeClient>([&](ITextChangeClient* c) { c->TextChanged(this, pos, count, lineChange); });
}

void TSyntTextSource::FormatChanged()
{
  ForEachClient<IznSyntClient>([](IznSyntClient* c) { c->FormatChanged(); });
}

void TSyntTextSource::Finished()
{
  ForEachClient<IznSyntClient>([](IznSyntClient* c) { c->Finished(); });
}

void TSyntTextSource::LexerDestroyed()
{
  FClient.reset();
  FSyntaxAnalyzer = nullptr;
  if (!Destroying())
    ForEachClient<ITextChangeClient>([&](ITextChangeClient* c) { c->TextChanged(this, 0, 0, 0); });
}

void TSyntTextSource::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
  if (operation != opRemove)
    return;
  if (component == FSyntaxAnalyzer)
    LexerDestroyed();
  auto it = std::find(FClients.begin(), FClients.end(), component);
  if (it != FClients.end())
    FClients.erase(it);
}

} // namespace zn
