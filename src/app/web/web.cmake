# The browser site (make web): the show built with emscripten into build-web/site/.
# Included by the top-level CMakeLists.txt when configured with emscripten's toolchain.

# The same libraries as the Linux build, with the browser's platform and file service
# (src/platform/web/, whole in this build) in place of SDL's and the folder's.
set(VORELLA_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/app/web)
# The page, its script, service worker and manifest: the browser platform's own files.
set(VORELLA_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web)
set(VORELLA_SITE ${CMAKE_BINARY_DIR}/site)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web_data.cpp
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${CMAKE_SOURCE_DIR}/data/VORELLA.INI
          -DREAD_ME=${CMAKE_SOURCE_DIR}/data/READVRL.TXT -DOUTPUT=${CMAKE_BINARY_DIR}/web_data.cpp
          -P ${VORELLA_WEB_DIR}/embed_data.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/data/VORELLA.INI ${CMAKE_SOURCE_DIR}/data/READVRL.TXT
          ${VORELLA_WEB_DIR}/embed_data.cmake
  COMMENT "Building the read-me and the default settings into the page")

vorella_folder_library(vorella_app_web src/app/web FLOOR 8
                       LINKS vorella_show vorella_render_setup vorella_platform_web)
target_sources(vorella_platform_web PRIVATE ${CMAKE_BINARY_DIR}/web_data.cpp)
add_executable(vorella_web src/app/web/main.cpp)
target_link_libraries(vorella_web PRIVATE vorella_app_web)
# Every wait sleeps through ASYNCIFY.
target_link_options(vorella_web PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  # Pinned at the stack the page has always run on: newer releases default to 64 KiB. The
  # name TOTAL_STACK is the one that old and new releases both know.
  -sTOTAL_STACK=5242880
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  # What the page's own JavaScript and the EM_JS calls take from the runtime. Newer releases
  # leave out every helper not named here; the older ones take these names as well.
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString,HEAPU8,HEAP32
)
set_target_properties(vorella_web PROPERTIES
  OUTPUT_NAME vorella
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${VORELLA_SITE})

# The page's own files beside the program: the page, its service worker and its manifest.
set(VORELLA_PAGE_FILES index.html sw.js manifest.webmanifest)
foreach(file ${VORELLA_PAGE_FILES})
  add_custom_command(TARGET vorella_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORELLA_PAGE_DIR}/${file} ${VORELLA_SITE}/${file}
    COMMENT "Copying ${file}")
  set_property(TARGET vorella_web APPEND PROPERTY LINK_DEPENDS ${VORELLA_PAGE_DIR}/${file})
endforeach()
