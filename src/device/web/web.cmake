# The browser site (make web): the show built with emscripten into build-web/site/.
# Included by the top-level CMakeLists.txt when configured with emscripten's toolchain.

# The same plain code as the Linux build, with the page's file service in place of the
# folder's.
get_target_property(vorella_web_core_sources vorella_core SOURCES)
list(REMOVE_ITEM vorella_web_core_sources src/device/file.cpp src/device/file_replace.cpp
     src/device/streamed_file.cpp src/device/output_file.cpp)
set_target_properties(vorella_core PROPERTIES EXCLUDE_FROM_ALL ON)

set(VORELLA_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/device/web)
set(VORELLA_SITE ${CMAKE_BINARY_DIR}/site)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web_data.cpp
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${CMAKE_SOURCE_DIR}/data/VORELLA.INI
          -DREAD_ME=${CMAKE_SOURCE_DIR}/data/READVRL.TXT -DOUTPUT=${CMAKE_BINARY_DIR}/web_data.cpp
          -P ${VORELLA_WEB_DIR}/embed_data.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/data/VORELLA.INI ${CMAKE_SOURCE_DIR}/data/READVRL.TXT
          ${VORELLA_WEB_DIR}/embed_data.cmake
  COMMENT "Building the read-me and the default settings into the page")

add_executable(vorella_web
  src/web_main.cpp
  ${vorella_web_core_sources}
  src/device/web/page_query.cpp
  src/device/web/web_file.cpp
  src/device/web/web_keys.cpp
  src/device/web/web_page.cpp
  src/device/web/web_picture.cpp
  src/device/web/web_platform.cpp
  src/device/web/web_storage.cpp
  ${CMAKE_BINARY_DIR}/web_data.cpp
  tools/render/render_options.cpp
  tools/render/render_run.cpp
)
target_include_directories(vorella_web PRIVATE src tools)
# ProgramEnd and the run errors are exceptions; every wait sleeps through ASYNCIFY.
target_compile_options(vorella_web PRIVATE -fexceptions)
target_link_options(vorella_web PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=[]
)
set_target_properties(vorella_web PROPERTIES
  OUTPUT_NAME vorella
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${VORELLA_SITE})

add_custom_command(TARGET vorella_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORELLA_WEB_DIR}/index.html ${VORELLA_SITE}/index.html
  COMMENT "Copying the page")
set_property(TARGET vorella_web APPEND PROPERTY LINK_DEPENDS ${VORELLA_WEB_DIR}/index.html)
