#include "control/control.h"

#include <utility>

#include "core/private_messages.h"
#include "ombrix_idl.h"

namespace ombrix {

namespace {

constexpr DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
static_assert(kMiscStatus == 0x20191, "the registry and containers have always been given these flags");

// The layout a property change asks for: the default picture size, until a stream says otherwise.
constexpr WPARAM kLayoutWidth = 320;
constexpr LPARAM kLayoutHeight = 240;

}  // namespace

const win::ax::ControlClass COmbrixCtrl::kClass = {
    &CLSID_Ombrix,
    &DIID__DOmbrix,
    &DIID__DOmbrixEvents,
    &LIBID_OmbrixLib,
    1,
    0,
    kMiscStatus,
    std::span<const CLSID>(&CLSID_OmbrixPropPage, 1),
    L"OmbrixControl",
};

COmbrixCtrl::COmbrixCtrl()
    : win::ax::Control(kClass),
      connection_(std::in_place, core::kDefaultGuestAccount),
      properties_(connection_, static_cast<core::PropertyObserver&>(*this)) {}

COmbrixCtrl::~COmbrixCtrl() = default;

void COmbrixCtrl::DoPropExchange(win::ax::PropertyExchange& px) {
    properties_.Exchange(px);
}

void COmbrixCtrl::OnPropertyChanged() {
    SetModifiedFlag();
}

void COmbrixCtrl::OnLayoutPropertyChanged() {
    // Before the window exists there is nothing to lay out: creation lays it out anyway.
    if (HWND hwnd = Hwnd()) ::PostMessageW(hwnd, WM_OCX_RELAYOUT, kLayoutWidth, kLayoutHeight);
}

}  // namespace ombrix
