// Two buffers taking turns: what each must have drawn before it is shown.
#include "device/picture/buffer_damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorella {
namespace {

constexpr PixelArea none{};
constexpr PixelArea a{10, 10, 20, 20};
constexpr PixelArea b{100, 50, 120, 60};
// The bounding box of a and b, not their exact union: left and top 10, 10 come from a, right and
// bottom 120, 60 from b. Areas merge this way, so untouched pixels between them are drawn too.
constexpr PixelArea a_and_b{10, 10, 120, 60};

struct Step {
  enum { blank_all, draw } kind;
  size_t buffer = 0;
  PixelArea changed{};
  TwoBufferDamage::Drawing expected{};
};

// changed is what this frame alters; area and whole are what to_draw must answer for it.
Step draw(size_t buffer, PixelArea changed, PixelArea area, bool whole = false) {
  return {Step::draw, buffer, changed, {area, whole}};
}
Step blank() {
  return {Step::blank_all, 0, {}, {}};
}

struct Sequence {
  const char* what;
  std::vector<Step> steps;
};

TEST(TwoBufferDamage, EachBufferCatchesUpOnWhatWasShownThroughTheOther) {
  // New buffers: each drawn whole once; the first drawn catches up once more on the picture
  // the second was drawn whole with. After this both hold the latest picture.
  const std::vector<Step> fresh{draw(0, a, whole_picture_area, true),
                                draw(1, none, whole_picture_area, true),
                                draw(0, none, whole_picture_area)};
  auto after_fresh = [&](std::vector<Step> steps) {
    std::vector<Step> all = fresh;
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
  };
  // In the alternating case, showing a through buffer 0 leaves buffer 1 owing a. Its own change b
  // then makes it draw a_and_b, and buffer 0 owes only b.
  const std::vector<Sequence> sequences{
      {"new buffers", fresh},
      {"alternating: a buffer draws its change and what the other showed",
       after_fresh({draw(1, none, none), draw(0, a, a), draw(1, b, a_and_b), draw(0, none, b),
                    draw(1, none, none)})},
      {"the same buffer again (the other still held): only the new change",
       after_fresh({draw(0, a, a), draw(0, b, b), draw(1, none, a_and_b)})},
      {"an expose blanks both again, whatever they had",
       after_fresh({draw(0, a, a), blank(), draw(1, b, whole_picture_area, true),
                    draw(0, none, whole_picture_area, true), draw(1, none, whole_picture_area),
                    draw(0, none, none)})},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.what);
    // A new tracker for each sequence, since what the buffers owe carries over from step to step.
    TwoBufferDamage damage;
    int number = 0;
    for (const Step& step : sequence.steps) {
      SCOPED_TRACE(++number);
      if (step.kind == Step::blank_all) {
        damage.blank_all();
        continue;
      }
      const TwoBufferDamage::Drawing drawing = damage.to_draw(step.buffer, step.changed);
      // Checked apart from the area: the third fresh step expects whole_picture_area with whole
      // false, because buffer 0 has already been drawn whole once.
      EXPECT_EQ(drawing.whole, step.expected.whole);
      EXPECT_EQ(drawing.area, step.expected.area);
      // Takes the frame's own change, not the larger area just drawn; otherwise the two buffers
      // would keep handing old damage back to each other.
      damage.drawn(step.buffer, step.changed);
    }
  }
}

}  // namespace
}  // namespace vorella
