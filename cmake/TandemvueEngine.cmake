# The engine under the player: libmpv and the FFmpeg the player's own libav code (the stereo probe,
# the subtitle feed) uses. Both always come from one place, never mixed:
#   system   the system's libmpv and FFmpeg (Debian 12: libmpv 0.35, FFmpeg 5.1)
#   bundled  the engine scripts/engine/build-engine.sh builds into a cache outside the checkout
#            (FFmpeg 7.1, libplacebo, libmpv 0.40: both views of a two-view HEVC file), or the
#            folder TANDEMVUE_ENGINE_DIR names; the program finds it by its RUNPATH
#   auto     bundled when that cache is there, else system
# The Windows build takes its engine from the cross-built library cache (scripts/windows/).
#
# Sets TV_ENGINE (system or bundled) and, when bundled, TV_ENGINE_DIR and TV_ENGINE_LIBDIR. Include
# it before any pkg_check_modules of mpv or libav*.
set(TANDEMVUE_ENGINE "system" CACHE STRING "The engine under the player: auto, system or bundled")
set_property(CACHE TANDEMVUE_ENGINE PROPERTY STRINGS auto system bundled)
set(TANDEMVUE_ENGINE_DIR "" CACHE PATH
  "The bundled engine's folder (empty: the cache of scripts/engine/build-engine.sh)")

set(TV_ENGINE system)
set(TV_ENGINE_DIR "")
set(TV_ENGINE_LIBDIR "")
if(NOT TANDEMVUE_ENGINE MATCHES "^(auto|system|bundled)$")
  message(FATAL_ERROR "TANDEMVUE_ENGINE is '${TANDEMVUE_ENGINE}'; it must be auto, system or bundled")
endif()
if(NOT WIN32 AND NOT TANDEMVUE_ENGINE STREQUAL "system")
  set(engine_script ${PROJECT_SOURCE_DIR}/scripts/engine/build-engine.sh)
  # A changed build script means another cache: look again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${engine_script}
    ${PROJECT_SOURCE_DIR}/scripts/debian-sources.sh)
  if(TANDEMVUE_ENGINE_DIR)
    set(engine_dir ${TANDEMVUE_ENGINE_DIR})
  else()
    execute_process(COMMAND bash ${engine_script} --cache-dir
      OUTPUT_VARIABLE engine_dir ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE engine_missing)
    if(engine_missing)
      set(engine_dir "")
    endif()
  endif()
  if(engine_dir AND EXISTS ${engine_dir}/lib/pkgconfig/mpv.pc)
    set(TV_ENGINE bundled)
    set(TV_ENGINE_DIR ${engine_dir})
  elseif(TANDEMVUE_ENGINE STREQUAL "bundled")
    if(TANDEMVUE_ENGINE_DIR)
      message(FATAL_ERROR "TANDEMVUE_ENGINE_DIR (${TANDEMVUE_ENGINE_DIR}) holds no engine "
        "(no lib/pkgconfig/mpv.pc)")
    endif()
    message(FATAL_ERROR "TANDEMVUE_ENGINE is bundled but there is no engine cache for this "
      "checkout; build it: bash scripts/install-deps.sh --engine && bash "
      "scripts/engine/build-engine.sh")
  endif()
endif()

if(TV_ENGINE STREQUAL "bundled")
  set(TV_ENGINE_LIBDIR ${TV_ENGINE_DIR}/lib)
  # Its pkg-config files come first, so that libmpv and every libav* resolve there.
  if(DEFINED ENV{PKG_CONFIG_PATH} AND NOT "$ENV{PKG_CONFIG_PATH}" STREQUAL "")
    set(ENV{PKG_CONFIG_PATH} "${TV_ENGINE_LIBDIR}/pkgconfig:$ENV{PKG_CONFIG_PATH}")
  else()
    set(ENV{PKG_CONFIG_PATH} "${TV_ENGINE_LIBDIR}/pkgconfig")
  endif()
  list(APPEND CMAKE_BUILD_RPATH ${TV_ENGINE_LIBDIR})
  message(STATUS "Engine: bundled, ${TV_ENGINE_DIR}")
else()
  message(STATUS "Engine: the system's")
endif()

# pkg_check_modules keeps what it found in the cache; after a change of engine every module is
# looked up again, so that no libav* of the other engine stays behind.
if(NOT "${TV_ENGINE}|${TV_ENGINE_DIR}" STREQUAL "${TV_ENGINE_LAST_CHOICE}")
  get_cmake_property(cached_variables CACHE_VARIABLES)
  foreach(variable IN LISTS cached_variables)
    if(variable MATCHES "^(__pkg_config_checked_|pkgcfg_lib_)")
      unset(${variable} CACHE)
    endif()
  endforeach()
endif()

# The engine's libraries as pkg-config finds them (the folders look them up the same way), checked
# to come from one engine.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv>=2.0)
pkg_check_modules(TV_ENGINE_LIBAV REQUIRED libavformat libavcodec libavutil libswscale)
if(TV_ENGINE STREQUAL "bundled")
  foreach(library IN LISTS MPV_LINK_LIBRARIES TV_ENGINE_LIBAV_LINK_LIBRARIES)
    if(library MATCHES "/lib(mpv|av[a-z]*|sw[a-z]*)\\.so$" AND
       NOT library MATCHES "^${TV_ENGINE_LIBDIR}/")
      message(FATAL_ERROR "the bundled engine's ${library} resolves outside ${TV_ENGINE_LIBDIR}")
    endif()
  endforeach()
endif()
# Kept only once the libraries were found and checked: a failed run looks them up again.
set(TV_ENGINE_LAST_CHOICE "${TV_ENGINE}|${TV_ENGINE_DIR}" CACHE INTERNAL "")
message(STATUS "Engine: libmpv ${MPV_VERSION}, libavcodec ${TV_ENGINE_LIBAV_libavcodec_VERSION}")
