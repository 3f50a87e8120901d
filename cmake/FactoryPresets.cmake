# Every product's factory presets, written at build time by telleran-presets from the table in
# source/processor/FactoryPresets.h (never by hand): the .vstpreset files, copied to the user's
# VST3 preset folder by a user build, installed by the package and carried by the Windows zip;
# and the LV2 presets, added to each product's LV2 bundle (the built one and the user's copy).
set(TELLERAN_VST3_USER_PRESETS "$ENV{HOME}/.vst3/presets/${TELLERAN_COMPANY}")

set(presets_runner "")
set(presets_out "${TELLERAN_PRESETS_DIR}")
if(TELLERAN_WINDOWS_CROSS_BUILD)
    # The generator is a Windows program here: Wine runs it, in the build's own Wine folder, and
    # sees the build machine's root as drive Z:.
    set(presets_runner ${CMAKE_COMMAND} -E env "WINEPREFIX=${PROJECT_BINARY_DIR}/wine" "WINEDEBUG=-all"
        "WINEDLLOVERRIDES=mscoree,mshtml=" ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(presets_out "Z:${TELLERAN_PRESETS_DIR}")
endif()

foreach(product IN LISTS TELLERAN_PRODUCTS)
    telleran_product_fields("${product}")

    set(copy_to_user "")
    if(TELLERAN_INSTALL_TO_USER)
        set(copy_to_user
            COMMAND ${CMAKE_COMMAND} -E rm -rf "${TELLERAN_VST3_USER_PRESETS}/${name}"
            COMMAND ${CMAKE_COMMAND} -E copy_directory "${TELLERAN_PRESETS_DIR}/vst3/${name}"
                "${TELLERAN_VST3_USER_PRESETS}/${name}")
    endif()

    set(stamp ${TELLERAN_PRESETS_DIR}/${target}.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${presets_runner} $<TARGET_FILE:telleran-presets> --variant ${variant} --product "${name}"
            --codes ${TELLERAN_MANUFACTURER_CODE} ${code} --lv2-uri "${TELLERAN_LV2_URI_BASE}-${slug}" --out "${presets_out}"
        ${copy_to_user}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS telleran-presets
        COMMENT "Factory presets of ${name}"
        VERBATIM)
    add_custom_target(${target}_Presets ALL DEPENDS ${stamp})

    # The framework rewrites the bundle's manifest each time it links the LV2 module, after its copy
    # step, so the presets are merged in afterwards, into the built bundle and into the copy.
    if(TARGET ${target}_LV2)
        set(bundles "$<TARGET_FILE_DIR:${target}_LV2>")
        if(TELLERAN_INSTALL_TO_USER)
            list(APPEND bundles "$ENV{HOME}/.lv2/${name}.lv2")
        endif()
        add_custom_target(${target}_LV2_Presets ALL
            COMMAND ${CMAKE_COMMAND} "-DPRESETS=${TELLERAN_PRESETS_DIR}/lv2/${name}" "-DBUNDLES=${bundles}"
                -P ${PROJECT_SOURCE_DIR}/cmake/MergeLv2Presets.cmake
            VERBATIM)
        add_dependencies(${target}_LV2_Presets ${target}_LV2 ${target}_Presets)
    endif()
endforeach()
