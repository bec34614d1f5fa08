#include "device/picture/presenter.h"

#include "base/run_error.h"

namespace vorella {

bool PresentGuard::present(Presenter& presenter, Screen& screen, bool everything) {
  // The error stop's own prompt still services the window: it is not stopped twice.
  if (given_up_) return false;
  PresentOutcome outcome = presenter.present(screen, everything);
  switch (outcome.kind) {
    case PresentOutcome::Kind::shown:
      failures_ = 0;
      return true;
    case PresentOutcome::Kind::not_now:
      return false;
    case PresentOutcome::Kind::failed:
      if (++failures_ < failures_in_a_row) return false;
      break;
    case PresentOutcome::Kind::broken:
      break;
  }
  given_up_ = true;
  raise_run_error(RunError::illegal_function_call,
                  "cannot show the picture: " + std::move(outcome.reason));
}

}  // namespace vorella
