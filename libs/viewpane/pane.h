// The window behind every object of the library: the picture (one channel, or a grid of them),
// the texts over it, and what the kind of object adds: the viewer's toolbar and status line, the
// overlay's text field, the OSD editor's and the area editor's host for another library's window.
//
// Threads: the window belongs to the thread that first calls Show. Frames and SetInfo data may
// come from any thread: they are copied under the state's lock and the window is invalidated or
// posted to; everything that touches the window or fires a callback runs on its thread.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <vfw.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/viewpane.h"
#include "viewpane/callback_slot.h"
#include "viewpane/multicast_window.h"
#include "viewpane/picture.h"
#include "viewpane/update_window.h"
#include "win/gdi.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/window.h"

namespace viewpane {

enum class PaneKind { Viewer, MultiViewer, TextOverlay, OsdConfig, PaintDetect };

// One channel's picture and texts.
struct Channel {
    Picture picture;
    std::wstring name;
    std::wstring notice;
    std::wstring announced;  // the stream's name, from the first announcement its join heard
    SYSTEMTIME time{};
    bool live = false;
};

// A group the multi-viewer joined for one of its channels.
struct MulticastJoin {
    int channel;
    std::string filter;  // the stream's name it hears; empty: every stream
    bool announcements;  // whether it hears the announcements, which name the channel
};

// A visual-I/O region: where it lies in the frame's pixels, the output it works, its colour.
struct OutputRegion {
    RECT rect;
    int module, pin;
    COLORREF colour;
};

// What the window draws; written by any thread, read by the window's.
struct PaneState {
    std::array<Channel, kMaxChannels> channels;
    int channelCount = 0;  // the multi-viewer's: one above the highest channel received
    std::vector<std::wstring> cameraNames;
    int camera = 0;
    bool showName = true;
    std::wstring notice;
    float byteRate = 0, frameRate = 0;
    bool listening = false, talking = false, recording = false, gpsOn = false;
    float speakerLevel = 0, micLevel = 0;  // 0 to 1
    int speakerSampleBits = 16;
    std::wstring statusText;  // counts, guest time
    int quality = -1;         // VI_QUALITY: 2 best, 1 good, 0 low; -1 until told
    int style = kStyleFull;
    std::vector<int> toolbar{kItemSnapshot, kItemRecord, kItemFullScreen, kItemListen, kItemTalk};
    bool frameColourSet = false;
    COLORREF frameColour = 0;
    SIZE pictureSize{0, 0};  // asked for by VI_WINDOW_RECT; 0 follows the window
    int selected = -1, single = -1, columns = 0;
    bool showTime = false;
    // The on-screen PTZ buttons: shown while the toolbar's PTZ item is on or the control switched
    // visual PTZ on, with the count-down of the server's hold once it is told.
    bool ptzOn = false, visualPtz = false;
    bool ptzTimeKnown = false, ptzRunning = false;
    int ptzSeconds = 0;
    // Visual I/O: each camera's regions as the control last gave them, drawn over the picture and
    // pressed as output buttons while it is on.
    bool visualIO = false;
    std::vector<std::vector<OutputRegion>> ioRegions;
    // The multicast relay (viewer) and the reception (multi-viewer), as this library asked for them.
    bool relaying = false, receiving = false;
    std::vector<MulticastJoin> joins;
    // The online update: the server's descriptor as the control handed it (its password is handed
    // back, never shown), and what the update library reported last.
    bool updateServerKnown = false;
    int updateServerFlag = 0;
    updater::UpdateServerDescriptor updateServer{};
    std::optional<updater::UpdateReport> updateReport;
    std::optional<updater::UpdateProgress> updateProgress;
    bool updateBusy = false;
    bool updateRefused = false;  // the control took no check: it has no update library
};

class FullScreenWindow;

// One of the on-screen PTZ buttons: the code its press reports, the code of its release (0: a
// click, reported once) and where it lies.
struct PtzPadButton {
    int code;
    int stop;
    RECT rect;
};
inline constexpr int kPtzPadButtons = 13;
// The buttons over `picture`: the directions around home at its bottom left, then zoom and focus.
std::array<PtzPadButton, kPtzPadButtons> PtzPad(const RECT& picture) noexcept;
// Where the count-down of the hold is drawn, above the buttons.
RECT PtzPadTime(const RECT& picture) noexcept;

// Where a picture of width × height is drawn in `area`: as large as fits with its shape kept,
// centred; the bands beside it stay the background.
RECT FitPicture(const RECT& area, int width, int height) noexcept;

class Pane : public win::Window, public std::enable_shared_from_this<Pane> {
  public:
    explicit Pane(PaneKind kind);
    ~Pane() override;

    void RegisterCallback(CViewPaneCallBack* callback) noexcept { callback_.Set(callback); }
    // Creates the window on the first call (a child filling the parent); shows or hides it.
    HWND Show(HWND parent, bool show) noexcept;
    bool SendVideo(int channel, const BITMAPINFOHEADER* header, const void* pixels, const SYSTEMTIME* time,
                   const char* name, int nameLength) noexcept;
    bool ViewerInfo(int id, int value, const void* data) noexcept;
    bool MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept;
    bool OverlayInfo(int id, int value, const void* data) noexcept;
    // Takes another library's window into the host area (OSD editor, area editor).
    bool HostWindow(HWND window) noexcept;
    // No callback after this; the window goes (at once on its thread, else by a posted message).
    void Close() noexcept;
    // Close, then waits for the window to be gone; false when its thread did not answer in time,
    // in which case the object must be left alive.
    bool CloseAndWait() noexcept;

    // Where the parts lie in the window's client area.
    struct Layout {
        RECT toolbar{}, picture{}, status{}, host{}, edit{};
    };
    Layout ComputeLayout(const RECT& client) const;
    // Draws the picture area (one channel or the grid) into `target`.
    void DrawPictures(HDC dc, const RECT& target, bool fullScreen);

  protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    // Holds the pane for as long as its window's thread is inside one of its messages: a callback
    // may destroy the object, and the pane then goes when the outermost message returns.
    IUnknown* KeepAlive() noexcept override;

  private:
    struct Button {
        int item;
        RECT rect;
    };

    // Draws the window into `dc`; the bars only where they meet `update`.
    void Paint(HDC dc, const RECT& client, const RECT& update);
    void DrawToolbar(HDC dc, const RECT& bar);
    void DrawStatus(HDC dc, const RECT& bar, const PaneState& state);
    void DrawChannel(HDC dc, const RECT& cell, const Channel& channel, const std::wstring& name, bool selected,
                     bool showTime);
    void Relayout();
    void OnButton(int item);
    // The PTZ buttons: shown or not; a press and the release of what is held (its stop).
    bool PtzPadShown() const;
    bool PressPtz(POINT p);
    void ReleasePtz() noexcept;
    // The PTZ item off: the move held ends, then the hold of the control (once, while it is on).
    void EndPtzHold() noexcept;
    void DrawPtzPad(HDC dc, const RECT& picture);
    // Visual I/O's regions over the picture: where each lies on screen. A press on one works its
    // output until it is let go (or the pointer leaves it, or the capture goes).
    std::vector<std::pair<RECT, OutputRegion>> ShownRegions(const RECT& picture) const;
    bool PressOutput(POINT p);
    void ReleaseOutput() noexcept;
    void DrawOutputRegions(HDC dc, const RECT& picture);
    void OnMouse(UINT msg, WPARAM wp, LPARAM lp);
    void ApplyPending();
    void AskSnapshot();
    void AskRecord();
    void SnapshotTo(const std::wstring& path);
    void OpenFullScreen();
    void Invalidate() noexcept;
    void InvalidatePicture() noexcept;  // the picture's area alone, for a new frame
    void Post(UINT msg) noexcept;
    std::vector<int> ShownItems() const;
    bool ButtonOn(int item, const PaneState& state) const;
    // The multicast windows: what they ask for is queued and told to the control from this
    // window's procedure.
    void OpenMulticastWindow();
    void ShowContextMenu(POINT screen);
    void RunMulticastRequests();
    void Relay(const MulticastRequest& request);
    void Receive(const MulticastRequest& request);
    void CloseMulticastWindow() noexcept;
    // The online-update window: opened by the toolbar's item, refreshed as the library reports,
    // its buttons told to the control from this window's procedure.
    UpdateView CurrentUpdateView() const;
    void OpenUpdateWindow();
    void RunUpdateAction(UpdateAction action);

    // What KeepAlive hands out: a count of the messages under way on the window's thread, and the
    // pane's own reference while there are any.
    class DispatchHold final : public IUnknown {
      public:
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) noexcept override;
        ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++depth_; }
        ULONG STDMETHODCALLTYPE Release() noexcept override;
        bool Held() const noexcept { return depth_ > 0; }
        void Take(std::shared_ptr<Pane> self) noexcept { self_ = std::move(self); }

      private:
        ULONG depth_ = 0;
        std::shared_ptr<Pane> self_;
    };

    const PaneKind kind_;
    DispatchHold hold_;
    CallbackSlot callback_;
    mutable win::Guarded<PaneState> state_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> closed_{false};
    DWORD thread_ = 0;
    win::Unique<win::HandleTraits<HDRAWDIB, ::DrawDibClose>> drawDib_;
    HIMAGELIST icons_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND edit_ = nullptr;
    HWND hosted_ = nullptr;
    int hostedWidth_ = 0;  // the hosted window's client width when it came
    std::vector<Button> buttons_;
    int pressed_ = -1;
    std::atomic<int> ptzHeld_{-1};  // the PTZ button held, by its index in PtzPad
    std::atomic<bool> outputHeld_{false};
    OutputRegion heldRegion_{};  // the window's thread's
    RECT heldRect_{};
    bool tracking_ = false;
    bool modal_ = false;
    SIZE reported_{0, 0};
    std::wstring statusLine_;  // the status line last drawn, also the window's text
    std::unique_ptr<MulticastWindow> multicastWindow_;
    std::unique_ptr<UpdateWindow> updateWindow_;
    std::vector<MulticastRequest> multicastRequests_;  // the window's thread alone
    std::unique_ptr<FullScreenWindow> fullScreen_;
    win::UniqueFont font_, noticeFont_;
    // The window's picture as it is drawn, before it is copied to the screen.
    struct BackBuffer {
        win::UniqueDc dc;
        win::UniqueBitmap bitmap;
        SIZE size{0, 0};
        std::unique_ptr<win::SelectedObject> selected;  // the bitmap selected into the DC, while both live
    } back_;
    // Asked for by other threads, done by the window's.
    std::atomic<bool> wantFullScreen_{false}, wantSnapshotAsk_{false}, wantRecordAsk_{false}, wantLayout_{false};
    win::Guarded<std::wstring> snapshotPath_;
};

}  // namespace viewpane
