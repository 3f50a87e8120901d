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

# The installer (`--target windows-installer`), made with Debian's NSIS from the zip's staged
# folder: the products to pick (Body, the shipped one, ticked), the renderer and its manual (its
# --help text, taken from its source), an uninstaller.
find_program(TELLERAN_MAKENSIS makensis REQUIRED)
set(TELLERAN_WINDOWS_INSTALLER ${PROJECT_BINARY_DIR}/${TELLERAN_COMPANY}-Telleran-${TELLERAN_VERSION}-windows-x64-setup.exe)
file(READ ${PROJECT_SOURCE_DIR}/tools/render/RenderMain.cpp renderer_source)
string(REGEX MATCH "R\"\\((usage: telleran-render.*)\\)\";" manual "${renderer_source}")
if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "The renderer's usage text was not found in tools/render/RenderMain.cpp")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/package/telleran-render.txt "${CMAKE_MATCH_1}")
set(installer_products "")
foreach(target IN LISTS telleran_product_targets)
    get_target_property(product_name ${target} JUCE_PRODUCT_NAME)
    string(REPLACE "${TELLERAN_COMPANY} Telleran " "" label "${product_name}")
    list(APPEND installer_products "${product_name}|${label}")
endforeach()
add_custom_command(OUTPUT ${TELLERAN_WINDOWS_INSTALLER}
    COMMAND ${CMAKE_COMMAND}
        -DSTAGE=${PROJECT_BINARY_DIR}/package/${package_name}
        -DOUT=${TELLERAN_WINDOWS_INSTALLER}
        -DTEMPLATE=${PROJECT_SOURCE_DIR}/cmake/windows/Installer.nsi.in
        -DMAKENSIS=${TELLERAN_MAKENSIS}
        -DCOMPANY=${TELLERAN_COMPANY}
        -DVERSION=${TELLERAN_VERSION}
        "-DPRODUCTS=${installer_products}"
        -DMANUAL=${PROJECT_BINARY_DIR}/package/telleran-render.txt
        -P ${PROJECT_SOURCE_DIR}/cmake/windows/MakeInstaller.cmake
    DEPENDS ${TELLERAN_WINDOWS_ZIP} ${PROJECT_SOURCE_DIR}/cmake/windows/Installer.nsi.in
        ${PROJECT_SOURCE_DIR}/cmake/windows/MakeInstaller.cmake
    COMMENT "Making ${TELLERAN_COMPANY}-Telleran-${TELLERAN_VERSION}-windows-x64-setup.exe"
    VERBATIM)
add_custom_target(windows-installer DEPENDS ${TELLERAN_WINDOWS_INSTALLER})
