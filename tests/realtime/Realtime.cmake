# Real-time tests (label "realtime"): the plug-in processor, the effect wrapper
# and the built bundle's VST3 process call run automation scripts while the
# RTSan runtime checks the audio thread for allocation, locks and blocking calls. The runtime comes from Debian's
# libclang-rt-19-dev; it works with g++ when linked whole. Without it (or in a
# sanitizer build, which brings its own allocator) the binary is not built.
set(CALDRINE_RTSAN_RUNTIME "/usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.rtsan-x86_64.a"
    CACHE FILEPATH "RTSan runtime archive for the real-time tests")
if(EXISTS "${CALDRINE_RTSAN_RUNTIME}" AND CALDRINE_SANITIZE STREQUAL "" AND TARGET caldrine_plugin)
  file(GLOB CALDRINE_REALTIME_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  # The bundle test loads the built bundle with the small host's loader.
  add_executable(realtime_tests ${CALDRINE_REALTIME_TESTS}
    ${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginTestHome.cpp
    ${PROJECT_SOURCE_DIR}/tools/host/HostPlugin.cpp)
  target_include_directories(realtime_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/../plugin
    ${CMAKE_CURRENT_LIST_DIR}/../engine
    ${PROJECT_SOURCE_DIR}/tools/host)
  target_compile_definitions(realtime_tests PRIVATE
    "CALDRINE_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:caldrine_plugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\"")
  add_dependencies(realtime_tests caldrine_plugin_VST3)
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
