#pragma once
// The formatting interface of an editor: the formatting commands work on
// the spans of its selection (the word at the caret without one, one span
// per line of a column selection) through its text source's formatting.
#include "editor/znEmbObjects.h"
#include <functional>
#include <utility>
#include <vector>

namespace zn {

class TCustomSyntaxMemo;

class TznTextAttributes
{
public:
  explicit TznTextAttributes(TCustomSyntaxMemo& memo) : FMemo(memo) {}

  // Only while the editor's text source is a formatting one with
  // FormatEnabled; every operation below does nothing otherwise.
  bool Enabled() const;
  TznEmbeddedObjects* FormatSource() const;
  std::vector<std::pair<int, int>> Spans() const;

  // The style every span shares, or null.
  std::unique_ptr<TSyntaxFormat> CommonStyle() const;
  // Whether the common style turns this font style on.
  bool HasFontStyle(TFontStyle style) const;
  void SetFontStyle(TFontStyle style, bool on);
  // On unless every span has it on already.
  void ToggleFontStyle(TFontStyle style);
  void SetFontColor(TColor color);
  void SetBgColor(TColor color);
  void SetFontName(const QString& name);
  void SetFontSize(int points);
  void SetCharset(TFontCharset charset);
  void SetHidden(bool value);
  void SetReadOnly(bool value);
  // Common values; clNone and false where the spans differ.
  TColor FontColor() const;
  TColor BgColor() const;
  bool Hidden() const;
  bool ReadOnly() const;

  void ClearSelection();
  void ClearAll();
  bool FormatEnabled() const;
  void SetFormatEnabled(bool value);

private:
  // A style defining nothing, in the custom-font type, with no colours.
  static std::unique_ptr<TSyntaxFormat> BlankStyle();
  void ApplyToSpans(const TSyntaxFormat& style);
  // A blank style defining only `defines`, its font set by set.
  void ApplyFont(TFormatFlags defines, const std::function<void(TFont&)>& set);

  TCustomSyntaxMemo& FMemo;
};

} // namespace zn
