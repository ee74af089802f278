// The control's private window messages: each bound to its one handler. A message whose feature
// is not built yet has no entry, and gets the window's default handling.
#include "control/control.h"
#include "core/private_messages.h"

namespace ombrix {

namespace {

struct MessageEntry {
    PrivateMessage message;
    LRESULT (COmbrixCtrl::*handler)(WPARAM, LPARAM);
};

}  // namespace

bool COmbrixCtrl::HandlePrivateMessage(UINT msg, WPARAM wp, LPARAM lp) {
    static constexpr MessageEntry kHandlers[] = {
        // Posted by outside components; they ask for nothing.
        {WM_OCX_IGNORED_BE, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_BLINK_MOTION_BLOCKS, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_IGNORED_1145, &COmbrixCtrl::OnNoEffect},
        {WM_OCX_IGNORED_143D, &COmbrixCtrl::OnNoEffect},

        // The live picture
        {WM_OCX_REFRESH_CAPTION, &COmbrixCtrl::OnRefreshCaption},
        {WM_OCX_RELAYOUT, &COmbrixCtrl::OnRelayout},
        {WM_OCX_IMAGE_SIZE, &COmbrixCtrl::OnImageSize},
        {WM_OCX_AUTO_RECEIVE_SIZE, &COmbrixCtrl::OnAutoReceiveSize},
        {WM_OCX_RESET_SIZE, &COmbrixCtrl::OnResetSize},
        {WM_OCX_CHANGE_CAMERA, &COmbrixCtrl::OnChangeCamera},
        {WM_OCX_CHANGE_SUB_CAMERA, &COmbrixCtrl::OnChangeSubCamera},
    };
    for (const MessageEntry& entry : kHandlers) {
        if (entry.message == msg) {
            (this->*entry.handler)(wp, lp);
            return true;
        }
    }
    return false;
}

}  // namespace ombrix
