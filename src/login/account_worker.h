// The account worker: the password-hint query and the account change (a new password, a new hint,
// or both), each run over the login side channel on a thread of its own and reported with a
// posted WM_PWD_RESULT. The login dialog, the password-change dialog and the control each own one.
//
// Each run is an object that the worker and the run's thread own jointly: its client, its texts,
// the windows to notify, the hint received and the stop flag. Stopping a run sets its flag under
// its lock, closes its client and waits for its thread; a thread that has not ended by then is let
// go and ends by itself, touching nothing but its run, which lives until it does. A stopped run
// posts nothing, ever.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "login/side_channel.h"
#include "win/thread.h"

namespace login {

// Posted to the owner window and to the extra window: wParam is an AccountResult; lParam is 0,
// except for AccountResult::Hint, where it is the address of the worker's zero-terminated hint text.
inline constexpr UINT WM_PWD_RESULT = 3024;

enum class AccountResult : WPARAM {
    NotSupported = 0,   // the server is older than the account requests; nothing was sent
    ConnectFailed = 1,  // the connection or a transfer failed
    Hint = 2,           // the hint query ended; the hint text is empty when there was none
    Changed = 3,
    NotCompleted = 4,  // refused before sending (a hint query too), the server said no, or it answered 65534
    Refused = 5,       // any other result code of the server
};

// What the change sets (the flags of the request).
enum ChangeOption : int32_t {
    kChangePassword = 2,
    kChangeHint = 4,
};

// The oldest server version that answers the account requests.
inline constexpr uint32_t kAccountRequestVersion = 8032;

// The longest texts a run takes, in ANSI bytes. A scrambled text takes up to two digits a byte, so
// every password and user name of the 32 characters the dialogs allow fits (in a single-byte code
// page).
struct AccountLimits {
    static constexpr size_t kUser = 63;
    static constexpr size_t kScrambledPassword = 64;
    static constexpr size_t kThirdText = 63;
    static constexpr size_t kNewPassword = 63;
    static constexpr size_t kHint = 64;
    static constexpr size_t kScrambledUser = 64;  // the hint query's text
};

// The change's result, from the result code of the server (or 65534 when the request was not
// completed).
AccountResult ChangeResultOf(int32_t resultCode) noexcept;

struct AccountChange {
    std::string user;
    std::string scrambledPassword;  // the current password, scrambled
    std::string thirdText;          // kept with the run, never sent
    std::string newPassword;
    std::string newHint;
    int32_t option = 0;  // ChangeOption bits

    bool WithinLimits() const noexcept;
};

// One query or change: what the worker and the run's thread share.
struct AccountRun;

class CPwdProcess {
  public:
    CPwdProcess();
    // Stops both runs.
    ~CPwdProcess();
    CPwdProcess(const CPwdProcess&) = delete;
    CPwdProcess& operator=(const CPwdProcess&) = delete;

    // For the runs started after it. `host` is a dotted IPv4 address; either window may be null.
    void SetServer(std::wstring_view host, uint16_t commandPort, uint16_t dataPort, HWND owner, HWND extra);

    // Stops a running hint query and starts one for the scrambled user name. A text beyond its
    // limit is not sent: the query ends at once with AccountResult::NotCompleted, since an empty
    // hint would read as the server's answer.
    void StartQuery(std::string_view scrambledUser);
    // Stops a running change and starts this one. Texts beyond their limits are not sent: the
    // change ends at once with AccountResult::NotCompleted.
    void StartChange(AccountChange change);

    // The hint text of the present query: empty before the query has ended, and without one.
    HintText Hint() const;

  private:
    std::shared_ptr<AccountRun> NewRun() const;
    // Starts `body` for `run` on `thread`; false when the thread can't be made.
    bool Launch(win::Thread& thread, std::shared_ptr<AccountRun> run, void (*body)(AccountRun&)) const;
    static void Stop(std::shared_ptr<AccountRun>& run, win::Thread& thread) noexcept;

    std::wstring host_;
    uint16_t commandPort_ = 0;
    uint16_t dataPort_ = 0;
    HWND owner_ = nullptr;
    HWND extra_ = nullptr;

    std::shared_ptr<AccountRun> query_;
    win::Thread queryThread_;
    std::shared_ptr<AccountRun> change_;
    win::Thread changeThread_;
};

}  // namespace login
