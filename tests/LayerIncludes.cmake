# Fails when a layer includes a header of a layer above it: the DSP sees neither the processor,
# the editor nor the framework's event, graphics or plug-in modules; the preset files see only the
# framework's core; the processor sees nothing of the editor; the scenes' pixel kernels see nothing
# of the framework or the rest of the program.
# Run as: cmake -DSOURCE_DIR=<source> -P LayerIncludes.cmake
set(rules
    "dsp|processor/|editor/|juce_events|juce_graphics|juce_gui_|juce_data_structures|juce_audio_processors|juce_audio_utils|juce_audio_devices"
    "presets|processor/|editor/|dsp/|juce_events|juce_graphics|juce_gui_|juce_audio_processors"
    "processor|editor/"
    "editor/raster|juce|processor/|dsp/|scenes/")
set(violations "")
foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(POP_FRONT parts layer)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            foreach(forbidden IN LISTS parts)
                string(FIND "${line}" "${forbidden}" at)
                if(NOT at EQUAL -1)
                    string(APPEND violations "\n  ${file}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "Headers included from a layer above:${violations}")
endif()
