# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64), the whole
# program against the static Qt for Windows that tools/build-qt-windows.sh builds:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DTESS_QT_WINDOWS="$(tools/build-qt-windows.sh | tail -1)"
# or the core and the command line without Qt: -DTESS_CORE_ONLY=ON instead of TESS_QT_WINDOWS.
# Programs are linked statically, so they run under Wine (or on Windows) with no DLL beside them;
# ctest runs them through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)

# The posix thread model has std::thread and std::mutex; Debian's default (win32) has not.
find_program(CMAKE_C_COMPILER NAMES ${_mingw}-gcc-posix ${_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw}-g++-posix ${_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(TESS_QT_WINDOWS "" CACHE PATH "Install folder of the static Qt for Windows")
if(TESS_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESS_QT_WINDOWS})
  # moc, rcc and uic are this machine's: the same Qt version, built for Linux.
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESS_QT_WINDOWS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TESS_WINE NAMES wine64 wine)
if(TESS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESS_WINE})
endif()
