# The compiler of the fuzz tree (preset fuzz): a clang whose libFuzzer
# runtime is installed, found rather than named, since its name carries the
# version that the system's packages bring (scripts/install-deps.sh installs
# one with its runtime). CMAKE_CXX_COMPILER, or CXX, chooses one by hand;
# otherwise the first of clang++ and the versioned clang++-N on PATH, newest
# first, whose runtime folder holds libFuzzer.
if(CMAKE_CXX_COMPILER OR DEFINED ENV{CXX})
  return()
endif()

set(candidates clang++)
string(REPLACE ":" ";" path_folders "$ENV{PATH}")
foreach(folder IN LISTS path_folders)
  file(GLOB versioned LIST_DIRECTORIES false "${folder}/clang++-[0-9]*")
  foreach(program IN LISTS versioned)
    get_filename_component(name ${program} NAME)
    if(name MATCHES "^clang\\+\\+-[0-9]+$")
      list(APPEND versioned_names ${name})
    endif()
  endforeach()
endforeach()
if(versioned_names)
  list(REMOVE_DUPLICATES versioned_names)
  list(SORT versioned_names COMPARE NATURAL ORDER DESCENDING)
  list(APPEND candidates ${versioned_names})
endif()

foreach(name IN LISTS candidates)
  find_program(candidate_path ${name} NO_CACHE)
  if(NOT candidate_path)
    continue()
  endif()
  execute_process(COMMAND ${candidate_path} --print-runtime-dir
                  OUTPUT_VARIABLE runtime_folder OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE asked ERROR_QUIET)
  file(GLOB fuzzer_runtime "${runtime_folder}/libclang_rt.fuzzer*.a")
  if(asked EQUAL 0 AND fuzzer_runtime)
    set(CMAKE_CXX_COMPILER ${candidate_path} CACHE FILEPATH "The clang of the fuzz targets")
    return()
  endif()
  unset(candidate_path)
endforeach()
message(FATAL_ERROR "No clang with libFuzzer found on PATH (tried ${candidates}): "
                    "scripts/install-deps.sh test installs one")
