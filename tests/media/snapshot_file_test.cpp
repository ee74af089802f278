/*
 * Checks packing of BGR frames into YUV 4:2:2 rows, doubling of field height, the choice of format
 * by file extension, and the saving of JPEG and BMP files. Synthetic frames are built in memory
 * bottom-up and addressed top-down, so a picture saved upside down shows as wrong colours. The
 * packing tests compare byte vectors directly. The file tests save into a folder made for that one
 * test, then either decode the result with an outside program or compare whole files byte for
 * byte. Listing the folder afterwards shows whether a save left anything behind.
 */
#include "media/snapshot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "media/bmp_file.h"
#include "media/frame_queue.h"
#include "media/jpeg_file.h"
#include "media/ycbcr_rows.h"
#include "support/unix_program.h"
#include "win/handle.h"

namespace {

using media::FramePixels;
using media::SnapshotFormat;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A frame as the callers hold it: BGR rows bottom-up, `stride` bytes apart.
struct Frame {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;

    // The members are initialised in declaration order, so stride is settled before bytes uses it
    // for its size. Bytes that Set does not reach, such as row padding, keep the value 0xEE rather
    // than zero.
    Frame(int w, int h, int s = 0) : width(w), height(h), stride(s ? s : w * 3), bytes(stride * h, 0xEE) {}
    FramePixels Pixels() const { return {bytes, width, height, stride}; }
    // (x, y) in picture coordinates: y = 0 is the top.
    void Set(int x, int y, Rgb c) {
        // Flips the row, since the last row in memory is the top of the picture. In a 2 × 2 frame
        // with stride 6, (1, 0) lands at (2 - 1 - 0) * 6 + 3 = 9, the second pixel of the upper
        // memory row.
        std::uint8_t* p = &bytes[(height - 1 - y) * stride + x * 3];
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
    }
};

// Red top left, green top right, blue bottom left, white bottom right.
Rgb Quadrant(int x, int y, int width, int height) {
    // Integer halves give the spare column or row of an odd size to the right or bottom: with
    // width 127 the left part is columns 0 to 62 and the right part is 63 to 126.
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

Frame Quadrants(int width, int height, int stride = 0) {
    Frame f(width, height, stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.Set(x, y, Quadrant(x, y, width, height));
    return f;
}

// A picture read back by another program, top-down.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        // The cast comes before the multiplication, so the offset is computed in size_t and not in
        // int. Rows have no padding here, unlike those of Frame.
        const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

std::string Contents(const std::wstring& path) {
    // Binary mode keeps line-ending translation away from picture bytes. A file that can't be
    // opened reads as an empty string, so two missing files would compare equal; callers assert
    // that the save succeeded before they compare.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A binary PPM (P6, maximum 255), as djpeg and ImageMagick write it.
std::optional<Image> ReadPpm(const std::wstring& path) {
    std::istringstream in(Contents(path));
    std::string magic;
    int max = 0;
    Image image;
    if (!(in >> magic >> image.width >> image.height >> max) || magic != "P6" || max != 255) return std::nullopt;
    // Exactly one whitespace byte separates the maximum value from the samples. Formatted
    // extraction leaves it in the stream, and without this call each sample would be shifted by
    // one byte.
    in.get();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // A file shorter than its header promises makes read fail, so a truncated picture gives no
    // image instead of one padded with zeros.
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

// A fresh folder for each test, removed with what it holds.
class SnapshotFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one process. CreateDirectoryW fails on an existing name, so a test
        // can't start in a folder with leftovers.
        static int counter = 0;
        folder_ = std::wstring(temp) + L"ombrix-snapshots-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++counter);
        ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override { Remove(folder_); }

    // Empties the folder depth first, because RemoveDirectoryW takes only empty folders. The
    // read-only attribute is cleared on each entry first, as DeleteFileW refuses read-only files,
    // and the search handle is closed before the folder itself goes.
    static void Remove(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = path + L"\\" + name;
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                // Tests the attributes as the search returned them, so resetting them on disk just
                // before doesn't lose the directory bit.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(full);
                else
                    ::DeleteFileW(full.c_str());
            } while (::FindNextFileW(find, &found));
            ::FindClose(find);
        }
        ::RemoveDirectoryW(path.c_str());
    }

    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // Every name in the folder, so that a test sees a stray temporary file.
    std::set<std::wstring> Entries() const {
        // A set makes comparisons independent of the order in which the file system lists names.
        // Subfolders appear by name only; what they hold is not listed.
        std::set<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW(Path(L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
                names.insert(found.cFileName);
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
        return names;
    }

    void Put(const std::wstring& name, const std::string& contents) const {
        std::ofstream(Path(name).c_str(), std::ios::binary) << contents;
    }

    // The picture as another program decodes it: djpeg for JPEG, ImageMagick for BMP.
    std::optional<Image> ReadBack(const std::wstring& path, SnapshotFormat format) const {
        // The decoded copy lies beside the picture and is deleted as soon as it has been read,
        // even when decoding failed, so it doesn't turn up in a later call of Entries.
        const std::wstring ppm = path + L".ppm";
        const auto in = test::UnixPath(path), out = test::UnixPath(ppm);
        if (!in || !out) return std::nullopt;
        const bool jpeg = format == SnapshotFormat::Jpeg;
        const auto said = jpeg ? test::RunUnixProgram("/usr/bin/djpeg", {"-pnm", "-outfile", *out, *in})
                               : test::RunUnixProgram("/usr/bin/convert", {"bmp:" + *in, "ppm:" + *out});
        auto image = ReadPpm(ppm);
        ::DeleteFileW(ppm.c_str());
        // The reader's own output goes into the failure message, since an empty result alone
        // wouldn't tell a missing program from a rejected file. A path without a Unix form returns
        // earlier and adds no failure, so callers still have to assert the result.
        if (!said || said->status != 0 || !image)
            ADD_FAILURE() << "no picture read back: " << (said ? said->output : "(did not run)");
        return image;
    }

    std::wstring folder_;
};

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Two pixels pack into four bytes in the order Y0 U Y1 V. Black and white must reach 0 and 255, so
// the luma uses the full byte range.
TEST(SnapshotPacking, SamplesFollowTheFixedPointCoefficientsTopRowFirst) {
    struct Case {
        Rgb first, second;
        std::uint8_t y0, u, y1, v;
    };
    // The mixed pair pins the rounding: U is (84 + 255) / 2 = 169 and V is (255 + 107) / 2 = 181,
    // both cut down from a half.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, 128, 0, 128},
        {kWhite, kWhite, 255, 128, 255, 128},
        {kRed, kRed, 76, 84, 76, 255},
        {kGreen, kGreen, 149, 43, 149, 21},
        {kBlue, kBlue, 29, 255, 29, 107},
        {kRed, kBlue, 76, (84 + 255) / 2, 29, (255 + 107) / 2},  // a pair shares its averaged chroma
    };
    for (const Case& c : cases) {
        // Two rows: the case on top, black below it, so the packed rows show the order too.
        Frame frame(2, 2);
        frame.Set(0, 0, c.first);
        frame.Set(1, 0, c.second);
        frame.Set(0, 1, {0, 0, 0});
        frame.Set(1, 1, {0, 0, 0});
        std::vector<std::uint8_t> packed(8);
        ASSERT_TRUE(media::PackYuv422(frame.Pixels(), packed));
        // The black row is last here although it is first in the frame's memory, so packing has to
        // reverse the row order.
        const std::vector<std::uint8_t> expected{c.y0, c.u, c.y1, c.v, 0, 128, 0, 128};
        EXPECT_EQ(packed, expected) << Text(c.first) << " " << Text(c.second);
    }
}

// Bytes no colour rule would pick: every value of each channel, in changing company.
std::vector<std::uint8_t> Noise(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        // Unsigned arithmetic wraps by definition, so a given seed yields the same bytes on each
        // run and a failing width can be repeated. The byte is taken from bits 16 to 23, because
        // the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

// PackRow followed by UnpackRow sets the standard, and the direct conversions must match it byte
// for byte, shared chroma included. Widths 1 to 37 cover odd pixels at the end and each remainder
// that steps of 16 or 32 pixels can leave.
TEST(SnapshotPacking, CompressorRowsAreThePackedRowsUnpackedBothWays) {
    for (int width = 1; width <= 37; ++width) {
        const std::vector<std::uint8_t> bgr = Noise(width * 3 * 64, width);
        std::vector<std::uint8_t> packed(media::PackedRowBytes(width)), expected(width * 3), got(width * 3);
        for (int row = 0; row < 64; ++row) {
            const std::uint8_t* pixels = &bgr[row * width * 3];
            media::PackRow(pixels, width, packed.data());
            media::UnpackRow(packed.data(), width, expected.data());
            media::YcbcrRowPlain(pixels, width, got.data());
            ASSERT_EQ(got, expected) << "plain, width " << width;
            if (media::HasSse2()) {
                // Wipes the plain routine's result, which equals the expected row; otherwise an
                // SSE2 routine that left bytes unwritten could still pass.
                std::fill(got.begin(), got.end(), 0);
                media::YcbcrRowSse2(pixels, width, got.data());
                ASSERT_EQ(got, expected) << "SSE2, width " << width;
            }
        }
    }
}

TEST(SnapshotPacking, FieldIsDoubledByLineInterpolation) {
    // One pixel wide, three rows, rows 4 bytes apart (the frame queue's DIB rows).
    const std::vector<std::uint8_t> source{10, 20, 30, 0, 50, 60, 70, 0, 90, 100, 111, 0};
    std::vector<std::uint8_t> doubled(24, 0);
    ASSERT_TRUE(media::LineDouble24({source, 1, 3, 4}, doubled));
    const std::vector<std::uint8_t> expected{10, 20, 30, 0, 30, 40,  50,  0, 50, 60,  70,  0,
                                             70, 80, 90, 0, 90, 100, 111, 0, 90, 100, 111, 0};
    EXPECT_EQ(doubled, expected);
    // The output needs 6 rows × 4 bytes = 24 bytes, so 23 is the largest size that must be
    // refused.
    std::vector<std::uint8_t> small(23);
    EXPECT_FALSE(media::LineDouble24({source, 1, 3, 4}, small));
    // Width and height count as a pair: 288 rows make a field at width 720 but not at 640.
    EXPECT_TRUE(media::IsFieldFormat(720, 288) && media::IsFieldFormat(720, 240) && media::IsFieldFormat(640, 240));
    EXPECT_FALSE(media::IsFieldFormat(720, 480) || media::IsFieldFormat(640, 288));
}

TEST(SnapshotPacking, JpegOnlyForTheJpgExtensionInAnyCase) {
    for (const wchar_t* path : {L"pic.jpg", L"C:\\pics\\pic.JPG", L"pic.JpG", L"a.b.jpg"})
        EXPECT_EQ(media::FormatForPath(path), SnapshotFormat::Jpeg) << path;
    // Near misses: a .jpg that isn't at the end, one in a folder name, a name without a dot, and
    // the longer spelling .jpeg. None of them may select JPEG.
    for (const wchar_t* path : {L"pic.bmp", L"x.jpg.bak", L"C:\\dir.jpg\\pic", L"pic", L"pic.jpeg", L"C:jpg"})
        EXPECT_EQ(media::FormatForPath(path), SnapshotFormat::Bmp) << path;
}

TEST_F(SnapshotFiles, ReadBackByOtherProgramsRightWayUpWithTheRightColours) {
    if (!test::UnderWine()) GTEST_SKIP() << "the readers are Unix programs";
    ASSERT_TRUE(test::HasUnixProgram("/usr/bin/djpeg")) << "libjpeg-turbo-progs is missing";
    ASSERT_TRUE(test::HasUnixProgram("/usr/bin/convert")) << "imagemagick is missing";
    struct Case {
        SnapshotFormat format;
        int width, height, stride;  // stride 0: rows of exactly width × 3 bytes
        int savedHeight;
    };
    const Case cases[] = {
        {SnapshotFormat::Jpeg, 128, 96, 0, 96},
        {SnapshotFormat::Jpeg, 130, 64, media::DibStride(130), 64},  // the frame queue's padded rows
        {SnapshotFormat::Jpeg, 127, 33, 0, 33},                      // odd: the last pixel is its own pair
        {SnapshotFormat::Jpeg, 720, 288, 0, 576},                    // a field, saved at double height
        {SnapshotFormat::Bmp, 5, 3, 0, 3},                           // rows padded from 15 to 16 bytes
        {SnapshotFormat::Bmp, 130, 64, media::DibStride(130), 64},
        {SnapshotFormat::Bmp, 720, 288, 0, 576},
    };
    for (const Case& c : cases) {
        const bool jpeg = c.format == SnapshotFormat::Jpeg;
        SCOPED_TRACE((jpeg ? "JPEG " : "BMP ") + std::to_string(c.width) + "x" + std::to_string(c.height));
        Frame frame = Quadrants(c.width, c.height, c.stride);
        // The products wrap at 256 and mix x with y, so a swapped channel, a shifted column or a
        // misplaced row changes the values. JPEG keeps the flat quadrants, because lossy
        // compression would not preserve such a pattern.
        if (!jpeg)  // lossless: every pixel its own colour
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    frame.Set(x, y, {x * 37 % 256, y * 53 % 256, (x * y + 7) % 256});
        const std::wstring path = Path(jpeg ? L"shot.jpg" : L"shot.bmp");
        ASSERT_TRUE(media::SaveSnapshotFile(path, c.format, frame.Pixels()));
        const auto image = ReadBack(path, c.format);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.savedHeight);
        // 2 for a field (576 / 288) and 1 otherwise; it maps a row of the saved picture back to
        // its source row.
        const int scale = c.savedHeight / c.height;
        if (jpeg) {
            // The middle of each quadrant, away from the edges that chroma subsampling blurs.
            for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
                // For the 720 × 288 field the first point is x = 180, y = 144; dividing y by the
                // scale gives source row 72, well inside the red quadrant.
                const int x = c.width * fx / 4, y = c.savedHeight * fy / 4;
                const Rgb expected = Quadrant(x, y / scale, c.width, c.height), got = image->At(x, y);
                EXPECT_TRUE(Near(got, expected, 8)) << "at " << x << ", " << y << ": " << Text(got);
            }
        } else {
            int wrong = 0;
            for (int y = 0; y < c.savedHeight; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // The source rows this picture row comes from. The field's rows are kept in memory
                    // order (bottom-up), so counted from the top the odd rows are copies, the top row is
                    // one too, and every other even row is the average of the rows beside it.
                    int up = y, down = y;
                    // Traced for a doubled picture: y = 4 starts as rows 2 and 2, then up becomes
                    // 1, so it averages rows 1 and 2; y = 5 copies row 2. Row 0 has nothing above
                    // it and stays a copy.
                    if (scale == 2) up = down = y / 2;
                    if (scale == 2 && y % 2) up = down = (y - 1) / 2;
                    if (scale == 2 && y % 2 == 0 && y > 0) up = y / 2 - 1;
                    const Rgb a{x * 37 % 256, up * 53 % 256, (x * up + 7) % 256};
                    const Rgb b{x * 37 % 256, down * 53 % 256, (x * down + 7) % 256};
                    const Rgb expected{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
                    // The tolerance is 0 because BMP is lossless. Only the first five wrong pixels
                    // are printed, since a shifted picture would otherwise report nearly the whole
                    // frame.
                    if (!Near(image->At(x, y), expected, 0) && wrong++ < 5)
                        ADD_FAILURE() << "at " << x << ", " << y << ": " << Text(image->At(x, y)) << " for "
                                      << Text(expected);
                }
            const std::string bmp = Contents(path);
            // The file header takes 14 bytes and the info header 40, followed directly by the
            // padded rows. The 5 × 3 case gives 54 + 16 * 3 = 102 bytes.
            const size_t size = 54 + static_cast<size_t>(media::DibStride(c.width)) * c.savedHeight;
            EXPECT_EQ(bmp.size(), size);
            EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
        }
    }
    // The cases reuse two names, so later saves replace earlier ones and nothing else may remain,
    // be it a temporary file or a decoded copy.
    EXPECT_EQ(Entries(), (std::set<std::wstring>{L"shot.jpg", L"shot.bmp"}));
}

TEST_F(SnapshotFiles, SavingTwiceGivesTheSameFileTwice) {
    const Frame field = Quadrants(720, 288), other = Quadrants(64, 48);
    for (const SnapshotFormat format : {SnapshotFormat::Jpeg, SnapshotFormat::Bmp}) {
        ASSERT_TRUE(media::SaveSnapshotFile(Path(L"first"), format, field.Pixels()));
        ASSERT_TRUE(media::SaveSnapshotFile(Path(L"second"), format, field.Pixels()));
        EXPECT_EQ(Contents(Path(L"first")), Contents(Path(L"second")));
    }
    // One writer reuses its buffer while the size stays, and remakes it when the size changes.
    media::CJpegFile jpeg;
    // The sizes alternate, so the small frame is saved once with a new writer and once after a
    // larger one. Samples or dimensions left from the previous frame would make c differ from a,
    // or d from b.
    ASSERT_TRUE(jpeg.Save(Path(L"a"), other.Pixels()));
    ASSERT_TRUE(jpeg.Save(Path(L"b"), field.Pixels()));
    ASSERT_TRUE(jpeg.Save(Path(L"c"), other.Pixels()));
    ASSERT_TRUE(jpeg.Save(Path(L"d"), field.Pixels()));
    EXPECT_EQ(Contents(Path(L"a")), Contents(Path(L"c")));
    EXPECT_EQ(Contents(Path(L"b")), Contents(Path(L"d")));
    // Guards the two comparisons above, which a writer that produced the same bytes for each frame
    // would also pass.
    EXPECT_NE(Contents(Path(L"a")), Contents(Path(L"b")));
}

// The quick way from frame to file compresses exactly the samples of the packed rows.
TEST_F(SnapshotFiles, SavedFrameIsItsPackedSamplesCompressed) {
    // None of these sizes is a field format, so the saved height equals the frame's height and the
    // packed rows can be written with the same dimensions. A 720 × 288 frame would be doubled by
    // the save and could not match.
    for (const auto& [width, height, stride] :
         {std::tuple{720, 480, 0}, {130, 64, media::DibStride(130)}, {127, 33, 0}}) {
        Frame frame(width, height, stride);
        // The noise fills the padding too: rows of 130 pixels use 390 of their 392 bytes, so
        // reading the last two as picture data would change the result.
        frame.bytes = Noise(frame.bytes.size(), width);
        std::vector<std::uint8_t> packed(media::PackedRowBytes(width) * height);
        ASSERT_TRUE(media::PackYuv422(frame.Pixels(), packed));
        media::CJpegFile jpeg;
        ASSERT_TRUE(jpeg.Save(Path(L"saved.jpg"), frame.Pixels()));
        ASSERT_TRUE(media::CJpegFile::WriteFile(Path(L"packed.jpg"), packed, width, height));
        EXPECT_EQ(Contents(Path(L"saved.jpg")), Contents(Path(L"packed.jpg"))) << width << "x" << height;
    }
    EXPECT_EQ(Entries(), (std::set<std::wstring>{L"saved.jpg", L"packed.jpg"}));
}

// A folder nothing can be written into. Root ignores the read-only attribute under Wine, so the
// Unix folder is made immutable too where that can be done.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::wstring path) : path_(std::move(path)) {
        ::CreateDirectoryW(path_.c_str(), nullptr);
        ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
        if (auto unix = test::UnixPath(path_); unix && test::HasUnixProgram("/usr/bin/chattr")) {
            // A non-empty unix_ tells the destructor that chattr was called and has to be undone.
            unix_ = *unix;
            test::RunUnixProgram("/usr/bin/chattr", {"+i", unix_});
        }
    }
    ~ReadOnlyFolder() {
        // The immutable flag goes first, because while it is set the file system refuses attribute
        // changes as well as new entries.
        if (!unix_.empty()) test::RunUnixProgram("/usr/bin/chattr", {"-i", unix_});
        ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // Whether it really takes no file.
    bool Holds() const {
        // Tries a real file instead of trusting the attributes, which some environments ignore.
        // CREATE_NEW makes sure that no existing file is opened and then deleted.
        const std::wstring probe = path_ + L"\\probe";
        win::UniqueFile file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        if (!file) return true;
        // The probe was opened without sharing, so it must be closed before DeleteFileW can remove
        // it. Left behind, it would be an extra entry in the folder.
        file.Reset();
        ::DeleteFileW(probe.c_str());
        return false;
    }

  private:
    std::wstring path_;
    std::string unix_;
};

TEST_F(SnapshotFiles, FailedSaveReportsItLeavesNothingAndKeepsWhatWasThere) {
    const Frame frame = Quadrants(64, 48);
    Put(L"old.jpg", "an earlier snapshot");
    Put(L"locked.jpg", "a read-only snapshot");
    ::SetFileAttributesW(Path(L"locked.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
    Put(L"file", "not a folder");
    ::CreateDirectoryW(Path(L"folder.jpg").c_str(), nullptr);
    const ReadOnlyFolder readOnly(Path(L"read-only"));
    // Taken once the setup is complete, so that it contains the prepared files and folders and a
    // difference at the end can come only from the saves.
    const auto before = Entries();

    // A frame whose rows don't lie within its bytes is refused before anything is written.
    const FramePixels shortRows{std::span(frame.bytes).first(frame.bytes.size() - 1), 64, 48, 64 * 3};
    const FramePixels narrowStride{frame.bytes, 64, 48, 64 * 3 - 1};
    struct Case {
        const char* what;
        std::wstring path;
        FramePixels pixels;
    };
    // The two bad frames aim at old.jpg, an existing file that could be written, so a refusal that
    // came only after opening the file would show in its contents.
    const Case cases[] = {
        {"missing folder", Path(L"missing\\a.jpg"), frame.Pixels()},
        {"folder that is a file", Path(L"file\\a.jpg"), frame.Pixels()},
        {"name of a folder", Path(L"folder.jpg"), frame.Pixels()},
        {"read-only file", Path(L"locked.jpg"), frame.Pixels()},
        {"rows beyond the bytes", Path(L"old.jpg"), shortRows},
        {"rows overlapping", Path(L"old.jpg"), narrowStride},
        {"empty path", L"", frame.Pixels()},
    };
    for (const Case& c : cases)
        for (const SnapshotFormat format : {SnapshotFormat::Jpeg, SnapshotFormat::Bmp})
            EXPECT_FALSE(media::SaveSnapshotFile(c.path, format, c.pixels)) << c.what;
    if (readOnly.Holds()) {
        for (const SnapshotFormat format : {SnapshotFormat::Jpeg, SnapshotFormat::Bmp})
            EXPECT_FALSE(media::SaveSnapshotFile(Path(L"read-only\\a.jpg"), format, frame.Pixels()));
    } else {
        // Without root or chattr no folder refuses files under Wine: the case can't be made here.
        std::printf("note: no read-only folder could be made; its case is not run\n");
    }
    // An error of the library itself: a width beyond what a JPEG file can hold.
    const int tooWide = 65501;
    // The buffer is full size for this width, so the call can't be refused for lack of samples. It
    // also targets old.jpg, which has to survive an error raised in the middle of compression.
    const std::vector<std::uint8_t> packed(media::PackedRowBytes(tooWide), 128);
    EXPECT_FALSE(media::CJpegFile::WriteFile(Path(L"old.jpg"), packed, tooWide, 1));

    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Contents(Path(L"old.jpg")), "an earlier snapshot");
    EXPECT_EQ(Contents(Path(L"locked.jpg")), "a read-only snapshot");
    // A save must not create missing parent folders on its way to failing.
    EXPECT_EQ(::GetFileAttributesW(Path(L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SnapshotFiles, ExistingFileIsReplacedOnSuccess) {
    const Frame frame = Quadrants(64, 48);
    for (const SnapshotFormat format : {SnapshotFormat::Jpeg, SnapshotFormat::Bmp}) {
        // The old text is put back for each format, so the second round also starts from a foreign
        // file and not from the JPEG of the first.
        Put(L"shot", "an earlier snapshot");
        ASSERT_TRUE(media::SaveSnapshotFile(Path(L"shot"), format, frame.Pixels()));
        const std::string written = Contents(Path(L"shot"));
        // A JPEG stream begins with the start-of-image marker FF D8, a bitmap file with the
        // letters BM.
        EXPECT_EQ(written.substr(0, 2), format == SnapshotFormat::Jpeg ? "\xFF\xD8" : "BM");
        ASSERT_TRUE(media::SaveSnapshotFile(Path(L"other"), format, frame.Pixels()));
        EXPECT_EQ(written, Contents(Path(L"other")));
        EXPECT_EQ(Entries(), (std::set<std::wstring>{L"shot", L"other"}));
    }
}

}  // namespace
