# Editor displays: damping responses, decay surface, time response, XY pad.
list(APPEND CALDRINE_EDITOR_SOURCES
  ${CALDRINE_EDITOR_FOLDER}/CdEqResp.cpp
  ${CALDRINE_EDITOR_FOLDER}/CdEqEarlyResp.cpp
  ${CALDRINE_EDITOR_FOLDER}/CdEqLateResp.cpp
  ${CALDRINE_EDITOR_FOLDER}/Cd6TimeResp.cpp
  ${CALDRINE_EDITOR_FOLDER}/EdrComp.cpp
  ${CALDRINE_EDITOR_FOLDER}/ProjectionCamera.cpp
  ${CALDRINE_EDITOR_FOLDER}/RvbCtlComp.cpp)
