# zlib, libpng and libjpeg for the 32-bit Windows build, as static libraries.
# The installed JUCE is set up to take all three from the system; Debian has
# a MinGW zlib but no MinGW libpng or libjpeg, so those two are built here
# from Debian's own source packages, inside the build tree, at configure time
# (once: a stamp per library records the source version and options).
#
# Targets: caldrine_win32_zlib, caldrine_win32_png, caldrine_win32_jpeg.

set(CALDRINE_WIN32_DEPS_DIR "${CMAKE_BINARY_DIR}/win32-deps")
set(CALDRINE_WIN32_SOURCES_DIR "${CALDRINE_WIN32_DEPS_DIR}/src" CACHE PATH
    "Unpacked source packages of libpng (png/) and libjpeg (jpeg/)")
set(_prefix "${CALDRINE_WIN32_DEPS_DIR}/install")

set(_zlib_a "${CMAKE_FIND_ROOT_PATH}/lib/libz.a")
if(NOT EXISTS "${_zlib_a}")
  message(FATAL_ERROR "${_zlib_a} missing: install libz-mingw-w64-dev")
endif()

if(NOT EXISTS "${CALDRINE_WIN32_SOURCES_DIR}/png/.unpacked" OR
   NOT EXISTS "${CALDRINE_WIN32_SOURCES_DIR}/jpeg/.unpacked")
  execute_process(
    COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/fetch-image-sources.sh" "${CALDRINE_WIN32_SOURCES_DIR}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fetching the libpng/libjpeg source packages failed")
  endif()
endif()

# Configure, build and install one library with this build's toolchain.
function(_caldrine_build_dep name)
  set(src "${CALDRINE_WIN32_SOURCES_DIR}/${name}")
  set(bin "${CALDRINE_WIN32_DEPS_DIR}/build-${name}")
  file(STRINGS "${src}/.unpacked" version LIMIT_COUNT 1)
  set(signature "${version};${ARGN};${CMAKE_C_COMPILER}")
  set(stamp "${CALDRINE_WIN32_DEPS_DIR}/${name}.stamp")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" old)
    if(old STREQUAL signature)
      return()
    endif()
  endif()
  message(STATUS "Building ${name} for the target (${version})")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G "${CMAKE_GENERATOR}"
            "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
            -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_INSTALL_PREFIX=${_prefix}"
            "-DCMAKE_INSTALL_LIBDIR=${_prefix}/lib"
            -DCMAKE_POLICY_DEFAULT_CMP0077=NEW
            ${ARGN}
    OUTPUT_FILE "${CALDRINE_WIN32_DEPS_DIR}/${name}-configure.log"
    ERROR_FILE "${CALDRINE_WIN32_DEPS_DIR}/${name}-configure.log"
    RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" --build "${bin}" --target install
      OUTPUT_FILE "${CALDRINE_WIN32_DEPS_DIR}/${name}-build.log"
      ERROR_FILE "${CALDRINE_WIN32_DEPS_DIR}/${name}-build.log"
      RESULT_VARIABLE rc)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building ${name} failed: see ${CALDRINE_WIN32_DEPS_DIR}/${name}-*.log")
  endif()
  file(WRITE "${stamp}" "${signature}")
endfunction()

file(MAKE_DIRECTORY "${CALDRINE_WIN32_DEPS_DIR}")
# No SIMD (it needs nasm and only speeds up decoding), no TurboJPEG API.
_caldrine_build_dep(jpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF
                         -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF)
_caldrine_build_dep(png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
                        -DPNG_EXECUTABLES=OFF "-DZLIB_LIBRARY=${_zlib_a}"
                        "-DZLIB_INCLUDE_DIR=${CMAKE_FIND_ROOT_PATH}/include")

# Two fixes to the installed libjpeg headers, which JUCE's reader includes
# inside a namespace of its own and with JPEG_INTERNALS defined:
#  - jpeglib.h then includes jpegint.h, which the install leaves out;
#  - the Windows jconfig.h skips its `boolean` typedef when the Windows
#    headers (rpcndr.h) came first, as they do in JUCE, leaving the namespace
#    without the name that JUCE imports from it. Same type, so declaring it
#    again in the namespace is harmless.
configure_file("${CALDRINE_WIN32_SOURCES_DIR}/jpeg/jpegint.h" "${_prefix}/include/jpegint.h" COPYONLY)
file(READ "${_prefix}/include/jconfig.h" _jconfig)
string(REGEX REPLACE "#ifndef __RPCNDR_H__[^\n]*\ntypedef unsigned char boolean;\n#endif"
       "typedef unsigned char boolean;" _jconfig_fixed "${_jconfig}")
if(NOT _jconfig_fixed STREQUAL _jconfig)
  file(WRITE "${_prefix}/include/jconfig.h" "${_jconfig_fixed}")
endif()

add_library(caldrine_win32_zlib STATIC IMPORTED GLOBAL)
set_target_properties(caldrine_win32_zlib PROPERTIES IMPORTED_LOCATION "${_zlib_a}")

file(GLOB _png_a "${_prefix}/lib/libpng16*.a")
list(GET _png_a 0 _png_a)
add_library(caldrine_win32_png STATIC IMPORTED GLOBAL)
set_target_properties(caldrine_win32_png PROPERTIES
  IMPORTED_LOCATION "${_png_a}"
  INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include"
  INTERFACE_LINK_LIBRARIES caldrine_win32_zlib)

add_library(caldrine_win32_jpeg STATIC IMPORTED GLOBAL)
set_target_properties(caldrine_win32_jpeg PROPERTIES
  IMPORTED_LOCATION "${_prefix}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_prefix}/include")
