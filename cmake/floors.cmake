# The floors of plain code, the same on Linux, in the browser and in the fuzz build. Each
# library is a folder of src/ on the floor it names, and links only folders below it
# (cmake/folder_library.cmake).

# 1: run errors, end signals, byte readers, file descriptors.
vorella_folder_library(vorella_base src/base FLOOR 1)
# 2: machine state and the PC key table, the file interface and its Linux implementation, the
# show's shared state.
vorella_folder_library(vorella_machine src/machine FLOOR 2 LINKS vorella_base)
vorella_folder_library(vorella_files src/files FLOOR 2 LINKS vorella_base)
vorella_folder_library(vorella_state src/state FLOOR 2 LINKS vorella_base)
if(NOT EMSCRIPTEN)
  vorella_folder_library(vorella_files_posix src/files/posix FLOOR 2 LINKS vorella_files)
endif()
# 3: the device seam and services; the picture maths that platforms share.
vorella_folder_library(vorella_device src/device FLOOR 3 LINKS vorella_machine vorella_files)
vorella_folder_library(vorella_picture src/device/picture FLOOR 3 LINKS vorella_machine)
# 4: platforms. The browser's builds whole only with emscripten; elsewhere its plain parts,
# the key names and the page's query, build alone for the unit tests.
vorella_folder_library(vorella_platform_virtual src/platform/virtual FLOOR 4 LINKS vorella_device)
if(EMSCRIPTEN)
  vorella_folder_library(vorella_platform_web src/platform/web FLOOR 4
                         LINKS vorella_device vorella_picture)
else()
  vorella_folder_library(vorella_platform_web src/platform/web FLOOR 4
                         LINKS vorella_device vorella_picture
                         SOURCES page_query.cpp web_keys.cpp)
endif()
# 5: the program's ends; the render set-up of vorella-render and the page.
vorella_folder_library(vorella_program src/program FLOOR 5 LINKS vorella_device)
vorella_folder_library(vorella_render_setup src/render_setup FLOOR 5
                       LINKS vorella_platform_virtual)
# 6: the screens and the settings, siblings.
vorella_folder_library(vorella_screens src/screens FLOOR 6
                       LINKS vorella_program vorella_files vorella_state)
vorella_folder_library(vorella_settings src/settings FLOOR 6
                       LINKS vorella_program vorella_files vorella_state)
# 7: the star cycle.
vorella_folder_library(vorella_show src/show FLOOR 7 LINKS vorella_screens vorella_settings)
