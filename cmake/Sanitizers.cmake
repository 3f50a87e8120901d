# Sanitizer and fuzzing builds, each in a build folder of its own (scripts/sanitizer-tests.sh).
#   TELLERAN_SANITIZE            e.g. "address,undefined" or "thread": every target defined after
#                                this file (our libraries, tests and tools); a finding ends the program
#   TELLERAN_SANITIZE_FRAMEWORK  sanitizers for the JUCE libraries, e.g. "address" or "thread".
#                                ThreadSanitizer needs it: it cannot see the ordering the framework's
#                                own atomics and locks give. AddressSanitizer there catches a bad
#                                size or pointer we hand the framework where the framework uses it
#   TELLERAN_BUILD_FUZZERS       the libFuzzer targets (clang, with address in TELLERAN_SANITIZE);
#                                our code and the framework get coverage so the fuzzer can steer
set(TELLERAN_SANITIZE "" CACHE STRING "Sanitizers for our code: address,undefined or thread")
set(TELLERAN_SANITIZE_FRAMEWORK "" CACHE STRING "Sanitizers for the JUCE libraries: address or thread")
option(TELLERAN_BUILD_FUZZERS "Build the libFuzzer targets (clang)" OFF)

set(telleran_framework_libraries telleran_juce_audio telleran_juce)

# Line tables are enough for the reports' stacks and cost far less than full debug information.
function(telleran_sanitize_flags out sanitizers)
    set(flags -fsanitize=${sanitizers} -fno-omit-frame-pointer -g1)
    if(sanitizers MATCHES "undefined")
        list(APPEND flags -fno-sanitize-recover=all)
    endif()
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(TELLERAN_SANITIZE)
    telleran_sanitize_flags(flags ${TELLERAN_SANITIZE})
    add_compile_options(${flags})
    add_link_options(-fsanitize=${TELLERAN_SANITIZE})
endif()
if(TELLERAN_SANITIZE)
    # A plug-in module takes the sanitizer runtimes from the program that loads it. The framework
    # links its modules with --no-undefined; this switch must come after it, so once all is defined.
    function(telleran_allow_runtime_symbols)
        get_property(products GLOBAL PROPERTY TELLERAN_PRODUCT_TARGETS)
        foreach(product IN LISTS products)
            foreach(format VST3 LV2)
                if(TARGET ${product}_${format})
                    target_link_options(${product}_${format} PRIVATE -Wl,-z,undefs)
                endif()
            endforeach()
        endforeach()
    endfunction()
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL telleran_allow_runtime_symbols)
endif()
if(TELLERAN_SANITIZE_FRAMEWORK)
    telleran_sanitize_flags(flags ${TELLERAN_SANITIZE_FRAMEWORK})
    foreach(library IN LISTS telleran_framework_libraries)
        target_compile_options(${library} PRIVATE ${flags})
    endforeach()
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Our GCC-only warning switches (-Wno-dangling-pointer) mean nothing to clang.
    add_compile_options(-Wno-unknown-warning-option)
endif()

if(TELLERAN_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT TELLERAN_SANITIZE MATCHES "address")
        message(FATAL_ERROR "TELLERAN_BUILD_FUZZERS needs clang and TELLERAN_SANITIZE with address")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    foreach(library IN LISTS telleran_framework_libraries)
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
endif()
