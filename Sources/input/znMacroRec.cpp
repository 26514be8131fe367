/*
 * Records the commands an editor executes as lists of events and plays such lists back through the
 * same editor. ExecuteCommand is the way in: it starts, stops, cancels or plays, and hands other
 * commands to Record while a recording is open and nothing plays. StopRecording moves the open
 * recording from FRecording to the end of FMacros. Play passes a macro's events to PlayEvent,
 * which calls the editor's ExecCommand, so a played command can come back here and play another
 * macro; FPlaying keeps track of that nesting.
 */
#include "input/znMacroRec.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include "platform/znUpdateScope.h"
#include <QScopeGuard>
#include <algorithm>

namespace zn {

namespace {

// The static is built on the first call, so a dialog can be installed from another unit's static
// initialiser whatever order the units start in.
TMacroCustomizeDialog& CustomizeDialogSlot()
{
  static TMacroCustomizeDialog dialog;
  return dialog;
}

} // namespace

void SetMacroCustomizeDialog(TMacroCustomizeDialog dialog) { CustomizeDialogSlot() = std::move(dialog); }

bool IsPositionCommand(int Command)
{
  return Command == smGotoXY || Command == smSelGotoXY || Command == smColSelGotoXY || Command == smDropMarker;
}

QString RelativePosText(int dx, int dy) { return QString::number(dx) + u';' + QString::number(dy); }

// Spaces around either number are accepted, and a number too large for int fails. "3;-1" gives 3
// and -1; "3" fails before dx and dy are touched, while "3;x" fails with dx already set to 3.
bool ParseRelativePos(const QString& text, int& dx, int& dy)
{
  const qsizetype split = text.indexOf(u';');
  if (split < 0)
    return false;
  bool okX = false, okY = false;
  dx = text.left(split).trimmed().toInt(&okX);
  dy = text.mid(split + 1).trimmed().toInt(&okY);
  return okX && okY;
}

// ---------------------------------------------------------------- recorder

TznMacroRecorder::TznMacroRecorder(TComponent* owner) : TSyntMemoPlugin(owner) {}

TznMacroRecorder::~TznMacroRecorder()
{
  // Destruction cancels quietly: nobody listens any more.
  FRecording.reset();
}

void TznMacroRecorder::DoChange()
{
  if (OnChange && !Destroying())
    OnChange(this);
}

void TznMacroRecorder::SetActive(bool value)
{
  if (value == FActive)
    return;
  FActive = value;
  CancelRecording();
}

// Unlike SetActive this has no test for an unchanged value, so setting true again also cancels an
// open recording.
void TznMacroRecorder::SetAllowRecord(bool value)
{
  FAllowRecord = value;
  CancelRecording();
}

void TznMacroRecorder::StartRecording()
{
  if (FRecording || !FAllowRecord)
    return;
  FRecording = std::make_unique<TMacroRecord>();
  DoChange();
}

void TznMacroRecorder::StopRecording()
{
  if (!FRecording)
    return;
  // The move leaves FRecording null, so a listener called by DoChange sees the recording closed
  // and the new macro last in the list.
  FMacros.push_back(std::move(FRecording));
  FModified = true;
  DoChange();
}

void TznMacroRecorder::CancelRecording()
{
  if (!FRecording)
    return;
  FRecording.reset();
  DoChange();
}

TMacroRecord& TznMacroRecorder::Macros(int index) const
{
  if (index < 0 || index >= MacroCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return *FMacros[size_t(index)];
}

void TznMacroRecorder::AddMacro(const TMacroRecord& macro)
{
  FMacros.push_back(std::make_unique<TMacroRecord>(macro));
  FModified = true;
}

void TznMacroRecorder::DeleteMacro(int index)
{
  Macros(index);
  // FPlaying holds bare pointers to the records in FMacros, so a macro under way must not be
  // deleted; debug builds check this.
  Q_ASSERT(std::find(FPlaying.begin(), FPlaying.end(), FMacros[size_t(index)].get()) == FPlaying.end());
  FMacros.erase(FMacros.begin() + index);
  FModified = true;
}

// The target index counts in the list after the removal: moving 0 to 2 in A, B, C leaves B, C
// after the erase and gives B, C, A. Both indexes are checked before anything moves.
void TznMacroRecorder::MoveMacro(int from, int to)
{
  Macros(from);
  Macros(to);
  auto macro = std::move(FMacros[size_t(from)]);
  FMacros.erase(FMacros.begin() + from);
  FMacros.insert(FMacros.begin() + to, std::move(macro));
  FModified = true;
}

void TznMacroRecorder::ClearMacros()
{
  Q_ASSERT(FPlaying.empty());
  FMacros.clear();
}

// ---------------------------------------------------------------- commands

void TznMacroRecorder::ExecuteCommand(int Command, void* Data, bool& Handled)
{
  if (!FActive || !SyntMemo())
    return;
  switch (Command) {
  case smMacroRecStart: StartRecording(); break;
  case smMacroRecStop: StopRecording(); break;
  case smMacroRecCancel: CancelRecording(); break;
  case smMacroPlay:
    PlayByName(Data ? QString::fromUtf16(static_cast<const char16_t*>(Data)) : QString());
    break;
  default:
    // Commands sent by a playing macro arrive here too and stay out of the recording. Handled is
    // left as it came, since recording a command does not carry it out.
    if (FRecording && FPlaying.empty())
      Record(Command, Data);
    return;
  }
  Handled = true;
}

void TznMacroRecorder::Record(int Command, void* Data)
{
  TMacroEvent event{Command, {}};
  if (Data) {
    if (IsPositionCommand(Command)) {
      const TPoint target = *static_cast<const TPoint*>(Data);
      const TPoint caret = SyntMemo()->CaretPos();
      // The distance is stored, not the place: with the caret at (5, 2) and a target of (8, 1) the
      // text is "3;-1".
      event.Data = RelativePosText(target.X - caret.X, target.Y - caret.Y);
    } else if (Command == smChar) {
      event.Data = QChar(*static_cast<const char16_t*>(Data));
    } else if (Command == smString || Command == smMacroPlay) {
      event.Data = QString::fromUtf16(static_cast<const char16_t*>(Data));
    }
  }
  FRecording->Events.push_back(std::move(event));
}

void TznMacroRecorder::IsCommandEnabled(int Command, void*, bool& Enabled)
{
  if (!FActive || !SyntMemo())
    return;
  switch (Command) {
  case smMacroRecStart: Enabled = !FRecording && FAllowRecord; break;
  case smMacroRecStop: Enabled = FRecording && !FRecording->Events.empty(); break;
  case smMacroRecCancel: Enabled = FRecording != nullptr; break;
  case smMacroPlay: Enabled = !FMacros.empty() && !FRecording; break;
  default: break;
  }
}

// ---------------------------------------------------------------- playing

bool TznMacroRecorder::PlayByName(const QString& name)
{
  if (name.isEmpty())
    return Play(MacroCount() - 1);
  for (int i = 0; i < MacroCount(); ++i)
    if (FMacros[size_t(i)]->Name == name)
      return Play(i);
  return false;
}

bool TznMacroRecorder::Play(int index)
{
  if (index < 0 || index >= MacroCount() || !SyntMemo())
    return false;
  const TMacroRecord* macro = FMacros[size_t(index)].get();
  // A macro that calls itself directly is refused here without a message; the search below finds
  // one that comes back through others, as in A, B, A.
  if (macro->Events.empty() || (!FPlaying.empty() && FPlaying.back() == macro))
    return false;
  const QString name = macro->Name.isEmpty() ? QStringLiteral("<Unnamed>") : macro->Name;
  // A macro that comes back through the macros it plays would never end.
  if (std::find(FPlaying.begin(), FPlaying.end(), macro) != FPlaying.end()) {
    ShowError(QStringLiteral("Macro \"%1\" is not played again: it plays itself through another macro").arg(name));
    return false;
  }
  // With sixteen macros under way the seventeenth is refused.
  if (int(FPlaying.size()) >= kMaxPlayDepth) {
    ShowError(QStringLiteral("Macro \"%1\" is not played: macros play one another more than %2 levels deep")
                .arg(name)
                .arg(kMaxPlayDepth));
    return false;
  }
  TCustomSyntaxMemo* memo = SyntMemo();
  FPlaying.push_back(macro);
  // One update bracket: one undo step and one repaint for the whole macro.
  TUpdateScope update(*memo);
  // Popped before the bracket ends, as the macro is done by then.
  const auto popped = qScopeGuard([&] { FPlaying.pop_back(); });
  // The list may change while playing (a command may edit the macros), so
  // the events are copied first.
  const std::vector<TMacroEvent> events = macro->Events;
  for (const TMacroEvent& event : events) {
    // A played command may take the recorder off this editor; the remaining events are then
    // dropped, yet the answer is still true.
    if (SyntMemo() != memo)
      break;
    PlayEvent(event);
  }
  return true;
}

void TznMacroRecorder::PlayEvent(const TMacroEvent& event)
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (IsPositionCommand(event.Command)) {
    TPoint target = memo->CaretPos();
    // Both coordinates are held at 0 or above: "3;-1" with the caret at (0, 0) gives (3, 0). Text
    // that does not parse leaves the target at the caret.
    if (int dx, dy; ParseRelativePos(event.Data, dx, dy))
      target = {std::max(0, target.X + dx), std::max(0, target.Y + dy)};
    memo->ExecCommand(event.Command, &target);
  } else if (event.Command == smChar || event.Command == smString || event.Command == smMacroPlay) {
    QString data = event.Data;
    memo->ExecCommand(event.Command, const_cast<char16_t*>(reinterpret_cast<const char16_t*>(data.utf16())));
  } else if (event.Command != smGotoLine) {
    // smGotoLine is skipped because Record keeps no line number for it; the other commands run
    // without data.
    memo->ExecCommand(event.Command, nullptr);
  }
}

// ---------------------------------------------------------------- files

void TznMacroRecorder::LoadFromStream(TStream& stream)
{
  ClearMacros();
  FModified = false;
  // Each record joins the list before it is filled. It lives on the heap, so the reference stays
  // valid while FMacros grows.
  ReadMacroList(stream, [this]() -> TMacroRecord& {
    FMacros.push_back(std::make_unique<TMacroRecord>());
    return *FMacros.back();
  });
}

void TznMacroRecorder::SaveToStream(TStream& stream) const
{
  std::vector<const TMacroRecord*> list;
  for (const auto& macro : FMacros)
    list.push_back(macro.get());
  WriteMacroList(stream, list);
}

void TznMacroRecorder::LoadFromFile(const QString& fileName)
{
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TznMacroRecorder::SaveToFile(const QString& fileName) const
{
  SaveFileSafely(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

QByteArray TznMacroRecorder::MarcosData() const
{
  if (FMacros.empty())
    return {};
  TMemoryStream stream;
  SaveToStream(stream);
  return stream.Data();
}

void TznMacroRecorder::SetMarcosData(const QByteArray& data)
{
  TMemoryStream stream(data);
  LoadFromStream(stream);
}

// Copies through the stream format, so the two recorders share no record. No macro may be playing
// here, as loading clears the list that FPlaying points into. AllowRecord is not copied.
void TznMacroRecorder::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznMacroRecorder*>(&source);
  if (!other) {
    TSyntMemoPlugin::Assign(source);
    return;
  }
  CancelRecording();
  TMemoryStream stream;
  other->SaveToStream(stream);
  stream.SetPosition(0);
  LoadFromStream(stream);
  FActive = other->FActive;
}

bool TznMacroRecorder::Customize()
{
  const TMacroCustomizeDialog& dialog = CustomizeDialogSlot();
  if (!dialog)
    return false;
  TznMacroRecorder copy;
  copy.Assign(*this);
  copy.SetSyntMemo(nullptr);
  int play = -1;
  if (!dialog(copy, SyntMemo() != nullptr, play))
    return false;
  Assign(copy);
  // Assign leaves FModified false, because loading clears it, so the flag is set afterwards.
  FModified = true;
  // The index refers to the edited list, so playing waits until Assign has brought that list over.
  if (play >= 0)
    Play(play);
  return true;
}

} // namespace zn
