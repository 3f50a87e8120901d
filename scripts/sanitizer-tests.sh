#!/usr/bin/env bash
# Our code under the sanitizers, built with clang in folders of its own (cmake/Sanitizers.cmake):
#   build-asan  AddressSanitizer and UndefinedBehaviorSanitizer on our code, AddressSanitizer on
#               JUCE: the DSP, processor, editor and thread tests, the conformance tool on the Body
#               product, and a short fuzzing session of the state restore from tests/fuzz/corpus
#   build-tsan  ThreadSanitizer on our code and JUCE: the thread test, the plug-in message thread
#               that our framework patch lets sleep, and the artwork library's two threads
# Every step runs; a report fails its step, and the script exits non-zero if any step failed.
#   FUZZ_SECONDS  length of the fuzzing session (default 60)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/install-dependencies.sh || exit 1
# clang with its sanitizer and libFuzzer runtimes, and llvm-symbolizer for the reports' stacks.
scripts/install-dependencies.sh clang libclang-rt-dev llvm || exit 1

suppressions="$PWD/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

passed=0
failed=0
source scripts/timed.sh
step() {
    local name=$1
    shift
    echo "=== $name"
    if timed "sanitizers: $name" "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
    fi
}

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTELLERAN_BUILD_BENCHMARKS=OFF -DTELLERAN_INSTALL_TO_USER=OFF "$@" >/dev/null
}

in_display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

build_asan() {
    configure build-asan -DTELLERAN_SANITIZE=address,undefined -DTELLERAN_SANITIZE_FRAMEWORK=address \
        -DTELLERAN_BUILD_FUZZERS=ON &&
        cmake --build build-asan -j2 --target telleran_dsp_tests telleran_processor_tests telleran_editor_tests \
            telleran_thread_tests telleran_state_fuzzer telleran-validate TelleranBody_VST3 TelleranBody_LV2
}

build_tsan() {
    configure build-tsan -DTELLERAN_SANITIZE=thread -DTELLERAN_SANITIZE_FRAMEWORK=thread &&
        cmake --build build-tsan -j2 --target telleran_thread_tests telleran_framework_tests telleran_editor_tests
}

validate_body() {
    local artefacts=build-asan/source/TelleranBody_artefacts/Release
    in_display build-asan/tools/telleran-validate --quick \
        --plugin "$artefacts/VST3/Orvask Telleran Body.vst3" --lv2 "$artefacts/LV2/Orvask Telleran Body.lv2"
}

# New inputs go to a scratch corpus, never to the committed one. A finding is written to
# build-asan/fuzz-findings and shown in base64; once mended it belongs in tests/fuzz/corpus.
fuzz_state() {
    local scratch=build-asan/fuzz-corpus findings=build-asan/fuzz-findings log=build-asan/fuzz.log
    mkdir -p "$scratch" "$findings"
    if build-asan/tests/fuzz/telleran_state_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 \
        -print_final_stats=1 -dict=tests/fuzz/state.dict -artifact_prefix="$findings/" \
        "$scratch" tests/fuzz/corpus >"$log" 2>&1; then
        grep -E '^(Done |stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1
        return 0
    else
        # The framework logs an assertion for every malformed text; the report is what matters.
        grep -v 'JUCE Assertion' "$log" | tail -n 80
        return 1
    fi
}

step "build with address and undefined behaviour sanitizers" build_asan
for test in tests/telleran_dsp_tests tests/telleran_processor_tests tests/editor/telleran_editor_tests \
            tests/telleran_thread_tests; do
    step "$(basename "$test") (address, undefined)" in_display "build-asan/$test" --gtest_brief=1
done
step "telleran-validate on Body (address, undefined)" validate_body
step "fuzzing the state restore for ${FUZZ_SECONDS:-60} s" fuzz_state
step "build with the thread sanitizer" build_tsan
step "telleran_thread_tests (thread)" in_display build-tsan/tests/telleran_thread_tests --gtest_brief=1
step "telleran_framework_tests (thread)" in_display build-tsan/tests/telleran_framework_tests --gtest_brief=1
# A prefetch racing a first opening, two windows opening at once, a window closing mid-work.
step "the artwork library (thread)" in_display build-tsan/tests/editor/telleran_editor_tests --gtest_brief=1 \
    --gtest_filter='ArtworkLibrary.*'

echo "sanitizers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
