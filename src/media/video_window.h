// The video window: the child of the control that shows the live picture. While no picture is
// shown it paints a coloured background with a one-line caption; a one-pixel border tells the
// recording state, and a small tip label carries the camera's name. Frames are drawn into it with
// DrawDib by the status-notice thread; everything else runs on the user-interface thread.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "core/events.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/window.h"

namespace media {

using UniqueDrawDib = win::Unique<win::HandleTraits<HDRAWDIB, ::DrawDibClose>>;

inline constexpr int kVideoWindowId = 5000;
inline constexpr int kTipLabelId = 61111;

// Messages posted to the video window (by the control and the status-notice thread).
enum VideoWindowMessage : UINT {
    // The border is redrawn. A number of our own: the system's 0xAC is a non-client mouse message.
    WM_VIDEO_BORDER = 0x04AC,
    WM_VIDEO_PANEL_SIZE = 0x08C2,  // width, height: the analytics panel's area
    WM_VIDEO_SHOW = 0x1883,        // show: the window is shown (1) or hidden (0)
    WM_VIDEO_SHOW_TIP = 0x1A15,    // show: the tip label is shown or hidden
    WM_VIDEO_NO_EFFECT = 0x2044,
};

// The frame header of the stream: the status callback refreshes it from the library under its
// lock; each presentation keeps its size equal to the frame drawn.
using VideoFormat = win::Guarded<BITMAPINFOHEADER>;

// What the windows that show the picture share with the control and with each other.
struct ViewState {
    explicit ViewState(const std::atomic<bool>& closingFlag) noexcept : closing(closingFlag) {}
    const std::atomic<bool>& closing;     // the control is closing: nothing is drawn any more
    std::atomic<bool> videoShown{false};  // a picture, not a notice, is on screen
    std::atomic<bool> listening{false};   // the camera's audio is being listened to
    std::atomic<bool> recording{false};   // a recording of the stream runs
    std::atomic<int> stream{0};           // the selected codec of the current camera
    VideoFormat format;
};

// Sets the header's size fields to the frame's when they differ.
void KeepFormatSize(BITMAPINFOHEADER& format, const BITMAPINFOHEADER& frame) noexcept;

// The host events of the video window's mouse messages: the "On" events carry no arguments, the
// others the key flags and the position.
constexpr bool CarriesPosition(core::EventId event) noexcept {
    return event != core::EventId::OnLButtonDown && event != core::EventId::OnRButtonDown &&
           event != core::EventId::OnDBClick;
}

class VideoMouseSink {
  public:
    // User-interface thread, once per event in the order they are fired. The handler may release
    // the control: the window touches nothing of itself after the last call.
    virtual void OnVideoMouse(core::EventId event, WPARAM flags, int x, int y) = 0;
    // A new reference to the object that owns the window, held while one of its messages is
    // handled (so that an event handler may release the control); null when there is none.
    virtual IUnknown* KeepOwnerAlive() noexcept = 0;

  protected:
    ~VideoMouseSink() = default;
};

// What may take the frames instead of the window (the analytics panel over it); called on the
// status-notice thread. True when it took the frame.
class FrameTap {
  public:
    virtual bool TakeFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept = 0;

  protected:
    ~FrameTap() = default;
};

// Draws a 24-bit DIB into `dc` with DrawDib: the whole of `source` (in frame pixels) stretched
// over `target`. `header` describes the pixels exactly (rows padded to four bytes).
bool DrawPicture(HDRAWDIB drawDib, HDC dc, const RECT& target, const BITMAPINFOHEADER& header, const void* pixels,
                 const RECT& source) noexcept;

// The camera tip over the picture's top-left corner.
class CTipWnd : public win::Window {
  public:
    static constexpr COLORREF kEmptyFill = 0x960000;

    bool Create(HWND parent, bool rightToLeft);

    // From any thread; each repaints the label. The label moves to its rectangle when it paints,
    // so the caller's thread never waits for the window's.
    void SetText(std::wstring_view text);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    void SetRect(const RECT& rect);
    std::wstring Text();

  private:
    struct Tip {
        std::wstring text;
        COLORREF textColour = 0x80FFFF;
        COLORREF backColour = 0xFF0000;
        RECT rect{1, 1, 5, 16};
    };
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void Repaint() const noexcept;

    win::Guarded<Tip> tip_;
};

class CCurWnd : public win::Window {
  public:
    static constexpr COLORREF kCaptionText = 0xE6E6E6;
    static constexpr COLORREF kBackground = 0x960000;
    static constexpr COLORREF kAlternateBackground = 0xCD5733;  // the page's option 89
    static constexpr COLORREF kRecordingBorder = 0x0000FF;
    static constexpr COLORREF kBorder = 0x7D7D7D;

    CCurWnd(const ViewState& state, VideoMouseSink& mouse, bool rightToLeft) noexcept;

    // Child `kVideoWindowId` of the control, hidden until the first layout shows it.
    bool Create(HWND parent);

    // Status-notice thread: draws a frame (cropped by its outermost pixels) inside the border,
    // when the window is shown and the show lock is free at once. False when nothing was drawn.
    // The picture never covers the border, which is redrawn only when its colour changed.
    bool DrawFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept;
    // The frames go to `tap` first while it takes them; null: none. Set before frames arrive.
    void SetFrameTap(FrameTap* tap) noexcept { tap_ = tap; }

    // The caption shown while no picture is; it is repainted only when it changed.
    void SetCaption(std::wstring_view text, COLORREF textColour, COLORREF backColour);

    // The tip label's text, measured in the window's font, and its colours.
    void SetTipText(std::wstring_view text, COLORREF textColour, COLORREF backColour);
    void SetTipColours(COLORREF textColour, COLORREF backColour);
    std::wstring TipText() { return tip_.Text(); }
    HWND TipWindow() const noexcept { return tip_.Hwnd(); }

    // SetBackColor, DrawRectX and option 89 of the page.
    void SetBackColour(COLORREF colour);
    void SetBorderColour(COLORREF colour);
    void SetAlternateBackground(bool on);
    // Code 76 of the page: repaints then show the background, not the last picture.
    void DropLastFrame() noexcept { keepLastFrame_ = false; }

    // Invalidates the client area, with erase: the next paint follows the table of WM_PAINT.
    void Repaint() const noexcept;
    bool Visible() noexcept { return *shown_.Lock(); }

  private:
    struct Caption {
        std::wstring text;
        COLORREF textColour = kCaptionText;
        COLORREF backColour = kBackground;
        friend bool operator==(const Caption&, const Caption&) = default;
    };
    struct Look {
        std::optional<COLORREF> back;    // SetBackColor
        std::optional<COLORREF> border;  // DrawRectX
        bool alternate = false;          // option 89
    };

    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    IUnknown* KeepAlive() noexcept override { return mouse_.KeepOwnerAlive(); }
    void Show(bool show);
    void Paint(HDC dc);
    void DrawBackground(HDC dc, const RECT& client);
    void DrawBorder(HDC dc, const RECT& client);
    COLORREF BorderColour(const Look& look) const noexcept;
    bool FireMouse(UINT msg, WPARAM wp, LPARAM lp);

    const ViewState& state_;
    VideoMouseSink& mouse_;
    const bool rightToLeft_;
    UniqueDrawDib drawDib_;
    win::Guarded<bool> shown_;  // the show lock: frames are drawn only while it says shown
    win::Guarded<Caption> caption_;
    win::Guarded<Look> look_;
    std::atomic<bool> keepLastFrame_{true};
    static constexpr COLORREF kNoBorder = 0xFFFFFFFF;
    std::atomic<COLORREF> drawnBorder_{kNoBorder};  // the colour the border has on screen
    CTipWnd tip_;
    std::atomic<FrameTap*> tap_{nullptr};
};

}  // namespace media
