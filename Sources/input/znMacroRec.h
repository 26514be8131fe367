#pragma once
// The macro recorder: an editor plug-in that records the commands its
// editor executes, keeps any number of recorded macros, plays them back
// through the editor's command execution, and stores them in a binary file
// of its own (znMacroRecFile.h).
//
// Commands 570-573 (start, stop, cancel, play) are answered here. While a
// recording is open and no macro plays, every other command that reaches
// the plug-ins is appended to it with its argument in text form.
#include "editor/znSyntMemoPlugins.h"
#include "input/znMacroRecFile.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zn {

// Whether a command's data is a position relative to the caret.
bool IsPositionCommand(int Command);
// The text form of a position relative to the caret ("dx;dy"), and back:
// Parse answers false for text that is not two integers joined by ";".
QString RelativePosText(int dx, int dy);
bool ParseRelativePos(const QString& text, int& dx, int& dy);

class TznMacroRecorder : public TSyntMemoPlugin, public ICommandHandler
{
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive STORED true)
  Q_CLASSINFO("default:Active", "True")
  Q_PROPERTY(bool AllowRecord READ AllowRecord WRITE SetAllowRecord STORED true)
  Q_CLASSINFO("default:AllowRecord", "True")
  // The macros in their binary file form, streamed as "{hex}".
  Q_PROPERTY(QByteArray MarcosData READ MarcosData WRITE SetMarcosData STORED true)

public:
  using TNotifyEvent = std::function<void(TznMacroRecorder* Sender)>;
  // How deep macros may play one another (through event 573) before the
  // playback is refused: a cycle of macros would otherwise never end.
  static constexpr int kMaxPlayDepth = 16;

  Q_INVOKABLE explicit TznMacroRecorder(zn::TComponent* owner = nullptr);
  ~TznMacroRecorder() override;

  // When false the recorder neither records nor answers commands;
  // switching it off cancels an open recording.
  bool Active() const { return FActive; }
  void SetActive(bool value);
  // When false recording cannot start; setting it cancels a recording.
  bool AllowRecord() const { return FAllowRecord; }
  void SetAllowRecord(bool value);

  void StartRecording();
  void StopRecording();
  void CancelRecording();
  bool IsRecording() const { return FRecording != nullptr; }
  bool IsPlaying() const { return !FPlaying.empty(); }
  // The open recording, or null.
  const TMacroRecord* Recording() const { return FRecording.get(); }

  int MacroCount() const { return int(FMacros.size()); }
  TMacroRecord& Macros(int index) const;
  void AddMacro(const TMacroRecord& macro);
  void DeleteMacro(int index);
  void MoveMacro(int from, int to);
  void ClearMacros();
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // Answers false (and does nothing) for a missing or empty macro, without
  // an editor, or when the macro is already playing; a playback nested
  // deeper than kMaxPlayDepth is refused with a message.
  bool Play(int index);
  // The first macro with exactly this name; an empty name plays the last.
  bool PlayByName(const QString& name);

  // Reading raises "Invalid stream format" on damaged data; the macros
  // read until then stay in the list.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;
  // The macro list in the file format (empty when there are no macros).
  QByteArray MarcosData() const;
  void SetMarcosData(const QByteArray& data);

  // Cancels an open recording, copies the macros and Active.
  void Assign(const TPersistent& source) override;
  // The macro editor dialog on a copy; see SetMacroCustomizeDialog.
  bool Customize();

  // -- the plug-in's command hook
  void ExecuteCommand(int Command, void* Data, bool& Handled) override;
  void AfterExecuteCommand(int, void*, bool&) override {}
  void IsCommandEnabled(int Command, void* Data, bool& Enabled) override;

  // A recording started, stopped or was cancelled.
  TNotifyEvent OnChange;

protected:
  virtual void DoChange();

private:
  void Record(int Command, void* Data);
  void PlayEvent(const TMacroEvent& event);

  bool FActive = true;
  bool FAllowRecord = true;
  bool FModified = false;
  std::vector<std::unique_ptr<TMacroRecord>> FMacros;
  std::unique_ptr<TMacroRecord> FRecording;
  // The macros being played, outermost first; each appears once.
  std::vector<const TMacroRecord*> FPlaying;
};

// The dialog Customize opens; the dialogs layer installs it. It edits
// the copy it is given and answers whether the user confirmed; CanPlay
// says whether the recorder has an editor to play in, and PlayIndex is
// set to the macro to play after OK (-1: none).
using TMacroCustomizeDialog = std::function<bool(TznMacroRecorder& Copy, bool CanPlay, int& PlayIndex)>;
void SetMacroCustomizeDialog(TMacroCustomizeDialog dialog);

} // namespace zn
