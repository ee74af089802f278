#include "snapshot.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/jpeg_file.h"
#include "media/snapshot_file.h"
#include "targets.h"
#include "measure.h"

namespace bench {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;

// The rows a snapshot hands to the library: full-width Y, Cb, Cr, each pixel pair's chroma repeated.
std::vector<JSAMPLE> YcbcrRows(const media::FramePixels& frame) {
    std::vector<std::uint8_t> packed(media::PackedRowBytes(kWidth) * kHeight);
    media::PackYuv422(frame, packed);
    std::vector<JSAMPLE> rows(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t pair = 0; pair < packed.size() / 4; ++pair) {
        const std::uint8_t* p = &packed[pair * 4];
        JSAMPLE* out = &rows[pair * 6];
        out[0] = p[0], out[1] = p[1], out[2] = p[3];
        out[3] = p[2], out[4] = p[1], out[5] = p[3];
    }
    return rows;
}

// libjpeg as its own examples use it: stdio destination, the library's defaults, quality 80,
// baseline, one row at a time. The library's default error exit ends the bench, which is fine here.
void BareJpeg(const std::string& path, const std::vector<JSAMPLE>& rows) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, media::kSnapshotQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(&rows[static_cast<size_t>(info.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace

void MeasureSnapshots(int rounds, int perRound) {
    // A colourful frame as the decoder delivers it (tight BGR rows, bottom-up).
    std::vector<std::uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* px = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
            px[0] = static_cast<std::uint8_t>(x);
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = static_cast<std::uint8_t>(x ^ y);
        }
    const media::FramePixels frame{pixels, kWidth, kHeight, kWidth * 3};
    const std::vector<JSAMPLE> rows = YcbcrRows(frame);

    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring snapshot = std::wstring(folder) + L"ombrix-bench-snapshot.jpg";
    char bareFolder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, bareFolder);
    const std::string bare = std::string(bareFolder) + "ombrix-bench-bare.jpg";

    std::printf("JPEG snapshot at %d x %d, %d rounds of %d saves each way\n", kWidth, kHeight, rounds, perRound);
    double snapshotCpu = 0, bareCpu = 0, snapshotWall = 0, bareWall = 0;
    std::vector<double> ratios;
    int failed = 0;
    // One side's saves of a round: its wall and CPU seconds.
    struct Timed {
        double wall, cpu;
    };
    auto time = [&](auto&& save) {
        const double cpu = ProcessCpu(), wall = Now();
        for (int i = 0; i < perRound; ++i)
            save();
        return Timed{Now() - wall, ProcessCpu() - cpu};
    };
    auto ours = [&] { failed += !media::SaveSnapshotFile(snapshot, media::SnapshotFormat::Jpeg, frame); };
    auto theirs = [&] { BareJpeg(bare, rows); };
    time(ours);  // a round of each first, not counted: the files exist and the caches are warm
    time(theirs);
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in every other round, so that neither always follows the other's writes.
        Timed s{}, b{};
        if (round % 2 == 0) {
            s = time(ours);
            b = time(theirs);
        } else {
            b = time(theirs);
            s = time(ours);
        }
        std::printf("round %d: snapshot %.2f ms (%.2f ms CPU), bare %.2f ms (%.2f ms CPU): %.3f\n", round + 1,
                    s.wall * 1e3 / perRound, s.cpu * 1e3 / perRound, b.wall * 1e3 / perRound, b.cpu * 1e3 / perRound,
                    s.wall / b.wall);
        ratios.push_back(s.wall / b.wall);
        snapshotCpu += s.cpu;
        bareCpu += b.cpu;
        snapshotWall += s.wall;
        bareWall += b.wall;
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    const int saves = rounds * perRound;
    std::printf(
        "per snapshot: %.2f ms, bare libjpeg on the same YCbCr rows %.2f ms; ratio %.3f, median of the "
        "rounds %.3f (limit 1.5)\n",
        snapshotWall * 1e3 / saves, bareWall * 1e3 / saves, snapshotWall / bareWall, median);
    std::printf("CPU per snapshot: %.2f ms, bare %.2f ms; ratio %.3f%s\n", snapshotCpu * 1e3 / saves,
                bareCpu * 1e3 / saves, snapshotCpu / bareCpu, failed ? "; SOME SAVES FAILED" : "");
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f (median of the rounds %.3f)", snapshotWall / bareWall, median);
    bench::PrintTarget("JPEG snapshot against bare libjpeg, time per snapshot", figure, "at most 1.5",
                       !failed && snapshotWall / bareWall <= 1.5);
    ::DeleteFileW(snapshot.c_str());
    ::DeleteFileA(bare.c_str());
}

}  // namespace bench
