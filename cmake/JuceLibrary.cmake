# Settings every JUCE library of ours is compiled with and re-exports to its users, so every
# translation unit sees the same configuration.
set(TELLERAN_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    # The framework's leak detector in every build, reporting to stderr, so the tests that open
    # and close windows see a leak in the release build too.
    JUCE_CHECK_MEMORY_LEAKS=1
    JUCE_LOG_ASSERTIONS=1)
# The validation tool and the host-level tests load each product's LV2 bundle through the framework's own
# LV2 hosting (Linux only: the Windows build makes VST3 bundles alone).
if(NOT TELLERAN_WINDOWS_CROSS_BUILD)
    list(APPEND TELLERAN_JUCE_CONFIG JUCE_PLUGINHOST_LV2=1)
endif()

# A static library of JUCE modules: position-independent, hidden symbols, the modules' compile
# definitions and include directories re-exported, the modules themselves linked privately.
function(telleran_add_juce_library target)
    add_library(${target} STATIC)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE ${ARGN} juce::juce_recommended_config_flags)
    target_compile_definitions(${target}
        PRIVATE ${TELLERAN_JUCE_CONFIG}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    # The LV2 hosting brings lilv, serd and sord, whose headers export every function; a plug-in
    # must not export them, or a host with its own lilv could bind to ours. A link item rather than
    # a link option, so it also reaches the bundles, which link this library only through their
    # shared code; only this library, so a sanitizer's runtime still exports its interceptors.
    target_link_libraries(${target} INTERFACE "-Wl,--exclude-libs,$<TARGET_FILE_NAME:${target}>")
    # JUCE's own sources trip GCC 12's dangling-pointer check in its listener lists.
    target_compile_options(${target} PRIVATE -Wno-dangling-pointer -w)
endfunction()
