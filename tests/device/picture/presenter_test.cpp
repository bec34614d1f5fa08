// The guard over a presenter: which runs of showings end the program, with what words.
#include "device/picture/presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/run_error.h"

namespace vorella {
namespace {

// Answers each showing with the next outcome of its list (the last one again after the end).
class ScriptedPresenter : public Presenter {
 public:
  explicit ScriptedPresenter(std::vector<PresentOutcome> outcomes)
      : outcomes_(std::move(outcomes)) {}
  PresentOutcome present(Screen& screen, bool) override {
    ++calls;
    const PresentOutcome outcome = outcomes_[std::min(next_++, outcomes_.size() - 1)];
    if (outcome.kind == PresentOutcome::Kind::shown) screen.mark_shown();
    return outcome;
  }
  int calls = 0;

 private:
  std::vector<PresentOutcome> outcomes_;
  size_t next_ = 0;
};

const PresentOutcome shown = PresentOutcome::shown();
const PresentOutcome not_now = PresentOutcome::not_now();
const PresentOutcome failed = PresentOutcome::failed("SDL_UpdateWindowSurfaceRects: BadAlloc");
const PresentOutcome broken = PresentOutcome::broken("mmap for 16588800 bytes: Out of memory");

struct Case {
  const char* what;
  std::vector<PresentOutcome> outcomes;
  int stops_at;  // the showing (from 1) that raises the error stop; 0: none in ten
  const char* reason;
};

TEST(PresentGuard, StopsOnlyWhenShowingKeepsFailingAndSaysWhy) {
  const std::vector<Case> cases{
      {"every showing works", {shown}, 0, ""},
      {"a compositor that holds the buffers is no fault", {not_now}, 0, ""},
      {"two failures, then one that works, again and again", {failed, failed, shown}, 0, ""},
      {"failures with not-now between still count in a row",
       {failed, not_now, failed, not_now, failed},
       5,
       "cannot show the picture: SDL_UpdateWindowSurfaceRects: BadAlloc"},
      {"three failures in a row",
       {shown, failed, failed, failed},
       4,
       "cannot show the picture: SDL_UpdateWindowSurfaceRects: BadAlloc"},
      {"a buffer that cannot be made stops at once",
       {shown, broken},
       2,
       "cannot show the picture: mmap for 16588800 bytes: Out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPresenter presenter(c.outcomes);
    PresentGuard guard;
    auto screen = std::make_unique<Screen>();
    int stopped_at = 0;
    std::string reason;
    for (int showing = 1; showing <= 10 && stopped_at == 0; ++showing) {
      try {
        const bool was_shown = guard.present(presenter, *screen, false);
        EXPECT_EQ(was_shown,
                  presenter.calls > 0 &&
                      c.outcomes[std::min<size_t>(showing - 1, c.outcomes.size() - 1)].kind ==
                          PresentOutcome::Kind::shown);
      } catch (const RunErrorRaised& error) {
        stopped_at = showing;
        reason = error.detail;
        EXPECT_EQ(error.code, RunError::illegal_function_call);
      }
    }
    EXPECT_EQ(stopped_at, c.stops_at);
    EXPECT_EQ(reason, c.reason);
    if (stopped_at != 0) {
      // The error stop's prompt goes on servicing the window: no second stop, no more tries.
      const int calls = presenter.calls;
      EXPECT_FALSE(guard.present(presenter, *screen, true));
      EXPECT_EQ(presenter.calls, calls);
    }
  }
}

}  // namespace
}  // namespace vorella
