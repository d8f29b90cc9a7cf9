// The window's icon from the program file itself, where the system keeps one there (platform-internal).
#pragma once

// Called once the main window is made, before it is shown: gives the window (the window system library's
// window, passed opaque) the program file's own icon at the system's large and small icon sizes, as the
// system draws the taskbar and the caption with them. False where the program file holds no icon (Unix, the
// browser, a Windows program built without its resources): the window is given the setup's pixels instead.
bool GiveProgramFileIcon(void* window);
