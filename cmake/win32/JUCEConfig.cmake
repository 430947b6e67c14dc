# JUCE for the 32-bit Windows cross build.
#
# Debian's JUCE package configuration refuses a 32-bit build, points at the
# modules unchanged and links libpng/libjpeg through the build machine's
# pkg-config. This configuration uses the same installed CMake helpers and the
# build machine's juceaide (it only runs on the build machine), but:
#   - a copy of the modules in the build tree (see JuceModulesCopy.cmake),
#   - libpng and libjpeg built for the target from Debian's source packages,
#     zlib from Debian's MinGW package (see ImageLibs.cmake).
# Found by find_package(JUCE CONFIG) through JUCE_DIR, which the toolchain
# file sets.

if(TARGET juce::juce_core)
  return()
endif()

file(GLOB _caldrine_juce_cmake_dirs LIST_DIRECTORIES true /usr/lib/*/cmake/JUCE-7.0.5)
list(GET _caldrine_juce_cmake_dirs 0 CALDRINE_JUCE_CMAKE_DIR)
if(NOT EXISTS "${CALDRINE_JUCE_CMAKE_DIR}/JUCEUtils.cmake")
  message(FATAL_ERROR "JUCE's CMake helpers not found (install juce-modules-source)")
endif()
file(GLOB _caldrine_juceaide /usr/lib/*/juce/juceaide)
list(GET _caldrine_juceaide 0 _caldrine_juceaide)
if(NOT TARGET juce::juceaide)
  add_executable(juce::juceaide IMPORTED)
  set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${_caldrine_juceaide}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/JuceModulesCopy.cmake")
caldrine_copy_juce_modules(/usr/share/juce/modules "${CMAKE_BINARY_DIR}/juce-modules")
set(JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules" CACHE INTERNAL "The path to JUCE modules")

include("${CALDRINE_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${CALDRINE_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(_juce_module
    juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_plugin_client juce_audio_processors juce_audio_utils juce_box2d
    juce_core juce_cryptography juce_data_structures juce_dsp juce_events
    juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_osc
    juce_product_unlocking juce_video)
  juce_add_module("${JUCE_MODULES_DIR}/${_juce_module}" ALIAS_NAMESPACE juce)
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/ImageLibs.cmake")
# The modules are compiled into each target that links them, so the
# libraries go on the module targets' interfaces.
target_link_libraries(juce_core INTERFACE caldrine_win32_zlib)
target_link_libraries(juce_graphics INTERFACE caldrine_win32_png caldrine_win32_jpeg caldrine_win32_zlib)

# The project's JUCE set-up links the image libraries through the name JUCE's
# helpers give them on Linux; in this build the same name carries the
# target's own builds of them.
if(NOT TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  add_library(juce::pkgconfig_JUCE_IMG_LINUX_DEPS INTERFACE IMPORTED GLOBAL)
  set_target_properties(juce::pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTIES
    INTERFACE_LINK_LIBRARIES "caldrine_win32_png;caldrine_win32_jpeg;caldrine_win32_zlib")
endif()

# Export names of the VST3 module, once the plug-in's targets exist.
include("${CMAKE_CURRENT_LIST_DIR}/Vst3Module.cmake")
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL caldrine_win32_vst3_exports)

set(JUCE_FOUND TRUE)
