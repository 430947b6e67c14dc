# Editor base: the editor's base class, image strips, bitmap fonts, the image list.
list(APPEND CALDRINE_EDITOR_SOURCES
  ${CALDRINE_EDITOR_FOLDER}/BitmapFont.cpp
  ${CALDRINE_EDITOR_FOLDER}/ImageStrip.cpp
  ${CALDRINE_EDITOR_FOLDER}/ToolkitRequests.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtEditor.cpp)
