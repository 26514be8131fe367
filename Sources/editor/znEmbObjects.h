#pragma once
// The text source of a document frame: the plain text source plus the
// formatting ranges laid over the lexer's highlighting. Formatting follows
// every edit of the buffer before the editors hear of it, and is offered to
// the editors as style entries, so hidden and read-only spans take part in
// painting, caret movement and the editing primitives.
#include "editor/znSyntMemoPlugins.h"
#include "syntax/znFormatRanges.h"
#include "syntax/znSyntTextSource.h"

namespace zn {

class TznEmbeddedObjects : public TSyntTextSource, public IStyleProvider
{
  Q_OBJECT
  Q_PROPERTY(bool FormatEnabled READ FormatEnabled WRITE SetFormatEnabled STORED true)
  Q_CLASSINFO("default:FormatEnabled", "True")

public:
  Q_INVOKABLE explicit TznEmbeddedObjects(zn::TComponent* owner = nullptr);

  bool FormatEnabled() const { return FFormatEnabled; }
  void SetFormatEnabled(bool value);

  const TFormatting& Formatting() const { return FFormatting; }
  // The formatting operations; each tells the editors to repaint.
  void ApplyFormat(int start, int end, const TSyntaxFormat& style);
  void ClearFormat(int start, int end);
  void ClearAllFormat();
  std::unique_ptr<TSyntaxFormat> CommonFormat(int start, int end) const { return FFormatting.CommonFormat(start, end); }
  bool HoldsFormatting() const { return FFormatting.HasFormatting(); }
  // The side file; loading answers how many ranges no longer fitted the
  // text and were dropped, and raises EStreamError for a damaged file.
  int LoadFormatting(const QString& fileName);
  void SaveFormatting(const QString& fileName) const { FFormatting.SaveFormatting(fileName); }

  void TextChanged(int pos, int count, int lineChange) override;

  // -- IStyleProvider
  int GetStyleEntries(int Pos, TStyleEntries& StyleList) override;
  void PrepareUpTo(int /*Pos*/) override {}

private:
  TFormatting FFormatting;
  bool FFormatEnabled = true;
};

} // namespace zn
