/*
 * Renders looping JPEG pictures for several cameras and checks them by decoding them with libjpeg
 * and sampling single pixels. DecodedAt fetches a pixel, Near absorbs the loss of the compression,
 * and the samples lie either on a camera's background or where the moving block starts.
 */
#include "pictures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

namespace {

// The colour of one pixel after a round through the encoder and the library's own decoder.
devserver::Rgb DecodedAt(const wire::Bytes& jpeg, int x, int y) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard handler ends the process on a fatal error, so a corrupt frame stops the whole
    // run instead of failing one check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> row(info.output_width * 3);
    devserver::Rgb pixel{};
    // Rows after y are read too, because jpeg_finish_decompress raises an error while scanlines
    // are still outstanding.
    while (info.output_scanline < info.output_height) {
        const int line = static_cast<int>(info.output_scanline);
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        if (line == y) pixel = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixel;
}

bool Near(devserver::Rgb a, devserver::Rgb b) {
    // Each channel may be off by up to 29: against 250, 221 is near and 220 is not.
    return std::abs(a.r - b.r) < 30 && std::abs(a.g - b.g) < 30 && std::abs(a.b - b.b) < 30;
}

TEST(TestPictures, CamerasDifferAndTheBlockMoves) {
    devserver::PictureLoops loops;
    for (int camera = 0; camera < 4; ++camera) {
        const auto first = loops.Frame(camera, 320, 240, 85, 0);
        ASSERT_TRUE(first && !first->empty());
        EXPECT_TRUE(Near(DecodedAt(*first, 20, 10), devserver::CameraColour(camera))) << camera;
        // The block starts at the left and has moved on a few frames later.
        EXPECT_TRUE(Near(DecodedAt(*first, 10, 120), {250, 250, 250})) << camera;
        const auto later = loops.Frame(camera, 320, 240, 85, 4);
        EXPECT_TRUE(Near(DecodedAt(*later, 10, 120), devserver::CameraColour(camera))) << camera;
        EXPECT_EQ(loops.Frame(camera, 320, 240, 85, devserver::kLoopFrames), first) << "the loop repeats";
    }
    // Starting b at a + 1 compares each pair once.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_FALSE(Near(devserver::CameraColour(a), devserver::CameraColour(b))) << a << " " << b;
}

}  // namespace
