# Build conventions shared by every module.
#
# Headless game library: every module that makes up the game itself (rules, pieces, input matching, the options
# record, resources, the score table, effect data) is added with cubelune_headless_library. Such a target may link
# only other headless targets and plain libraries (bzip2, tinyxml2); tests/headless_check.sh verifies that no
# SDL, GL, OpenAL, FLTK or curl header or library reaches it.
# Platform modules (window, renderer, audio, menus, dialog, HTTP) use cubelune_platform_library.

find_package(Threads REQUIRED)

set(CUBELUNE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

if(CUBELUNE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

define_property(GLOBAL PROPERTY CUBELUNE_HEADLESS_TARGETS BRIEF_DOCS "headless targets" FULL_DOCS "headless targets")
define_property(GLOBAL PROPERTY CUBELUNE_HEADLESS_BINARIES BRIEF_DOCS "headless programs" FULL_DOCS "headless programs")

function(_cubelune_common target)
  target_compile_options(${target} PRIVATE ${CUBELUNE_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
endfunction()

# cubelune_headless_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
function(cubelune_headless_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _cubelune_common(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY CUBELUNE_HEADLESS_TARGETS ${name})
endfunction()

# cubelune_platform_library(NAME SOURCES ... DEPS ...): may use SDL, GL, OpenAL, FLTK, curl.
function(cubelune_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _cubelune_common(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# cubelune_platform_half(NAME SOURCES ... DEPS ...): a headless module's platform files (its *_fltk or *_curl
# files) as a second library beside the module's own. Left out of the headless-only configuration.
function(cubelune_platform_half name)
  if(CUBELUNE_HEADLESS_ONLY)
    return()
  endif()
  cubelune_platform_library(${name} ${ARGN})
endfunction()

# cubelune_headless_program(NAME SOURCES ... DEPS ...): an executable that must stay free of platform libraries
# (the simulator, headless tests); the headless check runs ldd on it.
function(cubelune_headless_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _cubelune_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY CUBELUNE_HEADLESS_BINARIES ${name})
endfunction()

# cubelune_test(NAME SOURCES ... DEPS ... [HEADLESS]): a GoogleTest executable whose tests CTest lists one by one.
function(cubelune_test name)
  cmake_parse_arguments(ARG "HEADLESS" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _cubelune_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE CUBELUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CUBELUNE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
  if(ARG_HEADLESS)
    set_property(GLOBAL APPEND PROPERTY CUBELUNE_HEADLESS_BINARIES ${name})
  endif()
endfunction()

# cubelune_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program (not run by CTest).
function(cubelune_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _cubelune_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE CUBELUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CUBELUNE_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
