#include "editor/znTextAttributes.h"
#include "editor/znSyntMemo.h"

namespace zn {

TznEmbeddedObjects* TznTextAttributes::FormatSource() const
{
  return qobject_cast<TznEmbeddedObjects*>(FMemo.TextSource());
}

bool TznTextAttributes::Enabled() const
{
  const TznEmbeddedObjects* source = FormatSource();
  return source && source->FormatEnabled();
}

std::vector<std::pair<int, int>> TznTextAttributes::Spans() const
{
  std::vector<std::pair<int, int>> spans;
  if (FMemo.HaveSelection() && FMemo.SelectMode() == msColumn) {
    const TRect r = FMemo.SelRect();
    for (int y = r.Top; y <= std::min(r.Bottom, FMemo.LineCount() - 1); ++y) {
      const int from = FMemo.ColumnToCaretPos({r.Left, y});
      const int to = std::min(FMemo.LineLength(y), FMemo.ColumnToCaretPos({r.Right, y}));
      if (to > from)
        spans.emplace_back(FMemo.CaretPosToStrPos({from, y}), FMemo.CaretPosToStrPos({to, y}));
    }
    return spans;
  }
  if (FMemo.HaveSelection()) {
    spans.emplace_back(FMemo.SelStart(), FMemo.SelStart() + FMemo.SelLength());
    return spans;
  }
  // The word at the caret: the word characters on both sides of it.
  const TSyntMemoStrings& lines = FMemo.Source().Lines();
  const int caret = std::min(FMemo.CaretStrPos(), lines.TextLength());
  int start = caret;
  int end = caret;
  // CharAt counts from 1: CharAt(p + 1) is the character at offset p.
  while (start > 0 && FMemo.IsWordChar(QChar(lines.CharAt(start))))
    --start;
  while (end < lines.TextLength() && FMemo.IsWordChar(QChar(lines.CharAt(end + 1))))
    ++end;
  spans.emplace_back(start, end);
  return spans;
}

std::unique_ptr<TSyntaxFormat> TznTextAttributes::BlankStyle()
{
  auto style = std::make_unique<TSyntaxFormat>();
  style->SetFormatType(ftCustomFont);
  style->SetFormatFlags({});
  TFont font = style->Font();
  font.SetColor(clNone);
  font.SetStyle({});
  style->SetFont(font);
  return style;
}

void TznTextAttributes::ApplyToSpans(const TSyntaxFormat& style)
{
  TznEmbeddedObjects* source = FormatSource();
  if (!Enabled())
    return;
  for (const auto& [start, end] : Spans())
    source->ApplyFormat(start, end, style);
}

std::unique_ptr<TSyntaxFormat> TznTextAttributes::CommonStyle() const
{
  if (!Enabled())
    return nullptr;
  std::unique_ptr<TSyntaxFormat> common;
  for (const auto& [start, end] : Spans()) {
    auto style = FormatSource()->CommonFormat(start, end);
    if (!style)
      return nullptr;
    if (common)
      common->Intersect(*style);
    else
      common = std::move(style);
  }
  return common;
}

namespace {

TFormatFlag FlagOf(TFontStyle style)
{
  switch (style) {
  case fsBold: return ffBold;
  case fsItalic: return ffItalic;
  case fsUnderline: return ffUnderline;
  case fsStrikeOut: return ffStrikeOut;
  }
  return ffBold;
}

} // namespace

bool TznTextAttributes::HasFontStyle(TFontStyle fontStyle) const
{
  const auto style = CommonStyle();
  return style && (style->FormatType() == ftCustomFont || style->FormatType() == ftFontAttr)
         && style->FormatFlags().testFlag(FlagOf(fontStyle)) && style->Font().Style().testFlag(fontStyle);
}

void TznTextAttributes::SetFontStyle(TFontStyle fontStyle, bool on)
{
  ApplyFont(FlagOf(fontStyle), [&](TFont& font) { font.SetStyle(on ? TFontStyles(fontStyle) : TFontStyles()); });
}

void TznTextAttributes::ToggleFontStyle(TFontStyle fontStyle)
{
  SetFontStyle(fontStyle, !HasFontStyle(fontStyle));
}

void TznTextAttributes::ApplyFont(TFormatFlags defines, const std::function<void(TFont&)>& set)
{
  auto style = BlankStyle();
  style->SetFormatFlags(defines);
  TFont font = style->Font();
  set(font);
  style->SetFont(font);
  ApplyToSpans(*style);
}

void TznTextAttributes::SetFontColor(TColor color)
{
  ApplyFont({}, [color](TFont& font) { font.SetColor(color); });
}

void TznTextAttributes::SetBgColor(TColor color)
{
  auto style = BlankStyle();
  style->SetBgColor(color);
  ApplyToSpans(*style);
}

void TznTextAttributes::SetFontName(const QString& name)
{
  ApplyFont(ffFontName, [&name](TFont& font) { font.SetName(name); });
}

void TznTextAttributes::SetFontSize(int points)
{
  ApplyFont(ffFontSize, [points](TFont& font) { font.SetSize(points); });
}

void TznTextAttributes::SetCharset(TFontCharset charset)
{
  ApplyFont(ffFontCharset, [charset](TFont& font) { font.SetCharset(charset); });
}

void TznTextAttributes::SetHidden(bool value)
{
  auto style = BlankStyle();
  style->SetFormatFlags(ffHidden);
  style->SetHidden(value);
  ApplyToSpans(*style);
}

void TznTextAttributes::SetReadOnly(bool value)
{
  auto style = BlankStyle();
  style->SetFormatFlags(ffReadOnly);
  style->SetReadOnly(value);
  ApplyToSpans(*style);
}

TColor TznTextAttributes::FontColor() const
{
  const auto style = CommonStyle();
  return style && style->FormatType() != ftBackGround ? style->Font().Color() : clNone;
}

TColor TznTextAttributes::BgColor() const
{
  const auto style = CommonStyle();
  return style ? style->BgColor() : clNone;
}

bool TznTextAttributes::Hidden() const
{
  const auto style = CommonStyle();
  return style && style->Hidden();
}

bool TznTextAttributes::ReadOnly() const
{
  const auto style = CommonStyle();
  return style && style->FormatFlags().testFlag(ffReadOnly) && style->ReadOnly();
}

void TznTextAttributes::ClearSelection()
{
  if (!Enabled())
    return;
  for (const auto& [start, end] : Spans())
    FormatSource()->ClearFormat(start, end);
}

void TznTextAttributes::ClearAll()
{
  if (Enabled())
    FormatSource()->ClearAllFormat();
}

bool TznTextAttributes::FormatEnabled() const
{
  const TznEmbeddedObjects* source = FormatSource();
  return source && source->FormatEnabled();
}

void TznTextAttributes::SetFormatEnabled(bool value)
{
  if (TznEmbeddedObjects* source = FormatSource())
    source->SetFormatEnabled(value);
}

} // namespace zn
