#pragma once

#include <string>

#include "machine/screen.h"

namespace vorella {

// What one showing of the picture came to.
struct PresentOutcome {
  enum class Kind {
    shown,    // what changed is on its way to the display
    not_now,  // nothing to draw into yet (the compositor still holds the buffers): no fault
    failed,   // this showing failed; the next may do better
    broken,   // no showing can work any more (no buffer can be made)
  };
  Kind kind = Kind::shown;
  std::string reason;  // plain words, for failed and broken

  static PresentOutcome shown() { return {}; }
  static PresentOutcome not_now() { return {Kind::not_now, {}}; }
  static PresentOutcome failed(std::string why) { return {Kind::failed, std::move(why)}; }
  static PresentOutcome broken(std::string why) { return {Kind::broken, std::move(why)}; }
};

// Shows the screen on one display surface, chosen once when the display opens.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows what changed since the screen was last shown, or all of it (the bars beside the
  // picture too) when asked; marks the screen shown when it was.
  virtual PresentOutcome present(Screen& screen, bool everything) = 0;
};

// Shows through a presenter and ends the program with the error stop, once, when showing
// keeps failing: a failure repeated failures_in_a_row times, or one that is broken.
class PresentGuard {
 public:
  static constexpr int failures_in_a_row = 3;

  // Whether the screen was shown. Raises the error stop, with the reason, the first time
  // showing is given up; after that it only reports that nothing was shown.
  bool present(Presenter& presenter, Screen& screen, bool everything);

 private:
  int failures_ = 0;
  bool given_up_ = false;
};

}  // namespace vorella
