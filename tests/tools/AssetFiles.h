// Test support: reads the committed assets and parses bitmaps and wave files on its own,
// without the generator's writers, so the tests check the files as any loader would see them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// The assets folder and icon fragment in the source tree.
std::filesystem::path committedAssetDir();
std::filesystem::path committedIconInclude();

struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool isBlack() const { return r == 0 && g == 0 && b == 0; }
    int brightness() const { return r + g + b; }
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Header fields exactly as stored, and the pixels turned top-down.
struct Bitmap {
    std::string magic;
    std::uint32_t fileSizeField = 0;
    std::uint32_t reserved = 0;
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoHeaderSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSizeField = 0;
    std::size_t fileSize = 0;
    std::vector<Pixel> pixels;      // row by row from the top, filled for bottom-up 24-bit files
    bool rowPaddingIsZero = true;

    Pixel at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Throws std::runtime_error if the bytes are too short for what the headers promise.
Bitmap parseBitmap(const std::vector<std::uint8_t>& bytes);

struct Wave {
    std::string riff;
    std::uint32_t riffSizeField = 0;
    std::string wave;
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSizeField = 0;
    std::size_t fileSize = 0;
    std::vector<std::int16_t> samples;
};

// Walks the RIFF chunks; throws std::runtime_error on a truncated or chunk-less file.
Wave parseWave(const std::vector<std::uint8_t>& bytes);

}  // namespace assettest
