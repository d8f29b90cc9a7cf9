// assetgen OUTDIR [ICON_INC_PATH [ICON_PNG_DIR]]
//
// Draws every picture and sound of the game and writes them into OUTDIR; with a second
// argument it also writes the window icon as a C++ fragment, and with a third the same icon
// as PNG pictures for the desktop's icon theme, in ICON_PNG_DIR/16x16/ to
// ICON_PNG_DIR/256x256/ (named studio.moonworks.Orvex.png). The output depends on nothing but
// this code, so the same bytes come out on every run. Files that already hold exactly those
// bytes are left untouched.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/AssetSet.h"

namespace fs = std::filesystem;

namespace {

bool SameContents(const fs::path& path, const std::vector<char>& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  const std::vector<char> existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return existing == bytes;
}

bool WriteFile(const fs::path& path, const std::vector<char>& bytes) {
  if (SameContents(path, bytes)) {
    return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "assetgen: cannot open " << path.string() << " for writing\n";
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "assetgen: failed writing " << path.string() << '\n';
    return false;
  }
  return true;
}

bool MakeDirectory(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::cerr << "assetgen: cannot create directory " << dir.string() << ": " << error.message() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: assetgen OUTDIR [ICON_INC_PATH [ICON_PNG_DIR]]\n";
    return 2;
  }
  const fs::path outDir = argv[1];
  if (!MakeDirectory(outDir)) {
    return 1;
  }
  const std::vector<assetgen::AssetFile> files = assetgen::BuildAssets();
  for (const assetgen::AssetFile& file : files) {
    if (!WriteFile(outDir / file.name, std::vector<char>(file.bytes.begin(), file.bytes.end()))) {
      return 1;
    }
  }
  std::string summary;
  if (argc >= 3) {
    const fs::path iconPath = argv[2];
    if (iconPath.has_parent_path() && !MakeDirectory(iconPath.parent_path())) {
      return 1;
    }
    const std::string text = assetgen::BuildIconInclude();
    if (!WriteFile(iconPath, std::vector<char>(text.begin(), text.end()))) {
      return 1;
    }
    summary += ", window icon in " + iconPath.string();
  }
  if (argc == 4) {
    const fs::path pngDir = argv[3];
    for (const assetgen::AssetFile& png : assetgen::BuildIconPngs()) {
      const fs::path path = pngDir / png.name;
      if (!MakeDirectory(path.parent_path()) ||
          !WriteFile(path, std::vector<char>(png.bytes.begin(), png.bytes.end()))) {
        return 1;
      }
    }
    summary += ", icon theme pictures in " + pngDir.string();
  }
  std::cout << "assetgen: " << files.size() << " files in " << outDir.string() << summary << '\n';
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "assetgen: " << e.what() << '\n';
    return 1;
  }
}
