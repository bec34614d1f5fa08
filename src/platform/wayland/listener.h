#pragma once

namespace vorella {

// A listener that lives as long as the program, filled field by field: headers newer than the
// versions bound here add events, which those versions never send, so a listener is started
// all null and only the events that can come are set. Each call site's fill is its own lambda
// type, so each gets its own listener.
template <typename Listener, typename Fill>
const Listener* listener_of(Fill fill) {
  static const Listener made = [fill] {
    Listener listener{};
    fill(listener);
    return listener;
  }();
  return &made;
}

}  // namespace vorella
