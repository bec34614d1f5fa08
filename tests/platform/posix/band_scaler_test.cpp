#include "platform/posix/band_scaler.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/guarded_surface.h"

namespace vorella {
namespace {

using Target = surfaces::GuardedSurface;

struct Case {
  int width;
  int height;
  ScaleMode mode;
  PixelArea source;
};

// A picture that differs from pixel to pixel, and colours that differ from slot to slot.
struct Picture {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  PictureScaler::Colours colours{};
  Picture() {
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        screen->at(x, y) = static_cast<ColourIndex>((x / 3 + y * 5) % 16);
    for (size_t slot = 0; slot < 16; ++slot) colours[slot] = 0xFF000000u | (slot * 0x0F0D0Bu);
  }
};

const PixelArea whole{0, 0, screen_width - 1, screen_height - 1};
const PixelArea ring{180, 100, 460, 380};

// Drawn band by band, the target ends up as one drawing leaves it; each band keeps to its own
// rows, and together they cover the area's rectangle row by row.
void expect_bands_are_one_drawing(BandScaler& bands) {
  const Picture picture;
  const Case cases[] = {{1920, 1080, ScaleMode::fill, whole},  {1920, 1080, ScaleMode::fill, ring},
                        {1920, 1080, ScaleMode::whole, whole}, {725, 407, ScaleMode::fill, whole},
                        {1366, 768, ScaleMode::fill, ring},    {640, 479, ScaleMode::fill, whole},
                        {7, 5, ScaleMode::fill, whole},        {1, 1, ScaleMode::fill, whole}};
  for (const Case& test : cases) {
    for (const int band_count : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << test.width << " x " << test.height << " area from "
                                      << test.source.left << ", " << band_count << " bands");
      PictureScaler scaler;
      scaler.set_layout(layout_picture(test.width, test.height, test.mode));
      Target once(test.width, test.height);
      const PictureLayout area =
          scaler.draw(picture.screen->pixels, picture.colours, test.source, once.target());
      Target banded(test.width, test.height);
      int next_row = area.y;
      {
        BandScaler::Job job = bands.start(scaler, picture.screen->pixels, picture.colours,
                                          test.source, banded.target(), band_count);
        ASSERT_EQ(job.bands(), std::min(band_count, area.height));
        for (int band = 0; band < job.bands(); ++band) {
          const PictureLayout part = job.wait_for_band(band);
          EXPECT_EQ(part.x, area.x);
          EXPECT_EQ(part.width, area.width);
          EXPECT_EQ(part.y, next_row);
          EXPECT_GT(part.height, 0);
          next_row = part.y + part.height;
        }
      }
      EXPECT_EQ(next_row, area.y + area.height);
      ASSERT_TRUE(banded.buffer == once.buffer);
    }
  }
}

TEST(BandScaler, BandsTogetherAreOneDrawing) {
  BandScaler bands;
  expect_bands_are_one_drawing(bands);
  EXPECT_TRUE(bands.has_worker());
}

// A job that nobody waits on is drawn whole by the time it ends, whether it ends at once or
// after some bands; an index that is none of its bands is no band, at once.
TEST(BandScaler, AJobsEndFinishesItAndForeignIndexesAreEmpty) {
  const Picture picture;
  PictureScaler scaler;
  scaler.set_layout(layout_picture(1920, 1080, ScaleMode::fill));
  Target once(1920, 1080);
  scaler.draw(picture.screen->pixels, picture.colours, whole, once.target());
  BandScaler bands;
  for (const int waited : {0, 1, 8}) {
    SCOPED_TRACE(testing::Message() << waited << " bands waited for");
    Target banded(1920, 1080);
    {
      BandScaler::Job job =
          bands.start(scaler, picture.screen->pixels, picture.colours, whole, banded.target(), 8);
      ASSERT_EQ(job.bands(), 8);
      for (int band = 0; band < waited; ++band) EXPECT_FALSE(job.wait_for_band(band).empty());
      for (const int index : {-1, 8, 9, 1000}) EXPECT_TRUE(job.wait_for_band(index).empty());
    }
    ASSERT_TRUE(banded.buffer == once.buffer);
  }
  // Nothing of the area on the target: no bands, and no waiting on them.
  Target tiny(1920, 0);
  BandScaler::Job none =
      bands.start(scaler, picture.screen->pixels, picture.colours, whole, tiny.target(), 8);
  EXPECT_EQ(none.bands(), 0);
  EXPECT_TRUE(none.wait_for_band(0).empty());
}

// Makes this process unable to start a thread: RLIMIT_NPROC at 0, which binds only a user
// without the privilege to exceed it, so root first becomes nobody. Returns what went wrong.
const char* forbid_new_threads() {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
    return "cannot become nobody";
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) return "cannot lower RLIMIT_NPROC";
  return nullptr;
}

bool blocks(int signal_number) {
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

// Where no thread can be had, the bands are drawn on the calling thread, into the same picture,
// and the calling thread keeps its signals: SIGTERM must still reach the show.
TEST(BandScalerDeathTest, WithoutAThreadTheCallerDrawsAndKeepsItsSignals) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (const char* problem = forbid_new_threads()) {
          std::fprintf(stderr, "%s\n", problem);
          std::_Exit(2);
        }
        BandScaler bands;
        expect_bands_are_one_drawing(bands);
        const bool failed = ::testing::Test::HasFailure();
        std::fprintf(stderr, "worker %d, SIGTERM blocked %d, failures %d\n",
                     bands.has_worker() ? 1 : 0, blocks(SIGTERM) ? 1 : 0, failed ? 1 : 0);
        std::_Exit(bands.has_worker() || blocks(SIGTERM) || failed ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "worker 0, SIGTERM blocked 0, failures 0");
}

}  // namespace
}  // namespace vorella
