#include "text/gui/znOleDrag.h"
#include "platform/znCodePages.h"
#include <QDragEnterEvent>
#include <QDropEvent>

namespace zn {

TClipboardFormat DragColorClipboardFormat()
{
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("Morvain Drag Color"));
  return format;
}

// -- the data object

void TznDataObject::AddFormat(TClipboardFormat format, const void* bytes, qsizetype length)
{
  FItems.push_back({format, QByteArray(static_cast<const char*>(bytes), length)});
}

const TznDataObject::TItem* TznDataObject::FirstItem(const QString& mimeType) const
{
  for (const TItem& item : FItems)
    if (!item.Bytes.isEmpty() && ClipboardMimeType(item.Format) == mimeType)
      return &item;
  return nullptr;
}

bool TznDataObject::QueryGetData(TClipboardFormat format) const
{
  for (const TItem& item : FItems)
    if (item.Format == format)
      return true;
  return false;
}

std::optional<QByteArray> TznDataObject::GetData(TClipboardFormat format) const
{
  for (const TItem& item : FItems)
    if (item.Format == format && !item.Bytes.isEmpty())
      return item.Bytes;
  return std::nullopt;
}

bool TznDataObject::hasFormat(const QString& mimeType) const { return FirstItem(mimeType) != nullptr; }

QStringList TznDataObject::formats() const
{
  QStringList list;
  for (const TItem& item : FItems) {
    const QString type = ClipboardMimeType(item.Format);
    if (!type.isEmpty() && !item.Bytes.isEmpty() && !list.contains(type))
      list.append(type);
  }
  return list;
}

QVariant TznDataObject::retrieveData(const QString& mimeType, QMetaType type) const
{
  const TItem* item = FirstItem(mimeType);
  if (!item)
    return {};
  // The UTF-16 block is what readers of "text/plain" expect as a string.
  if (item->Format == CF_UNICODETEXT)
    return type.id() == QMetaType::QByteArray ? QVariant(Utf16ClipboardText(item->Bytes).toUtf8())
                                              : QVariant(Utf16ClipboardText(item->Bytes));
  return item->Bytes;
}

// -- queries

bool HasFormat(const QMimeData* data, TClipboardFormat format)
{
  const QString type = ClipboardMimeType(format);
  return data && !type.isEmpty() && data->hasFormat(type);
}

QString GetDroppedText(const QMimeData* data, int charset)
{
  if (HasFormat(data, CF_UNICODETEXT)) {
    QString text = data->text();
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
      text.truncate(zero);
    return text;
  }
  if (HasFormat(data, CF_TEXT)) {
    QByteArray bytes = data->data(ClipboardMimeType(CF_TEXT));
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
      bytes.truncate(zero);
    return NarrowToWide(bytes, CharsetToCodePage(charset));
  }
  return {};
}

int DragKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
  int state = 0;
  if (buttons.testFlag(Qt::LeftButton))
    state |= MK_LBUTTON;
  if (modifiers.testFlag(Qt::ShiftModifier))
    state |= MK_SHIFT;
  if (modifiers.testFlag(Qt::ControlModifier))
    state |= MK_CONTROL;
  return state;
}

// -- the drop target

TznDragDrop::TznDragDrop(TComponent* owner) : TComponent(owner) {}

TznDragDrop::~TznDragDrop() { Revoke(); }

void TznDragDrop::SetControl(QWidget* control)
{
  if (control == FControl)
    return;
  const bool active = Active();
  SetActive(false);
  FControl = control;
  SetActive(active);
}

bool TznDragDrop::Active() const
{
  if (ComponentState() & (csLoading | csDesigning))
    return FActive;
  return FRegistered != nullptr;
}

void TznDragDrop::SetActive(bool value)
{
  FActive = value;
  if (ComponentState() & (csLoading | csDesigning))
    return;
  if (value == (FRegistered != nullptr))
    return;
  if (value)
    Register();
  else
    Revoke();
}

void TznDragDrop::Loaded()
{
  TComponent::Loaded();
  const bool active = FActive;
  FActive = !active;
  SetActive(active);
}

void TznDragDrop::Register()
{
  if (!FControl)
    return;
  FHadAcceptDrops = FControl->acceptDrops();
  FControl->setAcceptDrops(true);
  FControl->installEventFilter(this);
  FRegistered = FControl;
}

void TznDragDrop::Revoke()
{
  if (FRegistered) {
    FRegistered->removeEventFilter(this);
    FRegistered->setAcceptDrops(FHadAcceptDrops);
  }
  FRegistered = nullptr;
  FDataObject = nullptr;
}

bool TznDragDrop::Acceptable(const QMimeData* data) const
{
  return (HasFormat(data, CF_TEXT) || HasFormat(data, CF_UNICODETEXT)) && (OnSetAnsiText || OnSetUnicodeText);
}

bool TznDragDrop::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != FRegistered)
    return TComponent::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    const bool enter = event->type() == QEvent::DragEnter;
    if (enter)
      FDataObject = drag->mimeData();
    const QPoint pt = FRegistered->mapToGlobal(drag->position().toPoint());
    int effect = enter ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_NONE;
    bool handled = false;
    if (const TznOleDragEvent& handler = enter ? OnOleDragEnter : OnOleDragOver)
      handler(this, FDataObject, DragKeyState(drag->buttons(), drag->modifiers()), pt, effect, handled);
    if (!handled && Acceptable(FDataObject))
      effect = enter ? effect : DROPEFFECT_COPY;
    else if (!handled)
      effect = DROPEFFECT_NONE;
    if (effect == DROPEFFECT_NONE) {
      drag->ignore();
    } else {
      drag->setDropAction(effect & DROPEFFECT_COPY ? Qt::CopyAction : Qt::MoveAction);
      drag->accept();
    }
    return true;
  }
  case QEvent::DragLeave:
    FDataObject = nullptr;
    return true;
  case QEvent::Drop: {
    auto* drop = static_cast<QDropEvent*>(event);
    FDataObject = nullptr;
    const QPoint pt = FRegistered->mapToGlobal(drop->position().toPoint());
    int effect = DROPEFFECT_COPY;
    bool handled = false;
    if (OnOleDrop)
      OnOleDrop(this, drop->mimeData(), DragKeyState(drop->buttons(), drop->modifiers()), pt, effect, handled);
    if (!handled)
      Drop(drop->mimeData(), pt);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
  }
  default:
    return TComponent::eventFilter(watched, event);
  }
}

void TznDragDrop::Drop(const QMimeData* data, QPoint pt)
{
  // A narrow reader prefers the narrow form; otherwise UTF-16 comes first.
  const bool narrowFirst = bool(OnSetAnsiText);
  const bool narrow = narrowFirst ? HasFormat(data, CF_TEXT) : !HasFormat(data, CF_UNICODETEXT);
  QString wide;
  QByteArray bytes;
  if (narrow && HasFormat(data, CF_TEXT)) {
    bytes = data->data(ClipboardMimeType(CF_TEXT));
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
      bytes.truncate(zero);
    wide = NarrowToWide(bytes, CP_ACP);
  } else if (HasFormat(data, CF_UNICODETEXT)) {
    wide = GetDroppedText(data, 1);
    bytes = WideToNarrow(wide, CP_ACP);
  } else {
    return;
  }
  if (OnSetAnsiText)
    OnSetAnsiText(this, pt, bytes);
  if (OnSetUnicodeText)
    OnSetUnicodeText(this, pt, wide);
}

} // namespace zn
