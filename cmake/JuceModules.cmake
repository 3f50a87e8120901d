# JUCE 7.0.5 as Debian ships it (its CMake functions, juceaide, the LV2 helper), built from a copy of
# its module sources in the build tree with our small fixes applied: one file in juce-patches/ per
# fault, each saying what it fixes and why. This does what the package's own JUCEConfig.cmake does,
# with the copy in place of /usr/share/juce/modules. The cross build uses the same copy.
set(juce_package_dir "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-7.0.5")
set(juce_system_modules "/usr/share/juce/modules")
if(NOT EXISTS "${juce_package_dir}/JUCEModuleSupport.cmake" OR NOT EXISTS "${juce_system_modules}/juce_core")
    message(FATAL_ERROR "JUCE 7.0.5 from Debian is missing: scripts/install-dependencies.sh installs it "
                        "(juce-modules-source)")
endif()

set(juce_modules
    juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_plugin_client
    juce_audio_processors juce_audio_utils juce_box2d juce_core juce_cryptography juce_data_structures
    juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_osc
    juce_product_unlocking juce_video)

file(GLOB juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT juce_patches)
# A patch edited in place configures again, as a new one does.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_patches})
set(juce_patched_modules "${CMAKE_BINARY_DIR}/juce-modules")

# Copied and patched again only when the patches change, so a reconfigure does not rebuild JUCE.
# The copy keeps the sources' times; the files a patch touches (now or before) get a new one, so
# exactly what a patch changes is compiled again.
set(juce_patch_record "${juce_system_modules}")
set(juce_patched_files "")
foreach(patch IN LISTS juce_patches)
    file(SHA256 "${patch}" digest)
    string(APPEND juce_patch_record "\n${patch} ${digest}")
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    foreach(target IN LISTS targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*" "\\1" target "${target}")
        list(APPEND juce_patched_files "${target}")
    endforeach()
endforeach()
set(juce_patch_stamp "${juce_patched_modules}/.patched")
set(juce_files_stamp "${juce_patched_modules}/.patched-files")
set(juce_previous_record "")
set(juce_previous_files "")
if(EXISTS "${juce_patch_stamp}")
    file(READ "${juce_patch_stamp}" juce_previous_record)
endif()
if(EXISTS "${juce_files_stamp}")
    file(STRINGS "${juce_files_stamp}" juce_previous_files)
endif()
if(NOT juce_previous_record STREQUAL juce_patch_record)
    file(REMOVE_RECURSE "${juce_patched_modules}")
    foreach(module IN LISTS juce_modules)
        file(COPY "${juce_system_modules}/${module}" DESTINATION "${juce_patched_modules}")
    endforeach()
    find_program(PATCH_PROGRAM patch REQUIRED)
    foreach(patch IN LISTS juce_patches)
        get_filename_component(patch_name "${patch}" NAME)
        execute_process(COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -i "${patch}"
                        WORKING_DIRECTORY "${juce_patched_modules}"
                        RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${juce_patched_modules}")
            message(FATAL_ERROR "The JUCE patch ${patch_name} no longer applies to ${juce_system_modules}: "
                                "has Debian's juce-modules-source changed? Rework the patch against the new "
                                "sources (or drop it if the fault is gone).\n${patch_output}")
        endif()
        message(STATUS "JUCE: applied ${patch_name}")
    endforeach()
    set(touched ${juce_patched_files} ${juce_previous_files})
    list(REMOVE_DUPLICATES touched)
    foreach(file IN LISTS touched)
        if(EXISTS "${juce_patched_modules}/${file}")
            file(TOUCH "${juce_patched_modules}/${file}")
        endif()
    endforeach()
    string(REPLACE ";" "\n" files_text "${juce_patched_files}")
    file(WRITE "${juce_files_stamp}" "${files_text}\n")
    file(WRITE "${juce_patch_stamp}" "${juce_patch_record}")
endif()

include("${juce_package_dir}/LV2_HELPER.cmake")
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES
        IMPORTED_LOCATION "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/juce/juceaide")
endif()
set(JUCE_MODULES_DIR "${juce_patched_modules}" CACHE INTERNAL "The path to JUCE modules")
include("${juce_package_dir}/JUCEModuleSupport.cmake")
include("${juce_package_dir}/JUCEUtils.cmake")
foreach(module IN LISTS juce_modules)
    juce_add_module("${juce_patched_modules}/${module}" ALIAS_NAMESPACE juce)
endforeach()
