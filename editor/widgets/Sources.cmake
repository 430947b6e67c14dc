# Editor widgets: text widgets, knobs, buttons, meter slider, look-and-feel, meters.
list(APPEND CALDRINE_EDITOR_SOURCES)
