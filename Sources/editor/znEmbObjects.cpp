/*
 * Keeps pictures, controls and formatting ranges attached to offsets in an edited text and offers
 * them to the editors for layout, painting and pasting. An edit enters through TextChanged, which
 * first shifts ranges and objects, then calls the base source, then moves the controls. The object
 * list stays sorted by position because lookups are binary searches, and a slot carries the
 * object's index in that list, which PaintObject takes back. Pasting goes through a process-wide
 * list of kinds, each pairing clipboard formats with a factory.
 */
#include "editor/znEmbObjects.h"
#include "editor/znSyntMemo.h"
#include "platform/gui/znClipboard.h"
#include <algorithm>
#include <cassert>

namespace zn {

// -- objects

QSize TznEmbeddedImage::Size(int lineHeight) const
{
  // The height test also guards the division below against a zero divisor.
  if (Picture.isNull() || Picture.height() <= 0)
    return {lineHeight, lineHeight};
  // A 200 by 100 picture on a 20 pixel line becomes 200 * 20 / 100 = 40 wide; a very narrow one
  // still gets 1 pixel.
  return {std::max(1, int(std::lround(double(Picture.width()) * lineHeight / Picture.height()))), lineHeight};
}

void TznEmbeddedImage::Paint(QPainter& canvas, const QRect& rect) const
{
  if (!Picture.isNull())
    canvas.drawImage(rect, Picture);
}

// Every picture format comes through the platform's own decoding.
bool TznEmbeddedImage::LoadFromClipboard(const QString& /*mimeType*/)
{
  QImage picture = ClipboardImage();
  // Picture is replaced only once an image has arrived, so a failed load leaves the old one in
  // place.
  if (picture.isNull())
    return false;
  Picture = std::move(picture);
  return true;
}

// The list is borrowed and the index is checked at each call, so -1 or an index past a shortened
// list gives null.
const QImage* TznEmbeddedImageIdx::Image() const
{
  return Images && ImageIndex >= 0 && ImageIndex < int(Images->size()) ? &(*Images)[size_t(ImageIndex)] : nullptr;
}

// The image is never enlarged: 100 by 50 on a 20 pixel line reports 80 by 20, the width being
// capped at four line heights. Without an image the slot has no width.
QSize TznEmbeddedImageIdx::Size(int lineHeight) const
{
  const QImage* image = Image();
  return image ? QSize(std::min(image->width(), lineHeight * 4), std::min(image->height(), lineHeight))
               : QSize(0, lineHeight);
}

void TznEmbeddedImageIdx::Paint(QPainter& canvas, const QRect& rect) const
{
  if (const QImage* image = Image())
    canvas.drawImage(QRect(rect.topLeft() + QPoint(0, (rect.height() - image->height()) / 2), image->size()), *image);
}

namespace {

// Built on first use, so a kind registered during static initialisation finds the picture kind
// already listed.
std::vector<TEmbeddedObjectKind>& Kinds()
{
  static std::vector<TEmbeddedObjectKind> kinds{
    {{QStringLiteral("image/png"), QStringLiteral("image/bmp"), QStringLiteral("image/jpeg"),
      QStringLiteral("application/x-qt-image")},
     [] { return std::make_unique<TznEmbeddedImage>(); }}};
  return kinds;
}

} // namespace

// Appending may move the elements, so a pointer into the list, such as PastableKind returns, must
// not be kept across a registration.
void RegisterEmbeddedObjectKind(TEmbeddedObjectKind kind) { Kinds().push_back(std::move(kind)); }

const std::vector<TEmbeddedObjectKind>& EmbeddedObjectKinds() { return Kinds(); }

// -- the source

TznEmbeddedObjects::TznEmbeddedObjects(TComponent* owner) : TSyntTextSource(owner) {}

void TznEmbeddedObjects::SetFormatEnabled(bool value)
{
  if (value == FFormatEnabled)
    return;
  FFormatEnabled = value;
  FormatChanged();
}

void TznEmbeddedObjects::ApplyFormat(int start, int end, const TSyntaxFormat& style)
{
  FFormatting.ApplyFormat(start, end, style);
  FormatChanged();
}

void TznEmbeddedObjects::ClearFormat(int start, int end)
{
  FFormatting.ClearFormat(start, end);
  FormatChanged();
}

void TznEmbeddedObjects::ClearAllFormat()
{
  FFormatting.ClearAllFormat();
  FormatChanged();
}

int TznEmbeddedObjects::LoadFormatting(const QString& fileName)
{
  // The repaint sits in a destructor so that it also happens when loading throws.
  struct TRepaint
  {
    TznEmbeddedObjects* Source;
    ~TRepaint() { Source->FormatChanged(); }
  } repaint{this};
  return FFormatting.LoadFormatting(fileName, Lines().TextLength());
}

// With positions 3, 7, 7, 10, pos 7 gives index 1 and pos 11 gives 4, the object count.
int TznEmbeddedObjects::FirstObjectAt(int pos) const
{
  return int(std::lower_bound(FObjects.begin(), FObjects.end(), pos,
                              [](const auto& o, int p) { return o->Position < p; })
             - FObjects.begin());
}

// Position must be set beforehand, since it decides the place. The upper bound puts a new object
// behind those at the same position.
int TznEmbeddedObjects::InsertObject(std::unique_ptr<TznCustomEmbeddedObject> object)
{
  assert(object);
  const auto at = std::upper_bound(FObjects.begin(), FObjects.end(), object->Position,
                                   [](int p, const auto& o) { return p < o->Position; });
  const int index = int(at - FObjects.begin());
  // Read before the move below, which leaves object null.
  FHasControls = FHasControls || object->IsControl();
  FObjects.insert(at, std::move(object));
  FormatChanged();
  PlaceControls();
  return index;
}

// The index must be valid. Erasing destroys the object, and with a TznEmbeddedControl its widget
// too.
void TznEmbeddedObjects::DeleteObject(int index)
{
  FObjects.erase(FObjects.begin() + index);
  UpdateHasControls();
  FormatChanged();
  PlaceControls();
}

void TznEmbeddedObjects::UpdateHasControls()
{
  FHasControls = std::any_of(FObjects.begin(), FObjects.end(), [](const auto& o) { return o->IsControl(); });
}

// An editor showing another source is ignored and the earlier site stays; null is accepted and
// stops further placing.
void TznEmbeddedObjects::SetControlSite(TCustomSyntaxMemo* editor)
{
  if (editor && editor->TextSource() != this)
    return;
  FControlSite = editor;
  PlaceControls();
}

void TznEmbeddedObjects::PlaceControls()
{
  if (!FHasControls || !FControlSite)
    return;
  TCustomSyntaxMemo& site = *FControlSite;
  QWidget* area = site.viewport();
  const int lineHeight = site.DefTextExt().height();
  bool below = false;
  for (const auto& object : FObjects) {
    // The cast requires that a class answering true from IsControl derives from
    // TznEmbeddedControl. Control turns null when its widget is deleted elsewhere, and the object
    // is then skipped.
    auto* control = object->IsControl() ? static_cast<TznEmbeddedControl*>(object.get())->Control.data() : nullptr;
    if (!control)
      continue;
    // Qt hides a widget when its parent changes; the show() below brings it back.
    if (control->parentWidget() != area)
      control->setParent(area);
    const TPoint at = site.StrPosToCaretPos(object->Position);
    const QPoint p = site.CaretToClient(at);
    // Objects ascend by position, so once one lies below the area the ones behind it are hidden as
    // well.
    below = below || p.y() > area->height();
    if (at.Y < site.TopLine() || below) {
      control->hide();
      continue;
    }
    // The right edge goes to the caret's x; a 14 pixel control on a 20 pixel line sits 3 pixels
    // down.
    control->move(p.x() - control->width(), p.y() + (lineHeight - control->height()) / 2);
    control->show();
  }
}

// An object strictly inside deleted text goes, one in front of it stays,
// the ones behind move with the text; an insertion moves every object from
// its position on (an object at the insertion point stays in front of the
// character it stood before).
void TznEmbeddedObjects::ObjectsFollow(int pos, int count)
{
  if (pos < 0) {
    FObjects.clear();
    FHasControls = false;
    return;
  }
  // Deleting 3 characters at 5 (count -3) keeps an object at 5, removes those at 6 and 7, and
  // moves one from 8 to 5.
  const int first = FirstObjectAt(count < 0 ? pos + 1 : pos);
  // Going backwards keeps the indexes still to be visited valid after an erase.
  for (int i = int(FObjects.size()) - 1; i >= first; --i) {
    TznCustomEmbeddedObject& o = *FObjects[size_t(i)];
    if (count < 0 && o.Position < pos - count)
      FObjects.erase(FObjects.begin() + i);
    else
      o.Position += count;
  }
  UpdateHasControls();
}

// End is inclusive, and slots are appended to whatever the vector already holds.
void TznEmbeddedObjects::ObjectSlots(int Start, int End, int LineHeight, std::vector<TSlot>& Slots)
{
  for (int i = FirstObjectAt(Start); i < ObjectCount() && FObjects[size_t(i)]->Position <= End; ++i)
    Slots.push_back({FObjects[size_t(i)]->Position, FObjects[size_t(i)]->Size(LineHeight).width(), i});
}

void TznEmbeddedObjects::PaintObject(int Index, QPainter& Canvas, const QRect& Rect)
{
  if (Index >= 0 && Index < ObjectCount())
    FObjects[size_t(Index)]->Paint(Canvas, Rect);
}

namespace {

// The first clipboard format, in its order, a kind is made from.
std::pair<const TEmbeddedObjectKind*, QString> PastableKind()
{
  // The clipboard's order decides first; among kinds accepting the same format, the one registered
  // earlier wins.
  for (const QString& format : ClipboardMimeTypes())
    for (const TEmbeddedObjectKind& kind : EmbeddedObjectKinds())
      if (kind.Formats.contains(format))
        return {&kind, format};
  return {nullptr, {}};
}

} // namespace

bool TznEmbeddedObjects::CanPasteObject() { return PastableKind().first != nullptr; }

void TznEmbeddedObjects::PasteObject(int Pos)
{
  const auto [kind, format] = PastableKind();
  if (!kind)
    return;
  std::unique_ptr<TznCustomEmbeddedObject> object = kind->Create();
  if (!object->LoadFromClipboard(format))
    return;
  // Set before InsertObject, which sorts by it; a Pos of 50 in a text of 30 characters becomes 30.
  object->Position = std::clamp(Pos, 0, Lines().TextLength());
  InsertObject(std::move(object));
}

void TznEmbeddedObjects::TextChanged(int pos, int count, int lineChange)
{
  FFormatting.TextChanged(pos, count);
  if (!FObjects.empty())
    ObjectsFollow(pos, count);
  TSyntTextSource::TextChanged(pos, count, lineChange);
  PlaceControls();
}

// For a range from 10 to 20, a Pos ahead of it answers 10 and adds nothing, while a Pos inside
// adds the entry and answers 20. The answer is -1 when formatting is off or RangeForPaint finds no
// range.
int TznEmbeddedObjects::GetStyleEntries(int Pos, TStyleEntries& StyleList)
{
  if (!FFormatEnabled)
    return -1;
  bool inside = false;
  const int i = FFormatting.RangeForPaint(Pos, inside);
  if (i < 0)
    return -1;
  const TFormatRange r = FFormatting.Ranges().Items(i);
  if (!inside)
    return r.StartPos;
  StyleList.push_back({FFormatting.StyleOf(i), r.StartPos, r.EndPos});
  return r.EndPos;
}

} // namespace zn
