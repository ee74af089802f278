// What the pages of the stream-settings window read and ask of the control: the current camera and
// what it offers, the audio channel's state and levels, the stream's codec, size and quality, and
// the requests the pages make. The stream-settings feature implements it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media/camera_caps.h"
#include "media/image_size.h"
#include "media/volume_popup.h"

namespace media {

// Posted to the stream-settings window and handed on to its pages: the server's audio codec
// (wParam kind, lParam rate type), and the video page's image options to be read again.
inline constexpr UINT WM_AUDIO_CODEC_SELECT = 0x1A2E;
inline constexpr UINT WM_VIDEO_OPTIONS = 0x188B;

class RatePageSite {
  public:
    // The control's window, which the pages post their requests to.
    virtual HWND ControlWindow() noexcept = 0;
    virtual std::wstring Text(std::wstring_view key) = 0;

    // The current camera of the first list, negative when none, and what it offers (nothing
    // without server information).
    virtual int CurrentCamera() = 0;
    virtual std::optional<CameraCaps> CurrentCameraCaps() = 0;
    // The server's type and version, 0 without server information.
    virtual int32_t ServerType() = 0;
    virtual int32_t ServerVersion() = 0;

    // The audio channel.
    virtual bool IsOn(AudioDirection direction) = 0;
    virtual int32_t AudioMode() = 0;
    virtual void SetAudioMode(int32_t mode) = 0;
    // Device mode: the device's volume of the direction (1 to 255), as the server reports it.
    virtual int32_t Volume(AudioDirection direction) = 0;
    // The direction's level buffer, only when its lock is free at once.
    virtual bool TryReadLevel(AudioDirection direction, std::span<uint8_t, 400> out, int32_t& sampleType) = 0;

    // The stream.
    virtual int CurrentQuality() = 0;
    virtual int32_t CurrentVideoCodec() = 0;
    virtual FrameSize CurrentImageSize() = 0;
    virtual std::wstring CodecText(int32_t codec) = 0;
    // The resolution combo's text of a size (quality 0).
    virtual std::wstring ResolutionText(FrameSize size) = 0;
    // `codecChosen`: the codec was chosen (with its first size), else a size of the codec.
    virtual void ChangeCodecResolution(int32_t codec, FrameSize size, bool codecChosen) = 0;
    virtual void ChangeQuality(int quality) = 0;
    // The frame-skip word, and a new one handed to the client library.
    virtual int FrameSkip() = 0;
    virtual void SetFrameSkip(int frameSkip) = 0;
    // The current camera's image-feature word (bit 0 defog, bit 1 stabilizer), and a switch of
    // one of them asked of the server: false when the server was not asked or refused it.
    virtual uint32_t ImageFeatures(int camera) = 0;
    virtual bool SetImageProcess(bool enable, int32_t type) = 0;

  protected:
    ~RatePageSite() = default;
};

}  // namespace media
