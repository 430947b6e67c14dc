# The 32-bit Windows VST3 module's exports, applied to the bundle target once
# the plug-in's CMake files have created it (a deferred call at the end of the
# top directory, scheduled by this build's JUCE configuration).
#
# JUCE's VST3 layer marks GetPluginFactory, InitDll and ExitDll for export; on
# 32-bit Windows the stdcall factory function would go out only as
# "GetPluginFactory@0", a name no host asks for. The module definition file
# gives the factory's two names; the SDK's export attribute is emptied in the
# wrapper's sources so the decorated linker name does not appear beside them.

function(caldrine_win32_vst3_exports)
  if(NOT TARGET caldrine_plugin_VST3)
    message(FATAL_ERROR "caldrine_plugin_VST3 was not created: the Windows module would lack its exports")
  endif()
  set(def "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3Module.def")
  target_link_options(caldrine_plugin_VST3 PRIVATE "${def}")
  set_property(TARGET caldrine_plugin_VST3 APPEND PROPERTY LINK_DEPENDS "${def}")
  target_compile_options(caldrine_plugin_VST3 PRIVATE
    -include "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3NoSdkExport.h")
endfunction()

