#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct zwp_idle_inhibit_manager_v1;

namespace vorella {

// An output of the compositor, as far as the show needs it: its whole scale.
struct WaylandOutput {
  wl_output* output = nullptr;
  uint32_t name = 0;
  int32_t scale = 1;
};

// The connection to the compositor and the globals it offers. Every wait polls the
// compositor's socket together with a descriptor that an end signal makes readable, so that
// the signal cuts it short.
class WaylandConnection {
 public:
  // The connection with its globals, or null with the reason.
  static std::unique_ptr<WaylandConnection> connect(std::string& reason);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Why a compositor cannot show the show: a global it must have and lacks. Empty when none.
  std::string missing_global() const;

  // Handles what the compositor has sent, without waiting. False once the connection failed.
  bool dispatch_waiting();
  // Waits until the compositor sends something, the descriptor turns readable or the time is
  // up (-1: no limit), and handles what came. False once the connection failed.
  bool wait(int timeout_ms, int wake_descriptor);
  // Sends what is queued; false once the connection failed.
  bool flush();
  // Why the connection failed, in words.
  std::string failure() const;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  uint32_t compositor_version() const { return compositor_version_; }
  wl_shm* shm() const { return shm_; }
  wl_subcompositor* subcompositor() const { return subcompositor_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  wp_fractional_scale_manager_v1* fractional_scale() const { return fractional_scale_; }
  zwp_idle_inhibit_manager_v1* idle_inhibit() const { return idle_inhibit_; }
  // The first seat (the one whose keyboard a desktop session has), bound by its user so that
  // its first events find their listener: the global's name (0: none) and the version to bind.
  wl_registry* registry() const { return registry_; }
  uint32_t seat_name() const { return seat_name_; }
  uint32_t seat_version() const { return seat_version_; }
  // The outputs in the order the compositor offered them.
  const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }
  const WaylandOutput* output_of(const wl_output* output) const;

 private:
  explicit WaylandConnection(wl_display* display) : display_(display) {}
  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, uint32_t name);
  void add_output(uint32_t name, uint32_t version);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositor_version_ = 0;
  wl_shm* shm_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_ = nullptr;
  zwp_idle_inhibit_manager_v1* idle_inhibit_ = nullptr;
  uint32_t seat_name_ = 0;
  uint32_t seat_version_ = 0;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
};

}  // namespace vorella
