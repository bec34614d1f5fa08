#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/picture/picture_scaler.h"

namespace vorella {

// Scales a picture area band by band on a worker thread, so that a band can be sent to the
// display while the next one is being scaled: the sending waits on the display server, and
// the two together take about as long as the longer of them instead of their sum. Where no
// worker can be started (a process limit, no memory), each band is drawn on the calling thread
// when it is waited for: slower, the same picture.
class BandScaler {
 public:
  static constexpr int max_bands = 8;

  // One drawing: its bands are waited for one by one, and its end waits for whatever is still
  // being drawn, so that the scaler and the target are free again once the job is gone.
  class Job {
   public:
    Job(Job&& other) noexcept : owner_(other.owner_), bands_(other.bands_) {
      other.owner_ = nullptr;
    }
    Job& operator=(Job&&) = delete;
    ~Job() {
      if (owner_ != nullptr) owner_->finish();
    }

    // The number of bands, 0 when nothing of the area lands on the target.
    int bands() const { return bands_; }
    // Waits until band `index` is drawn and returns its rectangle on the target; empty for an
    // index that is not one of the job's bands.
    PictureLayout wait_for_band(int index) {
      return owner_ != nullptr ? owner_->wait_for_band(index) : PictureLayout{};
    }

   private:
    friend class BandScaler;
    Job(BandScaler* owner, int bands) : owner_(owner), bands_(bands) {}

    BandScaler* owner_;
    int bands_;
  };

  BandScaler() = default;
  ~BandScaler();
  BandScaler(const BandScaler&) = delete;
  BandScaler& operator=(const BandScaler&) = delete;

  // Starts drawing the source area with the scaler into the target, in `bands` bands of
  // target rows (at most max_bands); the scaler and target stay in use until the job ends.
  [[nodiscard]] Job start(PictureScaler& scaler, PictureScaler::Pixels pixels,
                          const PictureScaler::Colours& colours, const PixelArea& source,
                          const PixelTarget& target, int bands);

  // Whether the bands are drawn on a worker thread: false before the first job, and for good
  // once a worker could not be started.
  bool has_worker() const { return worker_.joinable(); }

 private:
  // What a job draws, as the worker reads it.
  struct Drawing {
    PictureScaler* scaler = nullptr;
    const ColourIndex* pixels = nullptr;
    PictureScaler::Colours colours{};
    PixelArea source{};
    PixelTarget target{};
    std::array<TargetRows, max_bands> bands{};
    int band_count = 0;
  };

  bool start_worker();
  PictureLayout wait_for_band(int index);
  void finish();
  // Without a worker: draws the job's bands up to and including `last` on the calling thread.
  void draw_here_through(int last);
  static PictureLayout draw_band(const Drawing& drawing, int band);
  void run();

  std::thread worker_;
  bool worker_refused_ = false;
  std::mutex mutex_;
  std::condition_variable job_posted_;
  std::condition_variable band_drawn_;
  Drawing drawing_;
  bool job_pending_ = false;
  bool stopping_ = false;
  int bands_drawn_ = 0;
  std::array<PictureLayout, max_bands> drawn_{};
};

}  // namespace vorella
