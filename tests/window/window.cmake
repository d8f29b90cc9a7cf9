# The game in a real X window on a private Xvfb, driven with xdotool and read back from screenshots.
if(TARGET rudo)
  find_package(X11 REQUIRED)
  # What a window manager sends when the player closes the window.
  add_executable(orvex_close_request close_request.cpp)
  target_link_libraries(orvex_close_request PRIVATE X11::X11)
  foreach(case play missing-pictures repaint close box-sigterm box-sigint box-sigkill box-unavailable
      closed-streams closed-stderr cue-box-locale)
    add_test(NAME rudo_window_${case}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/play_in_window.sh $<TARGET_FILE:rudo> ${CMAKE_SOURCE_DIR}/assets ${case})
    set_tests_properties(rudo_window_${case} PROPERTIES TIMEOUT 180 LABELS window)
  endforeach()
  set_tests_properties(rudo_window_close PROPERTIES
    ENVIRONMENT "ORVEX_CLOSE_REQUEST=$<TARGET_FILE:orvex_close_request>")
  # The game as a Wayland client of weston, nested in the Xvfb.
  add_test(NAME rudo_window_wayland
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wayland_in_window.sh $<TARGET_FILE:rudo> ${CMAKE_SOURCE_DIR}/assets wayland)
  set_tests_properties(rudo_window_wayland PROPERTIES TIMEOUT 180 LABELS window)
  if(ORVEX_SANITIZE)
    # SDL loads the Wayland libraries (libdecor, EGL and their plugins) at run time and unloads them at exit:
    # what they keep for the process can then no longer be traced to a library or suppressed by name. The
    # leak check is left out for this one test; the address and undefined-behaviour checks stay.
    set_tests_properties(rudo_window_wayland PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endif()
  # Fullscreen and ORVEX_SCALE, under a window manager.
  foreach(case fullscreen scale)
    add_test(NAME rudo_window_${case}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/options_in_window.sh $<TARGET_FILE:rudo> ${CMAKE_SOURCE_DIR}/assets ${case})
    set_tests_properties(rudo_window_${case} PROPERTIES TIMEOUT 180 LABELS window)
  endforeach()
endif()
