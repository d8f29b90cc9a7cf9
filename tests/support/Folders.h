// The folders of the tests: a new temporary one, and a step run with another as the current folder.
#pragma once

#include <functional>
#include <string>

// Throws std::runtime_error when the test's folder cannot be made current again.
void InFolder(const std::string& folder, const std::function<void()>& step);

// Makes a new folder of its own under the system's temporary folder and returns its path; throws
// std::runtime_error when it cannot.
std::string MakeTemporaryFolder();
