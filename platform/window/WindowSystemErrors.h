// Keeps the window system's complaints about windows that are already gone from ending the program.
#pragma once

// Called once at start-up, after the video is up. Under X11, a window the program asks about can vanish
// in between (a window manager destroys the frame around the game's window or the error box when another
// program unmaps it, or when the box is hidden), and Xlib's default is to end the program on the error that
// follows. From here on such errors are let pass; every other X error goes to the handler that was there
// before (SDL's, then Xlib's). Elsewhere (Wayland, the browser, Windows) it does nothing.
void GuardWindowSystemErrors();

// How many errors about vanished windows were let pass so far.
int VanishedWindowErrors();
