# Host tests (label "host"): caldrine-host loads the built VST3 bundle as any host
# does; the test binary links the plug-in's shared code only to compute the values
# the bundle must show.
add_executable(host_tests
  ${CMAKE_CURRENT_LIST_DIR}/HostTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginTestHome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostTestMain.cpp)
target_include_directories(host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../plugin)
target_link_libraries(host_tests PRIVATE caldrine_plugin caldrine_test_support GTest::gtest)
target_compile_options(host_tests PRIVATE ${CALDRINE_WARNINGS})
target_compile_definitions(host_tests PRIVATE
  "CALDRINE_HOST_BIN=\"$<TARGET_FILE:caldrine_host>\""
  "CALDRINE_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:caldrine_plugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\""
  "CALDRINE_RENDER_BIN=\"$<TARGET_FILE:caldrine_render>\"")
add_dependencies(host_tests caldrine_host caldrine_plugin_VST3 caldrine_render)
gtest_discover_tests(host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS host)
