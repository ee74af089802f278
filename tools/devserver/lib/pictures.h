// The cameras' test pictures: each camera has its own colour over the top left and behind a white
// block that moves across the middle, its number at the top right and colour bars along the bottom. A loop of a few
// frames per camera, size and quality is encoded as JPEG when first asked for and then kept. Free
// of windows.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "wire/bytes.h"

namespace devserver {

inline constexpr int kLoopFrames = 8;

struct Rgb {
    std::uint8_t r, g, b;
};

// The colour that fills a camera's picture.
Rgb CameraColour(int camera) noexcept;

inline constexpr int kBarCount = 8;
// The colour of bar `bar` (0 at the left) along the bottom of every picture.
Rgb BarColour(int bar) noexcept;

// One picture as RGB triples, rows top-down.
std::vector<std::uint8_t> TestPicture(int camera, int frame, int width, int height);

// Baseline JPEG of RGB triples, rows top-down; quality 1..100. Empty when the encoder failed.
wire::Bytes EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality);

// JPEG quality for the stream qualities 0 (best), 1 and 2.
int JpegQuality(int streamQuality) noexcept;

class PictureLoops {
  public:
    // Frame `index` (any number: the loop repeats) of a camera's loop.
    std::shared_ptr<const wire::Bytes> Frame(int camera, int width, int height, int quality, std::uint32_t index);

  private:
    using Key = std::tuple<int, int, int, int>;  // camera, width, height, quality
    using Loop = std::vector<std::shared_ptr<const wire::Bytes>>;
    std::mutex mutex_;
    std::map<Key, Loop> loops_;
};

}  // namespace devserver
