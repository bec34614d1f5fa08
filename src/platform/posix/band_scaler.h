#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/picture/picture_scaler.h"

namespace vorella {

// Scales a picture area band by band on a worker thread, so that a band can be sent to the
// display while the next one is being scaled: the sending waits on the display server, and
// the two together take about as long as the longer of them instead of their sum.
class BandScaler {
 public:
  static constexpr int max_bands = 8;

  BandScaler() = default;
  ~BandScaler();
  BandScaler(const BandScaler&) = delete;
  BandScaler& operator=(const BandScaler&) = delete;

  // Starts drawing the source area with the scaler into the target, in `bands` bands of
  // target rows (at most max_bands); the scaler and target stay in use until finish().
  // Returns the number of bands, 0 when nothing of the area lands on the target.
  int start(PictureScaler& scaler, PictureScaler::Pixels pixels,
            const PictureScaler::Colours& colours, const PixelArea& source,
            const PixelTarget& target, int bands);
  // Waits until band `index` is drawn and returns its rectangle on the target.
  PictureLayout wait_for_band(int index);
  // Waits until every band started is drawn.
  void finish();

 private:
  struct Job {
    PictureScaler* scaler = nullptr;
    const ColourIndex* pixels = nullptr;
    PictureScaler::Colours colours{};
    PixelArea source{};
    PixelTarget target{};
    std::array<TargetRows, max_bands> bands{};
    int band_count = 0;
  };

  void run();

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable job_posted_;
  std::condition_variable band_drawn_;
  Job job_;
  bool job_pending_ = false;
  bool stopping_ = false;
  int bands_drawn_ = 0;
  std::array<PictureLayout, max_bands> drawn_{};
};

}  // namespace vorella
