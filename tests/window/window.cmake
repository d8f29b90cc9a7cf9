# The game in a real X window on a private Xvfb, driven with xdotool and read back from screenshots.
# Included by tests/CMakeLists.txt when the program is built; label window.
set(orvex_window_dir ${CMAKE_CURRENT_BINARY_DIR}/window)
file(MAKE_DIRECTORY ${orvex_window_dir})
set(orvex_window_scripts ${CMAKE_CURRENT_SOURCE_DIR}/window)

find_package(X11 REQUIRED)
# What a window manager sends when the player closes the window.
add_executable(orvex_close_request window/close_request.cpp)
target_link_libraries(orvex_close_request PRIVATE X11::X11)
set_target_properties(orvex_close_request PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})

# name, script, case: each test runs one case of one script.
function(orvex_window_test name script case)
  add_test(NAME ${name}
    COMMAND ${orvex_window_scripts}/${script} $<TARGET_FILE:rudo> ${CMAKE_SOURCE_DIR}/assets ${case}
    WORKING_DIRECTORY ${orvex_window_dir})
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 LABELS window
    ENVIRONMENT_MODIFICATION "ORVEX_SCREEN=set:$<TARGET_FILE:orvex_screen>")
endfunction()

foreach(case play missing-pictures repaint close box-sigterm box-sigint box-sigkill box-unavailable
    closed-streams closed-stderr cue-box-locale)
  orvex_window_test(rudo_window_${case} play_in_window.sh ${case})
endforeach()
set_tests_properties(rudo_window_close PROPERTIES
  ENVIRONMENT "ORVEX_CLOSE_REQUEST=$<TARGET_FILE:orvex_close_request>")
# The game as a Wayland client of weston, nested in the Xvfb.
orvex_window_test(rudo_window_wayland wayland_in_window.sh wayland)
if(ORVEX_SANITIZE)
  # SDL loads the Wayland libraries (libdecor, EGL and their plugins) at run time and unloads them at exit:
  # what they keep for the process can then no longer be traced to a library or suppressed by name. The
  # leak check is left out for this one test; the address and undefined-behaviour checks stay.
  set_tests_properties(rudo_window_wayland PROPERTIES
    ENVIRONMENT_MODIFICATION
    "ORVEX_SCREEN=set:$<TARGET_FILE:orvex_screen>;ASAN_OPTIONS=string_append::detect_leaks=0")
endif()
# Fullscreen and ORVEX_SCALE, under a window manager; a program that presses a key faster than xdotool can.
add_executable(orvex_press_keys window/press_keys.cpp)
target_link_libraries(orvex_press_keys PRIVATE X11::X11)
set_target_properties(orvex_press_keys PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})
foreach(case fullscreen fullscreen-flood scale)
  orvex_window_test(rudo_window_${case} options_in_window.sh ${case})
endforeach()
set_tests_properties(rudo_window_fullscreen-flood PROPERTIES
  ENVIRONMENT "ORVEX_PRESS_KEYS=$<TARGET_FILE:orvex_press_keys>")
# What other programs and the player do to the game's window: unmapping it, boxes one after another, the scale,
# its window or its box destroyed by another X client (destroy_window.cpp).
add_executable(orvex_destroy_window window/destroy_window.cpp)
target_link_libraries(orvex_destroy_window PRIVATE X11::X11)
set_target_properties(orvex_destroy_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})
foreach(case remap box-flood scale remap-no-wm destroy-window destroy-box)
  orvex_window_test(rudo_window_attack_${case} attack_in_window.sh ${case})
endforeach()
foreach(case destroy-window destroy-box)
  set_tests_properties(rudo_window_attack_${case} PROPERTIES
    ENVIRONMENT "ORVEX_DESTROY_WINDOW=$<TARGET_FILE:orvex_destroy_window>")
endforeach()
# 500 boxes take about a minute here, several on two busy cores under the sanitizers.
set_tests_properties(rudo_window_attack_box-flood PROPERTIES TIMEOUT 600)
# The game window beside its error box, and the exposed parts it repaints: a program that covers a part of the
# screen for a moment (a ring too, with the Shape extension, libxext-dev).
add_executable(orvex_cover_window window/cover_window.cpp)
target_link_libraries(orvex_cover_window PRIVATE X11::X11 X11::Xext)
set_target_properties(orvex_cover_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})
foreach(case box-repaint box-repaint-openbox box-held-keys box-held-keys-openbox box-openbox box-focus ring-repaint first-paint)
  orvex_window_test(rudo_window_${case} error_box_in_window.sh ${case})
  set_tests_properties(rudo_window_${case} PROPERTIES
    ENVIRONMENT "ORVEX_COVER_WINDOW=$<TARGET_FILE:orvex_cover_window>")
endforeach()
# Fullscreen under a window manager that answers late or in part (tests/window/lazy_window_manager.cpp).
add_executable(orvex_lazy_window_manager window/lazy_window_manager.cpp)
target_link_libraries(orvex_lazy_window_manager PRIVATE X11::X11)
set_target_properties(orvex_lazy_window_manager PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})
foreach(case no-restore flag-first never no-wm)
  orvex_window_test(rudo_window_fullscreen_${case} fullscreen_answers_in_window.sh ${case})
  set_tests_properties(rudo_window_fullscreen_${case} PROPERTIES
    ENVIRONMENT "ORVEX_LAZY_WM=$<TARGET_FILE:orvex_lazy_window_manager>;ORVEX_PRESS_KEYS=$<TARGET_FILE:orvex_press_keys>")
endforeach()
# X errors about windows that are gone let pass, every other one handed on, on a private Xvfb.
add_executable(orvex_gone_window_errors window/gone_window_errors.cpp)
target_link_libraries(orvex_gone_window_errors PRIVATE orvex_platform SDL2::SDL2 X11::X11)
set_target_properties(orvex_gone_window_errors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_window_dir})
add_test(NAME gone_window_errors
  COMMAND ${orvex_window_scripts}/gone_window_errors.sh $<TARGET_FILE:orvex_gone_window_errors>
  WORKING_DIRECTORY ${orvex_window_dir})
set_tests_properties(gone_window_errors PROPERTIES TIMEOUT 120 LABELS window)
# The player's kept games: a loss and a landing played in the window, each kept.
if(TARGET orvex_records)
  orvex_window_test(rudo_window_records_keep records_in_window.sh keep)
  # The program ended by SIGTERM or the close button after a kept game, and in the flight of the next one.
  foreach(case end-sigterm end-close mid-sigterm mid-close)
    orvex_window_test(rudo_window_records_${case} records_in_window.sh ${case})
  endforeach()
  foreach(case end-close mid-close)
    set_tests_properties(rudo_window_records_${case} PROPERTIES
      ENVIRONMENT "ORVEX_CLOSE_REQUEST=$<TARGET_FILE:orvex_close_request>")
  endforeach()
endif()
# A cue file whose reads stall or are slow (the library preloaded is sound/stall_reads.cpp).
foreach(case header-then-samples first-byte header-then-samples-sigterm first-byte-sigterm slow-reads)
  orvex_window_test(rudo_window_stalled_cue_${case} stalled_cue_in_window.sh ${case})
  set_tests_properties(rudo_window_stalled_cue_${case} PROPERTIES
    ENVIRONMENT "ORVEX_STALL_READS=$<TARGET_FILE:orvex_stall_reads>")
endforeach()
