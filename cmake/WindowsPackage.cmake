# The zip a Windows user unpacks (`cmake --build <dir> --target windows-package`): the six VST3
# bundles under VST3\, their factory presets under "VST3 Presets\", the renderer, and INSTALL.txt
# on where each goes.
set(package_name "Orvask-Telleran-${TELLERAN_VERSION}-windows-x64")
set(TELLERAN_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/${package_name}.zip)

get_property(telleran_product_targets GLOBAL PROPERTY TELLERAN_PRODUCT_TARGETS)
set(bundles "")
set(bundle_targets "")
set(TELLERAN_BUNDLE_LIST "")
foreach(target IN LISTS telleran_product_targets)
    get_target_property(product_name ${target} JUCE_PRODUCT_NAME)
    telleran_bundle(bundle ${target} VST3)
    list(APPEND bundles "${bundle}")
    list(APPEND bundle_targets ${target}_VST3 ${target}_Presets)
    string(APPEND TELLERAN_BUNDLE_LIST "    ${product_name}.vst3\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/INSTALL.txt.in ${PROJECT_BINARY_DIR}/package/INSTALL.txt @ONLY)

add_custom_command(OUTPUT ${TELLERAN_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND}
        -DSTAGE=${PROJECT_BINARY_DIR}/package/${package_name}
        -DZIP=${TELLERAN_WINDOWS_ZIP}
        "-DBUNDLES=${bundles}"
        -DRENDERER=$<TARGET_FILE:telleran-render>
        -DPRESETS=${TELLERAN_PRESETS_DIR}/vst3
        -DCOMPANY=${TELLERAN_COMPANY}
        -DINSTALL_TEXT=${PROJECT_BINARY_DIR}/package/INSTALL.txt
        -DSTRIP=${CMAKE_STRIP}
        -P ${PROJECT_SOURCE_DIR}/cmake/windows/MakeZip.cmake
    DEPENDS ${bundle_targets} telleran-render
        ${PROJECT_BINARY_DIR}/package/INSTALL.txt ${PROJECT_SOURCE_DIR}/cmake/windows/MakeZip.cmake
    COMMENT "Packing ${package_name}.zip"
    VERBATIM)
add_custom_target(windows-package DEPENDS ${TELLERAN_WINDOWS_ZIP})
