# Preset records, text format, converters and factory presets: label "presets".
file(GLOB CALDRINE_PRESET_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(preset_tests ${CALDRINE_PRESET_TESTS})
target_link_libraries(preset_tests PRIVATE caldrine_presets caldrine_engine GTest::gtest_main)
target_compile_options(preset_tests PRIVATE ${CALDRINE_WARNINGS})
gtest_discover_tests(preset_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS presets)
