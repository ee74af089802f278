#include "viewpane/callback_slot.h"

#include <algorithm>

namespace viewpane {

void CallbackSlot::Set(CViewPaneCallBack* callback) noexcept {
    std::lock_guard lock(mutex_);
    callback_ = callback;
}

void CallbackSlot::Clear() noexcept {
    const DWORD self = ::GetCurrentThreadId();
    std::unique_lock lock(mutex_);
    callback_ = nullptr;
    done_.wait(lock, [&] { return std::all_of(callers_.begin(), callers_.end(), [&](DWORD t) { return t == self; }); });
}

template <typename Call>
BOOL CallbackSlot::Run(Call call) noexcept {
    const DWORD self = ::GetCurrentThreadId();
    CViewPaneCallBack* callback;
    try {
        std::lock_guard lock(mutex_);
        callback = callback_;
        if (!callback) return FALSE;
        callers_.push_back(self);
    } catch (...) {
        return FALSE;
    }
    const BOOL answer = call(*callback);
    {
        std::lock_guard lock(mutex_);
        callers_.erase(std::find(callers_.begin(), callers_.end(), self));
    }
    done_.notify_all();
    return answer;
}

BOOL CallbackSlot::Notify(int code, int value, void* data) noexcept {
    return Run([&](CViewPaneCallBack& c) { return c.OnNotify(code, value, data); });
}

BOOL CallbackSlot::SizeNotify(int code, void* data) noexcept {
    return Run([&](CViewPaneCallBack& c) { return c.OnSizeNotify(code, 0, data); });
}

BOOL CallbackSlot::MulticastRequest(int code, int value, void* data) noexcept {
    return Run([&](CViewPaneCallBack& c) { return c.OnMulticastRequest(code, value, 0, data, 0, 0, 0); });
}

BOOL CallbackSlot::PtzButton(int code, int value) noexcept {
    return Run([&](CViewPaneCallBack& c) { return c.OnPtzButton(code, value, nullptr); });
}

BOOL CallbackSlot::OutputButton(int code, int module, int pin) noexcept {
    std::int32_t data[2] = {module, pin};
    return Run([&](CViewPaneCallBack& c) { return c.OnPtzButton(code, 0, data); });
}

}  // namespace viewpane
