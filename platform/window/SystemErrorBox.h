// The error box as this system shows it, once ShowErrorBox has found that one can be (platform-internal).
#pragma once

#include <string>

#include "platform/window/ErrorBox.h"

// Shows the box and waits until it is closed; when it cannot be shown, says why on stderr and in the result.
// The build picks its file: ErrorBoxUnix.cpp, ErrorBoxWindows.cpp or ErrorBoxBrowser.cpp.
ErrorBoxResult ShowSystemErrorBox(const std::string& caption, const std::string& message);
