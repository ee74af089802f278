// COmbrixCtrl: the object that a host creates for each embedded control. It owns the features
// and binds them to the automation surface; the work is done by the features themselves.
#pragma once

#include <windows.h>

#include "core/connection_settings.h"
#include "core/properties.h"
#include "control/inert_methods.h"
#include "io/alarm_settings.h"
#include "win/activex/control.h"
#include "win/dispatch.h"
#include "win/guarded.h"

namespace ombrix {

class COmbrixCtrl final : public win::ax::Control, private core::PropertyObserver {
  public:
    // What the registry and containers learn of the control.
    static const win::ax::ControlClass kClass;

    // The class factory makes the control with one reference; its last Release deletes it.
    COmbrixCtrl();
    ~COmbrixCtrl() override;

    // The one table of the dispatch interface, bound by name to the members of the features
    // (dispatch_table.cpp).
    static win::dispatch::Table& DispatchMembers();

  private:
    // win::ax::Control
    void DoPropExchange(win::ax::PropertyExchange& px) override;
    win::dispatch::Table& DispatchTable() override { return DispatchMembers(); }
    void* DispatchRoot() noexcept override { return this; }

    // core::PropertyObserver
    void OnPropertyChanged() override;
    void OnLayoutPropertyChanged() override;

    // Members are built in this order and destroyed in the reverse one: a feature comes after
    // what it is given.
    win::Guarded<core::ConnectionSettings> connection_;
    core::ControlProperties properties_;
    io::AlarmSettings alarms_;
    InertMethods inert_;
};

}  // namespace ombrix
