// SetInfo: the control's generic command method. A code becomes one generic command of the client
// library with the same number (routed by the table of info_table.h), or an action of the control
// itself. Everything runs on the caller's thread, the user-interface thread for pages and dialogs.
//
// The last argument's data word is, for block codes, the address of a block in the caller's
// memory: only callers in the control's own process can mean one, so for a caller the container
// marked untrusted those codes do nothing and report failure. The control's own dialogs send their
// blocks through SendBlock, which takes a typed pointer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/busy_notice.h"
#include "core/client_library.h"
#include "core/properties.h"
#include "link/account_requests.h"
#include "link/capture_files.h"
#include "link/control_menus.h"
#include "link/host_callback.h"
#include "link/info_table.h"
#include "core/server_information.h"
#include "io/io_front.h"
#include "visual/visual_io.h"
#include "link/link_state.h"
#include "media/online_update.h"
#include "media/viewers.h"
#include "ptz/ptz_front.h"
#include "win/com.h"
#include "win/dispatch.h"

namespace link {

class CommandMultiplexer {
  public:
    // Codes whose work belongs to other features; a hook that is not set leaves its code doing
    // nothing.
    struct Hooks {
        std::function<void()> stopKeepingLastFrame;              // the video window
        std::function<void(bool on)> setAlternateBackground;     // the video window (89 set to 1)
        std::function<void(int32_t option)> setMegaPixelOption;  // the layout
        std::function<void()> requestNearestResolution;          // the layout
        std::function<void()> showStreamMenu;                    // the stream menu
        std::function<void(int32_t mode)> setAudioMode;          // the audio channel
        std::function<void(int32_t bits)> setDisplayOptionBits;  // the video options (90)
        std::function<void(int32_t id)> setRecordId;             // the recorder (130)
        // The I/O model: the extra notices added to the monitor flags and sent to link `index` (111).
        std::function<void(int32_t index)> subscribeExtraNotices;
        // The audio channel: the first 280 bytes of a level buffer into the caller's block.
        std::function<void(bool microphone, void* out)> copyLevel;
        // The remote-configuration dialog in the mode given, run modally (211).
        std::function<void(int32_t mode)> openRemoteConfig;
        // The remote log viewer started from the registry sub-key the text names (120); true when
        // it was started.
        std::function<bool(std::wstring_view subKey)> launchRemoteLogViewer;
    };

    struct Setup {
        const core::ClientObject& client;
        core::BusyNotice& busy;
        LinkState& link;
        core::ServerInformation& serverInfo;
        core::ControlProperties& properties;
        ControlMenus& menus;
        HostCallback& hostCallback;
        CaptureFiles& captures;
        std::function<HWND()> window;           // the control's window
        std::function<bool()> untrustedCaller;  // the container asked for a control safe for untrusted callers
        Hooks hooks;
        AccountRequests* accounts = nullptr;      // the account worker's requests (84, 85)
        media::ViewerObjects* viewers = nullptr;  // the display modes and their objects
        ptz::PTZDriver* ptz = nullptr;            // PTZ: the keep-alive, the release, the power-on option
        ptz::PTZFrontEnds* ptzFront = nullptr;    // PTZ: the menu, the panel, visual PTZ
        io::IOFront* ioFront = nullptr;           // the I/O menu
        visual::VisualIO* visual = nullptr;       // visual I/O
        media::OnlineUpdate* update = nullptr;    // the update server's descriptor (159 to 161)
    };

    explicit CommandMultiplexer(Setup setup) : s_(std::move(setup)) {}
    CommandMultiplexer(const CommandMultiplexer&) = delete;
    CommandMultiplexer& operator=(const CommandMultiplexer&) = delete;

    // The dispatch method.
    win::Variant SetInfo(int32_t code, int32_t index, int32_t camera, const std::wstring& text,
                         const win::dispatch::RawVariant& v);

    // The control's own callers: a block code with its block, routed as SetInfo routes it. False
    // when the code takes no block, there is no client object or the library refused.
    bool SendBlock(InfoCode code, int32_t index, int32_t camera, void* block);
    // A code that carries no data, routed as SetInfo routes it. False when the code carries data
    // or a value of the caller's, there is no client object or the library refused.
    bool SendSwitch(InfoCode code, int32_t index, int32_t camera);

  private:
    win::Variant Forwarded(const Forward& row, int32_t index, int32_t camera, std::wstring_view text, const VARIANT& v);
    win::Variant Local(InfoCode code, int32_t index, int32_t camera, std::wstring_view text, const VARIANT& v);
    // Sends one command, with the busy notice around it when `busy`.
    bool Send(streamclient::WebCamClient& client, int32_t server, int32_t camera, InfoCode code, uint32_t param,
              void* data, bool busy);
    bool Untrusted() const { return s_.untrustedCaller && s_.untrustedCaller(); }
    void CopyHardwareAddress(const VARIANT& v);
    void RunAccountRequest(AccountRequests::Mode mode, const VARIANT& v);
    win::Variant ServerWord();
    win::Variant QueryWord(InfoCode code, int32_t index, int32_t camera);
    win::Variant SwitchCamera(InfoCode code, int32_t index, int32_t camera);
    win::Variant OpenPTZPanel(std::wstring_view folder, const VARIANT& v);

    Setup s_;
};

}  // namespace link
