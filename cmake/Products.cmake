# Each product is the one processor built around one variant. The codes are what hosts key saved
# projects on: once released they never change.
#
# telleran_add_product(<target> NAME <product name> VARIANT <n> CODE <4 chars>)
function(telleran_add_product target)
    cmake_parse_arguments(ARG "" "NAME;VARIANT;CODE" "" ${ARGN})

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_NAME}"
        COMPANY_NAME "Orvask"
        VERSION "1.0"
        PLUGIN_MANUFACTURER_CODE Vqtn
        PLUGIN_CODE ${ARG_CODE}
        FORMATS VST3
        VST3_CATEGORIES Fx
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD ${TELLERAN_INSTALL_TO_USER})

    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/source/processor/PluginFactory.cpp)
    target_compile_definitions(${target} PRIVATE
        TELLERAN_PRODUCT_VARIANT=${ARG_VARIANT}
        JUCE_VST3_CAN_REPLACE_VST2=0)
    target_link_libraries(${target} PRIVATE telleran_core telleran_juce)
endfunction()

telleran_add_product(TelleranBody NAME "Orvask Telleran Body" VARIANT 0 CODE Kqzw)
