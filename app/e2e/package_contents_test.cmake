# Makes the tree's release archive with CPack in a folder of its own, lists
# it and checks what it holds: one archive named with the version, every
# file named here and nothing else, under one top folder named like the
# archive, and a launcher that is an executable.
#   cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DWORK=<folder>
#         -DVERSION=<x.y.z.w> -DSYSTEM=linux|win32 -P package_contents_test.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION ${VERSION} is not of four numbers")
endif()
set(ARCHIVE "tolvane-loader-${VERSION}-${SYSTEM}")
if(SYSTEM STREQUAL "win32")
  set(archive "${WORK}/${ARCHIVE}.zip")
  set(expected tolvane-loader.exe README.md)
else()
  set(archive "${WORK}/${ARCHIVE}.tar.gz")
  set(expected tolvane-loader tolvane-loader.desktop tolvane-loader.png README.md)
endif()
file(GLOB made LIST_DIRECTORIES false "${WORK}/*")
if(NOT made STREQUAL archive)
  message(FATAL_ERROR "cpack made\n  ${made}\nnot\n  ${archive}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${archive}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${archive}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
set(files)
foreach(entry IN LISTS entries)
  if(entry MATCHES "/$")
    continue()  # a folder
  endif()
  if(NOT entry MATCHES "^${ARCHIVE}/([^/]+)$")
    message(FATAL_ERROR "${entry} is not directly in the top folder ${ARCHIVE}/")
  endif()
  list(APPEND files "${CMAKE_MATCH_1}")
endforeach()
list(SORT files)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${archive} holds\n  ${files}\nnot\n  ${expected}")
endif()

# The launcher comes out of the archive as the executable that was built.
set(unpacked "${WORK}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}" WORKING_DIRECTORY "${unpacked}")
if(SYSTEM STREQUAL "win32")
  file(READ "${unpacked}/${ARCHIVE}/tolvane-loader.exe" head LIMIT 2 HEX)
  if(NOT head STREQUAL "4d5a")
    message(FATAL_ERROR "tolvane-loader.exe in the archive is no Windows executable")
  endif()
else()
  file(READ "${unpacked}/${ARCHIVE}/tolvane-loader" head LIMIT 4 HEX)
  if(NOT head STREQUAL "7f454c46")
    message(FATAL_ERROR "tolvane-loader in the archive is no ELF executable")
  endif()
  execute_process(COMMAND test -x "${unpacked}/${ARCHIVE}/tolvane-loader" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tolvane-loader in the archive cannot be run")
  endif()
endif()
message(STATUS "${archive}: ${files}")
