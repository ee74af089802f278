#include "link/command_multiplexer.h"

#include <array>
#include <vector>

#include "core/menu_items.h"
#include "core/private_messages.h"
#include "platform/info_blocks.h"
#include "login/scramble.h"
#include "platform/server_info.h"
#include "win/text.h"

namespace link {

namespace {

constexpr wchar_t kBusyText[] = L"IDS_LIVE_DATA_SENDING";
// The busy notice closes one to two of its ticks after this.
constexpr int kBusyCloseCount = 2;

// The hardware address as twelve upper-case hex digits and a terminating zero.
constexpr size_t kHardwareAddressText = 13;

// The text as the zero-terminated ANSI bytes of a command's data.
std::vector<char> AnsiBytes(std::wstring_view text) {
    std::string ansi = win::ToAnsi(text);
    std::vector<char> bytes(ansi.begin(), ansi.end());
    bytes.push_back('\0');
    return bytes;
}

}  // namespace

win::Variant CommandMultiplexer::SetInfo(int32_t code, int32_t index, int32_t camera, const std::wstring& text,
                                         const win::dispatch::RawVariant& v) {
    if (const Forward* row = FindForward(kSetInfoForwards, code)) {
        if (row->TakesAddress() && Untrusted()) return Failure(row->result);
        return Forwarded(*row, index, camera, text, *v.value.Get());
    }
    if (Contains(kSetInfoLocalAddressCodes, code) && Untrusted())
        return Failure(SetInfoLocalResult(static_cast<InfoCode>(code)));
    return Local(static_cast<InfoCode>(code), index, camera, text, *v.value.Get());
}

bool CommandMultiplexer::SendBlock(InfoCode code, int32_t index, int32_t camera, void* block) {
    const Forward* row = FindForward(kSetInfoForwards, streamclient::ToCommand(code));
    streamclient::WebCamClient* client = s_.client.get();
    if (!row || !row->TakesAddress() || !block || !client) return false;
    uint32_t param = row->param == ParamArg::Index ? static_cast<uint32_t>(index) : 0;
    return Send(*client, row->server == ServerArg::Index ? index : 0, camera, code, param, block, row->busy);
}

bool CommandMultiplexer::SendSwitch(InfoCode code, int32_t index, int32_t camera) {
    const Forward* row = FindForward(kSetInfoForwards, streamclient::ToCommand(code));
    streamclient::WebCamClient* client = s_.client.get();
    if (!row || row->data != DataArg::None || row->param == ParamArg::Value || !client) return false;
    uint32_t param = 0;
    switch (row->param) {
        case ParamArg::One:
            param = 1;
            break;
        case ParamArg::Two:
            param = 2;
            break;
        case ParamArg::Index:
            param = static_cast<uint32_t>(index);
            break;
        case ParamArg::Camera:
            param = static_cast<uint32_t>(camera);
            break;
        case ParamArg::Zero:
        case ParamArg::Value:
            break;
    }
    return Send(*client, row->server == ServerArg::Index ? index : 0, row->camera == CameraArg::Argument ? camera : 0,
                code, param, nullptr, row->busy);
}

win::Variant CommandMultiplexer::Forwarded(const Forward& row, int32_t index, int32_t camera, std::wstring_view text,
                                           const VARIANT& v) {
    streamclient::WebCamClient* client = s_.client.get();
    if (!client) return Failure(row.result);

    uint32_t param = 0;
    switch (row.param) {
        case ParamArg::Zero:
            break;
        case ParamArg::One:
            param = 1;
            break;
        case ParamArg::Two:
            param = 2;
            break;
        case ParamArg::Value: {
            // An empty or null argument's data word is 0; one that holds no number is refused.
            const VARTYPE type = V_VT(&v);
            if (type == VT_EMPTY || type == VT_NULL) break;
            std::optional<uint32_t> value = ValueOf(v);
            if (!value) return Failure(row.result);
            param = *value;
            break;
        }
        case ParamArg::Index:
            param = static_cast<uint32_t>(index);
            break;
        case ParamArg::Camera:
            param = static_cast<uint32_t>(camera);
            break;
    }

    std::vector<char> bytes;
    void* data = nullptr;
    switch (row.data) {
        case DataArg::None:
            break;
        case DataArg::Block:
            data = AddressOf(v);
            if (!data) return Failure(row.result);
            break;
        case DataArg::Text:
            bytes = AnsiBytes(text);
            data = bytes.data();
            break;
        case DataArg::Text260:
            bytes.assign(streamclient::kTextCommandBytes, '\0');
            win::CopyAnsi(text, bytes);
            data = bytes.data();
            break;
        case DataArg::Reply52:
            bytes.assign(streamclient::kTextReplyBytes, '\0');
            data = bytes.data();
            break;
    }

    int32_t server = row.server == ServerArg::Index ? index : 0;
    int32_t forCamera = row.camera == CameraArg::Argument ? camera : 0;
    bool ok = Send(*client, server, forCamera, row.code, param, data, row.busy);
    // A reply the server did not write reads as the empty text it was preset to.
    if (row.data == DataArg::Reply52) return TextResult(win::FromAnsi(bytes));
    return BoolResult(row.result, ok);
}

bool CommandMultiplexer::Send(streamclient::WebCamClient& client, int32_t server, int32_t camera, InfoCode code,
                              uint32_t param, void* data, bool busy) {
    if (busy) s_.busy.ShowDataSending(kBusyText);
    bool ok = client.SendCommand(server, camera, streamclient::ToCommand(code), param, data) != 0;
    if (busy) s_.busy.SetProgressValue(kBusyCloseCount);
    return ok;
}

namespace {

// The multi-viewer's id that SetInfo 162 to 166 pass their index to.
int MultiViewerIdOf(InfoCode code) noexcept {
    switch (code) {
        case InfoCode::MultiViewer77:
            return viewpane::MV_COLUMNS;
        case InfoCode::MultiViewer69:
            return viewpane::MV_SELECT;
        case InfoCode::MultiViewer70:
            return viewpane::MV_SINGLE;
        case InfoCode::MultiViewer79:
            return viewpane::MV_SHOW_TIME;
        default:
            return viewpane::MV_CHANNEL_STATE;
    }
}

}  // namespace

win::Variant CommandMultiplexer::Local(InfoCode code, int32_t index, int32_t camera, std::wstring_view text,
                                       const VARIANT& v) {
    const Hooks& hooks = s_.hooks;
    auto run = [](const auto& hook, auto&&... args) {
        if (hook) hook(std::forward<decltype(args)>(args)...);
    };
    switch (code) {
        case InfoCode::Repaint:
            if (HWND window = s_.window ? s_.window() : nullptr) ::InvalidateRect(window, nullptr, TRUE);
            break;
        case InfoCode::AutoSetCamera:
            s_.properties.Put<&core::PropertyValues::autoSetCamera>(index > 0);
            break;
        case InfoCode::StopKeepingLastFrame:
            run(hooks.stopKeepingLastFrame);
            break;
        case InfoCode::RemoteLogViewer:
            // The viewer's path comes from the machine's own key, so any caller may start it.
            return BoolResult(ResultForm::Bool1, hooks.launchRemoteLogViewer && hooks.launchRemoteLogViewer(text));
        case InfoCode::CompactOptionMenu:
        case InfoCode::CompactOptionMenu2:
            s_.menus.ShowOptionMenuWithout({core::kAlarmNotify, core::kStreamSettings, core::kRemoteConfig,
                                            core::kServerList, core::kImageEnhance});
            break;
        case InfoCode::OptionMenu:
            s_.menus.ShowOptionMenuWithout({core::kStreamSettings, core::kRemoteConfig, core::kServerList});
            break;
        case InfoCode::CredentialKey:
            // A key the cipher can't take leaves the key as it was.
            if (index != 0)
                s_.link.credentialKey.Set(text);
            else
                s_.link.credentialKey.Clear();
            break;
        case InfoCode::GUIMode:
            if (s_.viewers) s_.viewers->SetGUIMode(index, 0, 0);
            break;
        case InfoCode::MultiViewer77:
        case InfoCode::MultiViewer69:
        case InfoCode::MultiViewer70:
        case InfoCode::MultiViewer79:
        case InfoCode::MultiViewer78:
            if (s_.viewers) s_.viewers->SetMultiViewerInfo(MultiViewerIdOf(code), index);
            break;
        case InfoCode::MultiViewerRect:
            if (s_.viewers) s_.viewers->SetMultiViewerRect(index, camera);
            break;
        case InfoCode::MultiViewerReset:
            if (s_.viewers) s_.viewers->SetMultiViewerInfo(viewpane::MV_SELECT, -1);
            break;
        case InfoCode::ViewerOption:
            if (s_.viewers) s_.viewers->SetViewerPageValue(index, camera);
            break;
        case InfoCode::DirectDraw:
            if (s_.viewers) s_.viewers->SetDirectDrawMode(index);
            break;
        case InfoCode::MegaPixelOption:
            run(hooks.setMegaPixelOption, index);
            break;
        case InfoCode::SecondListMenu:
            s_.menus.SetSecondListShown(index != 0);
            break;
        case InfoCode::AccessPointId:
            s_.link.accessPointId = index;
            break;
        case InfoCode::SaveValue:
            run(hooks.setRecordId, index);
            break;
        case InfoCode::SubscribeMonitorNotices:
            run(hooks.subscribeExtraNotices, index);
            break;
        case InfoCode::NearestResolution:
            run(hooks.requestNearestResolution);
            break;
        case InfoCode::SubCamera:
            if (HWND window = s_.window ? s_.window() : nullptr)
                ::PostMessageW(window, ombrix::WM_OCX_CHANGE_SUB_CAMERA, static_cast<WPARAM>(index), 0);
            break;
        case InfoCode::StreamMenu:
            run(hooks.showStreamMenu);
            break;
        case InfoCode::AudioMode:
            run(hooks.setAudioMode, camera);
            break;
        case InfoCode::DisplayOptions:
            // An argument that holds no number leaves the options as they are.
            if (std::optional<uint32_t> bits = ValueOf(v)) run(hooks.setDisplayOptionBits, static_cast<int32_t>(*bits));
            break;
        case InfoCode::MicrophoneLevel:
        case InfoCode::ListenLevel:
        case InfoCode::ListenLevel2:
            if (void* out = AddressOf(v)) run(hooks.copyLevel, code == InfoCode::MicrophoneLevel, out);
            break;
        case InfoCode::ChangePassword:
            RunAccountRequest(AccountRequests::Mode::Change, v);
            break;
        case InfoCode::AccountQuery:
            RunAccountRequest(AccountRequests::Mode::Hint, v);
            break;
        case InfoCode::HostCallback:
            s_.hostCallback.Register(static_cast<HostLoginCallback*>(AddressOf(v)));
            break;
        case InfoCode::HardwareAddress:
            CopyHardwareAddress(v);
            break;
        case InfoCode::ServerWord:
            return ServerWord();
        case InfoCode::Query196:
            return QueryWord(code, index, 0);
        case InfoCode::Query226:
            return QueryWord(code, index, camera);
        case InfoCode::CameraSwitch200:
        case InfoCode::CameraSwitch201:
        case InfoCode::CameraSwitch202:
        case InfoCode::CameraSwitch203:
        case InfoCode::CameraSwitch204:
        case InfoCode::CameraSwitch205:
        case InfoCode::CameraSwitch206:
        case InfoCode::CameraSwitch207:
            return SwitchCamera(code, index, camera);
        case InfoCode::OpenGPSCapture:
            s_.captures.Open(CaptureKind::Gps, text, Untrusted());
            break;
        case InfoCode::OpenZigbeeCapture:
            s_.captures.Open(CaptureKind::Zigbee, text, Untrusted());
            break;
        case InfoCode::RemoteConfigDialog:
            run(hooks.openRemoteConfig, index);
            break;
        case InfoCode::CloseGPSCapture:
            s_.captures.Close(CaptureKind::Gps);
            break;
        case InfoCode::CloseZigbeeCapture:
            s_.captures.Close(CaptureKind::Zigbee);
            break;
        // PTZ
        case InfoCode::PTZPanelPower:
            // The page's one option 89 is both the panel's power flag and the video window's
            // other background colour, which it selects when set to 1.
            if (s_.ptz) s_.ptz->SetPowerOnOption(index);
            run(hooks.setAlternateBackground, index == 1);
            break;
        case InfoCode::PTZMenu:
            if (s_.ptzFront) s_.ptzFront->ShowPTZMenu();
            break;
        case InfoCode::IOMenu:
            if (s_.ioFront) s_.ioFront->ShowIOMenu();
            break;
        case InfoCode::VisualPTZOn:
        case InfoCode::VisualPTZOff:
            return BoolResult(ResultForm::Bool,
                              s_.ptzFront && s_.ptzFront->EnableVisualPTZ(code == InfoCode::VisualPTZOn));
        case InfoCode::PTZPanel:
            return OpenPTZPanel(text, v);
        case InfoCode::VisualIOOn:
        case InfoCode::VisualIOOff:
            return BoolResult(ResultForm::Bool, s_.visual && s_.visual->SetVisualIO(code == InfoCode::VisualIOOn));
        case InfoCode::HasVisualIO:
            return BoolResult(ResultForm::Bool, s_.visual && s_.visual->HasVisualIO(camera));
        case InfoCode::PTZKeepAlive:
            return BoolResult(ResultForm::Bool, s_.ptz && s_.ptz->PTZKeepAlive() != 0);
        case InfoCode::PTZRelease:
            return BoolResult(ResultForm::Bool, s_.ptz && s_.ptz->ReleasePTZ() != 0);
        // The update server's descriptor
        case InfoCode::UpdateServerHost:
            if (s_.update) s_.update->SetServer(text, index);
            break;
        case InfoCode::UpdateServerUser:
            if (s_.update) s_.update->SetUser(text);
            break;
        case InfoCode::UpdateServerPassword:
            if (s_.update) s_.update->SetPassword(text);
            break;
        case InfoCode::HidePTZPanel:
            if (s_.ptzFront) s_.ptzFront->HidePanel();
            return BoolResult(ResultForm::Bool, true);
        default:
            // Codes without a meaning: nothing done.
            return Failure(SetInfoLocalResult(code));
    }
    return {};
}

void CommandMultiplexer::CopyHardwareAddress(const VARIANT& v) {
    auto* out = static_cast<char*>(AddressOf(v));
    if (!out) return;
    std::array<char, kHardwareAddressText> text{};
    bool known = s_.serverInfo.With([&text](const streamclient::ServerInfo* info) {
        if (!info) return false;
        size_t at = 0;
        for (uint8_t byte : info->hardwareAddress) {
            text[at++] = static_cast<char>(login::NibbleToHexChar(byte >> 4u));
            text[at++] = static_cast<char>(login::NibbleToHexChar(byte));
        }
        return true;
    });
    if (known) std::copy(text.begin(), text.end(), out);
}

void CommandMultiplexer::RunAccountRequest(AccountRequests::Mode mode, const VARIANT& v) {
    const auto* record = static_cast<const AccountRequestRecord*>(AddressOf(v));
    if (record && s_.accounts) s_.accounts->RunPasswordProcess(mode, *record);
}

win::Variant CommandMultiplexer::ServerWord() {
    std::optional<int32_t> word = s_.serverInfo.With([](const streamclient::ServerInfo* info) {
        return info ? std::optional<int32_t>(info->serverWord) : std::nullopt;
    });
    return word ? IntResult(*word) : win::Variant();
}

win::Variant CommandMultiplexer::QueryWord(InfoCode code, int32_t index, int32_t camera) {
    // Without a client object, or unanswered, the word stays as it was preset: 0.
    streamclient::StateWord reply{0};
    if (streamclient::WebCamClient* client = s_.client.get()) Send(*client, index, camera, code, 0, &reply, false);
    return IntResult(static_cast<int32_t>(reply.value));
}

win::Variant CommandMultiplexer::SwitchCamera(InfoCode code, int32_t index, int32_t camera) {
    streamclient::WebCamClient* client = s_.client.get();
    if (!client) return Failure(ResultForm::Bool1);
    const SwitchPair pair =
        kCameraSwitchPairs[streamclient::ToCommand(code) - streamclient::ToCommand(InfoCode::CameraSwitch200)];
    streamclient::CameraSwitchBlock block{};
    block.camera = camera;
    block.a = pair.a;
    block.b = pair.b;
    return BoolResult(ResultForm::Bool1, Send(*client, index, camera, InfoCode::CameraSwitch, 0, &block, false));
}

win::Variant CommandMultiplexer::OpenPTZPanel(std::wstring_view folder, const VARIANT& v) {
    if (!s_.ptzFront) return Failure(ResultForm::Bool);
    // The point is read from the caller's memory, and the folder is where the panel reads its
    // pictures from: for an untrusted caller the panel opens at the cursor with its own pictures.
    if (Untrusted()) return BoolResult(ResultForm::Bool, s_.ptzFront->OpenFromPage({}, nullptr));
    return BoolResult(ResultForm::Bool, s_.ptzFront->OpenFromPage(folder, static_cast<const POINT*>(AddressOf(v))));
}

}  // namespace link
