#pragma once
// Drag and drop of text between editors and other programs. Dragged data
// is a QMimeData whose formats are clipboard format numbers (znClipboard):
// narrow text, UTF-16 text, the one-byte column-block marker and the
// dragged colour. TznDataObject holds its items as numbered formats with
// their own byte copies; the queries work on any dropped data;
// TznDragDrop makes any widget a drop target for text.
#include "platform/gui/znClipboard.h"
#include "platform/znPersistent.h"
#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace zn {

// Drop effects and key-state bits of the drag events.
enum : int { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };
enum : int { MK_LBUTTON = 1, MK_SHIFT = 4, MK_CONTROL = 8 };

// "Morvain Drag Color": a 4-byte colour value.
TClipboardFormat DragColorClipboardFormat();

class TznDataObject : public QMimeData
{
  Q_OBJECT
public:
  // Appends an item holding its own copy of length bytes.
  void AddFormat(TClipboardFormat format, const void* bytes, qsizetype length);
  int ItemCount() const { return int(FItems.size()); }
  TClipboardFormat ItemFormat(int index) const { return FItems.at(size_t(index)).Format; }
  bool QueryGetData(TClipboardFormat format) const;
  // A copy of the first non-empty block of the format; nullopt when there
  // is none.
  std::optional<QByteArray> GetData(TClipboardFormat format) const;

  bool hasFormat(const QString& mimeType) const override;
  QStringList formats() const override;

protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
  struct TItem
  {
    TClipboardFormat Format;
    QByteArray Bytes;
  };
  const TItem* FirstItem(const QString& mimeType) const;
  std::vector<TItem> FItems;
};

// Whether the data offers the format (the format's MIME type).
bool HasFormat(const QMimeData* data, TClipboardFormat format);
// The dropped text: UTF-16 text up to its first zero character, else narrow
// text up to its first zero byte in the code page of charset; empty when
// the data offers neither.
QString GetDroppedText(const QMimeData* data, int charset);
// The drag's mouse buttons and modifiers as key-state bits.
int DragKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

class TznDragDrop : public TComponent
{
  Q_OBJECT
public:
  using TznOleDragEvent = std::function<void(TznDragDrop* Sender, const QMimeData* DataObject, int KeyState,
                                             QPoint Pt, int& Effect, bool& Handled)>;
  using TznOLEAnsiText = std::function<void(TznDragDrop* Sender, QPoint Pt, const QByteArray& Text)>;
  using TznOLEUnicodeText = std::function<void(TznDragDrop* Sender, QPoint Pt, const QString& Text)>;

  explicit TznDragDrop(TComponent* owner = nullptr);
  ~TznDragDrop() override;

  QWidget* Control() const { return FControl; }
  // Moves the registration to the new control, keeping Active.
  void SetControl(QWidget* control);
  // While loading, the value is only stored and applied when loading ends;
  // otherwise whether the control is registered.
  bool Active() const;
  void SetActive(bool value);

  TznOleDragEvent OnOleDragEnter;
  TznOleDragEvent OnOleDragOver;
  TznOleDragEvent OnOleDrop;
  TznOLEAnsiText OnSetAnsiText;
  TznOLEUnicodeText OnSetUnicodeText;

protected:
  void Loaded() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Acceptable(const QMimeData* data) const;
  void Register();
  void Revoke();
  void Drop(const QMimeData* data, QPoint pt);

  QPointer<QWidget> FControl;
  QPointer<QWidget> FRegistered;
  bool FActive = false;
  bool FHadAcceptDrops = false;
  const QMimeData* FDataObject = nullptr;
};

} // namespace zn
