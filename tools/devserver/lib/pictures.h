// The cameras' test pictures: each camera has its own colour over the top left and behind a white
// block that moves across the middle, its number at the top right and colour bars along the bottom,
// and a dark landmark that stands still in the scene, so that it shows where the camera looks: in the
// middle at home, and moving against a pan or tilt (left while the camera pans right), larger as it
// zooms in. A loop of a few frames per camera, size, quality and view is encoded as JPEG when first
// asked for and then kept. Free of windows.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "ptz.h"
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

// Where the landmark lies in a picture of `width` x `height` seen from `view`: its centre and the
// side of its square. Its centre may lie off the picture when the view is turned away; it is drawn
// again a picture width to either side, so that a full turn brings it back.
struct Landmark {
    int x = 0, y = 0, side = 0;
    auto operator<=>(const Landmark&) const = default;
};
Landmark LandmarkIn(const ptz::View& view, int width, int height) noexcept;
inline constexpr Rgb kLandmarkColour{20, 20, 20};

// One picture as RGB triples, rows top-down. A changed scene has an object over its upper left
// (the left third of the upper half).
std::vector<std::uint8_t> TestPicture(int camera, int frame, int width, int height, const ptz::View& view = {},
                                      bool changed = false);
inline constexpr Rgb kObjectColour{15, 15, 70};  // darker than every camera's colour

// Baseline JPEG of RGB triples, rows top-down; quality 1..100. Empty when the encoder failed.
wire::Bytes EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality);

// JPEG quality for the stream qualities 0 (best), 1 and 2.
int JpegQuality(int streamQuality) noexcept;

class PictureLoops {
  public:
    // Frame `index` (any number: the loop repeats) of a camera's loop, seen from `view`.
    std::shared_ptr<const wire::Bytes> Frame(int camera, int width, int height, int quality, std::uint32_t index,
                                             const ptz::View& view = {}, bool changed = false);

  private:
    using Key = std::tuple<int, int, int, int, Landmark, bool>;  // camera, size, quality, landmark, changed
    using Loop = std::vector<std::shared_ptr<const wire::Bytes>>;
    std::mutex mutex_;
    std::map<Key, Loop> loops_;
};

}  // namespace devserver
