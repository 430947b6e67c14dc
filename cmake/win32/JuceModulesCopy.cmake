# A copy of the installed JUCE modules in the build tree, with one change:
# on 32-bit MinGW, JUCE's COM helper swaps the compiler's __uuidof for an
# emulation that does not compile in juce_gui_basics; the 64-bit MinGW path
# (the compiler's own __uuidof) works on 32 bits as well. The installed files
# stay untouched.
#
# Runs at configure time because juce_add_module reads the module headers.
# Files are copied with their timestamps and the changed header is rewritten
# only when its text differs, so a re-configure rebuilds nothing.

function(caldrine_copy_juce_modules src dst)
  set(com_header juce_core/native/juce_win32_ComSmartPtr.h)
  file(COPY "${src}/" DESTINATION "${dst}" PATTERN juce_win32_ComSmartPtr.h EXCLUDE)

  file(READ "${src}/${com_header}" text)
  set(old_condition "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))")
  set(new_condition "#if (! defined (_MSC_VER) && ! defined (__uuidof))")
  string(FIND "${text}" "${old_condition}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${src}/${com_header}: the __uuidof condition to change was not found "
                        "(JUCE version changed?)")
  endif()
  string(REPLACE "${old_condition}" "${new_condition}" text "${text}")

  set(out "${dst}/${com_header}")
  set(current "")
  if(EXISTS "${out}")
    file(READ "${out}" current)
  endif()
  if(NOT current STREQUAL text)
    file(WRITE "${out}" "${text}")
  endif()
endfunction()
