// The account requests a host application makes through SetInfo 84 (change a password or hint)
// and 85 (query the password hint), and the hint it then fetches with GetInfo 85. The control's
// account worker runs them; its results reach the host only as WM_PWD_RESULT on the window the
// record names. Each request replaces the worker, which stops the previous one's threads.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "login/account_worker.h"

namespace link {

// The record whose address the host passes as the last argument of SetInfo 84 and 85. Texts are
// ANSI bytes, zero-terminated within their fields.
struct AccountRequestRecord {
    uint32_t window;       // to receive WM_PWD_RESULT; 0: none
    char address[256];     // a name or a dotted address
    int32_t commandPort;   //
    int32_t dataPort;      //
    char user[64];         //
    char password[64];     // the current one (change only)
    char thirdText[64];    // handed to the worker, never sent (change only)
    char newPassword[64];  // (change only)
    char newHint[68];      // (change only)
    int32_t option;        // login::ChangeOption bits (change only)
};
static_assert(sizeof(AccountRequestRecord) == 596);
static_assert(offsetof(AccountRequestRecord, address) == 4);
static_assert(offsetof(AccountRequestRecord, commandPort) == 260);
static_assert(offsetof(AccountRequestRecord, dataPort) == 264);
static_assert(offsetof(AccountRequestRecord, user) == 268);
static_assert(offsetof(AccountRequestRecord, password) == 332);
static_assert(offsetof(AccountRequestRecord, thirdText) == 396);
static_assert(offsetof(AccountRequestRecord, newPassword) == 460);
static_assert(offsetof(AccountRequestRecord, newHint) == 524);
static_assert(offsetof(AccountRequestRecord, option) == 592);

class AccountRequests {
  public:
    enum class Mode : int32_t { Change = 0, Hint = 1 };

    AccountRequests() = default;
    AccountRequests(const AccountRequests&) = delete;
    AccountRequests& operator=(const AccountRequests&) = delete;

    // Replaces the worker and starts the request. A record whose text runs past its field, or
    // whose port is out of range, is refused: false, and the worker is left as it was.
    bool RunPasswordProcess(Mode mode, const AccountRequestRecord& record);

    // The worker's hint text with its zero byte into `out` (at most login::kHintBufferSize bytes);
    // false, with nothing written, when there is no worker.
    bool CopyHint(void* out) const;

    // Stops the worker's threads and ends it, when the control closes.
    void Close() noexcept { worker_.reset(); }

  private:
    std::unique_ptr<login::CPwdProcess> worker_;
};

}  // namespace link
