#include "platform/wayland/wayland_platform.h"

#include <algorithm>
#include <cstdlib>

#include "base/end_signal.h"
#include "base/run_error.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_signals.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/wayland/wayland_window.h"

namespace vorella {

WaylandPlatform::WaylandPlatform(std::unique_ptr<ToneOutput> tone)
    : tone_(std::move(tone)), scale_mode_(scale_mode_from(std::getenv("VORELLA_SCALE"))) {
  install_end_signals();
  ignore_write_signals();
}

WaylandPlatform::~WaylandPlatform() {
  close_display();
}

std::optional<std::string> WaylandPlatform::open_display() {
  std::string reason;
  connection_ = WaylandConnection::connect(reason);
  if (connection_ == nullptr) return reason;
  if (reason = connection_->missing_global(); !reason.empty()) {
    close_display();
    return reason;
  }
  keyboard_ = std::make_unique<WaylandKeyboard>(connection_->registry(), connection_->seat_name(),
                                                connection_->seat_version());
  window_ = std::make_unique<WaylandWindow>(*connection_, scale_mode_);
  present_guard_ = PresentGuard{};
  // The window is shown from its first configure on; an end signal meanwhile is taken by
  // the next service.
  while (!window_->configured() && pending_end_signal() == 0) {
    if (!connection_->wait(-1, end_signal_descriptor())) {
      reason = connection_->failure();
      close_display();
      return reason;
    }
  }
  return std::nullopt;
}

void WaylandPlatform::close_display() {
  window_.reset();
  keyboard_.reset();
  connection_.reset();
}

void WaylandPlatform::stop_if_connection_failed() {
  if (!connection_failed_ || display_gone_) return;
  display_gone_ = true;
  raise_run_error(RunError::illegal_function_call, connection_->failure());
}

void WaylandPlatform::service(Screen& screen, KeyboardState& keyboard, ServiceReason) {
  if (const int signal_number = pending_end_signal(); signal_number != 0)
    throw ProgramEnd{128 + signal_number};
  const int64_t now_us = monotonic_clock_us();
  tone_->idle(now_us);
  if (window_ == nullptr) return;
  // Nothing can be shown or read any more; the error stop was made when it went.
  if (display_gone_) throw ProgramEnd{0};
  if (!connection_failed_ && !connection_->dispatch_waiting()) connection_failed_ = true;
  stop_if_connection_failed();
  keyboard_->deliver(keyboard, now_us);
  if (window_->close_requested()) throw ProgramEnd{0};  // closed like Esc
  if (!screen.has_changes() && !window_->needs_commit()) return;
  // Before the compositor's frame callback, the change waits: the next rest wakes for it.
  if (window_->frame_pending()) return;
  present_guard_.present(*window_, screen, false);
}

void WaylandPlatform::rest(int64_t duration_us) {
  if (window_ == nullptr || connection_failed_) {
    sleep_us(duration_us);
    return;
  }
  if (const auto repeat_us = keyboard_->next_repeat_us())
    duration_us = std::clamp<int64_t>(*repeat_us - monotonic_clock_us(), 0, duration_us);
  const int timeout_ms = static_cast<int>((std::max<int64_t>(duration_us, 0) + 999) / 1000);
  // Sleeps until the time is up, the compositor has something to say (a frame callback, a
  // key, a released buffer) or an end signal arrives.
  if (!connection_->wait(timeout_ms, end_signal_descriptor())) connection_failed_ = true;
}

int32_t WaylandPlatform::time_of_day_hundredths() {
  return local_time_hundredths();
}
int64_t WaylandPlatform::monotonic_us() {
  return monotonic_clock_us();
}
void WaylandPlatform::start_tone(double frequency_hz, int64_t duration_us) {
  tone_->start(frequency_hz, duration_us, monotonic_clock_us());
}
void WaylandPlatform::stop_tone() {
  tone_->stop();
}

}  // namespace vorella
