# Our libraries, programs and tests are compiled a batch of source files at a time. Most of a
# file's compile time goes to the framework's headers, read once per batch instead of once per file.
# The framework's modules and the products' wrapper files keep one file per unit.
#   telleran_unity_build(<target>...)
option(TELLERAN_UNITY_BUILD "Compile our sources in batches (off: one file at a time)" ON)

function(telleran_unity_build)
    if(TELLERAN_UNITY_BUILD)
        set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # GCC takes the files a batch includes for headers, and so warns about a test fixture in
        # an anonymous namespace, which in a source file of its own is what one writes.
        foreach(target IN LISTS ARGN)
            target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        endforeach()
    endif()
endfunction()
