# tv_add_wine_test(NAME SOURCES ... [LIBS lib ...] [RESOURCES file.rc ...] [INCLUDES dir ...]
#                  [EXTRA_PROGRAMS file.cpp ...] [TIMEOUT s])
#
# Builds a Qt-free test program for Windows backends with mingw-w64 and runs it under wine64 as a
# CTest test with the label "wine" (ctest -L wine runs exactly these). SOURCES are relative to the
# calling folder or absolute; the folder itself, tests/common and the INCLUDES are on the include
# path; LIBS are Windows import libraries without "-l" (setupapi, dnsapi, crypt32...); RESOURCES
# are resource scripts compiled with windres and linked in. EXTRA_PROGRAMS are one-file programs
# the test starts (stand-ins for yt-dlp or an installer): each becomes <stem>.exe beside the test
# program, so the test finds it in its working directory. Adding a test for a new backend is one
# call, for example:
#
#   tv_add_wine_test(wine_data_protection SOURCES wine_data_protection.cpp
#                    ${PROJECT_SOURCE_DIR}/src/account/data_protection_win.cpp LIBS crypt32)
#
# The program exits 0 when every check passed. All wine tests of a run share one prefix in the
# build folder, and run in parallel: a test that writes the registry uses keys of its own. The
# fixture test wine_prefix makes or mends the prefix once, before any of them
# (scripts/run-wine-test.sh).
#
# Only Linux builds get these tests; a Windows build runs its backends for real.
if(WIN32)
  function(tv_add_wine_test)
  endfunction()
  return()
endif()

find_program(TV_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TV_MINGW_WINDRES x86_64-w64-mingw32-windres)
set(TV_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
set(TV_WINE_RUNNER ${PROJECT_SOURCE_DIR}/scripts/run-wine-test.sh)

function(tv_wine_prefix_fixture)
  get_property(done GLOBAL PROPERTY TV_WINE_FIXTURE_ADDED)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TV_WINE_FIXTURE_ADDED TRUE)
  add_test(NAME wine_prefix COMMAND ${TV_WINE_RUNNER} --prepare)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix LABELS wine TIMEOUT 180 SKIP_RETURN_CODE 77
    ENVIRONMENT "TANDEMVUE_WINEPREFIX=${TV_WINE_DIR}/prefix")
endfunction()

function(tv_add_wine_test name)
  cmake_parse_arguments(W "" "TIMEOUT" "SOURCES;LIBS;RESOURCES;INCLUDES;EXTRA_PROGRAMS" ${ARGN})
  tv_wine_prefix_fixture()
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 60)
  endif()
  # Every command below writes into this folder; Ninja makes the folders of its outputs, Unix
  # Makefiles does not, so each command makes it first.
  set(out ${TV_WINE_DIR}/${name})
  set(exe ${out}/${name}.exe)

  if(NOT TV_MINGW_CXX OR (W_RESOURCES AND NOT TV_MINGW_WINDRES))
    # Shows in the summary as not run (a failure under CI=true), never as passed.
    add_test(NAME ${name} COMMAND ${TV_WINE_RUNNER} --missing
      "x86_64-w64-mingw32-g++-posix or windres (scripts/install-deps.sh --test installs them)")
    set_tests_properties(${name} PROPERTIES LABELS wine SKIP_RETURN_CODE 77)
    return()
  endif()

  set(includes -I${CMAKE_CURRENT_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/tests/common)
  foreach(dir IN LISTS W_INCLUDES)
    list(APPEND includes -I${dir})
  endforeach()
  set(objects)
  foreach(src IN LISTS W_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(dir ${abs} DIRECTORY)
    get_filename_component(stem ${abs} NAME_WE)
    set(obj ${out}/${stem}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${TV_MINGW_CXX} -std=c++17 -Wall -Wextra -Werror -O1 -municode -I${dir} ${includes}
              -MD -MF ${obj}.d -c ${abs} -o ${obj}
      DEPENDS ${abs} DEPFILE ${obj}.d
      COMMENT "mingw-w64: compiling ${stem} for ${name}" VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  foreach(rc IN LISTS W_RESOURCES)
    get_filename_component(abs ${rc} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(dir ${abs} DIRECTORY)
    get_filename_component(stem ${abs} NAME_WE)
    set(obj ${out}/${stem}.res.o)
    # windres has no dependency output: the script and everything beside it count.
    file(GLOB rc_inputs ${dir}/*)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${TV_MINGW_WINDRES} -I${dir} -i ${abs} -o ${obj}
      DEPENDS ${rc_inputs}
      COMMENT "windres: ${stem} for ${name}" VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(libs)
  foreach(lib IN LISTS W_LIBS)
    list(APPEND libs -l${lib})
  endforeach()
  add_custom_command(OUTPUT ${exe}
    COMMAND ${TV_MINGW_CXX} -static -municode -o ${exe} ${objects} ${libs}
    DEPENDS ${objects}
    COMMENT "mingw-w64: linking ${name}.exe" VERBATIM)
  set(extras)
  foreach(src IN LISTS W_EXTRA_PROGRAMS)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(stem ${abs} NAME_WE)
    set(extra ${out}/${stem}.exe)
    add_custom_command(OUTPUT ${extra}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${TV_MINGW_CXX} -std=c++17 -Wall -Wextra -Werror -O1 -municode ${includes} -static
              -MD -MF ${extra}.d ${abs} -o ${extra}
      DEPENDS ${abs} DEPFILE ${extra}.d
      COMMENT "mingw-w64: building ${stem}.exe for ${name}" VERBATIM)
    list(APPEND extras ${extra})
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${exe} ${extras})

  add_test(NAME ${name} COMMAND ${TV_WINE_RUNNER} ${exe})
  set_tests_properties(${name} PROPERTIES
    LABELS wine TIMEOUT ${W_TIMEOUT} SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "TANDEMVUE_WINEPREFIX=${TV_WINE_DIR}/prefix")
endfunction()
