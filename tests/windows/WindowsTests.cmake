# Tests only the Windows build has (label "windows"): every product's render under Wine against the
# same render through the Linux build's bundle. Both run the same arithmetic; the two C runtimes'
# maths functions (tanh, exp, pow) may round their last bit differently, so the comparison allows
# differences far below audibility.
set(TELLERAN_LINUX_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH
    "The Linux build whose renders the Windows bundles are compared with")
set(render_tolerance 1e-5) # -100 dBFS

# Each product's amounts at 0.7; the full chain also drives its limiter.
set(settings_TelleranBody --set weight=0.7)
set(settings_TelleranTape --set heat=0.7)
set(settings_TelleranSheen --set air=0.7)
set(settings_TelleranAttack --set punch=0.7)
set(settings_TelleranDensity --set ignite=0.7)
set(settings_TelleranMaster --set weight=0.7 --set ignite=0.7 --set heat=0.7 --set air=0.7 --set punch=0.7
    --set in=3 --set limiter_enabled=On)

get_property(product_targets GLOBAL PROPERTY TELLERAN_PRODUCT_TARGETS)
foreach(target IN LISTS product_targets)
    get_target_property(product_name ${target} JUCE_PRODUCT_NAME)
    telleran_bundle(bundle ${target} VST3)
    add_test(NAME Windows.RenderMatchesLinux.${target}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/render-matches-linux.sh
            $<TARGET_FILE:telleran-render>
            "${bundle}"
            ${TELLERAN_LINUX_BUILD_DIR}/tools/telleran-render
            "${TELLERAN_LINUX_BUILD_DIR}/source/${target}_artefacts/Release/VST3/${product_name}.vst3"
            ${render_tolerance}
            ${settings_${target}})
    set_tests_properties(Windows.RenderMatchesLinux.${target} PROPERTIES
        LABELS windows
        SKIP_RETURN_CODE 77
        TIMEOUT 300
        ENVIRONMENT "${TELLERAN_WINE_ENVIRONMENT}")
endforeach()

# Every product's window through the VST3 hosting as a real window, which under Wine needs an X
# display (a virtual one). Each opening and closing takes Wine about 2 s, so the fifty openings
# while audio runs are the shipped product's alone, in a test of their own beside the others. Each
# has a Wine folder of its own: Wine's server keeps the display (or none) of the first program that
# started it, and the other tests run without one.
set(window_tests
    OpenAtTheirSize "*WindowOpensAtItsSize*"
    OpenAndCloseWhilePlaying "*OpensAndClosesFiftyTimes*/Body")
while(window_tests)
    list(POP_FRONT window_tests name filter)
    add_test(NAME Windows.EditorHost.${name}
        COMMAND xvfb-run -a -s "-screen 0 1920x1080x24"
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:telleran_editor_host_tests> --gtest_brief=1
            "--gtest_filter=${filter}")
    # The longest tests start first, beside the others rather than after them.
    set_tests_properties(Windows.EditorHost.${name} PROPERTIES
        LABELS windows
        COST 1000
        TIMEOUT 600
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-display-${name};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
        FAIL_REGULAR_EXPRESSION "LeakedObjectDetector|Leaked objects")
endwhile()

# The installer, silently, in a Wine folder of its own: what it installs, where, and what its
# uninstaller removes (scripts/windows-build.sh makes it before the tests).
add_test(NAME Windows.Installer
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/installer-test.sh
        ${PROJECT_BINARY_DIR}/${TELLERAN_COMPANY}-Telleran-${TELLERAN_VERSION}-windows-x64-setup.exe
        ${TELLERAN_VERSION} ${CMAKE_BINARY_DIR}/installer-test)
set_tests_properties(Windows.Installer PROPERTIES LABELS windows TIMEOUT 600)
