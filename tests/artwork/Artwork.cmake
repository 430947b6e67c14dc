# The generator's images (label "tools"): sizes and frame grids, the test-mode
# colours decoded frame by frame, repeatable output and the committed logo.
add_executable(artwork_tests ${CMAKE_CURRENT_LIST_DIR}/ArtworkTest.cpp)
target_link_libraries(artwork_tests PRIVATE caldrine_artgen_core GTest::gtest_main)
target_compile_definitions(artwork_tests PRIVATE
  CALDRINE_COMMITTED_LOGO="${PROJECT_SOURCE_DIR}/resources/Caldrine6Logo.png")
target_compile_options(artwork_tests PRIVATE ${CALDRINE_WARNINGS})
gtest_discover_tests(artwork_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS tools)
