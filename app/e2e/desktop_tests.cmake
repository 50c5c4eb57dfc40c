# The desktop tests: the built launcher on real display servers started by
# each test (Xvfb bare and with openbox, weston headless), its captions read
# back from screenshots, and its installation for a user.
add_library(tolvane_test_desktop STATIC test_desktop.cpp)
target_include_directories(tolvane_test_desktop PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(tolvane_test_desktop PUBLIC
  TOLVANE_LAUNCHER="$<TARGET_FILE:tolvane-loader>"
  TOLVANE_RECORDER="$<TARGET_FILE:tolvane_e2e_recorder>"
  TOLVANE_PLUGIN_PATH="${CMAKE_CURRENT_BINARY_DIR}/plugins")

foreach(name wayland caption first_activation install)
  tolvane_add_test_executable(${name}_e2e_tests SOURCES ${name}_test.cpp
                              LIBRARIES tolvane_test_desktop)
  add_dependencies(${name}_e2e_tests tolvane-loader tolvane_e2e_recorder tolvane_e2e_driver)
endforeach()
target_compile_definitions(install_e2e_tests PRIVATE TOLVANE_CMAKE="${CMAKE_COMMAND}"
                           TOLVANE_BINARY_DIR="${CMAKE_BINARY_DIR}"
                           TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

