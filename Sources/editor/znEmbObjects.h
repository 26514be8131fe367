#pragma once
// The text source of a document frame: the plain text source plus the
// formatting ranges laid over the lexer's highlighting and the objects
// (pictures) placed in the text. Formatting and objects follow every edit
// of the buffer before the editors hear of it. Formatting is offered to the
// editors as style entries, so hidden and read-only spans take part in
// painting, caret movement and the editing primitives; each object takes
// room on its line in front of the character at its position.
#include "editor/znSyntMemoCompanions.h"
#include "editor/znSyntMemoPlugins.h"
#include "syntax/znFormatRanges.h"
#include "syntax/znSyntTextSource.h"
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <functional>

namespace zn {

// An object at a text offset. Its size is in screen pixels for a line
// whose text is lineHeight pixels high.
class TznCustomEmbeddedObject
{
public:
  virtual ~TznCustomEmbeddedObject() = default;
  int Position = 0;
  virtual QSize Size(int lineHeight) const = 0;
  virtual void Paint(QPainter& canvas, const QRect& rect) const = 0;
  // Fills the object from the clipboard's content in a format its kind
  // accepts; false when that does not make one.
  virtual bool LoadFromClipboard(const QString& /*mimeType*/) { return false; }
  virtual bool IsControl() const { return false; }
};

// A picture, drawn stretched into its rectangle: as high as the line's
// text, as wide as its proportions give.
class TznEmbeddedImage : public TznCustomEmbeddedObject
{
public:
  TznEmbeddedImage() = default;
  explicit TznEmbeddedImage(QImage picture) : Picture(std::move(picture)) {}
  QImage Picture;
  QSize Size(int lineHeight) const override;
  void Paint(QPainter& canvas, const QRect& rect) const override;
  bool LoadFromClipboard(const QString& mimeType) override;
};

// An image of its source's image list, by index.
class TznEmbeddedImageIdx : public TznCustomEmbeddedObject
{
public:
  explicit TznEmbeddedImageIdx(const std::vector<QImage>* images = nullptr, int index = -1)
    : Images(images), ImageIndex(index)
  {
  }
  const std::vector<QImage>* Images;
  int ImageIndex;
  QSize Size(int lineHeight) const override;
  void Paint(QPainter& canvas, const QRect& rect) const override;

private:
  const QImage* Image() const;
};

// A control shown over the editor in the room it takes in the text; the
// object owns it. It paints itself.
class TznEmbeddedControl : public TznCustomEmbeddedObject
{
public:
  explicit TznEmbeddedControl(QWidget* control) : Control(control) {}
  ~TznEmbeddedControl() override { delete Control.data(); }
  QPointer<QWidget> Control;
  QSize Size(int lineHeight) const override { return {Control ? Control->width() : 0, lineHeight}; }
  void Paint(QPainter&, const QRect&) const override {}
  bool IsControl() const override { return true; }
};

// A kind of object the clipboard can give: the formats (MIME types) it is
// made from and how one is made.
struct TEmbeddedObjectKind
{
  QStringList Formats;
  std::function<std::unique_ptr<TznCustomEmbeddedObject>()> Create;
};
// Kinds are registered once per process; pictures are known from the start.
void RegisterEmbeddedObjectKind(TEmbeddedObjectKind kind);
const std::vector<TEmbeddedObjectKind>& EmbeddedObjectKinds();

class TCustomSyntaxMemo;

class TznEmbeddedObjects : public TSyntTextSource,
                           public IStyleProvider,
                           public IScrollClient,
                           public IEmbeddedObjectSource,
                           public IEmbeddedObjectPaste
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

  // The objects, ascending by position; objects at one position keep the
  // order they were inserted in. Inserting and deleting repaint the editors.
  int ObjectCount() const { return int(FObjects.size()); }
  TznCustomEmbeddedObject* Objects(int index) const { return FObjects[size_t(index)].get(); }
  int InsertObject(std::unique_ptr<TznCustomEmbeddedObject> object);
  void DeleteObject(int index);
  // The editor the controls are shown in; only an editor showing this
  // source is taken. Controls are placed again after every edit and
  // scroll: a control whose position lies above the editor's first line,
  // or below its text area, is hidden.
  TCustomSyntaxMemo* ControlSite() const { return FControlSite; }
  void SetControlSite(TCustomSyntaxMemo* editor);
  bool HasControls() const { return FHasControls; }
  void PlaceControls();
  // -- IScrollClient
  void Scrolled() override { PlaceControls(); }
  // The images of TznEmbeddedImageIdx objects made by the source.
  const std::vector<QImage>* ImageList() const { return FImageList; }
  void SetImageList(const std::vector<QImage>* images) { FImageList = images; }

  // -- IEmbeddedObjectSource
  void ObjectSlots(int Start, int End, int LineHeight, std::vector<TSlot>& Slots) override;
  void PaintObject(int Index, QPainter& Canvas, const QRect& Rect) override;
  // -- IEmbeddedObjectPaste: the first clipboard format, in the
  // clipboard's order, that a registered kind is made from.
  bool CanPasteObject() override;
  void PasteObject(int Pos) override;

  // -- IStyleProvider
  int GetStyleEntries(int Pos, TStyleEntries& StyleList) override;
  void PrepareUpTo(int /*Pos*/) override {}

private:
  void ObjectsFollow(int pos, int count);
  void UpdateHasControls();
  // Index of the first object at or after pos.
  int FirstObjectAt(int pos) const;

  TFormatting FFormatting;
  bool FFormatEnabled = true;
  // Invariant: ascending by Position.
  std::vector<std::unique_ptr<TznCustomEmbeddedObject>> FObjects;
  const std::vector<QImage>* FImageList = nullptr;
  QPointer<TCustomSyntaxMemo> FControlSite;
  // Some object is a control.
  bool FHasControls = false;
};

} // namespace zn
