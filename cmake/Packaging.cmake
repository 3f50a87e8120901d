# `cpack -G DEB` in a build folder makes the Debian package of everything Install.cmake installs.
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(TELLERAN_PACKAGE_NAME orvask-telleran)
set(TELLERAN_PACKAGE_CONTACT "Orvask <packages@orvask.example>")
set(TELLERAN_COPYRIGHT_YEAR 2026)
# Debian versions carry all three parts; the project states only the first two.
set(TELLERAN_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0")
if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
    set(TELLERAN_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
endif()

set(TELLERAN_PACKAGE_RELEASE 1)
set(telleran_package_dir ${PROJECT_BINARY_DIR}/package)
find_program(GZIP_PROGRAM gzip REQUIRED)

# Fills in a template from debian/ and installs the result, compressed the reproducible way Debian
# asks for (gzip -9n: no name, no time stamp) when `compress` is given.
function(telleran_package_file template file destination)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/${template} ${telleran_package_dir}/${file} @ONLY)
    if(ARGN STREQUAL "compress")
        execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${file}
            WORKING_DIRECTORY ${telleran_package_dir} COMMAND_ERROR_IS_FATAL ANY)
        set(file ${file}.gz)
    endif()
    install(FILES ${telleran_package_dir}/${file} DESTINATION ${destination})
endfunction()

set(telleran_doc_dir share/doc/${TELLERAN_PACKAGE_NAME})
telleran_package_file(copyright.in copyright ${telleran_doc_dir})
telleran_package_file(changelog.in changelog.Debian ${telleran_doc_dir} compress)
telleran_package_file(telleran-render.1.in telleran-render.1 share/man/man1 compress)
foreach(target IN LISTS telleran_product_targets)
    get_target_property(MAN_PRODUCT ${target} JUCE_PRODUCT_NAME)
    telleran_command_name("${MAN_PRODUCT}" MAN_COMMAND)
    telleran_package_file(standalone.1.in ${MAN_COMMAND}.1 share/man/man1 compress)
endforeach()

set(CPACK_PACKAGE_NAME ${TELLERAN_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${TELLERAN_COMPANY}")
set(CPACK_PACKAGE_VERSION ${TELLERAN_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${TELLERAN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finishing audio processors as VST3 and LV2 plug-ins")
set(CPACK_PACKAGE_DESCRIPTION "Five character sections, run at four times the host's sample rate, each as
its own product (Body, Tape, Sheen, Attack, Density) and all five in one
chain with a limiter (Zephane Master). Every product comes as a VST3 and an
LV2 plug-in and as a standalone application playing live audio through ALSA
or JACK (orvask-telleran-body and so on). telleran-render processes an audio
file through a VST3 bundle from the command line.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ${TELLERAN_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TELLERAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELLERAN_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
