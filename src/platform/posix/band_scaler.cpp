/*
 * Splits the drawing of a picture area into bands of target rows and hands back each band's
 * rectangle as soon as it is drawn. start() posts a job under the mutex; run(), on the worker,
 * draws the bands in order and counts them in bands_drawn_, which wait_for_band() and finish()
 * wait on. With no worker, those two calls draw the bands still due themselves. Jobs never
 * overlap, as start() finishes the previous one first.
 */
#include "platform/posix/band_scaler.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform/posix/posix_signals.h"

namespace vorella {

BandScaler::~BandScaler() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so that the worker cannot miss it between testing its condition and
    // going to sleep.
    stopping_ = true;
  }
  job_posted_.notify_one();
  worker_.join();
}

BandScaler::Job BandScaler::start(PictureScaler& scaler, PictureScaler::Pixels pixels,
                                  const PictureScaler::Colours& colours, const PixelArea& source,
                                  const PixelTarget& target, int bands) {
  finish();  // a job left running would still use the target
  const PictureLayout area = scaler.target_area(source);
  const int top = std::max(area.y, target.y);
  const int bottom = std::min(area.y + area.height, target.y + target.height);
  if (area.empty() || bottom <= top) return Job(nullptr, 0);
  // No band is left without a row: 3 rows give at most 3 bands.
  bands = std::clamp(bands, 1, std::min(max_bands, bottom - top));
  if (!worker_.joinable() && !worker_refused_) worker_refused_ = !start_worker();
  {
    const std::lock_guard lock(mutex_);
    drawing_.scaler = &scaler;
    drawing_.pixels = pixels.data();
    drawing_.colours = colours;
    drawing_.source = source;
    drawing_.target = target;
    drawing_.band_count = bands;
    // Each band ends where the next starts, so no row is left out or shared: 10 up to 20 in 3
    // bands splits at 13 and 16.
    for (int band = 0; band < bands; ++band)
      drawing_.bands[static_cast<size_t>(band)] = {top + (bottom - top) * band / bands,
                                                   top + (bottom - top) * (band + 1) / bands};
    bands_drawn_ = 0;
    // Stays false without a worker: only run() clears it, so the waits would never end.
    job_pending_ = worker_.joinable();
  }
  job_posted_.notify_one();
  return Job(this, bands);
}

bool BandScaler::start_worker() {
  // The end signals are for the main thread, whose waits they cut short: the worker starts
  // with every signal blocked, and a worker that could take them is not started at all.
  const AllSignalsBlocked blocked;
  if (!blocked.blocked()) return false;
  try {
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {  // no thread to be had (EAGAIN under RLIMIT_NPROC)
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PictureLayout BandScaler::wait_for_band(int index) {
  if (!worker_.joinable()) draw_here_through(index);
  std::unique_lock lock(mutex_);
  if (index < 0 || index >= drawing_.band_count) return {};
  band_drawn_.wait(lock, [&] { return !job_pending_ && bands_drawn_ > index; });
  return drawn_[static_cast<size_t>(index)];
}

void BandScaler::finish() {
  // Before the first job the band count is 0, so nothing is drawn and the wait ends at once.
  if (!worker_.joinable()) draw_here_through(drawing_.band_count - 1);
  std::unique_lock lock(mutex_);
  band_drawn_.wait(lock, [&] { return !job_pending_ && bands_drawn_ >= drawing_.band_count; });
}

void BandScaler::draw_here_through(int last) {
  last = std::min(last, drawing_.band_count - 1);
  for (; bands_drawn_ <= last; ++bands_drawn_)
    drawn_[static_cast<size_t>(bands_drawn_)] = draw_band(drawing_, bands_drawn_);
}

PictureLayout BandScaler::draw_band(const Drawing& drawing, int band) {
  return drawing.scaler->draw(PictureScaler::Pixels(drawing.pixels, PictureScaler::Pixels::extent),
                              drawing.colours, drawing.source, drawing.target,
                              drawing.bands[static_cast<size_t>(band)]);
}

void BandScaler::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    job_posted_.wait(lock, [&] { return job_pending_ || stopping_; });
    if (stopping_) return;
    job_pending_ = false;
    // Copied under the lock, because draw_band reads it while the lock is released.
    const Drawing drawing = drawing_;
    for (int band = 0; band < drawing.band_count; ++band) {
      // Released while drawing, so that the caller can collect finished bands meanwhile.
      lock.unlock();
      const PictureLayout drawn = draw_band(drawing, band);
      lock.lock();
      drawn_[static_cast<size_t>(band)] = drawn;
      bands_drawn_ = band + 1;
      band_drawn_.notify_one();
    }
  }
}

}  // namespace vorella
