# A short run of each libFuzzer target of fuzz/ on its committed corpus, for the test command. Included by
# tests/CMakeLists.txt when the targets are built (clang, ORVEX_FUZZ=ON); label fuzz.
set(orvex_fuzz_dir ${CMAKE_SOURCE_DIR}/fuzz)
set(orvex_fuzz_build_dir ${CMAKE_BINARY_DIR}/fuzz)

# How many inputs each short run tries after its corpus: a few seconds each on one core.
set(orvex_fuzz_runs_bitmap 50000)
set(orvex_fuzz_runs_wave 5000)
set(orvex_fuzz_runs_cue 200000)
set(orvex_fuzz_runs_game 200)

# A short run: the committed corpus (read only), then a fixed number of new inputs; what the run finds is kept
# in the build folder, never in the corpus. Allocations the system libraries keep for the process are not leaks.
set(orvex_fuzz_env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "SDL_VIDEODRIVER=dummy")
# A target's corpus is corpus/<target>, or the one named by orvex_fuzz_corpus_<target>.
set(orvex_fuzz_corpus_cue wave)
function(orvex_fuzz_run test target runs env)
  set(corpus ${target})
  if(DEFINED orvex_fuzz_corpus_${target})
    set(corpus ${orvex_fuzz_corpus_${target}})
  endif()
  add_test(NAME ${test}
    COMMAND ${orvex_fuzz_dir}/short-run.sh $<TARGET_FILE:fuzz_${target}> ${orvex_fuzz_build_dir}/runs/${test}
            ${orvex_fuzz_dir}/corpus/${corpus} ${runs} ${ARGN}
    WORKING_DIRECTORY ${orvex_fuzz_build_dir})
  set_tests_properties(${test} PROPERTIES LABELS fuzz ENVIRONMENT "${orvex_fuzz_env};${env}")
endfunction()

# A wave may claim up to 4 GiB of samples, and the sound library reserves what is claimed before it finds the file
# shorter. The wave runs refuse single allocations over 1 GiB, as a machine without overcommit would: the library
# then reports "Out of memory" for the cue, and each input is not slowed by the sanitizer mapping 4 GiB. Mutations
# start from words of the wave format, and the seeds are kept whole (the library itself gives no coverage).
set(ORVEX_FUZZ_WAVE_OPTIONS -dict=${orvex_fuzz_dir}/wave.dict -reduce_inputs=0)
set(orvex_fuzz_wave_env "ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1024")

orvex_fuzz_run(fuzz_bitmap bitmap ${orvex_fuzz_runs_bitmap} "SDL_AUDIODRIVER=dummy")
orvex_fuzz_run(fuzz_wave wave ${orvex_fuzz_runs_wave} "SDL_AUDIODRIVER=dummy;${orvex_fuzz_wave_env}"
  ${ORVEX_FUZZ_WAVE_OPTIONS})
orvex_fuzz_run(fuzz_wave_without_device wave ${orvex_fuzz_runs_wave} "SDL_AUDIODRIVER=nosuchdriver;${orvex_fuzz_wave_env}"
  ${ORVEX_FUZZ_WAVE_OPTIONS})
# The checker starts from the wave corpus and the same words, and shrinks what it finds as usual.
orvex_fuzz_run(fuzz_cue cue ${orvex_fuzz_runs_cue} "SDL_AUDIODRIVER=dummy"
  -dict=${orvex_fuzz_dir}/wave.dict)
orvex_fuzz_run(fuzz_game game ${orvex_fuzz_runs_game} "SDL_AUDIODRIVER=dummy")
