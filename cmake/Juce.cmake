include_guard(GLOBAL)
# JUCE: found as an installed package (Debian's juce-modules-source), never fetched.
# Its version file accepts only the exact version.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

# The VST3 client compiles against a build-tree copy of juce_VST3Common.h that
# allocates nothing per block (see JuceModulesCopy.cmake). The 32-bit Windows
# build copies all modules and changes the header there; elsewhere only that
# header is copied, into a folder the client target searches first.
include(${CMAKE_CURRENT_LIST_DIR}/win32/JuceModulesCopy.cmake)
if(NOT EXISTS "${JUCE_MODULES_DIR}/${CALDRINE_VST3_COMMON_HEADER}")
  message(FATAL_ERROR "${JUCE_MODULES_DIR}/${CALDRINE_VST3_COMMON_HEADER} not found")
endif()
if(NOT JUCE_MODULES_DIR STREQUAL "${CMAKE_BINARY_DIR}/juce-modules")
  set(CALDRINE_VST3_CLIENT_HEADERS "${CMAKE_BINARY_DIR}/juce-vst3-client")
  caldrine_copy_vst3_common_header("${JUCE_MODULES_DIR}" "${CALDRINE_VST3_CLIENT_HEADERS}")
endif()

# Settings every JUCE translation unit of the project must agree on: the module
# sources, the plug-in's shared code, the VST3 wrapper, the tools and the tests.
# The distribution strips JUCE's bundled FLAC and Ogg Vorbis codecs (without the
# two codec switches the link fails), and nothing here uses a web view or curl.
set(CALDRINE_JUCE_DEFINITIONS
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  # The test host loads the built bundle through JUCE's VST3 hosting classes. With
  # hosting compiled in, the plug-in wrapper includes the VST3 SDK's headers only
  # and shares the SDK implementation compiled here, so both can live in one library.
  JUCE_PLUGINHOST_VST3=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# The JUCE modules compiled once, shared by the plug-in's shared code, the render
# tool, the test host and the JUCE-based tests.
add_library(caldrine_juce STATIC)
target_link_libraries(caldrine_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)
target_compile_definitions(caldrine_juce PUBLIC ${CALDRINE_JUCE_DEFINITIONS})

# The modules are linked privately (their sources must compile here only, not again
# in every user); their definitions (JUCE_MODULE_AVAILABLE_*, NDEBUG, LINUX) and
# include folders are passed on. The module folder is a system folder for users, so
# JUCE's headers do not trip the project's own warning flags.
target_compile_definitions(caldrine_juce INTERFACE
  $<TARGET_PROPERTY:caldrine_juce,COMPILE_DEFINITIONS>)
target_include_directories(caldrine_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:caldrine_juce,INCLUDE_DIRECTORIES>)
target_compile_features(caldrine_juce PUBLIC cxx_std_17)

# The link dependencies the module targets would have given each user (zlib, rt,
# dl, pthread, freetype, atomics), without the modules themselves: a module target
# carries its sources, and linking one again would compile JUCE into every user.
# The distribution replaces JUCE's bundled PNG and JPEG code by the system's.
function(_caldrine_juce_link_deps target out_var)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  set(result)
  if(deps)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(dep_sources ${dep} INTERFACE_JUCE_MODULE_SOURCES)
        if(dep_sources)
          _caldrine_juce_link_deps(${dep} sub)
          list(APPEND result ${sub})
        else()
          list(APPEND result ${dep})
        endif()
      else()
        list(APPEND result ${dep})
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES result)
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

set(_caldrine_juce_deps)
foreach(module IN ITEMS juce_audio_formats juce_audio_processors juce_gui_extra)
  _caldrine_juce_link_deps(${module} module_deps)
  list(APPEND _caldrine_juce_deps ${module_deps})
endforeach()
list(REMOVE_DUPLICATES _caldrine_juce_deps)
target_link_libraries(caldrine_juce PUBLIC ${_caldrine_juce_deps} juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's own warnings are silenced at its own target only.
target_compile_options(caldrine_juce PRIVATE -w)
set_target_properties(caldrine_juce PROPERTIES
  POSITION_INDEPENDENT_CODE TRUE
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN TRUE)
