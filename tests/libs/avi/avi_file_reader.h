// Reads back what the writer made, as a strict reader would: the RIFF structure, the stream
// headers, the chunk list and the index, each entry of which must name a chunk that is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avitest {

struct ReadBack {
    std::uint64_t fileSize = 0;
    std::uint32_t riffSize = 0;
    std::uint32_t streams = 0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t videoScale = 0, videoRate = 0, videoLength = 0;
    std::uint32_t audioLength = 0;          // in samples
    std::uint32_t videoChunks = 0;          // slots, empty ones too
    std::uint32_t videoFrames = 0;          // chunks that hold a frame
    std::vector<std::uint32_t> frameSlots;  // the place of each among the video chunks
    std::uint32_t audioChunks = 0;
    std::uint64_t audioBytes = 0;
    bool indexed = false;
    std::uint32_t indexEntries = 0;
    bool indexMatches = false;  // every index entry names the chunk at its place
    double VideoSeconds() const { return videoRate ? double(videoLength) * videoScale / videoRate : 0; }
};

// Nothing when the file is not a RIFF AVI whose lists hold together.
std::optional<ReadBack> ReadAvi(const std::wstring& path);

}  // namespace avitest
