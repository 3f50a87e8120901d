# The framework's headers (and GoogleTest's, for the tests) compiled once per kind of target rather
# than parsed again in every source file above the DSP layer.
#
# A compiler takes a precompiled header only when it was made with the same code-generation
# settings: static libraries are built position-independent, programs as position-independent
# executables. So there is one header for each kind, each made by an object library of its own
# (nothing to link), and each target reuses its kind's:
#   telleran_precompile(<target> LIBRARY | PROGRAM | TEST)
# The DSP and processor layers and the products' single source files do without.
option(TELLERAN_PRECOMPILED_HEADERS "Compile the framework's headers once for all our targets" ON)

set(telleran_framework_headers
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_dsp/juce_dsp.h>
    <juce_gui_extra/juce_gui_extra.h>)

if(TELLERAN_PRECOMPILED_HEADERS)
    set(stub ${CMAKE_BINARY_DIR}/precompiled/stub.cpp)
    file(WRITE ${stub}.in "// Only here to make the precompiled headers.\n")
    configure_file(${stub}.in ${stub} COPYONLY)
    set_property(GLOBAL PROPERTY TELLERAN_PCH_STUB ${stub})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Without the time stamp in it, ccache can keep what is compiled against the header.
        add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
    endif()

    function(telleran_add_pch_maker kind)
        set(maker telleran_pch_${kind})
        get_property(stub GLOBAL PROPERTY TELLERAN_PCH_STUB)
        add_library(${maker} OBJECT ${stub})
        target_link_libraries(${maker} PRIVATE telleran_juce ${ARGN})
        if(kind STREQUAL "library")
            set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        elseif(NOT WIN32)
            # An object library is not a program: give it the flag a program gets.
            set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
            target_compile_options(${maker} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
        endif()
        set(headers ${telleran_framework_headers})
        if(kind STREQUAL "test")
            list(APPEND headers <gtest/gtest.h>)
        endif()
        target_precompile_headers(${maker} PRIVATE ${headers})
    endfunction()
endif()

function(telleran_precompile target kind)
    if(NOT TELLERAN_PRECOMPILED_HEADERS)
        return()
    endif()
    string(TOLOWER ${kind} kind)
    if(NOT TARGET telleran_pch_${kind})
        if(kind STREQUAL "test")
            telleran_add_pch_maker(${kind} GTest::gtest)
        else()
            telleran_add_pch_maker(${kind})
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM telleran_pch_${kind})
endfunction()
