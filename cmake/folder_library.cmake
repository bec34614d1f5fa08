# One library per folder: its sources are the folder's own .cpp files (a main.cpp belongs to the
# program built beside it), and it links only the folder libraries it names, all on lower
# floors. Every file of the folder is checked before the library builds, so that an include of
# a folder it does not link (a climb, or a sideways step) fails the build, headers too.
get_filename_component(VORELLA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VORELLA_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
add_custom_target(vorella_include_checks ALL)

# vorella_folder_library(NAME FOLDER [LINKS library...] [EXTERNAL target...] [SOURCES file...])
# SOURCES names the folder's .cpp files that this build compiles, where it cannot compile all of
# them; every file is checked all the same.
function(vorella_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINKS;EXTERNAL;SOURCES")
  if(arg_SOURCES)
    list(TRANSFORM arg_SOURCES PREPEND ${VORELLA_ROOT}/${folder}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${VORELLA_ROOT}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  endif()
  file(GLOB checked CONFIGURE_DEPENDS ${VORELLA_ROOT}/${folder}/*.h
       ${VORELLA_ROOT}/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${VORELLA_ROOT}/src)
  target_link_libraries(${name} ${scope} ${arg_LINKS} ${arg_EXTERNAL})

  # The folders this one may include: its own and, through each link, everything below.
  set(allowed ${folder})
  foreach(link IN LISTS arg_LINKS)
    get_target_property(below ${link} VORELLA_ALLOWED_FOLDERS)
    if(NOT below)
      message(FATAL_ERROR "${name} links ${link}, which is not a folder library defined below it")
    endif()
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${name} PROPERTIES VORELLA_ALLOWED_FOLDERS "${allowed}")
  set_property(GLOBAL APPEND PROPERTY VORELLA_FOLDER_CHECKS "${folder}=${allowed}")

  set(stamp ${CMAKE_BINARY_DIR}/include-checks/${name}.checked)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include-checks)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${VORELLA_ROOT} -DFOLDER=${folder}
            "-DALLOWED=${allowed}" -P ${VORELLA_CHECK_INCLUDES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${VORELLA_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${folder}/" VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(vorella_include_checks ${name}_includes)
  if(sources)
    add_dependencies(${name} ${name}_includes)
  endif()
endfunction()
