// The callback objects the viewer library and the remote log query report through: thin
// dispatchers that decode a code, ask the control through GuiSite and give the library a boolean.
// They run on the thread the library calls them on, its window's thread, which is the control's
// user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "core/events.h"
#include "core/private_messages.h"
#include "media/multicast.h"
#include "platform/remotelog.h"
#include "media/online_update.h"
#include "platform/viewpane.h"

namespace media {

// What the callbacks need of the control.
class GuiSite {
  public:
    virtual bool IsGUIMode() noexcept = 0;
    virtual void PostToControl(ombrix::PrivateMessage message, WPARAM wp, LPARAM lp) noexcept = 0;
    // Device mode or server mode, the server's version and the user's camera-settings right.
    virtual bool IsDeviceMode() noexcept = 0;
    virtual int32_t ServerVersion() noexcept = 0;
    virtual bool HasCameraSettingsRight() noexcept = 0;
    // A generic command of the client library for the current camera of the control link; false
    // without a client object or when the library refused.
    virtual bool SendCameraCommand(int32_t command, uint32_t param, void* data) noexcept = 0;
    // The same for camera `camera`.
    virtual bool SendCommandFor(int32_t camera, int32_t command, uint32_t param, void* data) noexcept = 0;
    // The viewer's record notification (start at the request's path, or stop).
    virtual BOOL ViewerRecord(int kind, const viewpane::RecordRequest* request) = 0;
    // The viewer asks for a receive size (kind 1: the rectangle's, else the saved one).
    virtual void ViewerSizeRequest(int kind, const RECT* rect) = 0;
    // Fires a host event; with `point`, its flags and position are the arguments.
    virtual void FireMouseEvent(core::EventId event, const viewpane::MousePoint* point) = 0;
    // The stream-option flag of the "[" key; the stream options are sent again.
    virtual void SetStreamOptionFlag(bool on) = 0;
    // The viewer's settings block: read into `buffer` (`set` false) or uploaded from it.
    virtual bool ExchangeSettingsBlock(bool set, void* buffer) = 0;
    // The viewer's box information request: the ITBox query, for all types when `all`.
    virtual void QueryBoxInfo(bool all) = 0;
    // The toolbar's listening and talk-back buttons.
    virtual void SwitchAudio(bool microphone, bool on) = 0;
    // The on-screen PTZ buttons (codes 6 to 36).
    virtual void ViewerPTZButton(int code, int value) = 0;
    // The output buttons (codes 2 to 5 and 37; `data` module and pin for 2, 3 and 37).
    virtual void ViewerOutputButton(int code, const int32_t* data) = 0;

  protected:
    ~GuiSite() = default;
};

// Where the viewer's GPS, map, counter and extra-data notices go (the server-event relay). Called
// on the user-interface thread.
class ViewerEventSink {
  public:
    virtual void QueueViewerExtraRecord(int length, const void* bytes) noexcept = 0;  // 80
    virtual void QueueGPSData2Record(const float (&values)[4]) noexcept = 0;          // 64
    virtual void QueueOpenMapRecord() noexcept = 0;                                   // 63
    virtual BOOL OnViewerGPSToggle(bool enable) noexcept = 0;                         // 58
    virtual BOOL OnViewerCountRequest() noexcept = 0;                                 // 88

  protected:
    ~ViewerEventSink() = default;
};

// The events a viewer mouse event fires, in order; `withPoint` events carry the point's flags, x
// and y and are fired only when the point is given; the others are fired without it (MouseEnter
// and MouseLeave then carry 0, 0, 0).
struct MouseEventStep {
    core::EventId event;
    bool withPoint;
};
std::span<const MouseEventStep> ViewerMouseEvents(int type) noexcept;

// Commands the callbacks send.
enum class GuiCommand : int32_t {
    SaveCameraSettings = 50,
    QueryCamSetting = 126,
    SetCamSetting = 127,
    SetCamSetting2 = 128,
    RemoteLogRequest2 = 174,
    RemoteLogRequest4 = 175,
    ViewerKeyS = 176,
    ViewerKeyR = 177,
};
// Servers from this version on answer camera-setting requests, for users with the right.
inline constexpr int32_t kCamSettingVersion = 7100;
// The field of the camera-setting record that a refused query clears.
inline constexpr size_t kCamSettingResultOffset = 164;

class CGUICallBack final : public viewpane::CViewPaneCallBack {
  public:
    // Without a relay the multicast codes answer as they would and do nothing; without an event
    // sink the GPS, map, counter and extra-data notices are answered TRUE and do nothing.
    explicit CGUICallBack(GuiSite& site, MulticastRelay* multicast = nullptr,
                          ViewerEventSink* events = nullptr) noexcept
        : site_(site), multicast_(multicast), events_(events) {}
    CGUICallBack(const CGUICallBack&) = delete;
    CGUICallBack& operator=(const CGUICallBack&) = delete;

    BOOL OnQuery(int value) noexcept override;
    BOOL OnNotify(int code, int value, void* data) noexcept override;
    BOOL OnPtzButton(int code, int value, void* data) noexcept override;
    BOOL OnMulticastRequest(int code, int value, int unused1, void* data, int unused2, int unused3,
                            int unused4) noexcept override;
    BOOL OnKeyAction(int key, int value, void* data) noexcept override;
    BOOL OnSizeNotify(int code, int unused, void* data) noexcept override;

    // Codes 51 and 52 go to the online update; without it they are answered TRUE and do nothing.
    void AttachOnlineUpdate(OnlineUpdate* update) noexcept { update_ = update; }

    // Also the control's dispatch-free paths.
    BOOL GuiQueryCamSetting(int value, void* data);
    BOOL GuiSetCamSetting(int value, void* data, int which);
    void OnViewerMouseEvent(int type, const viewpane::MousePoint* point);

  private:
    BOOL WindowSize(const void* data) noexcept;

    GuiSite& site_;
    MulticastRelay* multicast_;
    ViewerEventSink* events_;
    OnlineUpdate* update_ = nullptr;
};

// The remote log query's callback object: its results become server commands. Slot 0 is the
// owner's destructor in the library's table, which the library never calls; slot 1 the result.
class CGUIRemoteDBCallBack final : public remotelog::CKrReLogQueryCallBack {
  public:
    explicit CGUIRemoteDBCallBack(GuiSite& site) noexcept : site_(site) {}
    CGUIRemoteDBCallBack(const CGUIRemoteDBCallBack&) = delete;
    CGUIRemoteDBCallBack& operator=(const CGUIRemoteDBCallBack&) = delete;

    /* 0 */ void ReservedSlot0() noexcept override {}
    /* 1 */ BOOL OnResult(int type, int value, void* data) noexcept override;

  private:
    GuiSite& site_;
};

}  // namespace media
