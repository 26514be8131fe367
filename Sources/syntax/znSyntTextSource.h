#pragma once
// The text source: one text buffer joined to one lexer and to the editors
// and companions that show the text.
#include "platform/znPersistent.h"
#include "syntax/znSyntClient.h"
#include "text/znMemoStrings.h"
#include <memory>
#include <vector>

namespace zn {

class TSyntTextSource : public TComponent, public IznSyntClient
{
  Q_OBJECT
  Q_PROPERTY(zn::TSyntAnalyzer* SyntaxAnalyzer READ SyntaxAnalyzer WRITE SetSyntaxAnalyzer STORED true)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly STORED true)
  Q_CLASSINFO("default:ReadOnly", "False")

public:
  Q_INVOKABLE explicit TSyntTextSource(zn::TComponent* owner = nullptr);
  ~TSyntTextSource() override;

  TSyntMemoStrings& Lines() { return FLines; }
  const TSyntMemoStrings& Lines() const { return FLines; }
  // Copies the other buffer's content.
  void SetLines(const TSyntMemoStrings& value) { FLines.Assign(value); }
  TSyntAnalyzer* SyntaxAnalyzer() const { return FSyntaxAnalyzer; }
  void SetSyntaxAnalyzer(TSyntAnalyzer* value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }

  // Present exactly while a lexer is set.
  TClientSyntAnalyzer* SyntClient() const { return FClient.get(); }

  // Each client is linked once and unlinked when it is destroyed.
  void AddClient(TComponent* client);
  void RemoveClient(TComponent* client);
  int ClientCount() const { return int(FClients.size()); }

  // The buffer's change notification (Pos -1: everything changed).
  virtual void TextChanged(int pos, int count, int lineChange);

  // -- IznSyntClient: passed on to the linked clients
  void FormatChanged() override;
  void Finished() override;

  // -- forwarders to the buffer
  TPoint StrPosToCaretPos(int pos) const { return FLines.OffsetToCaret(pos); }
  int CaretPosToStrPos(TPoint caret) const { return FLines.CaretToOffset(caret); }
  int LineLength(int line) const { return FLines.LineLength(line); }

protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Starts analysing the text of a newly set lexer in idle steps.
  virtual void StartAnalysis();

private:
  template <class I, class F> void ForEachClient(F f);
  void LexerDestroyed();

  TSyntMemoStrings FLines;
  TSyntAnalyzer* FSyntaxAnalyzer = nullptr;
  bool FReadOnly = false;
  std::unique_ptr<TClientSyntAnalyzer> FClient;
  // Linked clients, each once, in linking order; every one is watched for
  // destruction.
  std::vector<TComponent*> FClients;
};

} // namespace zn
