# Editor menu bar: bypass, undo, A/B, copy, preset stepping, preset and tools menus.
list(APPEND CALDRINE_EDITOR_SOURCES
  ${CALDRINE_EDITOR_FOLDER}/ZtPluginMenuBar.cpp)
