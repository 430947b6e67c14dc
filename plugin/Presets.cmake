# Preset records, the user preset text format, the factory presets and the edit
# interface: no JUCE, so the preset tests and the fuzz target link just this.
add_library(caldrine_presets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PresetRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp)
target_include_directories(caldrine_presets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(caldrine_presets PUBLIC caldrine_engine)
target_compile_options(caldrine_presets PRIVATE ${CALDRINE_WARNINGS})
