# The floors of plain code, the same on Linux, in the browser and in the fuzz build. Each
# library is a folder of src/ and links only folders below it (cmake/folder_library.cmake).

# 1: run errors, end signals, byte readers, file descriptors.
vorella_folder_library(vorella_base src/base)
# 2: machine state, the file interface and its Linux implementation, the show's shared state.
vorella_folder_library(vorella_machine src/machine LINKS vorella_base)
vorella_folder_library(vorella_files src/files LINKS vorella_base)
vorella_folder_library(vorella_state src/state LINKS vorella_base)
if(NOT EMSCRIPTEN)
  vorella_folder_library(vorella_files_posix src/files/posix LINKS vorella_files)
endif()
# 3: the device seam and services; the picture maths that platforms share.
vorella_folder_library(vorella_device src/device LINKS vorella_machine vorella_files)
vorella_folder_library(vorella_picture src/device/picture LINKS vorella_machine)
# 4: platforms. The browser's builds whole only with emscripten; elsewhere its plain parts,
# the key names and the page's query, build alone for the unit tests.
vorella_folder_library(vorella_platform_virtual src/platform/virtual LINKS vorella_device)
if(EMSCRIPTEN)
  vorella_folder_library(vorella_platform_web src/platform/web LINKS vorella_device vorella_picture)
else()
  vorella_folder_library(vorella_platform_web src/platform/web
                         LINKS vorella_device vorella_picture
                         SOURCES page_query.cpp web_keys.cpp)
endif()
# 5: the program's ends; the render set-up of vorella-render and the page.
vorella_folder_library(vorella_program src/program LINKS vorella_device)
vorella_folder_library(vorella_render_setup src/render_setup LINKS vorella_platform_virtual)
# 6: the screens and the settings, siblings.
vorella_folder_library(vorella_screens src/screens LINKS vorella_program vorella_files vorella_state)
vorella_folder_library(vorella_settings src/settings LINKS vorella_program vorella_files vorella_state)
# 7: the star cycle.
vorella_folder_library(vorella_show src/show LINKS vorella_screens vorella_settings)
