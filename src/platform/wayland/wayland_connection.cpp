/*
 * Connects to the Wayland display, binds the globals the compositor announces and pumps its
 * events. connect makes two roundtrips, during which on_global fills the members; later arrivals
 * and removals come through the same registry listener whenever wait dispatches. dispatch_waiting
 * is a wait with no time to spend and nothing else to watch. Once a call reports a failed
 * connection, failure puts the display's stored error into words.
 */
#include "platform/wayland/wayland_connection.h"

#include <fractional-scale-v1-client-protocol.h>
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <poll.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/listener.h"

namespace vorella {

namespace {

// The versions whose events the listeners here handle.
constexpr uint32_t compositor_max_version = 4;  // damage_buffer
constexpr uint32_t output_max_version = 2;      // scale, done
constexpr uint32_t seat_max_version = 4;        // repeat_info
constexpr uint32_t wm_base_max_version = 1;

// T and interface must name the same protocol type, since the cast from a void pointer cannot
// check it.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

// A client that leaves pings unanswered may be treated as hung, so wait or dispatch_waiting has to
// run regularly.
void on_ping(void*, xdg_wm_base* wm_base, uint32_t serial) {
  xdg_wm_base_pong(wm_base, serial);
}
// The client library aborts on an event whose listener entry is null, so events of no interest
// still need an empty handler.
void on_output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                        const char*, int32_t) {}
void on_output_mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void on_output_done(void*, wl_output*) {}
// Can come again when the user changes the output's scale, so a reader should look at the field
// afresh rather than keep a copy.
void on_output_scale(void* data, wl_output*, int32_t factor) {
  static_cast<WaylandOutput*>(data)->scale = std::max(factor, int32_t{1});
}
}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::connect(std::string& reason) {
  // The client library writes its own lines on standard error (a protocol error, a lost
  // connection); the program says what failed in its one line.
  wl_log_set_handler_client([](const char*, va_list) {});
  // Null leaves the choice of display to the library and the environment, so the failure message
  // has to look the name up itself.
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    reason = std::string("cannot connect to the Wayland display ") +
             (name != nullptr && *name != '\0' ? name : "wayland-0") + ": " + std::strerror(errno);
    return nullptr;
  }
  // From here on the connection owns the display, and an early return disconnects it through the
  // destructor.
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
  connection->registry_ = wl_display_get_registry(display);
  static const wl_registry_listener listener{&WaylandConnection::on_global,
                                             &WaylandConnection::on_global_remove};
  wl_registry_add_listener(connection->registry_, &listener, connection.get());
  // The globals, then the first events of those bound (the outputs' scales).
  for (int round = 0; round < 2; ++round) {
    if (wl_display_roundtrip(display) < 0) {
      reason = connection->failure();
      return nullptr;
    }
  }
  return connection;
}

// The proxies go before the display they belong to, and the flush sends their last requests while
// the socket is still open. A global that was never offered is still null, hence the tests.
WaylandConnection::~WaylandConnection() {
  for (const auto& output : outputs_) {
    // The release request must not be sent to an output bound at a version that lacks it; the
    // plain destroy then drops the client's side alone.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output->output)) >=
        WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(output->output);
    else
      wl_output_destroy(output->output);
  }
  if (idle_inhibit_ != nullptr) zwp_idle_inhibit_manager_v1_destroy(idle_inhibit_);
  if (fractional_scale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Each member is bound only while it is null, so a second global of the same interface is passed
// over instead of replacing, and leaking, the first. Outputs are the exception: every one is kept.
void WaylandConnection::on_global(void* data, wl_registry* registry, uint32_t name,
                                  const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandConnection*>(data);
  const auto is = [interface](const wl_interface& wanted) {
    return std::strcmp(interface, wanted.name) == 0;
  };
  if (is(wl_compositor_interface) && self->compositor_ == nullptr) {
    // The lower of the two versions is the one both sides know: an offer of 6 binds 4, an offer of
    // 3 binds 3. Binding above the offer would be a protocol error.
    self->compositor_version_ = std::min(version, compositor_max_version);
    self->compositor_ =
        bind<wl_compositor>(registry, name, wl_compositor_interface, self->compositor_version_);
  } else if (is(wl_shm_interface) && self->shm_ == nullptr) {
    self->shm_ = bind<wl_shm>(registry, name, wl_shm_interface, 1);
  } else if (is(wl_subcompositor_interface) && self->subcompositor_ == nullptr) {
    self->subcompositor_ = bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, 1);
  } else if (is(xdg_wm_base_interface) && self->wm_base_ == nullptr) {
    self->wm_base_ = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface,
                                       std::min(version, wm_base_max_version));
    xdg_wm_base_add_listener(self->wm_base_, listener_of<xdg_wm_base_listener>([](auto& listener) {
                               listener.ping = on_ping;
                             }),
                             nullptr);
  } else if (is(wp_viewporter_interface) && self->viewporter_ == nullptr) {
    self->viewporter_ = bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
  } else if (is(wp_fractional_scale_manager_v1_interface) && self->fractional_scale_ == nullptr) {
    self->fractional_scale_ = bind<wp_fractional_scale_manager_v1>(
        registry, name, wp_fractional_scale_manager_v1_interface, 1);
  } else if (is(zwp_idle_inhibit_manager_v1_interface) && self->idle_inhibit_ == nullptr) {
    self->idle_inhibit_ =
        bind<zwp_idle_inhibit_manager_v1>(registry, name, zwp_idle_inhibit_manager_v1_interface, 1);
  } else if (is(wl_seat_interface) && self->seat_name_ == 0) {
    // Only noted here. WaylandKeyboard binds the seat and adds its listener in one go, so no seat
    // event can be dispatched in between.
    self->seat_name_ = name;
    self->seat_version_ = std::min(version, seat_max_version);
  } else if (is(wl_output_interface)) {
    self->add_output(name, version);
  }
}

// The listener holds the address of the WaylandOutput, so each one lives in its own allocation:
// outputs_ may grow or close a gap without moving it.
void WaylandConnection::add_output(uint32_t name, uint32_t version) {
  auto output = std::make_unique<WaylandOutput>();
  output->name = name;
  output->output =
      bind<wl_output>(registry_, name, wl_output_interface, std::min(version, output_max_version));
  wl_output_add_listener(output->output, listener_of<wl_output_listener>([](auto& listener) {
                           listener.geometry = on_output_geometry;
                           listener.mode = on_output_mode;
                           listener.done = on_output_done;
                           listener.scale = on_output_scale;
                         }),
                         output.get());
  outputs_.push_back(std::move(output));
}

// Only outputs are dropped when their global goes; the other members stay bound until the
// destructor. A pointer got from output_of or outputs may therefore dangle after any dispatch and
// should not be kept across one.
void WaylandConnection::on_global_remove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandConnection*>(data);
  auto& outputs = self->outputs_;
  const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                 [name](const auto& output) { return output->name == name; });
  if (gone == outputs.end()) return;
  // Destroying the proxy before the erase keeps a late scale event from writing to a freed
  // WaylandOutput.
  wl_output_destroy((*gone)->output);
  outputs.erase(gone);
}

// Reports the first lack only. The globals not tested here are optional, so users of their getters
// must expect null.
std::string WaylandConnection::missing_global() const {
  if (compositor_ == nullptr) return "the compositor offers no surfaces (wl_compositor)";
  if (wm_base_ == nullptr) return "the compositor offers no windows (xdg_wm_base)";
  if (shm_ == nullptr) return "the compositor offers no shared memory (wl_shm)";
  return {};
}

// Null for an output that is not in the list, such as one whose removal has already been handled.
const WaylandOutput* WaylandConnection::output_of(const wl_output* output) const {
  for (const auto& known : outputs_)
    if (known->output == output) return known.get();
  return nullptr;
}

// A timeout of 0 makes the poll return at once, and the negative descriptor leaves only the
// compositor's socket in it.
bool WaylandConnection::dispatch_waiting() {
  return wait(0, -1);
}

bool WaylandConnection::flush() {
  // A full socket (EAGAIN) is sent on at the next wait.
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

// Each successful prepare_read must be matched by one read_events or cancel_read, on the failing
// paths too, or a later read can block. True means only that the connection still works: the time
// may have run out or the wake descriptor turned readable, and the caller has to check which.
bool WaylandConnection::wait(int timeout_ms, int wake_descriptor) {
  // The standard reading sequence: events already queued are handled first, so that the poll
  // never sleeps on something that has arrived.
  while (wl_display_prepare_read(display_) != 0) {
    // prepare_read refuses while events are queued, so the queue is emptied and the call tried
    // again.
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  short socket_events = POLLIN;
  // Requests have to leave before the sleep, or the poll could wait for the answer to something
  // never sent.
  if (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return false;
    }
    // The socket is full, so the poll also ends when there is room to send the rest.
    socket_events |= POLLOUT;
  }
  pollfd waited[2] = {{wl_display_get_fd(display_), socket_events, 0},
                      {wake_descriptor, POLLIN, 0}};
  // A poll cut short by a signal returns -1, which takes the same path as nothing ready: the read
  // is cancelled and the connection is not counted as failed.
  const int ready = ::poll(waited, wake_descriptor >= 0 ? 2 : 1, timeout_ms);
  // An error or hang-up goes to the read as well, so that a lost connection comes out as a
  // failure.
  if (ready > 0 && (waited[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  if (ready > 0 && (waited[0].revents & POLLOUT) != 0 && !flush()) return false;
  // Reading only queues the events; their handlers run here, on_global_remove among them.
  return wl_display_dispatch_pending(display_) >= 0;
}

// Meaningful only after a failure, since any error other than EPROTO, even none, gives the last
// message. The interface may stay null when the library cannot tell which object was meant, hence
// the neutral wording.
std::string WaylandConnection::failure() const {
  const int error = wl_display_get_error(display_);
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    return std::string("the compositor refused a request on ") +
           (interface != nullptr ? interface->name : "an object") + " (error " +
           std::to_string(code) + ")";
  }
  return "the Wayland display went away";
}

}  // namespace vorella
