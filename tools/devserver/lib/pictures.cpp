#include "pictures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace devserver {

namespace {

// Loops kept at most; beyond, all are made again when next asked for. A camera that moves makes a
// loop at each place it passes, of which few frames are ever encoded.
constexpr std::size_t kMaxLoops = 96;

constexpr Rgb kBars[kBarCount] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                  {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// Digits of three by five cells, a row of three bits each, top row first.
constexpr std::uint16_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Whether (x, y) lies on the camera's number, drawn at the top right.
bool OnNumber(int number, int x, int y, int width, int height) {
    const std::string text = std::to_string(number);
    const int cell = std::max(2, height / 30);
    const int left = width - cell * (4 * static_cast<int>(text.size()) + 1), top = cell;
    if (x < left || y < top || y >= top + 5 * cell) return false;
    const int column = (x - left) / cell, row = (y - top) / cell;
    const std::size_t digit = static_cast<std::size_t>(column / 4);
    if (digit >= text.size() || column % 4 == 3) return false;
    return (kDigits[text[digit] - '0'][row] >> (2 - column % 4)) & 1;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void OnOutput(j_common_ptr) {}

}  // namespace

Rgb CameraColour(int camera) noexcept {
    constexpr Rgb kColours[] = {{210, 40, 40},  {40, 190, 60},  {40, 80, 215},  {225, 195, 40},
                                {190, 60, 200}, {40, 190, 200}, {230, 130, 40}, {130, 130, 130}};
    return kColours[static_cast<unsigned>(camera) % std::size(kColours)];
}

Rgb BarColour(int bar) noexcept {
    return kBars[static_cast<unsigned>(bar) % std::size(kBars)];
}

Landmark LandmarkIn(const ptz::View& view, int width, int height) noexcept {
    Landmark m;
    m.side = std::max(4, static_cast<int>(static_cast<long long>(height) / 6 * view.zoom / ptz::kZoomWide));
    m.side = std::min(m.side, height * 3 / 5);
    // Panning right turns the scene left; a turn of kPanTurn is one picture width.
    m.x = width / 2 - static_cast<int>(static_cast<long long>(view.pan) * width / ptz::kPanTurn);
    m.y = height / 2 + static_cast<int>(static_cast<long long>(view.tilt) * height / 1000);
    return m;
}

namespace {

// Whether (x, y) lies on the landmark: a square ring with a dot in its middle.
bool OnLandmark(const Landmark& m, int x, int y, int width) {
    const int half = m.side / 2, ring = std::max(2, m.side / 8), dot = std::max(1, m.side / 10);
    for (int cx : {m.x - width, m.x, m.x + width}) {
        const int dx = std::abs(x - cx), dy = std::abs(y - m.y);
        if (dx > half || dy > half) continue;
        if (dx > half - ring || dy > half - ring || (dx <= dot && dy <= dot)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> TestPicture(int camera, int frame, int width, int height, const ptz::View& view,
                                      bool changed) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const Landmark landmark = LandmarkIn(view, width, height);
    const Rgb colour = CameraColour(camera);
    const int block = std::max(4, height / 4);
    const int travel = std::max(1, width - block);
    const int blockX = (frame % kLoopFrames) * travel / (kLoopFrames - 1);
    const int blockTop = (height - block) / 2;
    const int barsTop = height - height / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb p = colour;
            if (y >= barsTop)
                p = kBars[x * kBarCount / width];
            else if (changed && x < width / 3 && y < height / 2)
                p = kObjectColour;
            else if (OnNumber(camera + 1, x, y, width, height))
                p = {250, 250, 250};
            else if (OnLandmark(landmark, x, y, width))
                p = kLandmarkColour;
            else if (y >= blockTop && y < blockTop + block && x >= blockX && x < blockX + block)
                p = {250, 250, 250};
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
        }
    }
    return rgb;
}

int JpegQuality(int streamQuality) noexcept {
    switch (streamQuality) {
        case 1:
            return 65;
        case 2:
            return 40;
        default:
            return 85;
    }
}

namespace {

// Nothing with a destructor lives on this frame between setjmp and a jump out of the library.
bool Compress(jpeg_compress_struct& info, ErrorManager& errors, const std::uint8_t* rgb, int width, int height,
              int quality, unsigned char** out, unsigned long* size) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnOutput;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

wire::Bytes EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality) {
    jpeg_compress_struct info;
    ErrorManager errors;
    unsigned char* out = nullptr;  // the library's buffer, freed below
    unsigned long size = 0;
    const bool ok = Compress(info, errors, rgb, width, height, quality, &out, &size);
    wire::Bytes jpeg;
    if (ok && out) jpeg.assign(out, out + size);
    std::free(out);
    return jpeg;
}

std::shared_ptr<const wire::Bytes> PictureLoops::Frame(int camera, int width, int height, int quality,
                                                       std::uint32_t index, const ptz::View& view, bool changed) {
    std::lock_guard lock(mutex_);
    const Key key{camera, width, height, quality, LandmarkIn(view, width, height), changed};
    auto it = loops_.find(key);
    if (it == loops_.end()) {
        if (loops_.size() >= kMaxLoops) loops_.clear();
        it = loops_.emplace(key, Loop(kLoopFrames)).first;
    }
    // Each frame is encoded when first asked for: a loop seen while the camera moves is seen once.
    std::shared_ptr<const wire::Bytes>& frame = it->second[index % kLoopFrames];
    if (!frame) {
        const std::vector<std::uint8_t> rgb =
            TestPicture(camera, static_cast<int>(index % kLoopFrames), width, height, view, changed);
        frame = std::make_shared<const wire::Bytes>(EncodeJpeg(rgb.data(), width, height, quality));
    }
    return frame;
}

}  // namespace devserver
