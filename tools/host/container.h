// One embedded control: the container creates or takes it, gives it a site, initialises it,
// connects its events, activates it in place in a window of the host, and later closes it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <memory>
#include <span>
#include <string>

#include "event_sink.h"
#include "frame.h"
#include "site.h"

namespace host {

class ControlContainer;

// What the container's owner hears. Event handlers may close the container.
class ContainerListener : public EventListener {
  public:
    // The control asks for another position (usually another size). By default it gets it.
    virtual void OnControlSizeRequest(ControlContainer& container, const RECT& wanted);
    virtual void OnControlStatusText(std::wstring_view) {}
    // The control runs (true) or ends (false) a modal dialog.
    virtual void OnControlModal(bool) {}

  protected:
    ~ContainerListener() = default;
};

class ControlContainer final : private SiteOwner, private FrameOwner {
  public:
    explicit ControlContainer(ContainerListener& listener, AmbientProperties ambient = {});
    ~ControlContainer();
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    // Creates the control from a ProgID or a CLSID in braces and embeds it.
    HRESULT Create(std::wstring_view progIdOrClsid, HWND window, const RECT& rect);
    // Embeds a control that the caller made: site, InitNew, events, in-place activation. `window`
    // is the host's window that the control's window becomes a child of; `rect` is in its client
    // coordinates.
    HRESULT Embed(IUnknown* control, HWND window, const RECT& rect);
    bool IsEmbedded() const noexcept { return static_cast<bool>(control_); }

    // Moves the control. Its window is given the whole position; `clip` only tells it what shows.
    void SetRect(const RECT& position, const RECT* clip = nullptr);
    RECT Rect() const noexcept { return position_; }
    // The control's own window while it is in-place active.
    HWND ControlWindow() const;
    bool IsInPlaceActive() const noexcept { return inPlaceActive_; }

    IUnknown* Control() const noexcept { return control_.Get(); }
    IDispatch* Dispatch() const noexcept { return dispatch_.Get(); }
    // The control's events; null when it describes none through its class information.
    const EventInterface* Events() const noexcept { return events_.get(); }
    HRESULT EventsResult() const noexcept { return eventsResult_; }

    // Calls a dispatch member by name. `args` are in declaration order. When the control raises
    // an exception its description goes to `error`.
    HRESULT Invoke(std::wstring_view member, WORD flags, std::span<const VARIANT> args, VARIANT* result,
                   std::wstring* error = nullptr);
    HRESULT GetProperty(std::wstring_view name, VARIANT* value);
    HRESULT PutProperty(std::wstring_view name, const VARIANT& value);

    // The control's property pages: its properties verb, or a frame over ISpecifyPropertyPages.
    HRESULT ShowProperties();
    // Gives keystrokes to the UI-active control first; true when it took the message.
    bool TranslateAccelerator(MSG& msg);

    // Disconnects the events, closes the control and releases it. Returns what the container's
    // last Release returned: 0 when nobody else holds the control. Safe to call again, also from an
    // event handler.
    ULONG Close();

  private:
    // SiteOwner
    HWND SiteWindow() override { return window_; }
    HWND FrameWindow() override;
    IOleInPlaceFrame* Frame() override { return frame_.Get(); }
    RECT PositionRect() override { return position_; }
    RECT ClipRect() override { return clip_; }
    const AmbientProperties& Ambient() override { return ambient_; }
    void OnPosRectChange(const RECT& rect) override;
    void OnInPlaceActive(bool active) override { inPlaceActive_ = active; }
    void OnUIActive(bool) override {}
    // FrameOwner
    void OnStatusText(std::wstring_view text) override { listener_.OnControlStatusText(text); }
    void OnEnableModeless(bool enable) override { listener_.OnControlModal(!enable); }

    void ConnectEvents();

    HWND window_ = nullptr;
    ContainerListener& listener_;
    AmbientProperties ambient_;
    RECT position_{};
    RECT clip_{};
    bool inPlaceActive_ = false;

    win::ComPtr<ControlSite> site_;
    win::ComPtr<InPlaceFrame> frame_;
    win::ComPtr<IUnknown> control_;
    win::ComPtr<IOleObject> oleObject_;
    win::ComPtr<IOleInPlaceObject> inPlace_;
    win::ComPtr<IDispatch> dispatch_;
    std::shared_ptr<EventInterface> events_;
    HRESULT eventsResult_ = E_NOINTERFACE;
    win::ComPtr<EventSink> sink_;
    win::ComPtr<IConnectionPoint> connection_;
    DWORD cookie_ = 0;
};

}  // namespace host
