#include "platform/posix/band_scaler.h"

#include <signal.h>

#include <algorithm>

namespace vorella {

BandScaler::~BandScaler() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_posted_.notify_one();
  worker_.join();
}

int BandScaler::start(PictureScaler& scaler, PictureScaler::Pixels pixels,
                      const PictureScaler::Colours& colours, const PixelArea& source,
                      const PixelTarget& target, int bands) {
  finish();  // the previous job may still use the target
  const PictureLayout area = scaler.target_area(source);
  const int top = std::max(area.y, 0);
  const int bottom = std::min(area.y + area.height, target.height);
  if (area.empty() || bottom <= top) return 0;
  bands = std::clamp(bands, 1, std::min(max_bands, bottom - top));
  if (!worker_.joinable()) {
    // The end signals are for the main thread, whose waits they cut short.
    sigset_t all;
    sigset_t kept;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);
    worker_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  }
  {
    const std::lock_guard lock(mutex_);
    job_.scaler = &scaler;
    job_.pixels = pixels.data();
    job_.colours = colours;
    job_.source = source;
    job_.target = target;
    job_.band_count = bands;
    for (int band = 0; band < bands; ++band)
      job_.bands[static_cast<size_t>(band)] = {top + (bottom - top) * band / bands,
                                               top + (bottom - top) * (band + 1) / bands};
    bands_drawn_ = 0;
    job_pending_ = true;
  }
  job_posted_.notify_one();
  return bands;
}

PictureLayout BandScaler::wait_for_band(int index) {
  std::unique_lock lock(mutex_);
  band_drawn_.wait(lock, [&] { return !job_pending_ && bands_drawn_ > index; });
  return drawn_[static_cast<size_t>(index)];
}

void BandScaler::finish() {
  std::unique_lock lock(mutex_);
  band_drawn_.wait(lock, [&] { return !job_pending_ && bands_drawn_ >= job_.band_count; });
}

void BandScaler::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    job_posted_.wait(lock, [&] { return job_pending_ || stopping_; });
    if (stopping_) return;
    job_pending_ = false;
    const Job job = job_;
    for (int band = 0; band < job.band_count; ++band) {
      lock.unlock();
      const PictureLayout drawn = job.scaler->draw(
          PictureScaler::Pixels(job.pixels, PictureScaler::Pixels::extent), job.colours, job.source,
          job.target, job.bands[static_cast<size_t>(band)]);
      lock.lock();
      drawn_[static_cast<size_t>(band)] = drawn;
      bands_drawn_ = band + 1;
      band_drawn_.notify_one();
    }
  }
}

}  // namespace vorella
