/*
 * Shows listening and talk-back for the current camera and lets the user switch them and set
 * codec, mode and volume. Init refills the codec combos and stores the mode, gates and item
 * counts, which SetDirection then reads to decide what can be used. Switch, codec and volume
 * choices are posted to the control window, so the handlers return without waiting for the result,
 * while the audio mode goes straight to the site. WM_AUDIO_STATE brings a direction's state back
 * through SetDirection. The timer and the owner-draw requests both end in DrawWave, which reads
 * fresh samples while the direction is on.
 */
#include "media/audio_rate_page.h"

#include <commctrl.h>

#include <cstring>

#include "core/private_messages.h"
#include "media/data_rate_rules.h"
#include "stream_settings_ids.h"
#include "win/gdi.h"

namespace media {

namespace {

constexpr win::DialogText kTexts[] = {
    {IDC_AUDIO_SPEAKER_GROUP, L"IDS_MV_SPEAKER"},
    {IDC_AUDIO_MIC_GROUP, L"IDS_MV_MICROPHONE"},
    {IDC_AUDIO_SPEAKER_ENABLE, L"IDS_ENABLE"},
    {IDC_AUDIO_MIC_ENABLE, L"IDS_ENABLE"},
    {IDC_AUDIO_SPEAKER_VOLUME_LABEL, L"IDS_VS_SVR_AUDIO_VOLUMN"},
    {IDC_AUDIO_MIC_VOLUME_LABEL, L"IDS_VS_SVR_AUDIO_VOLUMN"},
    {IDC_AUDIO_SPEAKER_CODEC_LABEL, L"IDS_VS_AUDIO_CODEC"},
    {IDC_AUDIO_MIC_CODEC_LABEL, L"IDS_VS_AUDIO_CODEC"},
};

// The position is the mode value: OnInitDialog adds the items in this order and AudioMode() is
// used directly as the selection index, so reordering the keys would show the wrong mode.
constexpr const wchar_t* kModeKeys[] = {L"IDS_AUDIO_FAST", L"IDS_VS_VIEWER_NORMAL", L"IDS_AUDIO_SMOOTH"};
constexpr int kVolumeMin = 1, kVolumeMax = 255;
constexpr COLORREF kWaveColour = 0x00FF00;

void Show(HWND window, bool shown) noexcept {
    ::ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

// Gives the new item's index, or a negative value when the combo could not add it; no data is
// attached then, and Init leaves the item out of its count.
int AddItem(HWND combo, const std::wstring& text, LPARAM data) {
    const auto index = static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

}  // namespace

void PaintSlider(win::CMacSliderCtrl& slider, bool enabled) {
    const SliderColours& c = enabled ? kSliderEnabled : kSliderDisabled;
    slider.SetWindowColor(c.window);
    slider.SetFaceColor(c.face);
    slider.SetHighlightColor(c.highlight);
}

CAudioDataRateDlg::CAudioDataRateDlg(RatePageSite& site, win::DialogLook look)
    : win::Dialog(IDD_AUDIO_RATE, kTexts), site_(site) {
    SetLook(std::move(look));
    // Entry 0 has to be the speaker and entry 1 the microphone, because Of() indexes by the enum
    // value and Init fills both from arrays in the same order. The codec count starts at 0, which
    // keeps the codec combos disabled until Init has filled them.
    directions_[0] = {IDC_AUDIO_SPEAKER_ENABLE, IDC_AUDIO_SPEAKER_CODEC, IDC_AUDIO_SPEAKER_VOLUME,
                      IDC_AUDIO_SPEAKER_WAVE, IDC_AUDIO_SPEAKER_RATE};
    directions_[1] = {IDC_AUDIO_MIC_ENABLE, IDC_AUDIO_MIC_CODEC, IDC_AUDIO_MIC_VOLUME, IDC_AUDIO_MIC_WAVE,
                      IDC_AUDIO_MIC_RATE};
}

bool CAudioDataRateDlg::OnInitDialog() {
    speakerVolume_.Attach(Item(IDC_AUDIO_SPEAKER_VOLUME));
    microphoneVolume_.Attach(Item(IDC_AUDIO_MIC_VOLUME));
    for (HWND slider : {Item(IDC_AUDIO_SPEAKER_VOLUME), Item(IDC_AUDIO_MIC_VOLUME)})
        ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(kVolumeMin, kVolumeMax));
    HWND mode = Item(IDC_AUDIO_MODE);
    for (int i = 0; i < 3; ++i)
        AddItem(mode, site_.Text(kModeKeys[i]), i);
    ::SendMessageW(mode, CB_SETCURSEL, static_cast<WPARAM>(site_.AudioMode()), 0);
    return false;
}

// Can run again at each showing, since it resets the combos before filling them. Without camera
// capabilities it returns early and the page keeps what it showed before. The mode, gates and
// counts must be stored before the SetDirection calls, which depend on them.
void CAudioDataRateDlg::Init(core::DeviceMode mode) {
    const std::optional<CameraCaps> caps = site_.CurrentCameraCaps();
    if (!caps) return;
    mode_ = mode;
    serverType_ = site_.ServerType();

    // One item per codec and rate value, in the server's order.
    const std::vector<AudioCodecCaps>* lists[] = {&caps->audio, &caps->microphone};
    const bool gates[] = {caps->speakerCodecChoice, caps->microphoneCodecChoice};
    for (int d = 0; d < 2; ++d) {
        Direction& direction = directions_[d];
        HWND combo = Item(direction.codec);
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        // Counts items, not codecs: one codec with two rates and another with one give 3.
        // SetDirection enables the combo only above 1, as a single item leaves nothing to choose.
        int count = 0;
        for (const AudioCodecCaps& codec : *lists[d])
            for (int32_t rate : codec.formats)
                if (AddItem(combo, AudioCodecText(codec.id, rate), AudioCodecItem(codec.id, rate)) >= 0) ++count;
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
        direction.gate = gates[d];
        direction.codecCount = count;
    }
    ::EnableWindow(Item(IDC_AUDIO_SPEAKER_ENABLE), caps->hasAudio ? TRUE : FALSE);
    ::EnableWindow(Item(IDC_AUDIO_MIC_ENABLE), caps->hasMicrophone ? TRUE : FALSE);
    SetDirection(AudioDirection::Speaker, site_.IsOn(AudioDirection::Speaker));
    SetDirection(AudioDirection::Microphone, site_.IsOn(AudioDirection::Microphone));

    // Device mode sets the device's volumes; a server takes the audio mode instead.
    const bool device = mode == core::DeviceMode::Device;
    for (int id :
         {IDC_AUDIO_SPEAKER_VOLUME_LABEL, IDC_AUDIO_MIC_VOLUME_LABEL, IDC_AUDIO_SPEAKER_VOLUME, IDC_AUDIO_MIC_VOLUME})
        Show(Item(id), device);
    Show(Item(IDC_AUDIO_MODE), !device);
    ::SendMessageW(Item(IDC_AUDIO_MODE), CB_SETCURSEL, static_cast<WPARAM>(site_.AudioMode()), 0);
    // Outside device mode the hidden sliders are sent 0, which lies below their range, so the
    // trackbar settles on its minimum of 1.
    for (AudioDirection d : {AudioDirection::Speaker, AudioDirection::Microphone})
        ::SendMessageW(Item(Of(d).volume), TBM_SETPOS, TRUE, device ? site_.Volume(d) : 0);
}

// Serves Init, the user's click and WM_AUDIO_STATE alike. Setting the check by message raises no
// BN_CLICKED, so a state reported from outside is not posted back as a new switch request.
void CAudioDataRateDlg::SetDirection(AudioDirection which, bool on) {
    Direction& direction = Of(which);
    ::SendMessageW(Item(direction.enable), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!on) ::SetDlgItemTextW(Hwnd(), direction.rate, L"0.0");
    direction.displayOn = on;
    const bool slider = on && mode_ == core::DeviceMode::Device;
    ::EnableWindow(Item(direction.volume), slider ? TRUE : FALSE);
    PaintSlider(SliderOf(which), on);
    // The mode is taken when listening starts: it can be changed only while listening is off.
    if (which == AudioDirection::Speaker) ::EnableWindow(Item(IDC_AUDIO_MODE), on ? FALSE : TRUE);
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    ::EnableWindow(Item(direction.codec), direction.gate && direction.codecCount > 1 ? TRUE : FALSE);
}

// The flag is stored even when there is no window yet; only the timer needs one. Activating twice
// restarts the same timer id instead of adding a second timer.
void CAudioDataRateDlg::Activate(bool active) {
    *active_.Lock() = active;
    if (!IsWindow()) return;
    if (active)
        ::SetTimer(Hwnd(), kWaveTimer, kWaveMs, nullptr);
    else
        ::KillTimer(Hwnd(), kWaveTimer);
}

// Kind 0 with type 0 counts as no codec announced. A codec that is not in the list leaves the
// selection as it was, and selecting by message raises no CBN_SELCHANGE, so no codec request goes
// out.
void CAudioDataRateDlg::SelectCodec(int32_t kind, int32_t type) {
    if (kind == 0 && type == 0) return;
    HWND combo = Item(IDC_AUDIO_SPEAKER_CODEC);
    // Packed by the same function that made the item data in Init, so one comparison covers both
    // the codec and its rate.
    const LRESULT wanted = static_cast<LRESULT>(AudioCodecItem(kind, type));
    const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == wanted) {
            ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void CAudioDataRateDlg::OnCommand(int id, int code) {
    HWND control = site_.ControlWindow();
    switch (id) {
        case IDC_AUDIO_SPEAKER_ENABLE:
        case IDC_AUDIO_MIC_ENABLE: {
            if (code != BN_CLICKED) return;
            const auto which = id == IDC_AUDIO_SPEAKER_ENABLE ? AudioDirection::Speaker : AudioDirection::Microphone;
            const bool checked = ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
            // The page follows the click at once, before the control has acted on the posted
            // request; a later WM_AUDIO_STATE can still set the box back.
            SetDirection(which, checked);
            if (control)
                ::PostMessageW(control, ombrix::WM_OCX_AUDIO_SWITCH, static_cast<WPARAM>(which), checked ? 1 : 0);
            return;
        }
        case IDC_AUDIO_SPEAKER_CODEC: {
            if (code != CBN_SELCHANGE) return;
            HWND combo = Item(id);
            const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (index < 0 || !control) return;
            const LRESULT item = ::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
            ::PostMessageW(control, ombrix::WM_OCX_AUDIO_PARAMS, static_cast<WPARAM>(AudioDirection::Speaker), item);
            return;
        }
        case IDC_AUDIO_MODE: {
            if (code != CBN_SELCHANGE) return;
            const LRESULT index = ::SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
            if (index >= 0) site_.SetAudioMode(static_cast<int32_t>(index));
            return;
        }
        default:
            return;
    }
}

bool CAudioDataRateDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            // This arrives when the mouse lets go of the slider, so a drag posts one volume, the
            // final one, rather than one for every step.
            if (header->code == static_cast<UINT>(NM_RELEASEDCAPTURE) &&
                (header->idFrom == IDC_AUDIO_SPEAKER_VOLUME || header->idFrom == IDC_AUDIO_MIC_VOLUME)) {
                const auto which =
                    header->idFrom == IDC_AUDIO_SPEAKER_VOLUME ? AudioDirection::Speaker : AudioDirection::Microphone;
                const LRESULT position = ::SendMessageW(header->hwndFrom, TBM_GETPOS, 0, 0);
                if (HWND control = site_.ControlWindow())
                    ::PostMessageW(control, ombrix::WM_OCX_AUDIO_VOLUME, static_cast<WPARAM>(which), position);
                result = 0;
                return true;
            }
            return win::ReflectNotify(lp, result);
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item.CtlID != IDC_AUDIO_SPEAKER_WAVE && item.CtlID != IDC_AUDIO_MIC_WAVE) return false;
            DrawWave(item.CtlID == IDC_AUDIO_SPEAKER_WAVE ? AudioDirection::Speaker : AudioDirection::Microphone,
                     item.hDC, item.rcItem);
            result = TRUE;
            return true;
        }
        case WM_TIMER:
            if (wp != kWaveTimer) return false;
            DrawWaves();
            return true;
        case WM_AUDIO_STATE:
            // wParam becomes an index into the two entries of directions_, so a value of 2 or more
            // must be dropped here.
            if (wp <= 1) SetDirection(static_cast<AudioDirection>(wp), lp != 0);
            return true;
        case WM_AUDIO_CODEC_SELECT:
            SelectCodec(static_cast<int32_t>(wp), static_cast<int32_t>(lp));
            return true;
        case WM_DESTROY:
            ::KillTimer(Hwnd(), kWaveTimer);
            *active_.Lock() = false;
            // The timer and flag are cleared here, but the message is still reported as unhandled,
            // as for any message this page does not finish itself.
            return false;
        default:
            return false;
    }
}

// Paints straight into the wave controls instead of invalidating them. A control whose device
// context can't be had is skipped until the next tick, without holding up the other.
void CAudioDataRateDlg::DrawWaves() {
    for (AudioDirection which : {AudioDirection::Speaker, AudioDirection::Microphone}) {
        HWND wave = Item(Of(which).wave);
        win::ClientDc dc(wave);
        if (!dc) continue;
        RECT area{};
        ::GetClientRect(wave, &area);
        DrawWave(which, dc.Get(), area);
    }
}

void CAudioDataRateDlg::DrawWave(AudioDirection which, HDC target, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    // Drawn off-screen and copied in one step, so that the wave does not flicker.
    win::UniqueDc dc(::CreateCompatibleDC(target));
    // Made from the target, not from the new memory context: that one starts with a monochrome
    // bitmap, and a bitmap compatible with it would lose the green.
    win::UniqueBitmap bitmap(::CreateCompatibleBitmap(target, width, height));
    if (!dc || !bitmap) return;
    // Declared after the context and the bitmap so that it is destroyed before them; GDI does not
    // delete a bitmap that is still selected. The pen and its selection follow the same order.
    win::SelectedObject selectedBitmap(dc.Get(), bitmap.Get());
    const RECT local{0, 0, width, height};
    ::FillRect(dc.Get(), &local, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, kWaveColour));
    win::SelectedObject selectedPen(dc.Get(), pen.Get());
    const int middle = height / 2;
    ::MoveToEx(dc.Get(), 0, middle, nullptr);

    if (!Of(which).displayOn) {
        ::LineTo(dc.Get(), width, middle);
    } else {
        std::array<uint8_t, 400> level{};
        int32_t sampleType = 0;
        // A busy buffer leaves the wave at its start until the next tick.
        if (site_.TryReadLevel(which, level, sampleType)) {
            const bool biased =
                which == AudioDirection::Speaker && mode_ == core::DeviceMode::Device && HasSampleBias(serverType_);
            // The bias depends on the sample type read together with these samples, so it is
            // worked out anew for each drawing; microphone samples and server mode use 0.
            const int bias = biased ? GetSampleBias(sampleType) : 0;
            const int samples = static_cast<int>(level.size() / sizeof(int16_t));
            // One sample per pixel column, from 400 / 2 = 200 at most: a control 150 pixels wide
            // shows the first 150, and columns past the last sample stay black.
            for (int x = 0; x < width && x < samples && x < kWaveSamples; ++x) {
                int16_t sample;
                // Copied out because the buffer is an array of bytes, which need not be aligned
                // for 16-bit reads.
                std::memcpy(&sample, level.data() + x * sizeof(int16_t), sizeof sample);
                ::LineTo(dc.Get(), x, WaveY(height, BiasedSample(sample, bias)));
            }
        }
    }
    ::BitBlt(target, area.left, area.top, width, height, dc.Get(), 0, 0, SRCCOPY);
}

}  // namespace media
