# One library per folder, on a numbered floor: its sources are the folder's own .cpp files (a
# main.cpp belongs to the program built beside it), and it links only the folder libraries it
# names. The floors are the rule, kept twice over:
# - at configure time, a library may link only libraries on lower floors; on its own floor only
#   the folder it lies in and the siblings it names; a folder inside another is on its floor;
# - at build time, the compiler sees of src/ only the headers of the library's own folder and of
#   the folders it links (a tree of links of its own, its include directory), and every file of
#   the folder is checked before the library builds (cmake/check_includes.cmake), so that an
#   include of a folder it does not link fails the build, however it is written.
get_filename_component(VORELLA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VORELLA_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
add_custom_target(vorella_include_checks ALL)

# Fails unless the library on FLOOR may link LINK: a lower floor, the folder it lies in, or a
# sibling it names.
function(vorella_check_link name folder floor link siblings)
  get_target_property(link_floor ${link} VORELLA_FLOOR)
  if(NOT link_floor)
    message(FATAL_ERROR "${name} links ${link}, which is not a folder library defined below it")
  endif()
  get_target_property(link_folder ${link} VORELLA_FOLDER)
  if(link_floor GREATER floor)
    message(FATAL_ERROR "${name} (floor ${floor}) links ${link}, which is on floor ${link_floor}")
  endif()
  string(FIND "${folder}/" "${link_folder}/" inside)
  if(link_floor EQUAL floor AND NOT inside EQUAL 0 AND NOT link IN_LIST siblings)
    message(FATAL_ERROR "${name} links ${link} on its own floor ${floor}: a sideways step that "
                        "it does not name as a sibling")
  endif()
endfunction()

# Fails unless FOLDER is on the floor of every folder library that it lies in or that lies in it.
function(vorella_check_nesting name folder floor)
  get_property(placed GLOBAL PROPERTY VORELLA_FOLDER_FLOORS)
  foreach(entry IN LISTS placed)
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 other_folder)
    list(GET entry 1 other_floor)
    string(FIND "${folder}/" "${other_folder}/" folder_inside)
    string(FIND "${other_folder}/" "${folder}/" other_inside)
    if((folder_inside EQUAL 0 OR other_inside EQUAL 0) AND NOT other_floor EQUAL floor)
      message(FATAL_ERROR "${name}: ${folder}/ is on floor ${floor} but nests with "
                          "${other_folder}/ on floor ${other_floor}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VORELLA_FOLDER_FLOORS "${folder}=${floor}")
endfunction()

# vorella_folder_library(NAME FOLDER FLOOR n [LINKS library...] [SIBLINGS library...]
#                        [EXTERNAL target...] [SOURCES file...])
# SIBLINGS names the libraries of LINKS on the same floor that are not the folder it lies in.
# SOURCES names the folder's .cpp files that this build compiles, where it cannot compile all of
# them; every file is checked all the same.
function(vorella_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FLOOR" "LINKS;SIBLINGS;EXTERNAL;SOURCES")
  if(NOT arg_FLOOR MATCHES "^[1-9]$")
    message(FATAL_ERROR "${name} names no FLOOR (1 to 9)")
  endif()
  foreach(link IN LISTS arg_LINKS)
    vorella_check_link(${name} ${folder} ${arg_FLOOR} ${link} "${arg_SIBLINGS}")
  endforeach()
  vorella_check_nesting(${name} ${folder} ${arg_FLOOR})

  if(arg_SOURCES)
    list(TRANSFORM arg_SOURCES PREPEND ${VORELLA_ROOT}/${folder}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${VORELLA_ROOT}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${VORELLA_ROOT}/${folder}/*.h)
  file(GLOB checked CONFIGURE_DEPENDS ${VORELLA_ROOT}/${folder}/*.cpp)
  list(APPEND checked ${headers})
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()

  # The folder's headers by their paths under src/, for this library and whatever links it.
  set(view ${CMAKE_BINARY_DIR}/include-views/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  if(folder MATCHES "^src/")
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH under_src ${VORELLA_ROOT}/src ${header})
      get_filename_component(header_folder ${view}/${under_src} DIRECTORY)
      file(MAKE_DIRECTORY ${header_folder})
      file(CREATE_LINK ${header} ${view}/${under_src} SYMBOLIC)
    endforeach()
  endif()
  target_include_directories(${name} ${scope} ${view})
  target_link_libraries(${name} ${scope} ${arg_LINKS} ${arg_EXTERNAL})

  # The folders this one may include: its own and, through each link, everything below.
  set(allowed ${folder})
  foreach(link IN LISTS arg_LINKS)
    get_target_property(below ${link} VORELLA_ALLOWED_FOLDERS)
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${name} PROPERTIES VORELLA_ALLOWED_FOLDERS "${allowed}"
                                           VORELLA_FLOOR ${arg_FLOOR} VORELLA_FOLDER ${folder})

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
