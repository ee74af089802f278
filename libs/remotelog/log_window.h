// The log query object and its window: a status line with two buttons over a list of the server's
// event log. The entries come as server data on the client library's thread and are copied into a
// queue; the window takes them on its own thread. Requests go out through the control's callback
// from the window's thread only, never from inside a notification.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/remotelog.h"
#include "win/guarded.h"
#include "win/window.h"

namespace remotelog {

// The most records that wait for the window; beyond it the oldest is dropped.
inline constexpr std::size_t kMaxWaitingRecords = 64;
// The most rows the list keeps; beyond it the oldest go.
inline constexpr int kMaxRows = 5000;

class LogQuery final : public RemoteLogQuery, private win::Window {
  public:
    LogQuery() = default;
    ~LogQuery();

    void ReservedSlot0() noexcept override {}
    BOOL Init() noexcept override;
    void Uninit() noexcept override;
    void SetCallBack(CKrReLogQueryCallBack* callback) noexcept override { callback_ = callback; }
    BOOL SetParent(HWND parent, int child) noexcept override;
    BOOL Notify(int kind, int value, const void* data) noexcept override;

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void MakeParts();
    void Layout() noexcept;
    void TakeRecords() noexcept;
    void Ask() noexcept;
    void ShowStatus() noexcept;

    CKrReLogQueryCallBack* callback_ = nullptr;
    HWND list_ = nullptr;
    HWND status_ = nullptr;
    HWND refresh_ = nullptr;
    HWND camera_ = nullptr;
    std::uint32_t last_ = 0;  // the highest entry number listed
    bool cameraOnly_ = false;
    enum class Login { Waiting, Done, Failed } login_ = Login::Waiting;
    win::Guarded<std::deque<std::vector<std::uint8_t>>> waiting_;
};

}  // namespace remotelog
