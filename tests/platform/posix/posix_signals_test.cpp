#include "platform/posix/posix_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "base/end_signal.h"

namespace vorella {
namespace {

bool readable(int descriptor) {
  pollfd waited{descriptor, POLLIN, 0};
  return ::poll(&waited, 1, 0) == 1 && (waited.revents & POLLIN) != 0;
}

TEST(PosixSignals, AnEndSignalBeforeAPollStillEndsIt) {
  install_end_signals();
  const int descriptor = end_signal_descriptor();
  ASSERT_GE(descriptor, 0);
  EXPECT_FALSE(readable(descriptor));
  std::raise(SIGHUP);  // before the poll: the wait it would have slept through
  EXPECT_EQ(pending_end_signal(), SIGHUP);
  EXPECT_TRUE(readable(descriptor));
  EXPECT_TRUE(readable(descriptor));  // and stays so for every later wait
  install_end_signals();              // again: the same descriptor
  EXPECT_EQ(end_signal_descriptor(), descriptor);
  record_end_signal(0);
}

}  // namespace
}  // namespace vorella
