/*
 * Turns camera, quality and codec requests into calls on the streaming client, and builds popup
 * menus whose command ids lead back to entries in per-list tables. A request takes a snapshot of
 * the current list and camera under the connection lock, usually tells the viewer that the picture
 * is about to change, then calls the client if there is one. The menu path runs from BuildMenus
 * and RefreshCodecMenus, which fill menus and tables from the camera's capabilities, through
 * Track, which waits for a choice, to OnCommand, which looks the id up again. The tables must
 * therefore be filled for the current list before a command is handled. The capability queries at
 * the end keep no state and ask the site afresh on each call.
 */
#include "media/stream_switch.h"

#include <algorithm>
#include <utility>

#include "core/private_messages.h"
#include "media/stream_tables.h"

namespace media {

namespace {

// Wide enough that two codecs' items can't share an id: codec 2 with resolution 3 is 50000 + 2 *
// 1000 + 3 = 52003, and a codec has at most 20 items.
constexpr UINT kCodecIdSpan = 1000;      // command ids per codec submenu
constexpr UINT kResolutionDigits = 100;  // the resolution's part of a command id
constexpr UINT kPlaceholderItem = kResolutionItem;

// Queries of the lists: a value of a list entry, or 0 when an index is outside the list.
template <typename List>
bool InRange(const List& list, int32_t index) noexcept {
    // With three entries 0 to 2 pass while -1 and 3 fail; an empty list accepts no index.
    return index >= 0 && index < static_cast<int32_t>(list.size());
}

// Removes every item of a menu without destroying the submenus it holds.
void Detach(HMENU menu) noexcept {
    // Runs from the last position down, because each removal moves the later items up by one.
    // RemoveMenu leaves a submenu's handle valid, where DeleteMenu would destroy it.
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
        ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
}

}  // namespace

// selectedCodec_ is bound to view.stream itself, so a codec chosen here is at once the view's
// stream and the other way round. The constructor's arguments are held by reference and must
// outlive this object.
StreamSwitch::StreamSwitch(win::Guarded<core::ConnectionSettings>& connection, ImageSize& image, ViewState& view,
                           Layout& layout, MediaSite& site) noexcept
    : connection_(connection), image_(image), view_(view), layout_(layout), site_(site), selectedCodec_(view.stream) {}

StreamSwitch::~StreamSwitch() {
    DestroyMenus();
}

void StreamSwitch::DestroyMenus() noexcept {
    // TrackPopupMenu dispatches messages while a popup is open, so a teardown can arrive inside
    // Track. EndMenu closes the popup, and Track sees the flag once the call returns and comes
    // back here.
    if (tracking_) {
        // A popup of ours is open below us on this thread: the tracking destroys them once it ends.
        destroyAfterTracking_ = true;
        ::EndMenu();
        return;
    }
    // Destroying a menu also destroys the submenus attached to it. The codec submenus are owned by
    // codecMenus_, so they are detached first and would otherwise be destroyed twice.
    if (qualityMenu_) Detach(qualityMenu_->Get());
    qualityMenu_.reset();
    streamMenu_.reset();
    for (auto& menu : codecMenus_)
        menu.reset();
}

HMENU StreamSwitch::CodecMenu(int codec) const noexcept {
    return codec >= 0 && codec < kMaxCodecs && codecMenus_[codec] ? codecMenus_[codec]->Get() : nullptr;
}

StreamSwitch::Current StreamSwitch::CurrentCamera() {
    // List and camera are read under one lock, so the pair belongs together. The caller gets a
    // copy and goes on without the lock; the current camera may have changed by the time it is
    // used.
    auto c = connection_.Lock();
    return {c->cameraList, c->camera};
}

std::optional<CameraCaps> StreamSwitch::CurrentCaps() {
    const Current current = CurrentCamera();
    if (current.camera < 0) return std::nullopt;
    return site_.Camera(current.list, current.camera);
}

// Camera switching

LRESULT StreamSwitch::OnMsgChangeCamera(WPARAM wp, LPARAM) {
    const int camera = static_cast<int>(wp);
    // A selected codec is a position in one camera's list and means nothing for another camera, so
    // the choice goes back to the first. This happens even when the request turns out to name the
    // current camera.
    selectedCodec_ = 0;
    // A negative number only leaves the second list: the stored camera number stays and nothing is
    // asked of the server.
    if (camera < 0) {
        connection_.Lock()->cameraList = core::CameraList::First;
        return 0;
    }
    // The default camera is counted from 1, so camera 0 is stored as 1. It is set before the test
    // below, hence also when no switch follows.
    site_.SetDefaultCam(static_cast<int16_t>(camera + 1));
    {
        // The block ends the lock before SwitchCamera, which takes the same lock again.
        auto c = connection_.Lock();
        // Back from the second list the same number is another camera.
        if (c->cameraList == core::CameraList::First && c->camera == camera) return 0;
    }
    SwitchCamera(core::CameraList::First, camera);
    return 0;
}

LRESULT StreamSwitch::OnMsgChangeSubCamera(WPARAM wp, LPARAM) {
    const int index = static_cast<int>(wp);
    // The list becomes the second one even for a negative index, which then switches nothing.
    // There is no test for the same camera here, so choosing it again repeats the whole switch.
    connection_.Lock()->cameraList = core::CameraList::Second;
    selectedCodec_ = 0;
    if (index < 0) return 0;
    SwitchCamera(core::CameraList::Second, index);
    return 0;
}

// Carries out the switch for both lists: listening stops while the old camera is still current,
// then the new one is stored, the viewer is told, and the client is asked if a stream is playing.
// When nothing plays, the choice is still stored and marked.
void StreamSwitch::SwitchCamera(core::CameraList list, int camera) {
    const bool second = list == core::CameraList::Second;
    // The second list's viewer hears of the camera first, the first list's once it is current.
    const int32_t ofList = second ? 1 : 0;
    if (second && InViewerMode()) viewer_->Tell(viewpane::VI_CAMERA, camera, &ofList);
    site_.StopListening();
    {
        // The lock covers just these two writes; the calls to the viewer, layout and client below
        // run without it.
        auto c = connection_.Lock();
        c->cameraList = list;
        c->camera = static_cast<int16_t>(camera);
    }
    if (viewer_) viewer_->CameraChanged();
    if (!second) {
        layout_.ResetHalfSizeChoice();
        if (InViewerMode()) {
            viewer_->Tell(viewpane::VI_CAMERA, camera, &ofList);
            const int32_t tip = nameTip_ ? nameTip_() : 0;
            viewer_->Tell(viewpane::VI_CAMERA_NAME_TIP, tip);
            viewer_->TellMultiViewer(viewpane::MV_NAME_TIP, tip);
        }
    }
    if (site_.IsPlaying()) {
        // Recording and the megapixel view belong to the old camera's picture, so both end before
        // the client is asked for the new one.
        site_.StopRecording();
        layout_.MegaPixelViewOff();
        if (streamclient::WebCamClient* client = site_.Client()) {
            if (list == core::CameraList::First)
                client->ChangeCamera(camera);
            else
                client->ChangeCamera2(camera, 0, 0);
        }
    }
    site_.MarkCamera(list, camera);
}

bool StreamSwitch::ChangeCamX(int16_t camera) {
    // Posted, so the call returns before the switch happens. A negative camera survives the trip:
    // -1 is sign-extended into WPARAM and OnMsgChangeCamera's cast to int gives -1 again.
    if (HWND control = site_.ControlWindow())
        ::PostMessageW(control, ombrix::WM_OCX_CHANGE_CAMERA, static_cast<WPARAM>(static_cast<int>(camera)), 0);
    return true;
}

// Quality and size requests

void StreamSwitch::FormatChanging(FormatChange change) noexcept {
    if (viewer_) viewer_->Tell(viewpane::VI_FORMAT_CHANGING, static_cast<int>(change));
}

void StreamSwitch::AskQuality(int camera, int quality) {
    // Remembered before the request and without a client too, so CurrentQuality tells what was
    // last asked for, not what the server delivers.
    quality_ = quality;
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeQuality(0, camera, quality, kControlVersion, 0, 0);
}

bool StreamSwitch::ChangeQualityX(int16_t code) {
    const QualityChoice choice = QualityToResolution(code);
    // Kept even when there is no current camera and the call returns false.
    quality_ = choice.quality;
    const int camera = CurrentCamera().camera;
    if (camera < 0) return false;
    // Codes 0 to 2 are plain qualities and send one request; any other code also names a size.
    // Code 1 sends ChangeQuality alone, code 5 sends ChangeQuality and then ChangeResolution.
    const bool sizeCode = code < 0 || code > 2;
    if (sizeCode)
        FormatChanging(FormatChange::Resolution);
    else if (InViewerMode())
        viewer_->Tell(viewpane::VI_QUALITY, ViewerQualityCode(choice.quality));
    AskQuality(camera, choice.quality);
    // The size codes ask quality 0 first, then the size.
    if (sizeCode) {
        if (streamclient::WebCamClient* client = site_.Client())
            client->ChangeResolution(0, camera, 0, choice.size.width, choice.size.height, 0, kControlVersion, 0);
    }
    return true;
}

bool StreamSwitch::SetReceiveImageSize(int16_t code) {
    const int camera = CurrentCamera().camera;
    // Refused in device mode as well as without a current camera. Unlike the other size requests,
    // this one gives the viewer no notice.
    if (camera < 0 || site_.DeviceMode() == core::DeviceMode::Device) return false;
    const FrameSize size = ReceiveImageSize(code);
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeResolution(0, camera, 0, size.width, size.height, 0, kControlVersion, 0);
    return true;
}

bool StreamSwitch::SetReceiveResolution(int32_t width, int32_t height, int32_t quality, int32_t reserve1,
                                        int32_t reserve2) {
    const int camera = CurrentCamera().camera;
    if (camera < 0) return false;
    FormatChanging(FormatChange::Resolution);
    // A quality outside 0 to 2 means leave it alone: with -1 only the size is requested and
    // quality_ keeps its value.
    if (quality >= 0 && quality <= 2) AskQuality(camera, quality);
    // The page's first reserved value goes where the version goes.
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeResolution(0, camera, 0, width, height, 0, reserve1, reserve2);
    return true;
}

bool StreamSwitch::SetVideoCodecType2(int32_t codec, int32_t width, int32_t height, int32_t quality, int32_t version,
                                      int32_t, int32_t) {
    const int camera = CurrentCamera().camera;
    // Without a current camera nothing is sent, but the answer is still true, where
    // SetReceiveResolution answers false.
    if (camera < 0) return true;
    if (quality >= 0 && quality <= 2) AskQuality(camera, quality);
    FormatChanging(FormatChange::Resolution);
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeCodecResolution(0, camera, 0, width, height, codec, 0, version, 0);
    return true;
}

bool StreamSwitch::SetVidCodec(int32_t deviceType, int32_t camera, int32_t codec, int32_t version, int32_t reserve1,
                               int32_t reserve2) {
    // The caller names device and camera itself, so the current camera isn't consulted and
    // selectedCodec_ stays as it is.
    FormatChanging(FormatChange::Codec);
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeCodec(deviceType, camera, codec, version, reserve1, reserve2);
    return true;
}

void StreamSwitch::SelectQuality(int quality) {
    const int camera = CurrentCamera().camera;
    if (camera < 0) return;
    FormatChanging(FormatChange::Codec);
    AskQuality(camera, quality);
}

void StreamSwitch::SelectCodecResolution(int32_t codec, FrameSize size, FormatChange change) {
    const int camera = CurrentCamera().camera;
    if (camera < 0) return;
    FormatChanging(change);
    if (streamclient::WebCamClient* client = site_.Client())
        client->ChangeCodecResolution(0, camera, 0, size.width, size.height, codec, 0, kControlVersion, 0);
}

// Menus

win::PopupMenu& StreamSwitch::EnsureCodecMenu(int codec) {
    // Made at first use and again after DestroyMenus has reset it; a reference from here is good
    // only until that reset. The codec must already be within 0 to kMaxCodecs - 1, since the array
    // access isn't checked.
    if (!codecMenus_[codec]) codecMenus_[codec].emplace();
    return *codecMenus_[codec];
}

win::PopupMenu& StreamSwitch::EnsureQualityMenu() {
    if (!qualityMenu_) qualityMenu_.emplace();
    return *qualityMenu_;
}

win::PopupMenu& StreamSwitch::EnsureStreamMenu() {
    if (!streamMenu_) streamMenu_.emplace();
    return *streamMenu_;
}

void StreamSwitch::AddResolutionItem(int codec, int resolution, FrameSize size, core::CameraList list) {
    if (codec >= kMaxCodecs) {
        // The tables and submenus hold eight codecs, and the text says so.
        ::OutputDebugStringA("Only support max 8 codec \n");
        return;
    }
    // A camera with 25 resolutions gets items 0 to 19; the other five are skipped, each with a
    // debug line.
    if (resolution >= kMaxResolutions) {
        ::OutputDebugStringA("Only support max 20 resolution \n");
        return;
    }
    // The menu item and the table entry are written together, because OnCommand gets only the id
    // back and finds the size in the table.
    EnsureCodecMenu(codec).Append(kResolutionItem + kCodecIdSpan * codec + resolution, ResolutionLabel(size));
    ListTables& tables = Tables(list);
    tables.resolutions[codec][resolution] = size;
    // The count is the highest index added plus one, so adding entry 0 again doesn't shrink a
    // longer list.
    tables.resolutionCounts[codec] = std::max(tables.resolutionCounts[codec], resolution + 1);
}

bool StreamSwitch::BuildMenus() {
    const Current current = CurrentCamera();
    // Items are detached rather than cleared, so the codec submenus from the last build survive
    // and can be attached again below.
    Detach(EnsureQualityMenu().Get());
    if (current.list == core::CameraList::First) EnsureStreamMenu().Clear();
    const std::optional<CameraCaps> caps =
        current.camera < 0 ? std::nullopt : site_.Camera(current.list, current.camera);
    // One codec, or a camera that allows no choice, leaves the quality menu empty and the tables
    // as they were.
    if (!caps || caps->video.size() <= 1 || !caps->codecChoice) return false;
    ListTables& tables = Tables(current.list);
    const std::wstring hardware = site_.Text(L"IDS_VS_HW_ENCODE");
    const int count = std::min<int>(static_cast<int>(caps->video.size()), kMaxCodecs);
    tables.codecCount = count;
    for (int i = 0; i < count; ++i) {
        tables.codecIds[i] = caps->video[i].id;
        const std::wstring label = CodecLabel(caps->video[i].id, hardware);
        if (!codecMenus_[i]) AddResolutionItem(i, 0, kDefaultPicture, current.list);
        ::AppendMenuW(qualityMenu_->Get(), MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(codecMenus_[i]->Get()),
                      label.c_str());
        // Appended in codec order to a cleared menu, so an item's position equals its codec index.
        // ShowStreamMenu relies on that when it sets the check by position.
        if (current.list == core::CameraList::First) streamMenu_->Append(kStreamItem + i, label);
    }
    return true;
}

void StreamSwitch::RefreshCodecMenus() {
    const Current current = CurrentCamera();
    const std::optional<CameraCaps> caps =
        current.camera < 0 ? std::nullopt : site_.Camera(current.list, current.camera);
    // Without server information nothing can be chosen: no item of an earlier camera stays.
    const int count = caps ? std::min<int>(static_cast<int>(caps->video.size()), kMaxCodecs) : 0;
    ListTables& tables = Tables(current.list);
    tables.codecCount = count;
    for (int i = 0; i < kMaxCodecs; ++i) {
        // A zero count is enough to retire the old sizes: they stay in the array, but OnCommand
        // refuses an index at or beyond the count.
        tables.resolutionCounts[i] = 0;
        if (i >= count) {
            // Cleared but not destroyed, as the quality menu may still hold its handle.
            if (codecMenus_[i]) codecMenus_[i]->Clear();
            continue;
        }
        tables.codecIds[i] = caps->video[i].id;
        EnsureCodecMenu(i).Clear();
        const std::vector<FrameSize>& resolutions = caps->video[i].resolutions;
        for (int r = 0; r < static_cast<int>(resolutions.size()); ++r)
            AddResolutionItem(i, r, resolutions[r], current.list);
    }
    // The item of the current size in the selected codec carries the check.
    for (auto& menu : codecMenus_)
        if (menu) menu->UncheckAll();
    // Read once, so the range test and the accesses below use the same value. A selected codec
    // beyond the camera's list has a count of 0 here and gets no check.
    const int selected = selectedCodec_;
    if (selected < 0 || selected >= kMaxCodecs || !codecMenus_[selected]) return;
    const FrameSize now = image_.Get();
    for (int r = 0; r < tables.resolutionCounts[selected]; ++r) {
        if (tables.resolutions[selected][r] == now) {
            codecMenus_[selected]->Check(kResolutionItem + kCodecIdSpan * selected + r, true);
            break;
        }
    }
}

bool StreamSwitch::CanShowMenus() const {
    return site_.IsLoggedIn() && site_.IsPlaying() && !view_.recording;
}

void StreamSwitch::Track(HMENU menu) {
    HWND owner = site_.ControlWindow();
    // One popup at a time: a request that arrives from the message loop of an open popup is
    // ignored.
    if (!menu || !owner || tracking_) return;
    POINT at{};
    ::GetCursorPos(&at);
    tracking_ = true;
    // TPM_RETURNCMD makes the chosen id the return value instead of a posted WM_COMMAND; 0 means
    // the popup was closed without a choice.
    const UINT id = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr));
    // Must be cleared before DestroyMenus is called below, which would otherwise only defer itself
    // again.
    tracking_ = false;
    // The exchange also resets the flag for the next popup. When a teardown was waiting, a choice
    // made in the popup is dropped.
    if (std::exchange(destroyAfterTracking_, false)) {
        DestroyMenus();
        return;
    }
    if (id != 0) OnCommand(id);
}

bool StreamSwitch::ShowQulMenuX() {
    if (!CanShowMenus()) return false;
    const std::optional<CameraCaps> caps = CurrentCaps();
    if (caps && caps->video.size() > 1) {
        // Building comes first because it attaches the submenus; the refresh then fills those same
        // menus with resolutions and sets the check.
        BuildMenus();
        RefreshCodecMenus();
        Track(QualityMenu());
        return true;
    }
    // One codec: its resolutions directly.
    if (!codecMenus_[0]) EnsureCodecMenu(0).Append(kPlaceholderItem, L"Temp");
    // Replaces the placeholder. Without server information the menu ends up empty but still
    // exists, so there is a handle to open below.
    RefreshCodecMenus();
    Track(codecMenus_[0]->Get());
    return true;
}

bool StreamSwitch::ShowStreamMenu() {
    if (!CanShowMenus()) return false;
    const std::optional<CameraCaps> caps = CurrentCaps();
    // True here means the request was accepted, not that a menu opened.
    if (!caps || caps->video.size() <= 1) return true;
    // A camera that lets no codec be chosen leaves the stream menu empty, and an empty popup is
    // of no use: nothing opens.
    if (!BuildMenus()) return true;
    // The item of the selected codec carries the check.
    streamMenu_->UncheckAll();
    ::CheckMenuItem(streamMenu_->Get(), static_cast<UINT>(selectedCodec_.load()), MF_BYPOSITION | MF_CHECKED);
    Track(streamMenu_->Get());
    return true;
}

bool StreamSwitch::OnCommand(UINT id) {
    // The tables are chosen by the list that is current when the command arrives, so a menu must
    // be rebuilt after a change of list. Ids in the two ranges return true even if nothing is
    // done; others are left to the caller.
    const Current current = CurrentCamera();
    const ListTables& tables = Tables(current.list);
    if (id >= kStreamItem && id <= kLastStreamItem) {
        const int codec = static_cast<int>(id - kStreamItem);
        // codecCount is at most 8, so this also keeps the array index in bounds: id 6002 is codec
        // 2, while 6008, the last of the range, is codec 8 and does nothing.
        if (codec >= tables.codecCount) return true;
        // The selection is stored before the camera and client are looked at, so it holds even if
        // no request goes out.
        selectedCodec_ = codec;
        if (current.camera >= 0) {
            FormatChanging(current.list == core::CameraList::First ? FormatChange::Resolution : FormatChange::Codec);
            if (streamclient::WebCamClient* client = site_.Client())
                client->ChangeCodec(0, current.camera, tables.codecIds[codec], kControlVersion, 0, 0);
        }
        return true;
    }
    if (id >= kResolutionItem && id < kResolutionItem + kCodecIdSpan * kMaxCodecs) {
        // Undoes the numbering of AddResolutionItem: for 52003 the offset is 2003, which gives
        // codec 2003 / 1000 = 2 and resolution 2003 % 100 = 3.
        const int codec = static_cast<int>((id - kResolutionItem) / kCodecIdSpan);
        // The hundreds digit of an id plays no part: no codec has a hundred resolutions.
        const int resolution = static_cast<int>((id - kResolutionItem) % kResolutionDigits);
        if (codec >= tables.codecCount || resolution >= tables.resolutionCounts[codec]) return true;
        selectedCodec_ = codec;
        const FrameSize size = tables.resolutions[codec][resolution];
        if (current.camera < 0) return true;
        const bool first = current.list == core::CameraList::First;
        FormatChanging(first ? FormatChange::Resolution : FormatChange::Codec);
        streamclient::WebCamClient* client = site_.Client();
        if (!client) return true;
        if (first) {
            client->ChangeCodecResolution(0, current.camera, 0, size.width, size.height, tables.codecIds[codec], 0,
                                          kControlVersion, 0);
        } else {
            // The second list's servers take the codec alone.
            client->ChangeCodec(0, current.camera, tables.codecIds[codec], kControlVersion, 0, 0);
        }
        return true;
    }
    return false;
}

// Capability queries (cameras of the first list)

int32_t StreamSwitch::GetVideoCodecCounts(int32_t camera) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? static_cast<int32_t>(caps->video.size()) : 0;
}

int32_t StreamSwitch::GetVideoCodecID(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    // The codec argument is a position in the camera's list, not an id: with ids 4 and 9, position
    // 1 returns 9. An unknown camera and a position outside the list both give 0.
    return caps && InRange(caps->video, codec) ? caps->video[codec].id : 0;
}

int32_t StreamSwitch::GetVideoResolutionCounts(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps && InRange(caps->video, codec) ? static_cast<int32_t>(caps->video[codec].resolutions.size()) : 0;
}

namespace {
std::optional<FrameSize> ResolutionOf(const std::optional<CameraCaps>& caps, int32_t codec, int32_t resolution) {
    // The order matters: the codec index is checked before its resolution list is touched. The
    // size is returned as a copy, so callers can pass a temporary.
    if (!caps || !InRange(caps->video, codec) || !InRange(caps->video[codec].resolutions, resolution))
        return std::nullopt;
    return caps->video[codec].resolutions[resolution];
}

// Shared by the speaker and microphone queries, which differ only in the list they hand over.
int32_t FormatCount(const std::vector<AudioCodecCaps>& list, int32_t codec) {
    return InRange(list, codec) ? static_cast<int32_t>(list[codec].formats.size()) : 0;
}

int32_t FormatId(const std::vector<AudioCodecCaps>& list, int32_t codec, int32_t format) {
    // Both positions are checked from left to right, so the format list is read only for a valid
    // codec; otherwise the result is 0.
    return InRange(list, codec) && InRange(list[codec].formats, format) ? list[codec].formats[format] : 0;
}
}  // namespace

int32_t StreamSwitch::GetVideoResolutionID(int32_t camera, int32_t codec, int32_t resolution) {
    const auto size = ResolutionOf(site_.Camera(core::CameraList::First, camera), codec, resolution);
    // The id is worked out from the size on each call; it isn't the position that the resolution
    // argument gives.
    return size ? ResolutionIdFromSize(*size) : 0;
}

int32_t StreamSwitch::GetVideoResolutionWidth(int32_t camera, int32_t codec, int32_t resolution) {
    const auto size = ResolutionOf(site_.Camera(core::CameraList::First, camera), codec, resolution);
    return size ? size->width : 0;
}

int32_t StreamSwitch::GetVideoResolutionHeight(int32_t camera, int32_t codec, int32_t resolution) {
    const auto size = ResolutionOf(site_.Camera(core::CameraList::First, camera), codec, resolution);
    return size ? size->height : 0;
}

int32_t StreamSwitch::GetAudioCodecCounts(int32_t camera) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? static_cast<int32_t>(caps->audio.size()) : 0;
}

int32_t StreamSwitch::GetAudioCodecID(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps && InRange(caps->audio, codec) ? caps->audio[codec].id : 0;
}

int32_t StreamSwitch::GetAudioCodecFormatCounts(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? FormatCount(caps->audio, codec) : 0;
}

int32_t StreamSwitch::GetAudioCodecFormatID(int32_t camera, int32_t codec, int32_t format) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? FormatId(caps->audio, codec, format) : 0;
}

int32_t StreamSwitch::GetMicCodecCounts(int32_t camera) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    // Microphone codecs are a list of their own, so a position from the audio queries doesn't
    // carry over to these.
    return caps ? static_cast<int32_t>(caps->microphone.size()) : 0;
}

int32_t StreamSwitch::GetMicCodecID(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps && InRange(caps->microphone, codec) ? caps->microphone[codec].id : 0;
}

int32_t StreamSwitch::GetMicCodecFormatCounts(int32_t camera, int32_t codec) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? FormatCount(caps->microphone, codec) : 0;
}

int32_t StreamSwitch::GetMicCodecFormatID(int32_t camera, int32_t codec, int32_t format) {
    const auto caps = site_.Camera(core::CameraList::First, camera);
    return caps ? FormatId(caps->microphone, codec, format) : 0;
}

}  // namespace media
