# Editor displays: damping responses, decay surface, time response, XY pad.
list(APPEND CALDRINE_EDITOR_SOURCES)
