# Cross build for 32-bit Windows with Debian's mingw-w64 compilers.
#   cmake -S . -B build-win32 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# The posix-threads variant is required: the win32-threads GCC has no
# std::mutex or std::thread, which JUCE uses throughout.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CALDRINE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${CALDRINE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALDRINE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${CALDRINE_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${CALDRINE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       ${CALDRINE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${CALDRINE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic instead of the x87 default: x87 keeps 80-bit intermediates
# (different results from the 64-bit build) and ignores the MXCSR
# flush-to-zero/denormals-are-zero bits the audio path sets around each block.
# _USE_MATH_DEFINES: M_PI and its kin, which MinGW's <math.h> hides in strict
# C++ mode (glibc offers them through g++'s default _GNU_SOURCE).
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D_USE_MATH_DEFINES")

# The module and the tools must load on a bare Windows: no libgcc, libstdc++
# or winpthread DLLs next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's JUCE package config declares itself 64-bit only; the project's own
# configuration finds the same modules and helpers for this build.
set(JUCE_DIR ${CMAKE_CURRENT_LIST_DIR}/win32 CACHE PATH "JUCE configuration for the 32-bit Windows build")
