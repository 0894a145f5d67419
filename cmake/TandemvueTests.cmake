# tv_add_test(NAME SOURCES ... LIBS ... [XVFB] [TIMEOUT s] [ENV VAR=value ...] [WRAPPER cmd ...])
#
# Registers a QtTest executable with CTest. Widget tests run on the offscreen platform;
# XVFB tests get an X server of their own (scripts/with-xvfb.sh) and the xcb platform, which
# OpenGL and libmpv need. WRAPPER runs the test through a script that starts the services it
# needs (a D-Bus bus, avahi-daemon, umockdev...).
# A test's TIMEOUT only catches one that hangs: its waits end as soon as what they wait for has
# happened. A loaded or two-core machine runs the suite several times slower than a quiet one
# with many cores, so every limit is given this many times over.
set(TANDEMVUE_TEST_TIMEOUT_FACTOR 3 CACHE STRING "How many times over each test's TIMEOUT is given")

function(tv_add_test name)
  cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  set(cmd)
  if(T_WRAPPER)
    list(APPEND cmd ${T_WRAPPER})
  endif()
  if(T_XVFB)
    list(APPEND cmd ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh)
  endif()
  add_test(NAME ${name} COMMAND ${cmd} $<TARGET_FILE:${name}> ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Sanitizer builds run several times slower (cmake/TandemvueSanitizers.cmake).
  math(EXPR T_TIMEOUT
       "${T_TIMEOUT} * ${TV_SANITIZER_TIMEOUT_FACTOR} * ${TANDEMVUE_TEST_TIMEOUT_FACTOR}")
  # The engine the build uses (cmake/TandemvueEngine.cmake): "system", or "bundled" with the
  # folder of its libraries and its ffmpeg and ffprobe.
  set(env "TANDEMVUE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TANDEMVUE_BUILD_DIR=${PROJECT_BINARY_DIR}"
    "TANDEMVUE_ENGINE=${TV_ENGINE}" "TANDEMVUE_ENGINE_DIR=${TV_ENGINE_DIR}")
  if(T_XVFB)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${T_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Windows backends run under wine: tv_add_wine_test. A sanitizer build checks this project's
# Linux code; the mingw-w64 programs are not instrumented, so it leaves them out.
if(TV_SANITIZER_LIST)
  function(tv_add_wine_test)
  endfunction()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/TandemvueWineTests.cmake)
endif()

# A test that cannot be built on this machine: registered all the same, so that ctest lists it as
# skipped with its reason instead of leaving it out unseen.
function(tv_add_unavailable_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"$0 not run: $1\"; exit 77" ${name} "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# Tests that show what the engine can do (both views of a two-view file, the engine's own
# libraries) carry the label "engine". scripts/test.sh runs them a second time in a build against
# the bundled engine (build-engine/), which builds only them: the target tv_engine_tests.
add_custom_target(tv_engine_tests)
function(tv_engine_test name)
  set_property(TEST ${name} APPEND PROPERTY LABELS engine)
  if(TARGET ${name})
    add_dependencies(tv_engine_tests ${name})
  endif()
endfunction()
