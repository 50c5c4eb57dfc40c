# Source selection by file name, so that a folder needs no list of its own:
#   *_test.cpp          tests, built into the folder's test executable
#   *_posix*.cpp        only on Linux;  *_win32*.cpp  only on Windows
#   *_qt*.cpp           only with the Qt back end

function(tolvane_select_platform out_var)
  set(kept)
  foreach(file IN LISTS ARGN)
    get_filename_component(name "${file}" NAME)
    if(WIN32 AND (name MATCHES "_posix" OR name MATCHES "_qt"))
      continue()
    elseif(NOT WIN32 AND name MATCHES "_win32")
      continue()
    endif()
    list(APPEND kept "${file}")
  endforeach()
  set(${out_var} ${kept} PARENT_SCOPE)
endfunction()

# The folder's own sources (not tests) for this platform.
function(tolvane_folder_sources out_var)
  file(GLOB all CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER all EXCLUDE REGEX "_test\\.cpp$")
  tolvane_select_platform(kept ${all})
  set(${out_var} ${kept} PARENT_SCOPE)
endfunction()

# The folder's tests for this platform.
function(tolvane_folder_tests out_var)
  file(GLOB all CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  tolvane_select_platform(kept ${all})
  set(${out_var} ${kept} PARENT_SCOPE)
endfunction()
