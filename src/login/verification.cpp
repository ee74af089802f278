/*
 * Draws a random code as a wavy picture and ends a dialog with OK once the user has typed that
 * code. CRandomCodeImage::Generate draws the text into a bitmap, turns it into a packed
 * device-independent one, bends that with ApplyWave, and stores picture and code together as its
 * last step. CRandomCheck copies both, paints the picture through DrawDib and asks for a new pair
 * after a wrong answer. The Choose functions take their numbers from a RandomSource, so one
 * sequence of numbers gives one result. PixelOf and ApplyWave rely on the bounds that
 * ReadDibLayout has checked.
 */
#include "login/verification.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>

#include "verification_ids.h"
#include "win/gdi.h"

namespace login {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_RANDOM_CAPTION"},
    {IDC_RANDOM_PROMPT, L"IDS_RANDOM_CHECK"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

// The picture's place in the dialog: centred, this far from the top of the client area.
constexpr int kPictureTop = 100;

// The code's characters by value 0..35: the digits, then the letters. Values dropped: 0 ("0"),
// 18 ("i"), 21 ("l") and 24 ("o").
constexpr int kCodeValues = 36;
// Letters start at value 10, so 18 is 'a' + 8. Of the 36 values 32 remain.
constexpr bool IsDroppedValue(int v) {
    return v == 0 || v == 18 || v == 21 || v == 24;
}

// A positive height is the height of the character cell, and the width is the average one.
constexpr int kFontHeight = 36;
constexpr int kFontWidth = 24;
constexpr BYTE kFontPitchAndFamily = 48;  // FF_MODERN, default pitch

using UniquePalette = win::Unique<win::HandleTraits<HPALETTE, win::DeleteGdiObject>>;

// Copies the header out, so the bytes need no particular alignment. The caller makes sure that the
// span holds at least a whole header.
BITMAPINFOHEADER HeaderOf(std::span<const uint8_t> dib) {
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib.data(), sizeof(h));
    return h;
}

// Rows of a device-independent bitmap are padded to a multiple of four bytes: 5 pixels of 24 bits
// take 15 bytes, and (120 + 31) / 32 * 4 gives 16.
size_t RowBytes(int width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// The system palette's first 255 entries as a palette, for a palette display.
UniquePalette SystemPalette(HDC dc) {
    // LOGPALETTE declares room for one entry; the 254 behind it make up the 255 that are read and
    // counted below.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[254];
    } palette{};
    palette.head.palVersion = 0x300;
    palette.head.palNumEntries = 255;
    ::GetSystemPaletteEntries(dc, 0, 255, palette.head.palPalEntry);
    return UniquePalette(::CreatePalette(&palette.head));
}

// The standard conversion of a bitmap into a packed device-independent one at the bitmap's own
// depth, through the display's device context; empty on failure.
std::vector<uint8_t> BitmapToDib(HBITMAP bitmap, HPALETTE palette) {
    BITMAP bm{};
    if (!::GetObjectW(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
    const int bits = bm.bmBitsPixel * bm.bmPlanes;
    // Up to 8 bits the pixels are indexes, and GetDIBits also writes the colour table, between
    // header and pixels. At 8 bits that is 256 entries, 1024 bytes; without this room the pixels
    // would not fit.
    const size_t colours = bits <= 8 ? (size_t{1} << bits) : 0;
    const size_t pixelBytes = RowBytes(bm.bmWidth, bits) * bm.bmHeight;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + pixelBytes);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(pixelBytes);
    // The header must be in the buffer before GetDIBits runs, which reads the wanted format from
    // it.
    std::memcpy(dib.data(), &h, sizeof(h));

    win::ClientDc screen(nullptr);
    if (!screen) return {};
    HPALETTE chosen = palette ? palette : static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    HPALETTE previous = ::SelectPalette(screen.Get(), chosen, FALSE);
    ::RealizePalette(screen.Get());
    int rows = ::GetDIBits(screen.Get(), bitmap, 0, bm.bmHeight,
                           dib.data() + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD),
                           reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    if (previous) ::SelectPalette(screen.Get(), previous, FALSE);
    // A conversion that copied fewer rows than asked counts as failed, so a caller gets a whole
    // picture or none.
    if (rows != bm.bmHeight || HeaderOf(dib).biCompression != BI_RGB) return {};
    return dib;
}

// The depth a picture for a display of `displayBits` is drawn at: the display's own, unless the
// wave can't move its pixels (at 1 and 4 bits several share a byte); then 32 bits, which DrawDib
// maps to the display.
int PictureDepth(int displayBits) {
    return displayBits == 8 || displayBits == 16 || displayBits == 24 || displayBits == 32 ? displayBits : 32;
}

// A bitmap to draw the code into: one like the display's, or a section of the depth asked for.
win::UniqueBitmap NewBitmap(HDC reference, int width, int height, int bitsPerPixel) {
    const int displayBits = ::GetDeviceCaps(reference, BITSPIXEL) * ::GetDeviceCaps(reference, PLANES);
    if (bitsPerPixel == displayBits) return win::UniqueBitmap(::CreateCompatibleBitmap(reference, width, height));
    // The colour table matters at 8 bits; at the greater depths the pixels hold their colours
    // themselves.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.header.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i)  // a grey ramp for 8 bits: black is 0, white 255
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // CreateDIBSection hands back the address of the pixels here. It is not used, and the memory
    // belongs to the bitmap.
    void* bits = nullptr;
    return win::UniqueBitmap(
        ::CreateDIBSection(reference, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
}

// Writes the low byte first and touches exactly the pixel's own bytes: at 24 bits a four-byte copy
// would spill into the next pixel or, at the last one, past the buffer. Depths other than 8, 16
// and 24 are written as 32.
void WritePixel(uint8_t* at, int bitsPerPixel, uint32_t pixel) {
    switch (bitsPerPixel) {
        case 8:
            at[0] = static_cast<uint8_t>(pixel);
            break;
        case 16:
            at[0] = static_cast<uint8_t>(pixel);
            at[1] = static_cast<uint8_t>(pixel >> 8);
            break;
        case 24:
            at[0] = static_cast<uint8_t>(pixel);
            at[1] = static_cast<uint8_t>(pixel >> 8);
            at[2] = static_cast<uint8_t>(pixel >> 16);
            break;
        default:
            std::memcpy(at, &pixel, 4);
            break;
    }
}

}  // namespace

// The engine is held by a shared pointer, so copies of the returned function continue one sequence
// instead of repeating it. The numbers lie in 0..32767; being non-negative, they keep the
// remainders taken below non-negative too.
RandomSource TimeSeededRandom() {
    auto seed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto engine = std::make_shared<std::minstd_rand>(seed);
    return [engine] { return static_cast<int>((*engine)() % 32768); };
}

// A dropped value is drawn again rather than replaced, so no remaining character is favoured by
// the rule. With 36 values, a draw of 45 gives 9 and '9', 46 gives 10 and 'a', and 54 gives 18 and
// another draw.
std::string ChooseCode(const RandomSource& random) {
    std::string code;
    while (code.size() < kCodeLength) {
        int v = random() % kCodeValues;
        if (IsDroppedValue(v)) continue;
        code += v < 10 ? static_cast<char>('0' + v) : static_cast<char>('a' + (v - 10));
    }
    return code;
}

// The result is in -29..-10 or 10..29, so the wave is never too flat to see. Small draws are
// raised to the limit: 5 becomes -10 or 10, while 25 stays -25 or 25.
int ChooseAmplitude(const RandomSource& random) {
    if (random() % 2 == 0) return std::min(-(random() % 30), -10);
    return std::max(random() % 30, 10);
}

CodeColours ChooseColours(const RandomSource& random, bool fewColours) {
    // Few colours: black on white, with black, the inverse of white, as the fill. No random number
    // is used up.
    if (fewColours) return {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
    // Dark backgrounds have channels in 0..124, light ones in 125..249. The text goes the other
    // way from the background in each channel, by at least 60.
    const bool dark = random() % 2 == 0;
    int back[3];
    for (int& c : back)
        c = dark ? random() % 125 : random() % 125 + 125;
    int text[3];
    for (int i = 0; i < 3; ++i) {
        if (dark) {
            int t = back[i] + 60;
            // For a background of 100, t is 160 and the text lies in 160..254. As t is at most
            // 184, the divisor stays positive.
            text[i] = random() % (255 - t) + t;
        } else {
            int t = back[i] - 60;
            // For a background of 200, t is 140 and the text lies in 1..140. As t is at least 65,
            // the remainder is always defined.
            text[i] = t - random() % t;
        }
    }
    // The fill is the background's inverse channel by channel, and PixelOf writes it in the
    // bitmap's own order (blue first). Its three bytes copied red first into a pixel would put the
    // red inverse into blue and the blue into red.
    return {RGB(back[0], back[1], back[2]), RGB(text[0], text[1], text[2]),
            RGB(255 - back[0], 255 - back[1], 255 - back[2])};
}

// Tells for each pixel of the result which source pixel it takes, so the result has no holes.
// Cells are in row order, index y * width + x, as ApplyWave reads them. Both waves have the width
// as their period: with width 200, height 60 and amplitude 20, the pixel x = 100, y = 50 takes
// column 120 (sine 1) and row 30 (cosine -1).
std::vector<MapCell> WaveMap(int width, int height, int amplitude) {
    std::vector<MapCell> map;
    if (width <= 0 || height <= 0) return map;
    map.reserve(static_cast<size_t>(width) * height);
    const float w = static_cast<float>(width);
    const float a = static_cast<float>(amplitude);
    constexpr float kTwoPi = 6.283185f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sx = static_cast<float>(x) + a * std::sin(kTwoPi * static_cast<float>(y) / w);
            float sy = static_cast<float>(y) + a * std::cos(kTwoPi * static_cast<float>(x) / w);
            MapCell cell;
            // The lower bound is exclusive: at x = 0, y = 0 the sine is 0, sx is 0 and the pixel
            // gets the fill. A coordinate that passes is a valid index after rounding down.
            cell.column = sx > 0.0f && sx < w ? static_cast<int32_t>(std::floor(sx)) : kOutside;
            cell.row = sy > 0.0f && sy < static_cast<float>(height) ? static_cast<int32_t>(std::floor(sy)) : kOutside;
            map.push_back(cell);
        }
    }
    return map;
}

// Accepts an uncompressed bitmap of 8, 16, 24 or 32 bits whose table and pixels lie within the
// span. `layout` is written after the last check, so on false it keeps its old value.
bool ReadDibLayout(std::span<const uint8_t> dib, DibLayout& layout) {
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h = HeaderOf(dib);
    if (h.biSize < sizeof(h) || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        h.biCompression != BI_RGB)
        return false;
    if (h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) return false;
    // With sides of at most 16384 the pixels take at most 65536 * 16384 bytes, 2^30, so the size
    // computed below can't overflow.
    if (h.biWidth > 0x4000 || std::abs(h.biHeight) > 0x4000 || h.biClrUsed > 256) return false;
    DibLayout l;
    l.width = h.biWidth;
    // A negative height marks rows stored from the top down; the layout keeps just the size.
    l.height = std::abs(h.biHeight);
    l.bitsPerPixel = h.biBitCount;
    // At 8 bits a count of 0 means the full table of 256. With a 40-byte header the pixels then
    // start at 40 + 1024 = 1064.
    l.colourCount = h.biBitCount == 8 && h.biClrUsed == 0 ? 256 : h.biClrUsed;
    l.pixelOffset = h.biSize + l.colourCount * sizeof(RGBQUAD);
    l.rowBytes = RowBytes(l.width, l.bitsPerPixel);
    if (l.pixelOffset + l.rowBytes * l.height > dib.size()) return false;
    layout = l;
    return true;
}

// Gives the pixel value for a colour in the bitmap's own format. `layout` must come from
// ReadDibLayout for the same bytes, as the colour table is read without further checks.
uint32_t PixelOf(std::span<const uint8_t> dib, const DibLayout& layout, COLORREF colour) {
    const uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (layout.bitsPerPixel) {
        case 8: {
            uint32_t best = 0, bestDistance = UINT32_MAX;
            // The colour table ends where the pixels begin.
            const uint8_t* table = dib.data() + (layout.pixelOffset - layout.colourCount * sizeof(RGBQUAD));
            for (uint32_t i = 0; i < layout.colourCount; ++i) {
                const uint8_t* q = table + i * sizeof(RGBQUAD);  // blue, green, red, reserved
                auto d = [](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; };
                uint32_t distance = d(q[0], b) * d(q[0], b) + d(q[1], g) * d(q[1], g) + d(q[2], r) * d(q[2], r);
                // On equal distances the lower index stays. The greatest distance is 3 * 255 * 255
                // = 195075, so the first entry always replaces the initial value.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            return best;
        }
        case 16:
            // An uncompressed 16-bit pixel has five bits per channel, red on top: RGB(255, 128, 0)
            // becomes 31, 16, 0 and so 0x7E00.
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        default:
            // A COLORREF has red in its low byte, the bitmap has blue there, so the channels are
            // reordered: RGB(255, 128, 0) becomes 0xFF8000.
            return b | (g << 8) | (r << 16);
    }
}

// Bends the picture in place; on false its bytes are unchanged. Rows are taken in memory order,
// and the padding at their ends stays as it was.
bool ApplyWave(std::span<uint8_t> dib, int amplitude, COLORREF fill) {
    DibLayout l;
    if (!ReadDibLayout(dib, l)) return false;
    const std::vector<MapCell> map = WaveMap(l.width, l.height, amplitude);
    const size_t pixelBytes = static_cast<size_t>(l.bitsPerPixel) / 8;
    const uint32_t fillPixel = PixelOf(dib, l, fill);
    uint8_t* pixels = dib.data() + l.pixelOffset;
    // The pixels are read from a copy, since the loop may already have overwritten the place that
    // a later pixel is taken from.
    const std::vector<uint8_t> source(pixels, pixels + l.rowBytes * l.height);
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            const MapCell& cell = map[static_cast<size_t>(y) * l.width + x];
            uint8_t* out = pixels + y * l.rowBytes + x * pixelBytes;
            // One coordinate outside is enough for the fill, as the other alone names no source
            // pixel.
            if (cell.column == kOutside || cell.row == kOutside)
                WritePixel(out, l.bitsPerPixel, fillPixel);
            else
                std::memcpy(out, source.data() + cell.row * l.rowBytes + cell.column * pixelBytes, pixelBytes);
        }
    }
    return true;
}

// Ignores case for the letters a to z, whatever the locale. An empty code matches nothing, so
// after a failed drawing an empty answer is refused. The sizes are compared first because
// std::equal reads as many characters of `code` as `typed` has.
bool IsCodeCorrect(std::wstring_view typed, std::wstring_view code) {
    auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    return !code.empty() && typed.size() == code.size() &&
           std::equal(typed.begin(), typed.end(), code.begin(),
                      [&](wchar_t a, wchar_t b) { return upper(a) == upper(b); });
}

CRandomCodeImage::CRandomCodeImage(int width, int height, HWND reference, int bitsPerPixel)
    : width_(width), height_(height), reference_(reference), bitsPerPixel_(bitsPerPixel), random_(TimeSeededRandom()) {}

// The returned bytes belong to this object and last until the next successful drawing. An empty
// span means failure; the picture and code of the last success are then still held.
std::span<const uint8_t> CRandomCodeImage::Create() {
    if (!Generate()) return {};
    return picture_;
}

bool CRandomCodeImage::Generate() {
    if (width_ <= 0 || height_ <= 0) return false;
    win::ClientDc reference(reference_);
    if (!reference) return false;
    win::UniqueDc memory(::CreateCompatibleDC(reference.Get()));
    const int displayBits =
        bitsPerPixel_ != 0 ? bitsPerPixel_
                           : ::GetDeviceCaps(reference.Get(), BITSPIXEL) * ::GetDeviceCaps(reference.Get(), PLANES);
    win::UniqueBitmap bitmap = NewBitmap(reference.Get(), width_, height_, PictureDepth(displayBits));
    if (!memory || !bitmap) return false;
    UniquePalette palette;
    if (::GetDeviceCaps(reference.Get(), RASTERCAPS) & RC_PALETTE) palette = SystemPalette(reference.Get());

    // Converts the still undrawn bitmap to learn the depth it really has, which the colours depend
    // on, and to give up early if conversion fails.
    std::vector<uint8_t> probe = BitmapToDib(bitmap.Get(), palette.Get());
    if (probe.empty()) return false;
    // A display of few colours shows black on white, whatever the depth the picture is drawn at:
    // mapped to 2 or 16 colours, a random text colour may vanish into its background.
    const bool fewColours = displayBits <= 8 || HeaderOf(probe).biBitCount <= 8;
    const CodeColours colours = ChooseColours(random_, fewColours);
    std::string code = ChooseCode(random_);
    {
        // The selections are confined to this block: GetDIBits requires that the bitmap is not
        // selected into a device context, and BitmapToDib calls it right after the block.
        win::SelectedObject selectedBitmap(memory.Get(), bitmap.Get());
        RECT all{0, 0, width_, height_};
        win::FillSolid(memory.Get(), all, colours.background);
        win::ColourScope colour(memory.Get(), colours.text, std::nullopt);
        win::UniqueFont font(::CreateFontW(kFontHeight, kFontWidth, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                           kFontPitchAndFamily, L"Arial"));
        {
            win::SelectedObject selectedFont(memory.Get(), font.Get());
            std::wstring text(code.begin(), code.end());
            ::DrawTextW(memory.Get(), text.c_str(), static_cast<int>(text.size()), &all,
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        // A stroke across the code, a little above or below the middle.
        const int eighth = std::max(height_ / 8, 1);
        const int x0 = random_() % width_;
        // With a height of 80 an eighth is 10 and y lies in 31..49. The eighth is at least 1, so a
        // low picture causes no division by zero.
        const int y = random_() % 2 == 0 ? height_ / 2 + random_() % eighth : height_ / 2 - random_() % eighth;
        // FrameRect draws a border one unit wide, so a height of 2 comes out as a solid line. The
        // right end may pass the picture's edge, where drawing is clipped.
        RECT stroke{x0, y, x0 + random_() % width_, y + 2};
        if (win::UniqueBrush brush = win::SolidBrush(colours.text)) ::FrameRect(memory.Get(), &stroke, brush.Get());
    }
    std::vector<uint8_t> picture = BitmapToDib(bitmap.Get(), palette.Get());
    if (picture.empty()) return false;
    const int amplitude = ChooseAmplitude(random_);
    wchar_t trace[32];
    std::swprintf(trace, 32, L"Wave = %d\n", amplitude);
    ::OutputDebugStringW(trace);
    // The wave comes after the stroke, so text and stroke are bent together.
    if (!ApplyWave(picture, amplitude, colours.fill)) return false;
    // Picture and code are replaced together once nothing can fail any more, so GetCode fits the
    // picture held.
    picture_ = std::move(picture);
    code_ = std::move(code);
    return true;
}

CRandomCheck::CRandomCheck() : win::Dialog(IDD_RANDOM_CHECK, kTexts) {}

CRandomCheck::~CRandomCheck() = default;

bool CRandomCheck::OnInitDialog() {
    ::SetDlgItemTextW(Hwnd(), IDC_RANDOM_CODE, L"");
    ::SendDlgItemMessageW(Hwnd(), IDC_RANDOM_CODE, EM_LIMITTEXT, kCodeLength, 0);
    // The generator needs the dialog's window as its reference, so it is made here and not in the
    // constructor. It must exist before NewCode, which otherwise leaves no picture and no code to
    // match.
    if (!generator_)
        generator_ = std::make_unique<CRandomCodeImage>(kCodePictureWidth, kCodePictureHeight, Hwnd(), depth_);
    if (!drawDib_) drawDib_.Reset(::DrawDibOpen());
    ::SetFocus(Item(IDC_RANDOM_CODE));
    NewCode();
    return false;  // the focus is set
}

bool CRandomCheck::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            // BN_CLICKED is 0, so the Enter key's IDOK command passes this test as well as a
            // click. Other commands, Cancel among them, are returned as not handled.
            if (LOWORD(wp) != IDOK || HIWORD(wp) != BN_CLICKED) return false;
            OnOK();
            result = 0;
            return true;
        case WM_PAINT: {
            win::PaintDc dc(Hwnd());
            DrawCode(dc.Get());
            result = 0;
            return true;
        }
        // Releases what OnInitDialog made and forgets the code, then returns false so that the
        // message is still treated as unhandled.
        case WM_DESTROY:
            generator_.reset();
            drawDib_.Reset();
            picture_.clear();
            expected_.clear();
            return false;
        default:
            return false;
    }
}

void CRandomCheck::OnOK() {
    // Room for one character more than the code and the final zero: a text that is too long is
    // then seen as such, not cut to a length that could match.
    wchar_t typed[kCodeLength + 2] = {};
    ::GetDlgItemTextW(Hwnd(), IDC_RANDOM_CODE, typed, kCodeLength + 2);
    if (IsCodeCorrect(typed, expected_)) {
        End(IDOK);
        return;
    }
    ::SetDlgItemTextW(Hwnd(), IDC_RANDOM_CODE, L"");
    // A wrong answer uses up its code; the next try is against a new picture.
    NewCode();
    ::SetFocus(Item(IDC_RANDOM_CODE));
}

void CRandomCheck::NewCode() {
    std::span<const uint8_t> picture = generator_ ? generator_->Create() : std::span<const uint8_t>{};
    picture_.assign(picture.begin(), picture.end());
    // Cleared before the picture is looked at: when drawing failed, the dialog shows no picture
    // and accepts no answer.
    expected_.clear();
    if (!picture_.empty()) {
        for (char c : generator_->GetCode())
            expected_ += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

void CRandomCheck::DrawCode(HDC dc) {
    DibLayout l;
    if (picture_.empty() || !drawDib_ || !ReadDibLayout(picture_, l)) return;
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    // A picture wider than the client area gets a negative x and loses about the same on both
    // sides.
    const int x = (client.right - l.width) / 2;
    // A right-to-left dialog mirrors its device context, and a bitmap drawn through it comes out
    // mirrored too: b and d, p and q would trade places. The picture is drawn unmirrored; centred,
    // it lies in the same place either way.
    const DWORD layout = ::GetLayout(dc);
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL)) ::SetLayout(dc, 0);
    // The header comes first in the packed bitmap and DrawDib takes the pixels separately. The
    // sizes of -1 in the call draw the picture at its own size, without stretching.
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(picture_.data());
    ::DrawDibDraw(drawDib_.Get(), dc, x, kPictureTop, -1, -1, header, picture_.data() + l.pixelOffset, 0, 0, l.width,
                  l.height, 0);
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL)) ::SetLayout(dc, layout);
}

}  // namespace login
