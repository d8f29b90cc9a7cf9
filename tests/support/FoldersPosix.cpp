// The folders of the tests where a folder can be held open (a step goes back by a handle), made by mkdtemp.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/Folders.h"

void InFolder(const std::string& folder, const std::function<void()>& step) {
  // Back by a handle, which works whatever the length of the path or whether the folder still has one.
  const int before = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::filesystem::current_path(folder);
  step();
  if (before >= 0) {
    if (fchdir(before) != 0) throw std::runtime_error("cannot go back to the test's folder");
    close(before);
  }
}

std::string MakeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvex-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}
