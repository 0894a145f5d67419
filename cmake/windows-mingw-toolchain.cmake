# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads), against the libraries
# scripts/windows/build-deps.sh puts into its cache folder. That folder comes from the cache
# variable TANDEMVUE_WINDOWS_PREFIX or, failing that, the environment variable of the same name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TV_MINGW_TRIPLE}-windres)

if(NOT TANDEMVUE_WINDOWS_PREFIX AND DEFINED ENV{TANDEMVUE_WINDOWS_PREFIX})
  set(TANDEMVUE_WINDOWS_PREFIX "$ENV{TANDEMVUE_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again; they need the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TANDEMVUE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TV_MINGW_TRIPLE} ${TANDEMVUE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only Windows libraries: the cache's, then mingw-w64's own (zlib).
if(TANDEMVUE_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR}
    "${TANDEMVUE_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${TV_MINGW_TRIPLE}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
