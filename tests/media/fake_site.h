// A media site of plain fields, for features tested without the control.
#pragma once

#include <atomic>
#include <map>
#include <utility>

#include "media/site.h"
#include "fake_client.h"

namespace test {

// Stands in for the site that the media code asks about its surroundings: a test fills the public
// fields beforehand, the overrides answer straight from them, and whatever the media code asks for
// in return is kept in counters, marks and a list that the test reads afterwards. No request is
// carried out, so asking for a control size resizes nothing. connectionBusy is the only atomic
// field, so it alone may be changed while another thread reads it.
class FakeSite final : public media::MediaSite {
  public:
    HWND window = nullptr;
    core::DeviceMode mode = core::DeviceMode::Server;
    std::atomic<bool> connectionBusy{false};  // another thread holds the connection settings
    bool playing = true;
    bool loggedIn = true;
    bool fixSize = false;
    SIZE fixed{320, 240};
    SIZE initial{400, 300};
    FakeClient client;
    std::map<std::pair<core::CameraList, int>, media::CameraCaps> cameras;
    std::vector<SIZE> sizeRequests;
    int statusRefreshes = 0;
    int previews = 0;
    int16_t defaultCam = 0;
    std::optional<media::NamedCamera> currentCamera;

    HWND ControlWindow() noexcept override { return window; }
    core::DeviceMode DeviceMode() noexcept override { return mode; }
    // Gives no value while connectionBusy is set, whereas DeviceMode answers regardless, so a test
    // can tell which of the two a feature relies on.
    std::optional<core::DeviceMode> TryDeviceMode() noexcept override {
        return connectionBusy ? std::nullopt : std::optional(mode);
    }
    bool IsPlaying() noexcept override { return playing; }
    bool IsLoggedIn() noexcept override { return loggedIn; }
    bool FixSize() noexcept override { return fixSize; }
    SIZE FixedSize() noexcept override { return fixed; }
    void SetFixedSize(SIZE size) override { fixed = size; }
    SIZE InitialControlSize() noexcept override { return initial; }
    streamclient::WebCamClient* Client() noexcept override { return &client; }
    // Looks up with find, so asking for a camera that no test entered adds nothing to the map and
    // yields an empty optional.
    std::optional<media::CameraCaps> Camera(core::CameraList list, int camera) override {
        auto found = cameras.find({list, camera});
        if (found == cameras.end()) return std::nullopt;
        return found->second;
    }
    std::wstring Text(std::wstring_view key) override { return key == L"IDS_VS_HW_ENCODE" ? L"HW" : L""; }
    void SetDefaultCam(int16_t camera) override { defaultCam = camera; }
    // False means that the settings could not be read, and camera is then left as it was. True
    // with an empty camera means that they were read and hold no current camera.
    bool TryCurrentCamera(std::optional<media::NamedCamera>& camera) noexcept override {
        if (connectionBusy) return false;
        camera = currentCamera;
        return true;
    }
    void RefreshStatusLine(const SYSTEMTIME&) noexcept override { ++statusRefreshes; }
    void FeedCameraCfgPreview(const BITMAPINFOHEADER&, const void*) noexcept override { ++previews; }
    void RequestControlSize(int width, int height) override { sizeRequests.push_back(SIZE{width, height}); }
    void MarkCamera(core::CameraList list, int camera) noexcept override { marked = {list, camera}; }
    void MarkCameraName(bool shown) noexcept override { cameraNameMarked = shown; }
    void MarkDirectDraw(bool on) noexcept override { directDrawMarked = on; }
    void MarkMegaPixelView(bool on) noexcept override { megaPixelMarked = on; }
    bool IsMegaPixelViewMarked() noexcept override { return megaPixelMarked; }
    void StopListening() override { ++listeningStops; }
    void StopRecording() override { ++recordingStops; }

    // Camera -1 means that nothing is marked yet, so that marking camera 0 shows as a change.
    std::pair<core::CameraList, int> marked{core::CameraList::First, -1};
    bool cameraNameMarked = false;
    // Starts as true, unlike the other marks, so only turning it off is visible to a test.
    bool directDrawMarked = true;
    bool megaPixelMarked = false;
    int listeningStops = 0;
    int recordingStops = 0;
};

}  // namespace test
