# Editor widgets: text widgets, knobs, buttons, meter slider, look-and-feel, meters.
list(APPEND CALDRINE_EDITOR_SOURCES
  ${CALDRINE_EDITOR_FOLDER}/ZtBackgroundImageComponent.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtEditText.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtImageButton.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtImageStripComponent.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtLookAndFeel.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtMeterBar.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtMeterSlider.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtMeterVal.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtPeakText.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtSlider.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtStaticText.cpp
  ${CALDRINE_EDITOR_FOLDER}/ZtStaticTextPopupCtl.cpp)
