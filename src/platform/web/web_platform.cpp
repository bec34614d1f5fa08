#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/web_page.h"

namespace vorella {

namespace {

// JavaScript inside, kept as written:
// clang-format off
// The page's side of each call is vorellaPage in index.html.
EM_JS(void, page_show_canvas, (int one_to_one, int whole),
      { vorellaPage.showCanvas(!!one_to_one, !!whole); });
EM_JS(void, page_hide_canvas, (), { vorellaPage.hideCanvas(); });
EM_JS(void, page_request_frame, (), { vorellaPage.requestFrame(); });
// Sleeps in the event loop until the time is up (never for a negative one) or a key goes down.
EM_ASYNC_JS(void, page_sleep, (int duration_ms), { await vorellaPage.sleep(duration_ms); });
// Lets the browser show a frame: back after the next frame, or the limit.
EM_ASYNC_JS(void, page_await_frame, (int limit_ms), { await vorellaPage.awaitFrame(limit_ms); });
EM_JS(void, page_wake, (), { vorellaPage.wake(); });
EM_JS(int, page_time_of_day_hundredths, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
EM_JS(void, page_tone_start, (double frequency_hz, double duration_s),
      { vorellaPage.toneStart(frequency_hz, duration_s); });
EM_JS(void, page_tone_stop, (), { vorellaPage.toneStop(); });
EM_JS(void, page_show_end,
      (int exit_status, const char* text, int length, const char* reasons, int offer_default,
       int storage_trouble),
      {
        vorellaPage.showEnd(exit_status, HEAPU8.slice(text, text + length), UTF8ToString(reasons),
                            !!offer_default, storage_trouble);
      });
// The presses numbered first to last have been taken by the show.
EM_JS(void, page_keys_taken, (double first, double last), { vorellaPage.keysTaken(first, last); });
// clang-format on

// Without a rest the browser never gets to show a frame: a change waits at most this long.
constexpr int64_t frame_interval_us = 16'667;
constexpr int frame_wait_limit_ms = 100;  // a hidden page has no frames

WebPlatform* active_platform = nullptr;

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* platform) {
  const BrowserKeyDown key{event->key, event->shiftKey != 0, event->ctrlKey != 0,
                           event->altKey != 0, event->metaKey != 0};
  return static_cast<WebPlatform*>(platform)->key_down(key) ? EM_TRUE : EM_FALSE;
}

}  // namespace

// The browser's frame, requested after a change.
extern "C" EMSCRIPTEN_KEEPALIVE void vorella_web_present() {
  if (active_platform != nullptr) active_platform->present_frame();
}

// How many keys have gone down on the page while the show runs: the last press's number, for
// the key bar to know when the show has taken it.
extern "C" EMSCRIPTEN_KEEPALIVE double vorella_web_presses() {
  return active_platform != nullptr ? static_cast<double>(active_platform->presses()) : 0.0;
}

WebPlatform::WebPlatform(PageView view) : view_(view) {
  active_platform = this;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_down);
}

WebPlatform::~WebPlatform() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  if (active_platform == this) active_platform = nullptr;
}

std::optional<std::string> WebPlatform::open_display() {
  page_show_canvas(view_.one_to_one, view_.scale_mode == ScaleMode::whole);
  display_open_ = true;
  redraw_ = true;
  return std::nullopt;
}

void WebPlatform::close_display() {
  if (!display_open_) return;
  display_open_ = false;
  screen_ = nullptr;
  forget_canvas_screen();
  frame_requested_ = false;
  page_hide_canvas();
}

bool WebPlatform::key_down(const BrowserKeyDown& event) {
  const KeyEvent meaning = meaning_of_browser_key(event);
  pending_keys_.push_back(meaning);
  ++presses_;
  page_wake();
  return stops_browser_action(event, meaning);
}

void WebPlatform::service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) {
  screen_ = &screen;
  waiting_for_key_ = reason == ServiceReason::key_wait || reason == ServiceReason::key_read;
  // Keys leave the queue in the order they came: those gone since the last look were taken.
  while (queued_presses_.size() > keyboard.queue.size()) {
    page_keys_taken(static_cast<double>(queued_presses_.front()),
                    static_cast<double>(queued_presses_.front()));
    queued_presses_.pop_front();
  }
  uint64_t press = presses_ - pending_keys_.size();
  for (const KeyEvent& key : pending_keys_) {
    ++press;
    const size_t queued_before = keyboard.queue.size();
    keyboard.take(key);
    if (keyboard.queue.size() > queued_before)
      queued_presses_.push_back(press);
    else  // a press alone, Ctrl+Break, or a key that the full queue lost: done with at once
      page_keys_taken(static_cast<double>(press), static_cast<double>(press));
  }
  pending_keys_.clear();
  if (!display_open_ || (!screen.has_changes() && !redraw_)) return;
  const int64_t now_us = monotonic_us();
  if (!frame_requested_) {
    frame_requested_ = true;
    frame_requested_us_ = now_us;
    page_request_frame();
  } else if (now_us - frame_requested_us_ >= frame_interval_us) {
    page_await_frame(frame_wait_limit_ms);
    frame_requested_us_ = monotonic_us();
  }
}

void WebPlatform::present_frame() {
  frame_requested_ = false;
  if (screen_ == nullptr || !display_open_) return;
  show_on_canvas(*screen_, redraw_);
  redraw_ = false;
}

void WebPlatform::rest(int64_t duration_us) {
  if (!pending_keys_.empty()) return;  // a key waits to be taken in
  // A page has no signals to look out for: a key wait sleeps until the key.
  page_sleep(waiting_for_key_ ? -1 : static_cast<int>((duration_us + 999) / 1000));
}

int32_t WebPlatform::time_of_day_hundredths() {
  return page_time_of_day_hundredths();
}

int64_t WebPlatform::monotonic_us() {
  return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

void WebPlatform::start_tone(double frequency_hz, int64_t duration_us) {
  page_tone_start(frequency_hz, static_cast<double>(duration_us) / 1e6);
}

void WebPlatform::stop_tone() {
  page_tone_stop();
}

void WebPlatform::drop_pending_keys() {
  if (!pending_keys_.empty())
    page_keys_taken(static_cast<double>(presses_ - pending_keys_.size() + 1),
                    static_cast<double>(presses_));
  pending_keys_.clear();
}

void WebPlatform::wait_for_fresh_press() {
  drop_pending_keys();
  const uint64_t presses_before = presses_;
  while (presses_ == presses_before) page_sleep(-1);
  drop_pending_keys();
}

void WebPlatform::show_end(int exit_status, const std::string& console_text,
                           const std::string& reasons, bool offer_default_settings,
                           StorageTrouble storage_trouble) {
  close_display();
  page_show_end(exit_status, console_text.data(), static_cast<int>(console_text.size()),
                reasons.c_str(), offer_default_settings ? 1 : 0, static_cast<int>(storage_trouble));
}

}  // namespace vorella
