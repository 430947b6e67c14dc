# Build-tree copies of installed JUCE headers with a change each; the installed
# files stay untouched. A text to change that is not found fails the configure
# (the JUCE version changed and the change must be looked at again).
#
#   - juce_audio_processors/format_types/juce_VST3Common.h, for every build: the
#     VST3 client's input set-up copies each bus's channel mapping (a
#     std::vector) by value on every process call, which allocates on the audio
#     thread; the copy takes a reference, as later JUCE versions do.
#   - juce_core/native/juce_win32_ComSmartPtr.h, for the 32-bit Windows build
#     only: on 32-bit MinGW, JUCE's COM helper swaps the compiler's __uuidof for
#     an emulation that does not compile in juce_gui_basics; the 64-bit MinGW
#     path (the compiler's own __uuidof) works on 32 bits as well.
#
# Runs at configure time because juce_add_module reads the module headers.
# Files are copied with their timestamps and a changed header is rewritten only
# when its text differs, so a re-configure rebuilds nothing.

set(CALDRINE_VST3_COMMON_HEADER juce_audio_processors/format_types/juce_VST3Common.h)

# Writes src_root/header with the text old replaced by new to dst_root/header.
function(caldrine_copy_juce_header_changed src_root dst_root header old new what)
  file(READ "${src_root}/${header}" text)
  string(FIND "${text}" "${old}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${src_root}/${header}: the ${what} to change was not found "
                        "(JUCE version changed?)")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")

  set(out "${dst_root}/${header}")
  set(current "")
  if(EXISTS "${out}")
    file(READ "${out}" current)
  endif()
  if(NOT current STREQUAL text)
    file(WRITE "${out}" "${text}")
  endif()
endfunction()

# The VST3 client's channel set-up without its per-block allocation, as
# dst_root/juce_audio_processors/format_types/juce_VST3Common.h.
function(caldrine_copy_vst3_common_header src_root dst_root)
  caldrine_copy_juce_header_changed("${src_root}" "${dst_root}" "${CALDRINE_VST3_COMMON_HEADER}"
    "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];"
    "per-block copy of the channel mapping")
endfunction()

# The whole module folder, both headers changed (the 32-bit Windows build).
function(caldrine_copy_juce_modules src dst)
  set(com_header juce_core/native/juce_win32_ComSmartPtr.h)
  file(COPY "${src}/" DESTINATION "${dst}"
       PATTERN juce_win32_ComSmartPtr.h EXCLUDE
       PATTERN juce_VST3Common.h EXCLUDE)
  caldrine_copy_juce_header_changed("${src}" "${dst}" "${com_header}"
    "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))"
    "#if (! defined (_MSC_VER) && ! defined (__uuidof))"
    "__uuidof condition")
  caldrine_copy_vst3_common_header("${src}" "${dst}")
endfunction()
