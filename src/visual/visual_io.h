// Visual I/O and the analytics panel on the control's side: the settings blocks fetched at login
// (the server's, or a device's panel store), the description handed to the panel library, the
// panel opened over the video window for visual I/O, visual PTZ or the region editor, the panel's
// commands and saves, the switching of visual I/O with the output hold it takes, and the viewer's
// output buttons and region table in the viewer display modes.
//
// Threads: everything on the user-interface thread but TakeFrame, which the status-notice thread
// calls for every frame; it only tries the panel lock, so a frame arriving while the panel opens or
// closes is not shown rather than waited for.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/poster.h"
#include "core/server_information.h"
#include "io/io_control.h"
#include "media/video_window.h"
#include "media/viewer_link.h"
#include "platform/iapanel.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "platform/ptz_records.h"
#include "ptz/ptz_driver.h"
#include "visual/panel_library.h"
#include "visual/visual_blocks.h"
#include "win/guarded.h"

namespace visual {

// The panel modes: what the panel over the video window shows.
enum class PanelMode : int { Closed = 0, DeviceIO = 1, LocalPTZ = 2, ServerIO = 3, ServerPTZ = 4, Editor = 5 };

// What the analytics panel shows in visual PTZ: its capability block (code 15) and the names of
// the presets (code 9) and tours (code 16), each count within the panel's tables and each name
// within its buffer.
struct VisualPTZContent {
    iapanel::VisualPTZCapsBlock caps{1, 1, 0, 1, 1, 1, 1, 1, 0, 0};
    std::vector<std::string> presets;
    std::vector<std::string> tours;
};
// The server route: the camera's capability words, tour list and preset list, where it has them.
VisualPTZContent ServerVisualPTZContent(const streamclient::CameraEntry* entry, std::wstring_view presetText);
// The protocol route: the library's answers, with the preset names of the settings block (none
// when it could not be read) for `camera`. Unnamed presets are "<presetText> <number>".
VisualPTZContent LocalVisualPTZContent(const ptz::LocalPTZCaps& library, const streamclient::PTZSettingsBlock* block,
                                       int camera, std::wstring_view presetText);

class VisualIO final : public media::FrameTap {
  public:
    struct Parts {
        core::ServerInformation& serverInfo;
        io::IOControl& io;
        ptz::PTZDriver& ptz;
        media::ViewerLink& viewer;
        core::MessagePoster& poster;
        std::function<bool()> deviceMode;
        std::function<bool()> playing;
        std::function<int32_t()> serverVersion;
        std::function<int16_t()> currentCamera;
        std::function<HWND()> videoWindow;
        std::function<bool()> tipShown;                           // the camera-name tip is shown over the picture
        std::function<std::wstring(std::wstring_view key)> text;  // the language's text of a key
        // A generic command with its block for the current camera; false when it was not sent or
        // the server refused it.
        std::function<bool(streamclient::InfoCode, void*)> sendBlock;
        // A client command that reads its block for the current camera; false when refused.
        std::function<bool(streamclient::InfoCode, void*)> readBlock;
        // The output control operation of the client library (server mode): false when refused.
        std::function<bool(int32_t module, int32_t pin, int32_t type, int32_t value)> outputControl;
        std::function<void(bool)> markMenu;     // item 2217's check
        std::function<void()> unmarkVisualPTZ;  // visual PTZ switched off, when it is on
    };

    explicit VisualIO(Parts parts);
    VisualIO(const VisualIO&) = delete;
    VisualIO& operator=(const VisualIO&) = delete;
    ~VisualIO();

    // Login (after the server information is fetched): the blocks fetched, the panel's block filled
    // and the region table handed to the viewer.
    void OnLogin();
    // Camera change and disconnect: visual I/O goes, with the panel.
    void OnCameraChange();
    // The camera's name shown or hidden over the picture: the open panel draws it, and the video
    // window's own name label is hidden while the panel shows it.
    void OnCameraNameShown(bool on) noexcept;
    void OnDisconnect();
    // The control closes: the panel first, then the library.
    void Close() noexcept;

    // Dispatch and SetInfo 103, 104, 114.
    bool HasVisualIO(int32_t camera);
    bool SetVisualIO(bool on);
    bool VisualIOMethod(int32_t enable, int32_t, int32_t) { return SetVisualIO(enable != 0); }
    bool IsOn() const noexcept { return on_; }
    // Menu 2217.
    void OnMenu() { SetVisualIO(!on_); }

    // The viewer's output buttons (codes 2, 3, 37, 4 and 5; `data` module and pin).
    void OnViewerOutputButton(int code, const int32_t* data);
    // The output command of the viewer's buttons; always false, as the viewer expects.
    bool GuiOutputCommand(int32_t type, int32_t module, int32_t pin, int32_t value);

    // The panel over the video window for `mode`; Closed closes it.
    void SetPanelMode(PanelMode mode);
    PanelMode Mode() const noexcept { return mode_.load(); }
    // The region editor for `camera` in a panel inside `parent` (the detection dialog); false
    // without the library, the block or a usable camera.
    bool OpenRegionEditor(HWND parent, int camera);
    void CloseRegionEditor();

    // Private messages.
    LRESULT OnMsgVisualIO(WPARAM on, LPARAM);
    LRESULT OnMsgVisualIOOff(WPARAM, LPARAM);
    LRESULT OnMsgPanelMode(WPARAM mode, LPARAM flag);
    // WM_OCX_PANEL_PIN_TABLE: new output states (and names) to an open panel.
    LRESULT OnMsgPanelPinTable(WPARAM, LPARAM);
    // The output hold's count-down: shown in the panel while visual I/O has it over the picture.
    void OnOutputHoldTime(bool granted, int32_t seconds);
    // WM_OCX_REFRESH_VISUAL_PTZ: the names and capabilities again, while the panel shows PTZ.
    LRESULT OnMsgRefreshVisualPTZ(WPARAM, LPARAM);

    // Visual PTZ in the control's own display (mode 2 the protocol route's, 4 the server's, 0 off):
    // true when the panel shows it (or, for 0, no longer does).
    bool ShowVisualPTZ(int mode);
    // Visual PTZ switched on in the viewer's display: visual I/O goes off there, with its check,
    // its regions and its hold of the outputs.
    void GiveWayToVisualPTZ();

    // media::FrameTap: the frame goes to an open panel instead of the window.
    bool TakeFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept override;
    // A frame of the detection dialog's stream for the region editor (any thread); false when no
    // editor is open or it refused the frame.
    bool TakeEditorFrame(const BITMAPINFOHEADER& header, const void* pixels) noexcept;

    // The panel's callbacks (context: this feature).
    BOOL PanelSendCommand(int32_t second, int32_t third, int32_t type, int32_t value);
    BOOL OnPanelSave(const iapanel::PanelInfoBlock* block);

    // For the tests and screenshots.
    HWND PanelWindow();
    const streamclient::VisualIOConfig& Config() const noexcept { return *config_; }
    const streamclient::PanelStoreBlock* Store() const noexcept { return store_.get(); }

  private:
    void FetchVisualIOConfig();
    void FetchPanelStoreBlock();
    bool SendPanelStoreBlock();
    PanelFacts ReadFacts();
    void FillPanelInfo(Source source);
    // A device's login, in the viewer display modes: each module's pins from the panel's records,
    // and the outputs shown held.
    void TellDeviceIOStatus();
    void SendRegionTable(bool on);
    bool OpenPanel(HWND parent, int camera, int infoMode, bool editor);
    void ClosePanel() noexcept;
    void FeedPanel();
    void RefreshModules();
    void TellViewerOff();
    // Visual I/O off: the flag, the menu's check and the outputs' hold.
    void SwitchOff();
    void FillVisualPTZPanel();

    Parts p_;
    PanelLibrary library_;
    std::unique_ptr<streamclient::VisualIOConfig> config_;
    std::unique_ptr<streamclient::PanelStoreBlock> store_;  // device mode, after the first good read
    std::unique_ptr<iapanel::PanelInfoBlock> info_;
    std::unique_ptr<PanelRegions> regions_;
    std::array<iapanel::IOModuleRecord, iapanel::kMaxModules> modules_{};
    win::Guarded<RegionTable> regionTable_;
    win::Guarded<bool> panelOpen_;                    // the panel lock: frames go to the panel while it says open
    std::atomic<PanelMode> mode_{PanelMode::Closed};  // read by TakeFrame
    bool panelReady_ = false;
    std::atomic<bool> on_{false};
};

}  // namespace visual
