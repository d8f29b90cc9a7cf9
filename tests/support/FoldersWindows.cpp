// The folders of the tests on Windows, which holds no folder open by a handle (a step goes back by the path)
// and has no mkdtemp.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "support/Folders.h"

void InFolder(const std::string& folder, const std::function<void()>& step) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  step();
  std::error_code error;
  std::filesystem::current_path(before, error);
  if (error) throw std::runtime_error("cannot go back to the test's folder: " + error.message());
}

std::string MakeTemporaryFolder() {
  static std::mt19937_64 draws{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex-test-" + std::to_string(draws() % 1000000000u));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder.string();
  }
  throw std::runtime_error("cannot make a temporary folder");
}
