#include "platform/wayland/surface_plan.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(SurfacePlan, ThePicturesOwnRectangleAtTheOutputsPixels) {
  struct Case {
    const char* what;
    int width;
    int height;
    SurfaceScale scale;
    ScaleMode mode;
    SurfacePlan expected;
  };
  const Case cases[] = {
      {"1920 x 1080 at 1", 1920, 1080, {120, false}, ScaleMode::fill, {1440, 1080, 1440, 1080}},
      {"1366 x 768 at 1", 1366, 768, {120, false}, ScaleMode::fill, {1024, 768, 1024, 768}},
      {"a tall window", 800, 1000, {120, false}, ScaleMode::fill, {800, 600, 800, 600}},
      {"whole multiples", 1920, 1080, {120, false}, ScaleMode::whole, {1280, 960, 1280, 960}},
      // A whole scale: buffer sizes are multiples of it.
      {"1920 x 1080 at 2", 1920, 1080, {240, false}, ScaleMode::fill, {1440, 1080, 2880, 2160}},
      {"an odd size at 2", 1001, 751, {240, false}, ScaleMode::fill, {1001, 750, 2002, 1500}},
      // A fractional scale: the buffer is the surface at that scale, rounded as the compositor
      // rounds it.
      {"1536 x 864 at 1.25", 1536, 864, {150, true}, ScaleMode::fill, {1152, 864, 1440, 1080}},
      {"1280 x 720 at 1.5", 1280, 720, {180, true}, ScaleMode::fill, {960, 720, 1440, 1080}},
      {"a whole scale through the viewport",
       960,
       540,
       {240, true},
       ScaleMode::fill,
       {720, 540, 1440, 1080}},
      {"1097 x 617 at 1.75", 1097, 617, {210, true}, ScaleMode::fill, {823, 617, 1440, 1080}},
      // Never empty.
      {"no size", 0, 0, {120, false}, ScaleMode::fill, {1, 1, 1, 1}},
      {"1 x 1 at 1.25", 1, 1, {150, true}, ScaleMode::fill, {1, 1, 1, 1}},
      {"a zero scale", 640, 480, {0, false}, ScaleMode::fill, {640, 480, 640, 480}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plan_surface(c.width, c.height, c.scale, c.mode), c.expected) << c.what;
}

TEST(SurfacePlan, TheWholeScaleOfTheOutputsTheSurfaceIsOn) {
  EXPECT_EQ(whole_scale(2, 1), 2);  // entered outputs count
  EXPECT_EQ(whole_scale(0, 3), 3);  // before any: the output it is expected on
  EXPECT_EQ(whole_scale(0, 0), 1);
}

}  // namespace
}  // namespace vorella
