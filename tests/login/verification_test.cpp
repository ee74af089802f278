/*
 * Checks the verification picture from the random numbers behind it to the dialog that shows it.
 * The early tests feed fixed numbers to the functions that choose code, wave amplitude and
 * colours, then compare the wave map and the moved pixels with values worked out separately.
 * Bitmaps whose pixels hold their own position show where each pixel came from. The later tests
 * need a real window: they build pictures for several display depths and drive the modal dialog
 * through a script, which has to be set up before DoModal blocks.
 */
#include "login/verification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "login/modal_script.h"
#include "verification_ids.h"
#include "win/gdi.h"

namespace {

using login::MapCell;

// Hands out the numbers given, in order.
login::RandomSource Scripted(std::deque<int> values) {
    // The queue is shared because a RandomSource may be copied, and all copies must continue the
    // same sequence. Calling front() on an empty deque is undefined, so a test has to supply at
    // least as many numbers as the function draws.
    auto queue = std::make_shared<std::deque<int>>(std::move(values));
    return [queue] {
        int v = queue->front();
        queue->pop_front();
        return v;
    };
}

TEST(VerificationCode, DropsTheCharactersThatLookAlike) {
    // 0 ("0"), 18 ("i"), 21 ("l") and 24 ("o") are skipped; 41 is 41 mod 36 = 5.
    EXPECT_EQ(login::ChooseCode(Scripted({0, 18, 21, 24, 1, 35, 10, 9, 41, 17})), "1za95h");

    login::RandomSource random = login::TimeSeededRandom();
    for (int i = 0; i < 2000; ++i) {
        std::string code = login::ChooseCode(random);
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_not_of("123456789abcdefghjkmnpqrstuvwxyz"), std::string::npos) << code;
    }
}

TEST(VerificationCode, AmplitudeIsNeverWeak) {
    // The first number picks the sign, even for negative and odd for positive; the second gives
    // the size. Sizes below 10, such as 5 and 3 here, are raised to 10, and 59 comes out as 29.
    EXPECT_EQ(login::ChooseAmplitude(Scripted({0, 5})), -10);
    EXPECT_EQ(login::ChooseAmplitude(Scripted({2, 29})), -29);
    EXPECT_EQ(login::ChooseAmplitude(Scripted({1, 3})), 10);
    EXPECT_EQ(login::ChooseAmplitude(Scripted({1, 59})), 29);
    login::RandomSource random = login::TimeSeededRandom();
    for (int i = 0; i < 2000; ++i) {
        int a = login::ChooseAmplitude(random);
        EXPECT_TRUE((a >= -29 && a <= -10) || (a >= 10 && a <= 29)) << a;
    }
}

TEST(VerificationCode, TextStandsApartFromTheBackgroundAndFillIsItsInverse) {
    // Dark: components below 125, text at least 60 above each; 100 mod (255 - 70) = 100, + 70.
    login::CodeColours dark = login::ChooseColours(Scripted({0, 10, 20, 130, 0, 300, 100}), false);
    EXPECT_EQ(dark.background, RGB(10, 20, 5));
    EXPECT_EQ(dark.text, RGB(70, 80 + 300 % 175, 100 + 65));
    EXPECT_EQ(dark.fill, RGB(245, 235, 250));
    // Light: 125 + components; text t - rand mod t with t = component - 60.
    login::CodeColours light = login::ChooseColours(Scripted({1, 0, 124, 50, 0, 1000, 7}), true);
    EXPECT_EQ(light.background, RGB(255, 255, 255)) << "a palette display draws black on white";
    light = login::ChooseColours(Scripted({1, 0, 124, 50, 0, 1000, 7}), false);
    EXPECT_EQ(light.background, RGB(125, 249, 175));
    // Green has background 125 + 124 = 249, so t is 189. 1000 mod 189 = 55 is taken off, which
    // leaves 134 and keeps the text at least 60 below the background.
    EXPECT_EQ(light.text, RGB(65, 189 - 1000 % 189, 115 - 7));
    EXPECT_EQ(light.fill, RGB(130, 6, 80));
}

TEST(VerificationCode, WaveMapFollowsTheSineAndMarksWhatFallsOutside) {
    // Width 240, amplitude 10: row 60 is shifted a quarter wave, so column 0 reads column 10;
    // column 0 is at the cosine's top, so row 60 reads row 70.
    std::vector<MapCell> map = login::WaveMap(240, 200, 10);
    ASSERT_EQ(map.size(), 240u * 200u);
    auto at = [&](int x, int y) { return map[static_cast<size_t>(y) * 240 + x]; };
    EXPECT_EQ(at(0, 60).column, 10);
    EXPECT_EQ(at(0, 60).row, 70);
    // Column and row are marked separately, so a reader of the map has to test both before using a
    // cell.
    EXPECT_EQ(at(5, 180).column, login::kOutside) << "5 - 10 lies left of the picture";
    EXPECT_EQ(at(5, 195).row, login::kOutside) << "195 + 10 lies below it";

    // Without a wave every pixel maps to itself, but a coordinate of 0 or exactly 1 counts as outside.
    std::vector<MapCell> flat = login::WaveMap(13, 7, 0);
    EXPECT_EQ(flat[3 * 13 + 5].column, 5);
    EXPECT_EQ(flat[3 * 13 + 5].row, 3);
    EXPECT_EQ(flat[3 * 13 + 1].column, login::kOutside);
    EXPECT_EQ(flat[1 * 13 + 5].row, login::kOutside);
}

// A packed bitmap of `width` x `height` at `bits` whose pixel (x, y) holds 1 + y * width + x, and
// whose row padding holds 0xEE.
std::vector<uint8_t> NumberedDib(int width, int height, int bits) {
    const size_t colours = bits == 8 ? 256 : 0;
    // Bitmap rows are padded to a multiple of four bytes. 13 pixels at 24 bits are 312 bits: (312
    // + 31) / 32 = 10 words, or 40 bytes, of which 39 hold pixels and one is padding.
    const size_t row = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + colours * 4 + row * height, 0xEE);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    std::memcpy(dib.data(), &h, sizeof(h));
    uint8_t* table = dib.data() + sizeof(h);
    for (size_t i = 0; i < colours; ++i) {  // greys, and pure red last
        uint8_t grey = static_cast<uint8_t>(i);
        uint8_t entry[4] = {grey, grey, grey, 0};
        // Table entries are stored blue, green, red. Making the last entry pure red gives the fill
        // colour an exact match at index 255, a value that no numbered pixel of a 13 x 7 picture
        // reaches.
        if (i == 255) entry[0] = entry[1] = 0, entry[2] = 255;
        std::memcpy(table + i * 4, entry, 4);
    }
    uint8_t* pixels = table + colours * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t value = 1 + y * width + x;
            // Copies only the low bytes of the number, as many as a pixel has. Rows are counted in
            // storage order, which for a positive height starts at the bottom of the picture.
            std::memcpy(pixels + y * row + x * (bits / 8), &value, bits / 8);
        }
    return dib;
}

// Works out the offset by itself instead of asking ReadDibLayout. Returns the raw pixel: a table
// index at 8 bits, otherwise the colour bits.
uint32_t PixelAt(const std::vector<uint8_t>& dib, int bits, int width, int x, int y) {
    const size_t colours = bits == 8 ? 256 : 0;
    const size_t row = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    uint32_t value = 0;
    std::memcpy(&value, dib.data() + sizeof(BITMAPINFOHEADER) + colours * 4 + y * row + x * (bits / 8), bits / 8);
    return value;
}

TEST(VerificationCode, WaveMovesWholePixelsAtEveryDepth) {
    // 13 pixels make rows that need padding at 8, 16 and 24 bits.
    constexpr int kWidth = 13, kHeight = 7, kAmplitude = 3;
    const COLORREF red = RGB(255, 0, 0);
    // What pure red looks like in each format: index 255, the top five of fifteen bits, or the
    // third byte after blue and green.
    const std::map<int, uint32_t> redPixel = {{8, 255}, {16, 0x7C00}, {24, 0xFF0000}, {32, 0xFF0000}};
    const std::vector<MapCell> map = login::WaveMap(kWidth, kHeight, kAmplitude);
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        std::vector<uint8_t> dib = NumberedDib(kWidth, kHeight, bits);
        // ApplyWave changes the bitmap in place, so a copy is kept to compare the header and
        // colour table.
        const std::vector<uint8_t> before = dib;
        ASSERT_TRUE(login::ApplyWave(dib, kAmplitude, red));
        int filled = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const MapCell& cell = map[y * kWidth + x];
                // One coordinate outside is enough to fill the whole pixel. Otherwise the number
                // must be that of the source pixel before any move, so reading pixels that were
                // already overwritten would show up here.
                uint32_t expected = cell.column == login::kOutside || cell.row == login::kOutside
                                        ? redPixel.at(bits)
                                        : 1 + cell.row * kWidth + cell.column;
                filled += expected == redPixel.at(bits);
                ASSERT_EQ(PixelAt(dib, bits, kWidth, x, y), expected) << x << "," << y;
            }
        // Both kinds of pixel must occur, or one branch of the expectation would go untested.
        EXPECT_GT(filled, 0);
        EXPECT_LT(filled, kWidth * kHeight);
        // The header, the colour table and the row padding are untouched.
        const size_t row = ((kWidth * bits + 31) / 32) * 4;
        const size_t start = dib.size() - row * kHeight;
        ASSERT_TRUE(std::equal(dib.begin(), dib.begin() + start, before.begin()));
        for (int y = 0; y < kHeight; ++y)
            for (size_t b = kWidth * (bits / 8); b < row; ++b)
                EXPECT_EQ(dib[start + y * row + b], 0xEE);
    }
}

TEST(VerificationCode, RefusesBitmapsItCannotRead) {
    std::vector<uint8_t> dib = NumberedDib(13, 7, 24);
    // One missing byte is enough for a refusal, as the last row would be incomplete.
    std::vector<uint8_t> shortened(dib.begin(), dib.end() - 1);
    EXPECT_FALSE(login::ApplyWave(shortened, 10, 0));
    // Built at 8 bits and then relabelled, so there is enough data and the depth alone is the
    // reason to refuse. The next case does the same with the compression.
    std::vector<uint8_t> fourBits = NumberedDib(13, 7, 8);
    reinterpret_cast<BITMAPINFOHEADER*>(fourBits.data())->biBitCount = 4;
    EXPECT_FALSE(login::ApplyWave(fourBits, 10, 0));
    std::vector<uint8_t> fields = NumberedDib(13, 7, 16);
    reinterpret_cast<BITMAPINFOHEADER*>(fields.data())->biCompression = BI_BITFIELDS;
    EXPECT_FALSE(login::ApplyWave(fields, 10, 0));
    EXPECT_FALSE(login::ApplyWave({}, 10, 0));
}

TEST(VerificationCode, TypedCodeMatchesInAnyCaseButNothingElse) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* code;
        bool correct;
    };
    // Spaces are not trimmed and length counts. The last row shows that an empty code never
    // matches, even when nothing was typed.
    for (const Case& c :
         {Case{L"ABC123", L"ABC123", true}, Case{L"abc123", L"ABC123", true}, Case{L"aBc123", L"abc123", true},
          Case{L" ABC123", L"ABC123", false}, Case{L"ABC123 ", L"ABC123", false}, Case{L"ABC12", L"ABC123", false},
          Case{L"ABD123", L"ABC123", false}, Case{L"", L"", false}})
        EXPECT_EQ(login::IsCodeCorrect(c.typed, c.code), c.correct) << c.typed << " / " << c.code;
}

// Gives each test a visible owner window for the picture and the dialogs, and destroys it
// afterwards.
class Window : public ::testing::Test {
  protected:
    Window() {
        owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    ~Window() override { ::DestroyWindow(owner_); }
    HWND owner_;
};

COLORREF ColourOf(const std::vector<uint8_t>& dib, const login::DibLayout& l, uint32_t pixel) {
    switch (l.bitsPerPixel) {
        case 8: {
            // The colour table ends where the pixels begin, so its start is found by going back
            // four bytes per entry.
            const uint8_t* q = dib.data() + l.pixelOffset - l.colourCount * 4 + pixel * 4;
            return RGB(q[2], q[1], q[0]);
        }
        case 16:
            // Five bits per component are shifted up by three, so full intensity becomes 248, not
            // 255. Comparisons at this depth need some tolerance.
            return RGB(((pixel >> 10) & 31) << 3, ((pixel >> 5) & 31) << 3, (pixel & 31) << 3);
        default:
            return RGB((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255);
    }
}

TEST_F(Window, PictureIsRightAtEveryDepth) {
    // Displays of 1 and 4 bits get a 32-bit picture, whose pixels the wave can move.
    const std::map<int, int> pictureDepth = {{1, 32}, {4, 32}, {8, 8}, {16, 16}, {24, 24}, {32, 32}};
    for (auto [display, bits] : pictureDepth) {
        SCOPED_TRACE(display);
        login::CRandomCodeImage image(login::kCodePictureWidth, login::kCodePictureHeight, owner_, display);
        std::span<const uint8_t> made = image.Create();
        ASSERT_FALSE(made.empty());
        std::vector<uint8_t> dib(made.begin(), made.end());
        login::DibLayout l;
        ASSERT_TRUE(login::ReadDibLayout(dib, l));
        EXPECT_EQ(l.bitsPerPixel, bits);
        EXPECT_EQ(l.width, 240);
        EXPECT_EQ(l.height, 100);
        EXPECT_EQ(image.GetCode().size(), 6u);

        // The background is the commonest colour; the first pixels of the first stored row lie
        // outside the wave and show the fill, its inverse (within what 16 bits keep).
        std::map<COLORREF, int> counts;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                ++counts[ColourOf(dib, l, PixelAt(dib, bits, l.width, x, y))];
        COLORREF background = 0;
        int most = 0;
        // Strictly greater keeps the first of two equally common colours.
        for (auto [colour, count] : counts)
            if (count > most) most = count, background = colour;
        EXPECT_GE(counts.size(), 2u);
        if (display <= 8) {
            EXPECT_EQ(background, RGB(255, 255, 255)) << "black on white for few colours";
        }
        // At the top left of the map the sine is 0, so columns 0 and 1 read themselves, and the
        // map treats both as outside. That makes these two pixels fill at any amplitude.
        const COLORREF fill = ColourOf(dib, l, PixelAt(dib, bits, l.width, 0, 0));
        EXPECT_EQ(fill, ColourOf(dib, l, PixelAt(dib, bits, l.width, 1, 0)));
        // Cutting to five bits costs up to 7 on each side: background 125 becomes 120 and its
        // inverse 130 becomes 128, against 255 - 120 = 135, a difference of 7.
        auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
        EXPECT_TRUE(close(GetRValue(fill), 255 - GetRValue(background)) &&
                    close(GetGValue(fill), 255 - GetGValue(background)) &&
                    close(GetBValue(fill), 255 - GetBValue(background)))
            << std::hex << fill << " against " << background;
    }
}

TEST_F(Window, DialogAsksAgainUntilTheCodeIsTyped) {
    login::CRandomCheck check;
    // The text lookup returns the key itself, so the dialog shows key names and the test does not
    // depend on a language.
    check.SetLook({[](std::wstring_view key) { return std::wstring(key); }, nullptr, false});
    std::vector<std::wstring> codes;
    int phase = 0;
    // The script is run again until it returns true. It has to start before DoModal, which does
    // not return until the dialog ends, and it may run before the window exists.
    test::ModalScript script([&] {
        HWND dialog = check.Hwnd();
        if (!dialog) return false;
        HWND edit = check.Item(IDC_RANDOM_CODE);
        switch (phase++) {
            case 0:
                EXPECT_EQ(test::TextOf(dialog), L"IDS_RANDOM_CAPTION");
                EXPECT_EQ(test::TextOf(check.Item(IDC_RANDOM_PROMPT)), L"IDS_RANDOM_CHECK");
                ::SetWindowTextW(edit, L"");
                ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abcdefgh"));
                // The text was inserted with EM_REPLACESEL because SetWindowTextW is not held to
                // the edit's length limit.
                EXPECT_EQ(test::TextOf(edit).size(), 6u) << "the edit takes six characters";
                // The wrong answer is a space and the first five characters: six in all, so it
                // fits the edit, and only the comparison can reject it.
                codes.push_back(check.ExpectedCode());
                ::SetWindowTextW(edit, (L" " + codes.back().substr(0, 5)).c_str());
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return false;
            case 1:
                EXPECT_TRUE(::IsWindow(dialog)) << "a wrong code keeps the dialog";
                EXPECT_EQ(test::TextOf(edit), L"");
                // The code is read again, so the test does not rely on a wrong answer keeping or
                // changing it. It is then typed in lower case, which must still be accepted.
                codes.push_back(check.ExpectedCode());
                for (wchar_t& c : codes.back())
                    c = static_cast<wchar_t>(::towlower(c));
                ::SetWindowTextW(edit, codes.back().c_str());
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return true;
        }
        return true;
    });
    EXPECT_EQ(check.DoModal(owner_), IDOK);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].size(), 6u);
    // Only the first entry is checked, as the second was lowered for typing.
    EXPECT_EQ(codes[0].find_first_of(L"abcdefghijklmnopqrstuvwxyz"), std::wstring::npos) << "kept upper case";

    // Cancel ends it with Cancel; each opening shows a new code.
    test::ModalScript cancel([&] {
        if (!check.Hwnd()) return false;
        EXPECT_EQ(check.ExpectedCode().size(), 6u);
        ::SendMessageW(check.Hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    EXPECT_EQ(check.DoModal(owner_), IDCANCEL);
}

// A right-to-left dialog mirrors what is drawn into it; the picture must still read as it was
// made (b stays b), centred in the client area.
TEST_F(Window, PictureIsDrawnUnmirroredInARightToLeftDialog) {
    login::CRandomCheck check;
    check.SetLook({[](std::wstring_view key) { return std::wstring(key); }, nullptr, true});
    check.SetPictureDepth(32);  // the screen then shows the picture's own colours
    int compared = 0, differing = 0;
    test::ModalScript script([&] {
        HWND dialog = check.Hwnd();
        if (!dialog || check.Picture().empty()) return false;
        EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::vector<uint8_t> dib(check.Picture().begin(), check.Picture().end());
        login::DibLayout l;
        EXPECT_TRUE(login::ReadDibLayout(dib, l));
        const bool bottomUp = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data())->biHeight > 0;
        RECT client{};
        ::GetClientRect(dialog, &client);
        const int left = (client.right - l.width) / 2;

        // What the screen shows there, copied left to right as the eye reads it.
        BITMAPINFO info{};
        // The negative height makes the first row in memory the top one, matching the order in
        // which the loop below reads the screen.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), l.width, -l.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        win::UniqueBitmap shown(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        win::UniqueDc memory(::CreateCompatibleDC(nullptr));
        auto cancel = [&] { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); };
        EXPECT_TRUE(shown && memory);
        // The dialog has to be cancelled on this way out too, or DoModal would never return.
        if (!shown || !memory) return cancel(), true;
        {
            // This block ends before the pixels are read, so the bitmap is deselected and the
            // window's DC released. Setting the layout to 0 turns mirroring off for the copy, so x
            // counts from the left as it does in the picture.
            win::SelectedObject selected(memory.Get(), shown.Get());
            win::ClientDc screen(dialog);
            ::SetLayout(screen.Get(), 0);
            ::BitBlt(memory.Get(), 0, 0, l.width, l.height, screen.Get(), left, 100, SRCCOPY);
        }
        ::GdiFlush();
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                const uint8_t* q = static_cast<const uint8_t*>(bits) + (static_cast<size_t>(y) * l.width + x) * 4;
                // A bottom-up bitmap stores its last row first: with 100 rows, screen row 0 is
                // stored row 99.
                const int row = bottomUp ? l.height - 1 - y : y;
                ++compared;
                differing += RGB(q[2], q[1], q[0]) != ColourOf(dib, l, PixelAt(dib, 32, l.width, x, row));
            }
        cancel();
        return true;
    });
    EXPECT_EQ(check.DoModal(owner_), IDCANCEL);
    // Guards against an empty success: had the script left early, no pixel would have been
    // compared and the count of differences would still be 0.
    EXPECT_EQ(compared, login::kCodePictureWidth * login::kCodePictureHeight);
    EXPECT_EQ(differing, 0);
}

}  // namespace
