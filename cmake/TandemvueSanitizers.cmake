# Sanitizer and fuzzing builds of the project's own code and tests.
#
#   -DTANDEMVUE_SANITIZERS=address,undefined   ASan + UBSan (leak checking on)
#   -DTANDEMVUE_SANITIZERS=thread              TSan
#   -DTANDEMVUE_FUZZ=ON                         libFuzzer targets under fuzz/ (clang only); without
#                                               a sanitizer list they get address,undefined
#
# The flags go to every target of this project (libraries, the player, tests, benchmarks); Qt,
# libmpv and the system libraries stay as Debian built them. Tests get the runtime options and
# the suppression files of tests/sanitizers/ through their environment, and longer time limits.
set(TANDEMVUE_SANITIZERS "" CACHE STRING
  "Sanitizers for the project's own code and tests, a list such as address,undefined or thread")
option(TANDEMVUE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(TANDEMVUE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TANDEMVUE_FUZZ=ON needs clang with libFuzzer (Debian: clang-14 "
      "libclang-rt-14-dev); configure with CC=clang-14 CXX=clang++-14")
  endif()
  if(TANDEMVUE_SANITIZERS STREQUAL "")
    set(TANDEMVUE_SANITIZERS "address,undefined" CACHE STRING
      "Sanitizers for the project's own code and tests, a list such as address,undefined or thread"
      FORCE)
  endif()
endif()

# Accept "address,undefined", "address;undefined" and spaces.
string(REPLACE ";" "," tv_sanitizers "${TANDEMVUE_SANITIZERS}")
string(REPLACE " " "" tv_sanitizers "${tv_sanitizers}")
set(TV_SANITIZER_LIST "")
if(NOT tv_sanitizers STREQUAL "")
  string(REPLACE "," ";" TV_SANITIZER_LIST "${tv_sanitizers}")
endif()
set(TV_SANITIZER_KNOWN address undefined thread leak)
foreach(s IN LISTS TV_SANITIZER_LIST)
  if(NOT s IN_LIST TV_SANITIZER_KNOWN)
    message(FATAL_ERROR "TANDEMVUE_SANITIZERS: unknown sanitizer '${s}' (known: address, "
      "undefined, thread, leak)")
  endif()
endforeach()
if("thread" IN_LIST TV_SANITIZER_LIST AND ("address" IN_LIST TV_SANITIZER_LIST OR
                                           "leak" IN_LIST TV_SANITIZER_LIST))
  message(FATAL_ERROR "TANDEMVUE_SANITIZERS: thread cannot be combined with address or leak")
endif()
if(TANDEMVUE_FUZZ AND "thread" IN_LIST TV_SANITIZER_LIST)
  message(FATAL_ERROR "TANDEMVUE_FUZZ=ON works with address and undefined, not with thread")
endif()

if(TV_SANITIZER_LIST)
  set(tv_flags -fsanitize=${tv_sanitizers} -fno-omit-frame-pointer -g)
  if("undefined" IN_LIST TV_SANITIZER_LIST)
    # A report is a failure: the test stops there with its stack instead of scrolling past.
    list(APPEND tv_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${tv_flags})
  add_link_options(-fsanitize=${tv_sanitizers})
  message(STATUS "Sanitizers: ${tv_sanitizers}")
endif()
if(TANDEMVUE_FUZZ)
  # Coverage feedback in everything the fuzz targets call; only they link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Runtime options for every test of this build (set by tv_apply_sanitizer_test_settings).
set(TV_SANITIZER_TEST_ENV "")
set(TV_SANITIZER_TIMEOUT_FACTOR 1)
set(tv_supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
if("address" IN_LIST TV_SANITIZER_LIST)
  # verify_asan_link_order=0: umockdev-wrapper preloads its library ahead of the program.
  # No log_path: umockdev's preload library crashes when ASan writes its log to a file.
  list(APPEND TV_SANITIZER_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:detect_odr_violation=0:abort_on_error=0:print_suppressions=0"
    "LSAN_OPTIONS=suppressions=${tv_supp}/lsan.supp:print_suppressions=0")
  # Mesa's DRI driver is unloaded before the leak check runs, which then cannot name it: the X
  # tests preload it (scripts/with-xvfb.sh) so that its suppression matches.
  find_file(TV_MESA_DRI_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri /usr/lib64/dri NO_DEFAULT_PATH)
  if(TV_MESA_DRI_DRIVER)
    list(APPEND TV_SANITIZER_TEST_ENV "TV_SANITIZER_GL_DRIVER=${TV_MESA_DRI_DRIVER}")
  endif()
  set(TV_SANITIZER_TIMEOUT_FACTOR 3)
endif()
if("undefined" IN_LIST TV_SANITIZER_LIST)
  list(APPEND TV_SANITIZER_TEST_ENV
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${tv_supp}/ubsan.supp")
endif()
if("thread" IN_LIST TV_SANITIZER_LIST)
  list(APPEND TV_SANITIZER_TEST_ENV
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${tv_supp}/tsan.supp")
  set(TV_SANITIZER_TIMEOUT_FACTOR 5)
endif()

# Gives every test of the build the runtime options. Called once, from a folder added last
# (tests/sanitizers): its CTest file is read after every other folder's, so tests added with plain
# add_test in any folder get them too. Time limits are stretched in tv_add_test.
function(tv_apply_sanitizer_test_settings)
  if(NOT TV_SANITIZER_LIST)
    return()
  endif()
  set(all "")
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
    list(APPEND all ${tests})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  set(mods "")
  foreach(entry IN LISTS TV_SANITIZER_TEST_ENV)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} var)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${entry}" ${eq} -1 value)
    list(APPEND mods "${var}=set:${value}")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_test_settings.cmake)
  set(text "# Written by cmake/TandemvueSanitizers.cmake\n")
  foreach(t IN LISTS all)
    string(APPEND text "set_tests_properties([=[${t}]=] PROPERTIES ENVIRONMENT_MODIFICATION [=[${mods}]=])\n")
  endforeach()
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
