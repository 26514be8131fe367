/*
 * Keeps the enabled and checked states of actions in step with the interface by running one
 * zero-delay pass after input. The application-wide event filter does no more than call
 * Invalidate, which starts the timer; when it fires, UpdateActions collects the targets once and
 * hands the same list to each action's IdleUpdate. A trigger goes through Run instead, which
 * collects fresh targets and then asks for another pass. Action and list point at each other and
 * both destructors cut that link, so either may be destroyed first.
 */
#include "platform/gui/znActionList.h"
#include "platform/znErrors.h"
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace zn {

TznCustomAction::TznCustomAction(QObject* parent) : QAction(parent)
{
  connect(this, &QAction::triggered, this, &TznCustomAction::Run);
}

TznCustomAction::~TznCustomAction()
{
  if (FList)
    FList->Remove(this);
}

bool TznCustomAction::HandlesTarget(QObject*) { return false; }
void TznCustomAction::UpdateTarget(QObject*) {}
void TznCustomAction::ExecuteTarget(QObject*) {}

QObject* TznCustomAction::HandledTarget(const QList<QObject*>& Targets)
{
  for (QObject* target : Targets)
    if (target && HandlesTarget(target))
      return target;
  return nullptr;
}

void TznCustomAction::IdleUpdate(const QList<QObject*>& Targets)
{
  if (Update())
    return;
  if (QObject* target = HandledTarget(Targets)) {
    UpdateTarget(target);
    return;
  }
  // A check mark without a target would show a state of nothing.
  setEnabled(false);
  // setChecked emits toggled, not triggered, so clearing the mark here does not call Run.
  if (isChecked())
    setChecked(false);
}

void TznCustomAction::Run()
{
  // A trigger comes from the event loop: an error is shown, not thrown
  // through it.
  try {
    if (!Execute()) {
      // An action outside a list is offered just the focused widget; that may be null, which
      // HandledTarget skips.
      const QList<QObject*> targets = FList ? FList->Targets() : QList<QObject*>{QApplication::focusWidget()};
      if (QObject* target = HandledTarget(targets))
        ExecuteTarget(target);
    }
  } catch (const std::exception& e) {
    ShowException(e);
  }
  // What ran may have changed the states of the others.
  if (FList)
    FList->Invalidate();
}

TznActionList::TznActionList(QObject* parent) : QObject(parent)
{
  FIdle.setSingleShot(true);
  FIdle.setInterval(0);
  connect(&FIdle, &QTimer::timeout, this, &TznActionList::UpdateActions);
  if (qApp)
    qApp->installEventFilter(this);
}

TznActionList::~TznActionList()
{
  if (qApp)
    qApp->removeEventFilter(this);
  for (TznCustomAction* action : FActions)
    action->FList = nullptr;
}

void TznActionList::Add(TznCustomAction* Action)
{
  Q_ASSERT(Action);
  if (Action->FList == this)
    return;
  // An action belongs to one list at a time. Leaving the old list first means its destructor has a
  // single list to sign off from.
  if (Action->FList)
    Action->FList->Remove(Action);
  Action->FList = this;
  FActions.push_back(Action);
  Invalidate();
}

void TznActionList::Remove(TznCustomAction* Action)
{
  const auto it = std::find(FActions.begin(), FActions.end(), Action);
  // An action held by another list is left alone, so its FList is not cleared by mistake.
  if (it == FActions.end())
    return;
  FActions.erase(it);
  Action->FList = nullptr;
}

QList<QObject*> TznActionList::Targets() const
{
  QList<QObject*> targets;
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    targets << w;
  // The default target may already be in the focus chain, for instance a focused editor; it is
  // then not offered twice.
  if (DefaultTarget)
    if (QObject* target = DefaultTarget(); target && !targets.contains(target))
      targets << target;
  return targets;
}

void TznActionList::Invalidate()
{
  if (!FIdle.isActive())
    FIdle.start();
}

void TznActionList::UpdateActions()
{
  // A direct call also serves a pending request. Stopping the timer before the updates lets an
  // Invalidate made during the pass start a new one.
  FIdle.stop();
  ++FPasses;
  const QList<QObject*> targets = Targets();
  for (TznCustomAction* action : FActions)
    action->IdleUpdate(targets);
}

bool TznActionList::eventFilter(QObject* Watched, QEvent* Event)
{
  switch (Event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::Wheel:
  case QEvent::FocusIn:
  case QEvent::WindowActivate:
  case QEvent::Shortcut:
  case QEvent::InputMethod:
  case QEvent::Drop:
    Invalidate();
    break;
  default: break;
  }
  // Events are only observed here: the base filter answers false, so the watched object still
  // receives them.
  return QObject::eventFilter(Watched, Event);
}

} // namespace zn
