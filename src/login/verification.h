// Word verification: before a login that the server wants verified, the user types six random
// characters shown as a distorted picture. The picture and the code are made here alone; nothing
// of them goes to the server.
//
// What the picture is made of (the code, the colours, the wave) is plain functions over a packed
// device-independent bitmap, so that it can be checked at every colour depth without a window.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/dialog.h"
#include "win/handle.h"

namespace login {

inline constexpr int kCodeLength = 6;
inline constexpr int kCodePictureWidth = 240;
inline constexpr int kCodePictureHeight = 100;

// Numbers in the range of the C library's rand(): 0 to 32767.
using RandomSource = std::function<int()>;
// A source seeded with the current time; each one is independent of the others and of rand().
RandomSource TimeSeededRandom();

// Six characters of the digits 1 to 9 and the letters a to z without i, l and o, which are too
// easily taken for one another (and for 0, which never occurs either).
std::string ChooseCode(const RandomSource& random);
// The wave's amplitude: -29 to -10 or 10 to 29, never weaker.
int ChooseAmplitude(const RandomSource& random);

struct CodeColours {
    COLORREF background;
    COLORREF text;
    COLORREF fill;  // what the wave shows where it reaches outside the picture
};
// A dark or light background, a text colour well apart from it, and its inverse as the fill; with
// few colours (256 or fewer) black on white.
CodeColours ChooseColours(const RandomSource& random, bool fewColours);

// Where the wave takes each pixel from: a column and a row of the stored rows. kOutside marks a
// coordinate that fell outside the picture (or onto its first column or row).
struct MapCell {
    int32_t column;
    int32_t row;
};
inline constexpr int32_t kOutside = 1;
// Cells in storage order: row by row, height x width.
std::vector<MapCell> WaveMap(int width, int height, int amplitude);

// A packed device-independent bitmap's parts: the header, the colour table and the pixel rows,
// each row padded to four bytes. False when the buffer is not one we draw (compressed, bit fields,
// a depth other than 8, 16, 24 or 32 bits, or shorter than its header says).
struct DibLayout {
    int width = 0;
    int height = 0;  // rows stored, whichever way up
    int bitsPerPixel = 0;
    size_t pixelOffset = 0;  // from the start of the header
    size_t rowBytes = 0;
    size_t colourCount = 0;
};
bool ReadDibLayout(std::span<const uint8_t> dib, DibLayout& layout);

// The colour as one pixel of this bitmap: the nearest colour-table entry at 8 bits, 5-5-5 at 16.
uint32_t PixelOf(std::span<const uint8_t> dib, const DibLayout& layout, COLORREF colour);

// Distorts the pixels of a packed bitmap by the wave map; cells outside give `fill`. False, and the
// bitmap unchanged, when ReadDibLayout refuses it.
bool ApplyWave(std::span<uint8_t> dib, int amplitude, COLORREF fill);

// The typed text matches the code in any letter case, and in nothing else; no code matches nothing.
bool IsCodeCorrect(std::wstring_view typed, std::wstring_view code);

// Makes pictures of new codes at the depth of a reference window's display (or of a depth given),
// or at 32 bits for a display of 1 or 4 bits.
class CRandomCodeImage {
  public:
    // `bitsPerPixel` stands for the display's depth; 0: the reference window's own.
    CRandomCodeImage(int width, int height, HWND reference, int bitsPerPixel = 0);
    CRandomCodeImage(const CRandomCodeImage&) = delete;
    CRandomCodeImage& operator=(const CRandomCodeImage&) = delete;

    // A new code and its picture as a packed bitmap; empty (and the code as it was) when the
    // picture could not be made.
    std::span<const uint8_t> Create();
    const std::string& GetCode() const noexcept { return code_; }

  private:
    bool Generate();

    int width_;
    int height_;
    HWND reference_;
    int bitsPerPixel_;
    RandomSource random_;
    std::vector<uint8_t> picture_;
    std::string code_;
};

// Dialog 291, "Word Verification": OK only once the code has been typed. DoModal gives IDOK,
// IDCANCEL, or -1 when the dialog can't be made.
class CRandomCheck final : public win::Dialog {
  public:
    CRandomCheck();
    ~CRandomCheck() override;

    // The display depth the pictures are made for (0: the display's own), from the next opening on.
    void SetPictureDepth(int bitsPerPixel) noexcept { depth_ = bitsPerPixel; }
    // The code shown now, upper case; empty when there is no picture.
    const std::wstring& ExpectedCode() const noexcept { return expected_; }
    // The picture shown now, a packed bitmap; empty when there is none.
    std::span<const uint8_t> Picture() const noexcept { return picture_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnOK();
    void NewCode();
    void DrawCode(HDC dc);

    int depth_ = 0;
    std::unique_ptr<CRandomCodeImage> generator_;  // made at the first opening, dropped at WM_DESTROY
    std::vector<uint8_t> picture_;
    std::wstring expected_;
    win::Unique<win::HandleTraits<HDRAWDIB, ::DrawDibClose>> drawDib_;
};

}  // namespace login
