# GoogleTest for the 32-bit Windows build: Debian's source copy
# (/usr/src/googletest, package googletest) compiled with this toolchain, under
# the names find_package(GTest) gives, and the test programs run under wine
# in the build tree's own 32-bit prefix (see wine-run.sh).
if(TARGET GTest::gtest)
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)  # older googletest releases define no namespaced names
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    sh "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh" "${CMAKE_BINARY_DIR}/wine-prefix")
include(GoogleTest)
