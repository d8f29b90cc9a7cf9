# The game's sound through real sound servers: a private PipeWire and a private PulseAudio, each with a null sink
# whose monitor the tests record. Included by tests/CMakeLists.txt; label sound-server.
set(orvex_sound_dir ${CMAKE_CURRENT_BINARY_DIR}/sound)
file(MAKE_DIRECTORY ${orvex_sound_dir})

# The game headless, playing the cues it is told through the machine's sound system.
add_executable(orvex_cue_player sound/CuePlayer.cpp)
target_link_libraries(orvex_cue_player PRIVATE orvex_test_support SDL2::SDL2 SDL2_mixer::SDL2_mixer)
set_target_properties(orvex_cue_player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_sound_dir})

# The real message loop flying game after game with the sound on, each tick checked against the schedule.
add_executable(orvex_sound_flight sound/SoundFlight.cpp)
target_link_libraries(orvex_sound_flight PRIVATE orvex_test_support SDL2::SDL2 SDL2_mixer::SDL2_mixer)
set_target_properties(orvex_sound_flight PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_sound_dir})

# Preloaded into the game: the reads of one cue file stall until the test lets them go, or are slow (the
# window tests and the slow-reads case here). Ahead of the sanitizers' runtime, it stays out of them (the tests
# let that order pass).
add_library(orvex_stall_reads MODULE sound/stall_reads.cpp)
target_link_libraries(orvex_stall_reads PRIVATE ${CMAKE_DL_LIBS})
if(ORVEX_SANITIZE)
  target_compile_options(orvex_stall_reads PRIVATE -fno-sanitize=all)
  target_link_options(orvex_stall_reads PRIVATE -fno-sanitize=all)
endif()
set_target_properties(orvex_stall_reads PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${orvex_sound_dir})

# The servers' programs come with scripts/install-deps.sh --sound-servers, never with --test: without them the
# label has no tests and configure says so.
set(orvex_sound_servers_found ON)
foreach(tool pipewire wireplumber pipewire-pulse dbus-daemon pulseaudio pactl parec)
  find_program(ORVEX_SOUND_TOOL_${tool} ${tool})
  if(NOT ORVEX_SOUND_TOOL_${tool})
    set(orvex_sound_servers_found OFF)
  endif()
endforeach()
if(NOT orvex_sound_servers_found)
  message(STATUS "The sound-server tests are not registered: scripts/install-deps.sh --sound-servers installs "
                 "PipeWire, wireplumber, pipewire-pulse and PulseAudio")
  return()
endif()

foreach(kind pipewire pulseaudio)
  add_test(NAME sound_server_${kind}_cues_reach_sink
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/cues_reach_sink.sh ${kind} $<TARGET_FILE:orvex_cue_player>
      ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-cues
    WORKING_DIRECTORY ${orvex_sound_dir})
  set_tests_properties(sound_server_${kind}_cues_reach_sink PROPERTIES LABELS sound-server TIMEOUT 120)
  # The same with each read of rudo02.wav taking 150 ms.
  add_test(NAME sound_server_${kind}_slow_reads
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/cues_reach_sink.sh ${kind} $<TARGET_FILE:orvex_cue_player>
      ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-slow
      $<TARGET_FILE:orvex_stall_reads>
    WORKING_DIRECTORY ${orvex_sound_dir})
  set_tests_properties(sound_server_${kind}_slow_reads PROPERTIES LABELS sound-server TIMEOUT 120)
endforeach()

foreach(kind pipewire pulseaudio)
  foreach(case idle open late sink)
    add_test(NAME sound_server_${kind}_restart_${case}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/server_restarts.sh ${kind} ${case} $<TARGET_FILE:orvex_cue_player>
        ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-${case}
      WORKING_DIRECTORY ${orvex_sound_dir})
    set_tests_properties(sound_server_${kind}_restart_${case} PROPERTIES LABELS sound-server TIMEOUT 180)
  endforeach()
  add_test(NAME sound_server_${kind}_restart_in_flight
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/server_restarts.sh ${kind} flight $<TARGET_FILE:orvex_sound_flight>
      ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-flight
    WORKING_DIRECTORY ${orvex_sound_dir})
  set_tests_properties(sound_server_${kind}_restart_in_flight PROPERTIES LABELS sound-server TIMEOUT 180)
endforeach()
# Null sinks of 1 or 8 channels or at 192 kHz: every cue reaches them.
foreach(kind pipewire pulseaudio)
  foreach(format 1ch 8ch 192k)
    add_test(NAME sound_server_${kind}_sink_${format}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/server_restarts.sh ${kind} ${format} $<TARGET_FILE:orvex_cue_player>
        ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-${format}
      WORKING_DIRECTORY ${orvex_sound_dir})
    set_tests_properties(sound_server_${kind}_sink_${format} PROPERTIES LABELS sound-server TIMEOUT 120)
  endforeach()
endforeach()
# A server that takes the stream and never plays it: PipeWire wakes a suspended sink for a stream, so only
# PulseAudio holds it so.
add_test(NAME sound_server_pulseaudio_never_plays
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/server_restarts.sh pulseaudio stuck $<TARGET_FILE:orvex_sound_flight>
    ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/pulseaudio-stuck
  WORKING_DIRECTORY ${orvex_sound_dir})
set_tests_properties(sound_server_pulseaudio_never_plays PROPERTIES LABELS sound-server TIMEOUT 180)
# A sink suspended after a cue has ended, the device still open: the next verdict returns.
add_test(NAME sound_server_pulseaudio_asleep_after_cue
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/server_restarts.sh pulseaudio asleep $<TARGET_FILE:orvex_cue_player>
    ${CMAKE_CURRENT_SOURCE_DIR}/sound/find_cues.py ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/pulseaudio-asleep
  WORKING_DIRECTORY ${orvex_sound_dir})
set_tests_properties(sound_server_pulseaudio_asleep_after_cue PROPERTIES LABELS sound-server TIMEOUT 180)

foreach(kind pipewire pulseaudio)
  add_test(NAME sound_server_${kind}_idle_holds_no_stream
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sound/idle_stream.sh ${kind} $<TARGET_FILE:orvex_cue_player>
      ${CMAKE_SOURCE_DIR}/assets ${orvex_sound_dir}/${kind}-idle-stream
    WORKING_DIRECTORY ${orvex_sound_dir})
  set_tests_properties(sound_server_${kind}_idle_holds_no_stream PROPERTIES LABELS sound-server TIMEOUT 120)
endforeach()
