# The Windows player as a whole under wine64 (CTest label "wine-app"; ctest -L wine-app runs
# them). They exist when scripts/windows/build-deps.sh's library cache does: the first test builds
# the player and its installer with scripts/windows/build.sh into windows/ of this build folder
# (a failure there fails every test after it), the second installs it silently into a fresh
# prefix, and each check after that runs in a fresh copy of the installed prefix
# (tests/windows/wine_app.py says what each one checks).
# A sanitizer build's player is the Linux one: the Windows player is not built again there.
if(WIN32 OR TANDEMVUE_SANITIZERS)
  return()
endif()

execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/build-deps.sh --cache-dir
  RESULT_VARIABLE tv_cache_missing OUTPUT_QUIET ERROR_QUIET)
if(tv_cache_missing)
  message(STATUS "wine-app tests not added: no Windows library cache "
    "(bash scripts/windows/build-deps.sh builds it)")
  return()
endif()

find_program(TV_WINE_APP_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TV_WINE_APP_PYTHON)
  find_program(TV_WINE_APP_PYTHON NAMES python3 REQUIRED)
endif()
set(TV_WINE_APP_BUILD ${PROJECT_BINARY_DIR}/windows)
set(TV_WINE_APP_WORK ${PROJECT_BINARY_DIR}/wine-app)

# Four compilers, the slots the test takes from ctest -j.
cmake_host_system_information(RESULT tv_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(tv_cores GREATER 4)
  set(tv_cores 4)
endif()
add_test(NAME wine_app_build
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/build.sh ${TV_WINE_APP_BUILD})
set_tests_properties(wine_app_build PROPERTIES
  LABELS wine-app TIMEOUT 3600 FIXTURES_SETUP wine_app_built PROCESSORS ${tv_cores}
  ENVIRONMENT "TANDEMVUE_WINDOWS_JOBS=${tv_cores}")

set(tv_wine_app_command ${TV_WINE_APP_PYTHON} ${PROJECT_SOURCE_DIR}/tests/windows/wine_app.py)
set(tv_wine_app_args --build ${TV_WINE_APP_BUILD} --work ${TV_WINE_APP_WORK}
  --source ${PROJECT_SOURCE_DIR} --version ${PROJECT_VERSION})
add_test(NAME wine_app_install COMMAND ${tv_wine_app_command} install ${tv_wine_app_args})
set_tests_properties(wine_app_install PROPERTIES
  LABELS wine-app TIMEOUT 300 SKIP_RETURN_CODE 77 PROCESSORS 2
  FIXTURES_REQUIRED wine_app_built FIXTURES_SETUP wine_app_installed)

foreach(check start handoff scheme about cast stereo update uninstall online subtitles explorer
    pictures retry spatial)
  add_test(NAME wine_app_${check} COMMAND ${tv_wine_app_command} ${check} ${tv_wine_app_args})
  # Each runs the player on llvmpipe: two of them fill two cores.
  set_tests_properties(wine_app_${check} PROPERTIES
    LABELS wine-app TIMEOUT 240 SKIP_RETURN_CODE 77 PROCESSORS 2
    FIXTURES_REQUIRED "wine_app_built;wine_app_installed")
endforeach()
