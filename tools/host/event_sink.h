// The control's events, as its type information names them, and the sink that hears them.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "com_object.h"

namespace host {

struct EventDescription {
    DISPID id;
    std::wstring name;
    std::vector<std::wstring> parameters;
};

// The control's default source dispinterface: its IID and its events.
class EventInterface {
  public:
    // Reads it through the control's IProvideClassInfo2 (or the class information of
    // IProvideClassInfo, for controls that have only that).
    HRESULT Load(IUnknown* control);
    HRESULT Load(ITypeInfo* sourceInterface);

    const IID& Iid() const noexcept { return iid_; }
    std::span<const EventDescription> Events() const noexcept { return events_; }
    const EventDescription* Find(DISPID id) const noexcept;

  private:
    IID iid_ = IID_NULL;
    std::vector<EventDescription> events_;  // sorted by id
};

// One firing of an event, as the sink received it.
struct EventCall {
    DISPID id;
    const EventDescription* description;  // null for an id that the type information lacks
    const DISPPARAMS& params;

    size_t ArgCount() const noexcept { return params.cArgs; }
    // The arguments in declaration order (DISPPARAMS hold them last first).
    const VARIANT& Arg(size_t i) const noexcept { return params.rgvarg[params.cArgs - 1 - i]; }
    std::wstring_view Name() const noexcept { return description ? std::wstring_view(description->name) : L""; }
    // "MouseDown(Button=1, Shift=0, x=12, y=30)".
    std::wstring Text() const;
};

class EventListener {
  public:
    // May release the control, or the container, before it returns.
    virtual void OnControlEvent(const EventCall& call) = 0;

  protected:
    ~EventListener() = default;
};

class EventSink final : public ComObject<IDispatch> {
  public:
    EventSink(std::shared_ptr<const EventInterface> events, EventListener& listener)
        : events_(std::move(events)), listener_(&listener) {}
    // After this, events are taken and dropped.
    void Detach() noexcept { listener_ = nullptr; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override;

  private:
    void* QueryExtra(REFIID iid) override;

    std::shared_ptr<const EventInterface> events_;  // shared, since the control may outlive the container
    EventListener* listener_;
};

}  // namespace host
