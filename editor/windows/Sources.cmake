# Editor windows: preset manager, rename, Save As, About, preferences.
list(APPEND CALDRINE_EDITOR_SOURCES
  ${CALDRINE_EDITOR_FOLDER}/AboutDialog.cpp
  ${CALDRINE_EDITOR_FOLDER}/ModalWindows.cpp
  ${CALDRINE_EDITOR_FOLDER}/PresetMgrWindow.cpp
  ${CALDRINE_EDITOR_FOLDER}/PresetSaving.cpp
  ${CALDRINE_EDITOR_FOLDER}/RenameDialog.cpp
  ${CALDRINE_EDITOR_FOLDER}/SaveAsDialog.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtPrefsDialog.cpp)
