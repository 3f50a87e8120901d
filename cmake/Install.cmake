# Where `cmake --install` (and so the Debian package) puts the products: the plug-in bundles in
# the system plug-in folders every Linux host scans (lib/vst3 and lib/lv2, not the multiarch
# library folder), the applications and the renderer on the PATH.

# A package's folders must not depend on the umask of whoever builds it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The bundles and the standalone binaries are copied as files, which CMake's own --strip step
# leaves alone; this strips what was just installed when a stripped install was asked for.
function(telleran_install_strip path)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB_RECURSE objects \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\")
            foreach(object IN LISTS objects)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                    --remove-section=.comment --remove-section=.note \"\${object}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endfunction()

# Command names with spaces are a nuisance on the PATH: the application "Orvask Telleran Body" is
# installed as orvask-telleran-body.
function(telleran_command_name product_name out)
    string(TOLOWER "${product_name}" name)
    string(REPLACE " " "-" name "${name}")
    set(${out} ${name} PARENT_SCOPE)
endfunction()

get_property(telleran_product_targets GLOBAL PROPERTY TELLERAN_PRODUCT_TARGETS)
foreach(target IN LISTS telleran_product_targets)
    get_target_property(product_name ${target} JUCE_PRODUCT_NAME)

    telleran_bundle(vst3_bundle ${target} VST3)
    telleran_bundle(lv2_bundle ${target} LV2)
    install(DIRECTORY "${vst3_bundle}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
    telleran_install_strip("lib/vst3/${product_name}.vst3/*.so")

    install(DIRECTORY "${lv2_bundle}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
    telleran_install_strip("lib/lv2/${product_name}.lv2/*.so")

    telleran_command_name("${product_name}" command_name)
    install(PROGRAMS "$<TARGET_FILE:${target}_Standalone>"
        DESTINATION bin RENAME ${command_name})
    telleran_install_strip("bin/${command_name}")
endforeach()

install(TARGETS telleran-render RUNTIME DESTINATION bin)

# The factory presets, in the folder VST3 hosts on Linux read a maker's presets from (the LV2
# presets are inside the bundles above).
install(DIRECTORY "${TELLERAN_PRESETS_DIR}/vst3/" DESTINATION share/vst3/presets/${TELLERAN_COMPANY})
