# Editor windows: preset manager, rename, Save As, About, preferences.
list(APPEND CALDRINE_EDITOR_SOURCES)
