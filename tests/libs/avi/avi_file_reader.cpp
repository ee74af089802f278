/*
 * Reads a whole AVI file into memory and walks its RIFF chunks once, recursing into lists, to fill
 * a ReadBack. The walk relies on file order: the first stream header is taken as video and later
 * ones as audio, and the index is checked only once the movi list has been seen.
 */
#include "avi_file_reader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "avi/avi_file.h"

namespace avitest {

namespace {

using avi::FourCC;

// A read out of range gives 0, so a header chunk cut off by the end of the file yields zero
// fields.
std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
    return v;
}

}  // namespace

std::optional<ReadBack> ReadAvi(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadBack r;
    r.fileSize = b.size();
    if (b.size() < 12 || Word(b, 0) != FourCC('R', 'I', 'F', 'F') || Word(b, 8) != FourCC('A', 'V', 'I', ' '))
        return std::nullopt;
    r.riffSize = Word(b, 4);
    // The RIFF size counts from byte 8; file bytes beyond that extent are ignored.
    const std::size_t end = std::min<std::size_t>(b.size(), 8 + std::size_t(r.riffSize));

    std::size_t movi = 0, moviEnd = 0;
    int strh = 0;
    // Walks a run of chunks and lists; false when one runs past its parent.
    auto walk = [&](auto& self, std::size_t at, std::size_t stop) -> bool {
        while (at + 8 <= stop) {
            const std::uint32_t id = Word(b, at), size = Word(b, at + 4);
            // An odd-sized chunk is followed by a padding byte: size 5 takes 8 + 5 + 1 = 14 bytes.
            const std::size_t next = at + 8 + size + (size & 1);
            if (next > stop) return false;
            if (id == FourCC('L', 'I', 'S', 'T')) {
                const std::uint32_t kind = Word(b, at + 8);
                if (kind == FourCC('m', 'o', 'v', 'i')) {
                    // Index offsets count from the list's type code, so the first chunk in the
                    // list is at offset 4.
                    movi = at + 8;
                    moviEnd = next;
                    if (!self(self, at + 12, next)) return false;
                } else if (!self(self, at + 12, next)) {
                    return false;
                }
            } else if (id == FourCC('a', 'v', 'i', 'h')) {
                r.indexed = (Word(b, at + 8 + 12) & 0x10) != 0;
                r.streams = Word(b, at + 8 + 24);
                r.width = Word(b, at + 8 + 32);
                r.height = Word(b, at + 8 + 36);
            } else if (id == FourCC('s', 't', 'r', 'h')) {
                if (strh++ == 0) {
                    r.videoScale = Word(b, at + 8 + 20);
                    r.videoRate = Word(b, at + 8 + 24);
                    r.videoLength = Word(b, at + 8 + 32);
                } else {
                    r.audioLength = Word(b, at + 8 + 32);
                }
            } else if (id == FourCC('0', '0', 'd', 'c')) {
                // An empty chunk uses up a slot without a frame: sizes 900, 0, 850 give frames in
                // slots 0 and 2 of 3.
                if (size > 0) {
                    ++r.videoFrames;
                    r.frameSlots.push_back(r.videoChunks);
                }
                ++r.videoChunks;
            } else if (id == FourCC('0', '1', 'w', 'b')) {
                ++r.audioChunks;
                r.audioBytes += size;
            } else if (id == FourCC('i', 'd', 'x', '1') && movi) {
                r.indexMatches = size % 16 == 0;
                r.indexEntries = size / 16;
                for (std::size_t e = at + 8; e + 16 <= at + 8 + size; e += 16) {
                    // An entry is 16 bytes: id, flags, offset, size. The chunk at that offset must
                    // lie inside movi and repeat the id and size.
                    const std::size_t chunk = movi + Word(b, e + 8);
                    if (chunk + 8 > moviEnd || Word(b, chunk) != Word(b, e) || Word(b, chunk + 4) != Word(b, e + 12))
                        r.indexMatches = false;
                }
            }
            at = next;
        }
        return at == stop || at + 8 > stop;
    };
    if (!walk(walk, 12, end) || !movi) return std::nullopt;
    return r;
}

}  // namespace avitest
