#pragma once
// Actions whose enabled and checked states follow the interface. An action
// list updates all its actions in one pass once the event loop has handled
// the input that may have changed them (key and mouse input, focus and
// window activation); passes asked for in a row run once. An action that
// does not settle its state itself is offered targets: the widget with the
// focus and its parents, then the host's default target (the active
// document's editor); the first target it handles decides its state and
// runs it when it is triggered.
#include <QAction>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace zn {

class TznActionList;

class TznCustomAction : public QAction
{
  Q_OBJECT
public:
  explicit TznCustomAction(QObject* parent = nullptr);
  ~TznCustomAction() override;

  TznActionList* ActionList() const { return FList; }

  // The framework's steps. Update answers true when the action settled
  // its state itself; otherwise the targets are offered, each asked
  // HandlesTarget, and the first that is handled gets UpdateTarget. An
  // action that handles no target is disabled and unchecked.
  virtual bool Update() { return false; }
  virtual bool HandlesTarget(QObject* Target);
  virtual void UpdateTarget(QObject* Target);
  virtual void ExecuteTarget(QObject* Target);
  // Answers true when the action ran on its own; otherwise the first
  // handled target gets ExecuteTarget.
  virtual bool Execute() { return false; }

  // One idle step of this action over the given targets.
  void IdleUpdate(const QList<QObject*>& Targets);
  // What a trigger does: Execute, else ExecuteTarget on the first handled
  // target of the current ones.
  void Run();

private:
  friend class TznActionList;
  QObject* HandledTarget(const QList<QObject*>& Targets);

  TznActionList* FList = nullptr;
};

class TznActionList : public QObject
{
  Q_OBJECT
public:
  explicit TznActionList(QObject* parent = nullptr);
  ~TznActionList() override;

  // Adds an action (once); the action leaves the list when destroyed.
  void Add(TznCustomAction* Action);
  void Remove(TznCustomAction* Action);
  const std::vector<TznCustomAction*>& Actions() const { return FActions; }

  // The target offered after the focused widget chain; may answer null.
  std::function<QObject*()> DefaultTarget;
  // Candidates in order: the focused widget, its parents, the default.
  QList<QObject*> Targets() const;

  // Asks for an idle pass; several requests before it runs make one.
  void Invalidate();
  bool Pending() const { return FIdle.isActive(); }
  // One pass over every action, now.
  void UpdateActions();
  // Passes run so far (the idle ones and the direct ones).
  int Passes() const { return FPasses; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Invariant: every action in FActions has FList == this, and none twice.
  std::vector<TznCustomAction*> FActions;
  QTimer FIdle;
  int FPasses = 0;
};

} // namespace zn
