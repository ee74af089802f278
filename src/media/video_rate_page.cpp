/*
 * Fills the video page from the current camera's capabilities and passes the user's choices to the
 * site. Init loads the lists and selects what is streamed now; messages about a changed codec or
 * image size repeat that selection later. The codec box drives the resolution box, so the codec
 * must be selected before the resolutions are filled, and those filled before the current size is
 * looked up. User actions arrive through HandleMessage and OnCommand. Selections made by code
 * raise no CBN_SELCHANGE, so a refresh never comes back as a request to the server.
 */
#include "media/video_rate_page.h"

#include <commctrl.h>

#include <array>

#include "core/private_messages.h"
#include "media/audio_rate_page.h"
#include "media/data_rate_rules.h"
#include "stream_settings_ids.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_VIDEO_CODEC_LABEL, L"IDS_VS_VIDEO_CODEC"},           {IDC_VIDEO_RESOLUTION_LABEL, L"IDS_LIVE_RESOLUTION"},
    {IDC_VIDEO_FRAME_RATE_LABEL, L"IDS_LIVE_FRAME_RATE"},     {IDC_VIDEO_DEFOG_LABEL, L"IDS_VS_VIDEO_DEFOG"},
    {IDC_VIDEO_STABILIZER_LABEL, L"IDS_VS_VIDEO_STABILIZER"}, {IDC_VIDEO_QUALITY_LABEL, L"IDS_QUALITY"},
    {IDC_VIDEO_SMOOTH_LABEL, L"IDS_LIVE_VIDEO_SMOOTH_HIGH"},
};

// Indexed by the quality code, 0 being the highest; Init adds the items in this order with the
// code as their data.
constexpr const wchar_t* kQualityKeys[] = {L"IDS_HIGHQUALITY", L"IDS_MIDQUALITY", L"IDS_LOWQUALITY2"};

// The image-feature bits, and the types SetSVRImageProcess names them by.
constexpr uint32_t kDefogBit = 1, kStabilizerBit = 2;
constexpr int32_t kDefogType = 1, kStabilizerType = 2;

void Enable(HWND window, bool enabled) noexcept {
    ::EnableWindow(window, enabled ? TRUE : FALSE);
}

int Count(HWND combo) noexcept {
    return static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
}

void AddItem(HWND combo, const std::wstring& text, LPARAM data) {
    const auto index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Adding fails with a negative value, and there is then no item to carry the data. The
    // returned index is used because a sorted box may insert the text anywhere.
    if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

std::optional<LRESULT> SelectedData(HWND combo) noexcept {
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Nothing selected must stay distinct from an item whose data is 0, such as the highest
    // quality.
    if (index < 0) return std::nullopt;
    return ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

}  // namespace

CVideoDataRateDlg::CVideoDataRateDlg(RatePageSite& site, win::DialogLook look)
    : win::Dialog(IDD_VIDEO_RATE, kTexts), site_(site) {
    SetLook(std::move(look));
}

bool CVideoDataRateDlg::OnInitDialog() {
    smoothness_.Attach(Item(IDC_VIDEO_SMOOTHNESS));
    ::SendMessageW(Item(IDC_VIDEO_SMOOTHNESS), TBM_SETRANGE, TRUE, MAKELPARAM(0, kSmoothnessMax));
    return false;
}

// Sets the mode and the capabilities that the other methods read, so it has to run before them.
// Without a current camera's capabilities the codec and resolution boxes stay empty and disabled.
void CVideoDataRateDlg::Init(core::DeviceMode mode) {
    mode_ = mode;
    caps_ = site_.CurrentCameraCaps();

    HWND codec = Item(IDC_VIDEO_CODEC);
    ::SendMessageW(codec, CB_RESETCONTENT, 0, 0);
    if (caps_)
        for (const VideoCodecCaps& c : caps_->video)
            AddItem(codec, site_.CodecText(c.id), c.id);
    ::SendMessageW(codec, CB_SETCURSEL, 0, 0);
    // A box with a single codec offers nothing to choose, so it is enabled from two codecs on, and
    // then only if the camera allows the choice.
    Enable(codec, caps_ && caps_->video.size() >= 2 && caps_->codecChoice);
    FillResolutions();

    HWND quality = Item(IDC_VIDEO_QUALITY);
    ::SendMessageW(quality, CB_RESETCONTENT, 0, 0);
    if (mode == core::DeviceMode::Server) {
        // The loop makes item index and quality code the same number, which the selection by
        // CurrentQuality after it depends on.
        for (int q = 0; q < 3; ++q)
            AddItem(quality, site_.Text(kQualityKeys[q]), q);
        ::SendMessageW(quality, CB_SETCURSEL, static_cast<WPARAM>(site_.CurrentQuality()), 0);
        Enable(quality, true);
    } else {
        AddItem(quality, L"NONE", 0);
        ::SendMessageW(quality, CB_SETCURSEL, 0, 0);
        Enable(quality, false);
    }

    // This may move away from the first codec, so the resolutions are filled again for the codec
    // now selected before the size is searched among them.
    SelectCodecItem(site_.CurrentVideoCodec());
    FillResolutions();
    SelectCurrentSize();
    ::PostMessageW(Hwnd(), WM_VIDEO_OPTIONS, 0, 0);

    const bool serverMode = mode == core::DeviceMode::Server;
    // This check comes last and overrides the enabling above: in server mode, version 6099 ends
    // with the quality box disabled and version 6100 with it enabled.
    if (serverMode && site_.ServerVersion() >= kStreamChoiceVersion) {
        Enable(quality, true);
        Enable(Item(IDC_VIDEO_SMOOTHNESS), true);
        SetSliderState(true, site_.FrameSkip());
    } else {
        Enable(quality, false);
        Enable(Item(IDC_VIDEO_SMOOTHNESS), false);
        // The image boxes are switched off here but not switched on in the other branch;
        // EnableImageOptions decides that.
        Enable(Item(IDC_VIDEO_DEFOG), false);
        Enable(Item(IDC_VIDEO_STABILIZER), false);
        SetSliderState(false, 0);
    }
}

void CVideoDataRateDlg::EnableImageOptions(bool enable) {
    // Uses the capabilities taken by the last Init. The test for caps_ comes before it is
    // dereferenced, and the next line reads it only when this one succeeded.
    const bool usable = enable && site_.CurrentCamera() >= 0 && caps_ && caps_->imageProcessing != 0;
    // A camera reporting 2 gets the stabilizer box enabled and the defog box disabled.
    const uint32_t can = usable ? caps_->imageProcessing : 0;
    Enable(Item(IDC_VIDEO_DEFOG), (can & kDefogBit) != 0);
    Enable(Item(IDC_VIDEO_STABILIZER), (can & kStabilizerBit) != 0);
}

// The slider's position is not the frame skip itself: it is converted here, and converted back
// with FrameSkipOfPosition when the user lets go of the slider.
void CVideoDataRateDlg::SetSliderState(bool enabled, int frameSkip) {
    PaintSlider(smoothness_, enabled);
    ::SendMessageW(Item(IDC_VIDEO_SMOOTHNESS), TBM_SETPOS, TRUE, PositionOfFrameSkip(frameSkip));
}

int32_t CVideoDataRateDlg::SelectedCodec() {
    return static_cast<int32_t>(SelectedData(Item(IDC_VIDEO_CODEC)).value_or(0));
}

FrameSize CVideoDataRateDlg::SelectedResolution() {
    const auto data = SelectedData(Item(IDC_VIDEO_RESOLUTION));
    // The size is unpacked from the item's data, not read from its text, because the text shows
    // ShownResolution of the size. No selection gives 0 x 0.
    return data ? ResolutionOfItem(static_cast<uint32_t>(*data)) : FrameSize{};
}

void CVideoDataRateDlg::FillResolutions() {
    HWND resolution = Item(IDC_VIDEO_RESOLUTION);
    ::SendMessageW(resolution, CB_RESETCONTENT, 0, 0);
    const LRESULT index = ::SendMessageW(Item(IDC_VIDEO_CODEC), CB_GETCURSEL, 0, 0);
    // The codec box was filled in the order of caps_->video, so its index also finds the codec's
    // entry there. Sorting the box would pair a codec with another one's resolutions.
    if (caps_ && index >= 0 && static_cast<size_t>(index) < caps_->video.size()) {
        for (FrameSize size : caps_->video[static_cast<size_t>(index)].resolutions)
            AddItem(resolution, site_.ResolutionText(ShownResolution(size)), ResolutionItem(size));
    }
    ::SendMessageW(resolution, CB_SETCURSEL, 0, 0);
    Enable(resolution, Count(resolution) > 1);
}

void CVideoDataRateDlg::SelectCodecItem(int32_t codec) {
    HWND combo = Item(IDC_VIDEO_CODEC);
    const int count = Count(combo);
    // Without a match the last item is chosen: with codecs 4, 15 and 31 listed, codec 99 selects
    // index 2. An empty box gives -1, which the check after the loop leaves out.
    int chosen = count - 1;
    for (int i = 0; i < count; ++i) {
        if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == codec) {
            chosen = i;
            break;
        }
    }
    if (chosen >= 0) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void CVideoDataRateDlg::SelectCurrentSize() {
    // Labelled as the items are, so that a stream 352 wide finds its item too.
    const std::wstring wanted = site_.ResolutionText(ShownResolution(site_.CurrentImageSize()));
    HWND combo = Item(IDC_VIDEO_RESOLUTION);
    // Searching after -1 covers the whole list from its start. If the text is not found, the
    // selection stays as it was, which after FillResolutions is the first item.
    const LRESULT index =
        ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
    if (index >= 0) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Notifications other than a changed selection or a click are dropped, and without a current
// camera the three boxes request nothing.
void CVideoDataRateDlg::OnCommand(int id, int code) {
    switch (id) {
        case IDC_VIDEO_CODEC: {
            if (code != CBN_SELCHANGE) return;
            // The old codec's resolutions must be replaced first, since the request below takes
            // its size from the new list.
            FillResolutions();
            // A codec that lists no resolution asks for nothing: a size of 0 x 0 is no request.
            const FrameSize first = SelectedResolution();
            if (site_.CurrentCamera() >= 0 && first.width > 0)
                site_.ChangeCodecResolution(SelectedCodec(), first, true);
            return;
        }
        case IDC_VIDEO_RESOLUTION:
            if (code != CBN_SELCHANGE) return;
            if (site_.CurrentCamera() >= 0) site_.ChangeCodecResolution(SelectedCodec(), SelectedResolution(), false);
            return;
        case IDC_VIDEO_QUALITY: {
            // In the other modes the box holds just the placeholder item, whose data 0 would
            // otherwise pass for the highest quality.
            if (code != CBN_SELCHANGE || mode_ != core::DeviceMode::Server) return;
            const auto quality = SelectedData(Item(id));
            if (quality && site_.CurrentCamera() >= 0) site_.ChangeQuality(static_cast<int>(*quality));
            return;
        }
        case IDC_VIDEO_DEFOG:
        case IDC_VIDEO_STABILIZER: {
            if (code != BN_CLICKED) return;
            // The box already shows its new state when the click is reported, so this is the state
            // the user asked for.
            const bool checked = ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
            // A switch the server did not take leaves the box showing what the camera does.
            if (!site_.SetImageProcess(checked, id == IDC_VIDEO_DEFOG ? kDefogType : kStabilizerType))
                ::SendMessageW(Item(id), BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
            return;
        }
        default:
            return;
    }
}

bool CVideoDataRateDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            // Sent when the mouse lets go of the slider, so a drag causes one change at its end
            // instead of one for every position passed.
            if (header->code == static_cast<UINT>(NM_RELEASEDCAPTURE) && header->idFrom == IDC_VIDEO_SMOOTHNESS) {
                const auto position = static_cast<int>(::SendMessageW(header->hwndFrom, TBM_GETPOS, 0, 0));
                site_.SetFrameSkip(FrameSkipOfPosition(position));
                result = 0;
                return true;
            }
            return win::ReflectNotify(lp, result);
        }
        case WM_VIDEO_OPTIONS: {
            const int camera = site_.CurrentCamera();
            // A negative index means no current camera; the check boxes keep their state.
            if (camera < 0) return true;
            // Init posts this message, so the boxes are read from the camera after Init has
            // returned. Setting a check by message raises no click, and nothing goes back to the
            // server.
            const uint32_t features = site_.ImageFeatures(camera);
            ::SendMessageW(Item(IDC_VIDEO_DEFOG), BM_SETCHECK, (features & kDefogBit) ? BST_CHECKED : BST_UNCHECKED, 0);
            ::SendMessageW(Item(IDC_VIDEO_STABILIZER), BM_SETCHECK,
                           (features & kStabilizerBit) ? BST_CHECKED : BST_UNCHECKED, 0);
            return true;
        }
        case ombrix::WM_OCX_VIDEO_CODEC_CHANGED:
            // The resolutions follow the codec shown, and the size now streamed is selected.
            SelectCodecItem(static_cast<int32_t>(wp));
            FillResolutions();
            SelectCurrentSize();
            return true;
        case ombrix::WM_OCX_IMAGE_SIZE_CHANGED:
            SelectCurrentSize();
            return true;
        default:
            return false;
    }
}

}  // namespace media
