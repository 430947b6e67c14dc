# Editor tests (label "editor"): image strips, bitmap fonts, the editor base and,
# in real windows, the widgets and displays. They link the plug-in's shared code,
# exactly what the VST3 bundle runs, and need an X display: scripts/test runs them
# under xvfb-run. The test main points HOME at a fresh temporary folder.
#
# They share that display, its pointer and its keyboard focus, so they run one at
# a time (RESOURCE_LOCK); tests of other labels still run beside them.
#
# Every .cpp below this folder (sub-folders included) is part of the binary.
file(GLOB_RECURSE CALDRINE_EDITOR_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(editor_tests ${CALDRINE_EDITOR_TESTS} ${PROJECT_SOURCE_DIR}/tests/plugin/PluginTestHome.cpp
               ${PROJECT_SOURCE_DIR}/tools/common/XDisplaySetup.cpp)
target_include_directories(editor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/plugin
                           ${PROJECT_SOURCE_DIR}/tools/common)
find_package(X11 REQUIRED)
# Xtst: the host-window tests send real key and button events through the server.
if(NOT X11_XTest_FOUND)
  message(FATAL_ERROR "the editor tests need the X test extension's library (libxtst-dev)")
endif()
target_link_libraries(editor_tests PRIVATE caldrine_plugin caldrine_test_support GTest::gtest X11::X11 X11::Xtst)
target_compile_options(editor_tests PRIVATE ${CALDRINE_WARNINGS})
# Where the tests write the PNGs they render (screenshots to look at), the
# folders of the generated images, and the displays' golden images (source tree).
target_compile_definitions(editor_tests PRIVATE
  CALDRINE_EDITOR_TEST_OUTPUT="${CMAKE_BINARY_DIR}/editor-test-output"
  CALDRINE_EDITOR_TEST_GUI_IMAGES="${CALDRINE_GUI_IMAGE_DIR}"
  CALDRINE_EDITOR_TEST_GUI_TESTMODE_IMAGES="${CALDRINE_GUI_TESTMODE_DIR}"
  CALDRINE_EDITOR_TEST_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/displays/golden")
# The generated images the tests load (real and test-mode), and the decoder of
# the test-mode colours.
add_dependencies(editor_tests caldrine_gui_images caldrine_gui_images_testmode)
target_include_directories(editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/artgen)
gtest_discover_tests(editor_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS editor RESOURCE_LOCK x_display)
