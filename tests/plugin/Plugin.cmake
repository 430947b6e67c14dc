# Processor, host parameter and preferences tests (label "plugin"). They link the
# plug-in's shared code, exactly what the VST3 bundle runs. The test main points
# HOME (and XDG_CONFIG_HOME) at a fresh temporary folder, so the per-user
# settings folder of the machine is never touched.
file(GLOB CALDRINE_PLUGIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(plugin_tests ${CALDRINE_PLUGIN_TESTS})
target_link_libraries(plugin_tests PRIVATE caldrine_plugin caldrine_test_support GTest::gtest)
target_compile_options(plugin_tests PRIVATE ${CALDRINE_WARNINGS})
gtest_discover_tests(plugin_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS plugin)
