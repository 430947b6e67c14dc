# The VST3 plug-in: JUCE's VST3 client layer over the processor of this folder.
#
# caldrine_plugin is the plug-in's shared code (a static library): the processor,
# the host parameters, the preferences, the shared services and the editor. The
# VST3 bundle links it, and so do the render tool, the test host's tests, the
# processor tests and the editor tests, so that every test runs the shipped code.

# The JUCE set-up (caldrine_juce); guarded, so the top level may include it too.
include(${PROJECT_SOURCE_DIR}/cmake/Juce.cmake)

juce_add_plugin(caldrine_plugin
  PRODUCT_NAME "Caldrine 6"
  PLUGIN_NAME "Caldrine 6"
  DESCRIPTION "Caldrine 6"
  VERSION 6.15
  COMPANY_NAME "Zentravo"
  # No website and no e-mail: the product has neither yet, and hosts show what the
  # module's factory names (JUCE leaves both empty when they are not given).
  PLUGIN_MANUFACTURER_CODE Zntv
  PLUGIN_CODE ZCD6
  FORMATS VST3
  VST3_CATEGORIES Fx Reverb
  IS_SYNTH FALSE
  # With MIDI input JUCE's VST3 layer would add 2080 MIDI controller parameters.
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE)

set(CALDRINE_PLUGIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ZtProcessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cd6Processor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZtParameter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZtPrefsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserPresetFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZtPresetMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZtPluginPresetMgr.cpp)

# The configuration object's shared services (log, preset-change broadcaster,
# folders) need JUCE; their file list lives beside their sources.
include(${CMAKE_CURRENT_LIST_DIR}/SharedServices.cmake)

target_sources(caldrine_plugin PRIVATE
  ${CALDRINE_PLUGIN_SOURCES}
  ${CALDRINE_SHARED_SERVICES_SOURCES})
target_include_directories(caldrine_plugin PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# The editor's sources join the same shared code; editor/CMakeLists.txt lists them.
add_subdirectory(${PROJECT_SOURCE_DIR}/editor ${CMAKE_BINARY_DIR}/editor)
target_link_libraries(caldrine_plugin PUBLIC caldrine_juce caldrine_engine caldrine_presets)
# The About window's logo, compiled in.
target_link_libraries(caldrine_plugin PRIVATE caldrine_resources)
target_compile_options(caldrine_plugin PRIVATE ${CALDRINE_WARNINGS})
# What the start-up log line says this module was built for.
target_compile_definitions(caldrine_plugin PRIVATE
  CALDRINE_BUILD_PLATFORM="${CMAKE_SYSTEM_NAME}"
  CALDRINE_BUILD_TYPE="$<IF:$<BOOL:$<CONFIG>>,$<CONFIG>,unspecified>")

# The wrapper target compiles JUCE's own VST3 client sources: JUCE's warnings are
# silenced there. The bundle exports what the VST3 layer exports on Linux
# (GetPluginFactory, ModuleEntry, ModuleExit) and nothing of the static code in it.
target_compile_options(caldrine_plugin_VST3 PRIVATE -w)
# The changed juce_VST3Common.h is found before the installed one.
if(CALDRINE_VST3_CLIENT_HEADERS)
  target_include_directories(caldrine_plugin_VST3 BEFORE PRIVATE "${CALDRINE_VST3_CLIENT_HEADERS}")
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(caldrine_plugin_VST3 PRIVATE
    "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/Vst3Exports.map")
  set_property(TARGET caldrine_plugin_VST3 APPEND PROPERTY
    LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Vst3Exports.map)
endif()

# The bundle folder ("Caldrine 6.vst3"): the host tests and the install step use
# $<GENEX_EVAL:$<TARGET_PROPERTY:caldrine_plugin_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>.
