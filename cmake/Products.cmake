# Every product is the one processor built around one variant. The codes and URIs are what hosts
# key saved projects on: once released they never change.
#
#   target, variant, plug-in code, product name (also the bundle name), LV2 URI suffix
set(TELLERAN_PRODUCTS
    "TelleranBody,0,Kqzw,Orvask Telleran Body,body"
    "TelleranTape,1,Kqtp,Orvask Telleran Tape,tape"
    "TelleranSheen,2,Kqsh,Orvask Telleran Sheen,sheen"
    "TelleranAttack,3,Kqat,Orvask Telleran Attack,attack"
    "TelleranDensity,4,Kqdn,Orvask Telleran Density,density"
    "TelleranMaster,-1,Kqzm,Orvask Telleran Zephane Master,zephane-master")

set(TELLERAN_LV2_URI_BASE "https://orvask.example/lv2/telleran")

# Where a product's built bundle of one format (VST3, LV2) is: JUCE keeps the path as a generator
# expression of the format's target, evaluated here in that target's context so it serves
# anywhere (tests, generated headers, install rules, custom commands).
function(telleran_bundle out target format)
    set(${out} "$<TARGET_GENEX_EVAL:${target}_${format},$<TARGET_PROPERTY:${target}_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
        PARENT_SCOPE)
endfunction()

# Linux gets every format; Windows the VST3 the products are made for (JUCE's LV2 build step runs
# the built module, which a cross-build cannot).
if(TELLERAN_WINDOWS_CROSS_BUILD)
    set(TELLERAN_FORMATS VST3)
else()
    set(TELLERAN_FORMATS VST3 LV2 Standalone)
endif()

function(telleran_add_product target variant code name slug)
    juce_add_plugin(${target}
        PRODUCT_NAME "${name}"
        COMPANY_NAME "${TELLERAN_COMPANY}"
        VERSION "${TELLERAN_VERSION}"
        PLUGIN_MANUFACTURER_CODE Vqtn
        PLUGIN_CODE ${code}
        FORMATS ${TELLERAN_FORMATS}
        VST3_CATEGORIES Fx
        LV2URI "${TELLERAN_LV2_URI_BASE}-${slug}"
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD ${TELLERAN_INSTALL_TO_USER})

    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/source/processor/PluginFactory.cpp)
    target_compile_definitions(${target} PRIVATE
        TELLERAN_PRODUCT_VARIANT=${variant}
        JUCE_VST3_CAN_REPLACE_VST2=0)
    # Debian's JUCE falls back to the product name as the LV2 URI unless the URI is defined before
    # its settings check; the wrapper targets see it through the shared code's public definitions.
    target_compile_definitions(${target} PUBLIC "JucePlugin_LV2URI=\"${TELLERAN_LV2_URI_BASE}-${slug}\"")
    target_link_libraries(${target} PRIVATE telleran_processor telleran_editor telleran_juce)

    # The framework's CMake gives only applications a version resource; the Windows module gets ours.
    if(TELLERAN_WINDOWS_CROSS_BUILD)
        set(TELLERAN_PRODUCT_NAME "${name}")
        string(REPLACE "." "," TELLERAN_VERSION_NUMBERS "${TELLERAN_VERSION}")
        set(TELLERAN_VERSION_NUMBERS "${TELLERAN_VERSION_NUMBERS},0,0")
        configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/VersionInfo.rc.in
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionInfo.rc @ONLY)
        target_sources(${target}_VST3 PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionInfo.rc)
    endif()
endfunction()

# Sets target, variant, code, name and slug in the caller's scope from one row of the table.
macro(telleran_product_fields row)
    string(REPLACE "," ";" fields "${row}")
    list(GET fields 0 target)
    list(GET fields 1 variant)
    list(GET fields 2 code)
    list(GET fields 3 name)
    list(GET fields 4 slug)
endmacro()

foreach(product IN LISTS TELLERAN_PRODUCTS)
    telleran_product_fields("${product}")
    telleran_add_product(${target} ${variant} ${code} "${name}" ${slug})
    set_property(GLOBAL APPEND PROPERTY TELLERAN_PRODUCT_TARGETS ${target})
    set_property(GLOBAL APPEND PROPERTY TELLERAN_PRODUCT_LV2_URIS "${TELLERAN_LV2_URI_BASE}-${slug}")
endforeach()
