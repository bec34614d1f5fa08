#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "device/picture/picture_layout.h"
#include "device/platform.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_storage.h"

namespace vorella {

// How the page shows the picture: laid out to fill the window as the live program does, or
// (scale=1) 640 x 480 at the page's top left, one canvas pixel per picture pixel.
struct PageView {
  ScaleMode scale_mode = ScaleMode::fill;
  bool one_to_one = false;
};

// The browser platform: the page's canvas, its keyboard events and Web Audio (the page's own
// console is WebConsole). Waits sleep in the browser's event loop; the picture is shown on the
// browser's frame after a change, and the page does nothing between changes.
class WebPlatform : public Platform {
 public:
  explicit WebPlatform(PageView view);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  std::optional<std::string> open_display() override;
  void close_display() override;
  void service(Screen& screen, KeyboardState& keyboard, ServiceReason reason) override;
  void rest(int64_t duration_us) override;
  int32_t time_of_day_hundredths() override;
  int64_t monotonic_us() override;
  void start_tone(double frequency_hz, int64_t duration_us) override;
  void stop_tone() override;

  // The page after the program has ended: what the console showed, why the program stopped,
  // what the browser's storage refused, and the offer to start again (and, when the saved
  // colour stopped it, to put the default back).
  void show_end(int exit_status, const std::string& console_text, const std::string& reasons,
                bool offer_default_settings, StorageTrouble storage_trouble);

  // Drops the keys not yet taken in and waits for the next key on the page.
  void wait_for_fresh_press();

  // Called by the page: a key went down (returns whether the browser's own action is
  // stopped), and the browser's frame came.
  bool key_down(const BrowserKeyDown& event);
  void present_frame();
  // Keys gone down so far: the number of the last press. The page hears when the show has
  // taken each one.
  uint64_t presses() const { return presses_; }

 private:
  PageView view_;
  bool display_open_ = false;
  Screen* screen_ = nullptr;  // the picture seen at the last service, shown on the next frame
  bool redraw_ = true;        // the canvas is new: everything is shown
  bool waiting_for_key_ = false;
  bool frame_requested_ = false;
  int64_t frame_requested_us_ = 0;
  std::vector<KeyEvent> pending_keys_;
  std::deque<uint64_t> queued_presses_;  // the press of each key in the queue, oldest first
  uint64_t presses_ = 0;

  void drop_pending_keys();
};

}  // namespace vorella
