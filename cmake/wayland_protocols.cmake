# The Wayland protocols beyond the core one, as wayland-scanner makes them from the XML that
# wayland-protocols installs: a header and the interface tables of each, in one C library.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (scripts/install-deps)")
endif()
enable_language(C)
set(VORELLA_PROTOCOLS_OUT ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${VORELLA_PROTOCOLS_OUT})
set(VORELLA_PROTOCOL_SOURCES)
# Each by its folder and file; looked for at every stage, since a protocol moves from unstable
# to staging to stable as wayland-protocols releases go.
foreach(protocol xdg-shell/xdg-shell viewporter/viewporter fractional-scale/fractional-scale-v1
        idle-inhibit/idle-inhibit-unstable-v1)
  get_filename_component(name ${protocol} NAME)
  unset(xml)
  foreach(stage stable staging unstable)
    if(NOT xml AND EXISTS ${WAYLAND_PROTOCOLS_DIR}/${stage}/${protocol}.xml)
      set(xml ${WAYLAND_PROTOCOLS_DIR}/${stage}/${protocol}.xml)
    endif()
  endforeach()
  if(NOT xml)
    message(FATAL_ERROR "wayland-protocols has no ${name}.xml in ${WAYLAND_PROTOCOLS_DIR}")
  endif()
  set(header ${VORELLA_PROTOCOLS_OUT}/${name}-client-protocol.h)
  set(code ${VORELLA_PROTOCOLS_OUT}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND VORELLA_PROTOCOL_SOURCES ${header} ${code})
endforeach()
add_library(vorella_wayland_protocols STATIC ${VORELLA_PROTOCOL_SOURCES})
# Generated code: the project's warnings are not its author's to fix.
set_target_properties(vorella_wayland_protocols PROPERTIES COMPILE_OPTIONS "-w")
target_include_directories(vorella_wayland_protocols SYSTEM PUBLIC ${VORELLA_PROTOCOLS_OUT})
target_link_libraries(vorella_wayland_protocols PUBLIC PkgConfig::WAYLAND)
