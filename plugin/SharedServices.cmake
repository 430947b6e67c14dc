# The configuration object's JUCE-based sources: the shared services (log and
# preset-change broadcaster), the folder and file functions, the product and
# build strings. Plugin.cmake adds them to the plug-in's shared code.
set(CALDRINE_SHARED_SERVICES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Cd6ProcessorConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cd6PresetChangeMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JuceLogHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProductInfo.cpp)
