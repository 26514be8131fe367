#pragma once
// Brackets a change of anything that has BeginUpdate and EndUpdate (an
// editor, a string list, a collection, an INI file): the update begins when
// the scope is made and ends when it goes, whether the block finishes or an
// error leaves it, so nothing is ever left stuck in an update. An error
// that EndUpdate raises while another one is already on its way out is
// dropped: the first error is the one worth reporting.
#include <exception>
#include <utility>

namespace zn {

template <class T>
class [[nodiscard]] TUpdateScope
{
public:
  explicit TUpdateScope(T& target) : FTarget(&target), FErrorsBefore(std::uncaught_exceptions()) { target.BeginUpdate(); }
  // For targets whose EndUpdate can skip the repaint (an editor).
  TUpdateScope(T& target, bool updateView) : TUpdateScope(target) { FUpdateView = updateView; }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;
  ~TUpdateScope() noexcept(false) { End(); }

  // Ends the update before the scope does; the scope then does nothing.
  void End()
  {
    T* target = std::exchange(FTarget, nullptr);
    if (!target)
      return;
    if (std::uncaught_exceptions() > FErrorsBefore) {
      try {
        EndOf(*target);
      } catch (...) {
      }
    } else {
      EndOf(*target);
    }
  }

private:
  void EndOf(T& target)
  {
    if constexpr (requires { target.EndUpdate(true); })
      target.EndUpdate(FUpdateView);
    else
      target.EndUpdate();
  }

  T* FTarget;
  int FErrorsBefore;
  bool FUpdateView = true;
};

} // namespace zn
