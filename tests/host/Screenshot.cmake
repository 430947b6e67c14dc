# Screenshot tests (label "screenshot"): caldrine-host opens the built bundle's
# editor in a real window, as a host does, and the pictures are checked against
# small golden images. They need an X display (scripts/test runs them under
# xvfb-run) and share it with the editor tests, one at a time.
add_executable(screenshot_tests
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginTestHome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostTestMain.cpp)
target_include_directories(screenshot_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../plugin)
target_link_libraries(screenshot_tests PRIVATE caldrine_plugin caldrine_test_support GTest::gtest)
target_compile_options(screenshot_tests PRIVATE ${CALDRINE_WARNINGS})
target_compile_definitions(screenshot_tests PRIVATE
  "CALDRINE_HOST_BIN=\"$<TARGET_FILE:caldrine_host>\""
  "CALDRINE_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:caldrine_plugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\""
  CALDRINE_SCREENSHOT_GUI_IMAGES="${CALDRINE_GUI_IMAGE_DIR}"
  CALDRINE_SCREENSHOT_GOLDEN="${PROJECT_SOURCE_DIR}/tests/host/golden"
  CALDRINE_SCREENSHOT_OUTPUT="${CMAKE_BINARY_DIR}/editor-test-output")
add_dependencies(screenshot_tests caldrine_host caldrine_plugin_VST3 caldrine_gui_images)
gtest_discover_tests(screenshot_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS screenshot RESOURCE_LOCK x_display)
