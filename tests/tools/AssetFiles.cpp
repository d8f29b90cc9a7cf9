#include "AssetFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::filesystem::path committedAssetDir() { return ORVEX_ASSET_DIR; }
std::filesystem::path committedIconInclude() { return ORVEX_ICON_INC; }

namespace {

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void need(std::size_t at, std::size_t count) const {
        if (at + count > bytes_.size()) {
            throw std::runtime_error("file ends before offset " + std::to_string(at + count));
        }
    }
    std::uint8_t u8(std::size_t at) const {
        need(at, 1);
        return bytes_[at];
    }
    std::uint16_t u16(std::size_t at) const {
        need(at, 2);
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        need(at, 4);
        return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
    }
    std::string tag(std::size_t at, std::size_t count) const {
        need(at, count);
        return {bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                bytes_.begin() + static_cast<std::ptrdiff_t>(at + count)};
    }

private:
    const std::vector<std::uint8_t>& bytes_;
};

}  // namespace

Bitmap parseBitmap(const std::vector<std::uint8_t>& bytes) {
    const Reader in(bytes);
    Bitmap bmp;
    bmp.fileSize = bytes.size();
    bmp.magic = in.tag(0, 2);
    bmp.fileSizeField = in.u32(2);
    bmp.reserved = in.u32(6);
    bmp.pixelOffset = in.u32(10);
    bmp.infoHeaderSize = in.u32(14);
    bmp.width = static_cast<std::int32_t>(in.u32(18));
    bmp.height = static_cast<std::int32_t>(in.u32(22));
    bmp.planes = in.u16(26);
    bmp.bitsPerPixel = in.u16(28);
    bmp.compression = in.u32(30);
    bmp.imageSizeField = in.u32(34);
    if (bmp.bitsPerPixel != 24 || bmp.width <= 0 || bmp.height <= 0) {
        return bmp;  // pixels are only read for the layout the game uses
    }
    const auto w = static_cast<std::size_t>(bmp.width);
    const auto h = static_cast<std::size_t>(bmp.height);
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    in.need(bmp.pixelOffset, stride * h);
    bmp.pixels.resize(w * h);
    for (std::size_t row = 0; row < h; ++row) {
        const std::size_t start = bmp.pixelOffset + row * stride;
        const std::size_t y = h - 1 - row;  // stored bottom-up
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t p = start + x * 3;
            bmp.pixels[y * w + x] = {in.u8(p + 2), in.u8(p + 1), in.u8(p)};
        }
        for (std::size_t pad = w * 3; pad < stride; ++pad) {
            bmp.rowPaddingIsZero = bmp.rowPaddingIsZero && in.u8(start + pad) == 0;
        }
    }
    return bmp;
}

Wave parseWave(const std::vector<std::uint8_t>& bytes) {
    const Reader in(bytes);
    Wave wav;
    wav.fileSize = bytes.size();
    wav.riff = in.tag(0, 4);
    wav.riffSizeField = in.u32(4);
    wav.wave = in.tag(8, 4);
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = in.tag(at, 4);
        const std::uint32_t size = in.u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            wav.format = in.u16(body);
            wav.channels = in.u16(body + 2);
            wav.sampleRate = in.u32(body + 4);
            wav.byteRate = in.u32(body + 8);
            wav.blockAlign = in.u16(body + 12);
            wav.bitsPerSample = in.u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            wav.dataSizeField = size;
            in.need(body, size);
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(in.u16(body + i)));
            }
            haveData = true;
        }
        at = body + size + (size & 1U);
    }
    if (!haveFormat || !haveData) {
        throw std::runtime_error("wave file lacks a fmt or data chunk");
    }
    return wav;
}

}  // namespace assettest
