# Adds a product's factory presets to its LV2 bundles: the preset file beside the framework's, and
# the presets' entries at the end of the manifest the framework wrote, replacing any an earlier
# build added. Run as:
#   cmake -DPRESETS=<folder with factory-presets.ttl, manifest-presets.ttl> -DBUNDLES=<bundles> -P MergeLv2Presets.cmake
set(marker "# The factory presets, described in factory-presets.ttl.")
file(READ "${PRESETS}/manifest-presets.ttl" entries)
foreach(bundle IN LISTS BUNDLES)
    if(NOT EXISTS "${bundle}/manifest.ttl")
        continue()
    endif()
    file(READ "${bundle}/manifest.ttl" manifest)
    string(FIND "${manifest}" "${marker}" at)
    set(framework_part "${manifest}")
    if(NOT at EQUAL -1)
        string(SUBSTRING "${manifest}" 0 ${at} framework_part)
    endif()
    set(merged "${framework_part}${marker}\n\n${entries}")
    if(NOT merged STREQUAL manifest)
        file(WRITE "${bundle}/manifest.ttl" "${merged}")
    endif()
    file(COPY_FILE "${PRESETS}/factory-presets.ttl" "${bundle}/factory-presets.ttl" ONLY_IF_DIFFERENT)
endforeach()
