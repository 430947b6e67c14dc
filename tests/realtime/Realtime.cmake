# Real-time tests (label "realtime"): the plug-in processor and the effect wrapper
# run automation scripts while the RTSan runtime checks the audio thread for
# allocation, locks and blocking calls. The runtime comes from Debian's
# libclang-rt-19-dev; it works with g++ when linked whole. Without it the
# configuration fails; a sanitizer build (which brings its own allocator) does
# not build the binary.
set(CALDRINE_RTSAN_RUNTIME "/usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.rtsan-x86_64.a"
    CACHE FILEPATH "RTSan runtime archive for the real-time tests")
if(CALDRINE_SANITIZE STREQUAL "" AND NOT EXISTS "${CALDRINE_RTSAN_RUNTIME}")
  message(FATAL_ERROR "RTSan runtime not found at ${CALDRINE_RTSAN_RUNTIME}: install libclang-rt-19-dev, "
                      "or point CALDRINE_RTSAN_RUNTIME at the archive")
endif()
if(CALDRINE_SANITIZE STREQUAL "")
  file(GLOB CALDRINE_REALTIME_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(realtime_tests ${CALDRINE_REALTIME_TESTS}
    ${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginTestHome.cpp)
  target_include_directories(realtime_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../plugin)
  target_link_libraries(realtime_tests PRIVATE caldrine_plugin caldrine_test_support GTest::gtest
    -Wl,--whole-archive "${CALDRINE_RTSAN_RUNTIME}" -Wl,--no-whole-archive
    pthread dl rt)
  # The allowed locks (RealtimeGuard.cpp): every call of pthread_mutex_lock and
  # pthread_mutex_unlock in the linked objects goes through the test's wrapper.
  target_link_options(realtime_tests PRIVATE
    -Wl,--wrap=pthread_mutex_lock -Wl,--wrap=pthread_mutex_unlock)
  target_compile_options(realtime_tests PRIVATE ${CALDRINE_WARNINGS})
  gtest_discover_tests(realtime_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS realtime)
endif()
