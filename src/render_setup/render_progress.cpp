/*
 * Wraps the platform's service callback in one that counts key polls and reports at regular
 * intervals, keeping the count inside the callback.
 */
#include "render_setup/render_progress.h"

#include <utility>

namespace vorella {

void watch_render_progress(VirtualPlatform& platform, const RenderOptions& options,
                           int64_t report_every,
                           std::function<void(const RenderProgress&)> report) {
  auto earlier = std::move(platform.on_service);
  platform.on_service = [earlier = std::move(earlier), report = std::move(report), report_every,
                         progress = RenderProgress{0, options.rings.value_or(0)}](
                            const Screen& screen, ServiceReason reason) mutable {
    if (earlier) earlier(screen, reason);
    if (reason != ServiceReason::key_poll) return;
    // Counting comes before the test, so an interval of 10 first reports at ring 10; report_every
    // must not be zero.
    if (++progress.rings_done % report_every == 0) report(progress);
  };
}

}  // namespace vorella
