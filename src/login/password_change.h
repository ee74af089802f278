// The password-change dialog: the user name and current password, then a new password (typed
// twice), a new hint, or both, sent as one account change by a worker of the dialog's own. The
// login dialog embeds it, gives it its look and the server, and shows it modally.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "login/account_worker.h"
#include "win/dialog.h"

namespace login {

// Posted by the dialog to itself to show the outcome of a change (a ChangeShown value in wParam).
inline constexpr UINT WM_PWD_CHANGE_RESULT = 4024;

// What the dialog shows for a worker's result.
enum class ChangeShown : WPARAM {
    HintReceived = 1,  // no change result; shows nothing
    CannotConnect = 2,
    NotSupported = 3,
    Changed = 4,
    NotCompleted = 5,
    Refused = 6,
};

// Which inputs are enabled, from the two check boxes.
struct ChangeEnabling {
    bool newPassword;  // the new password and its confirmation
    bool hint;
    bool ok;
};
constexpr ChangeEnabling EnablingOf(bool setPassword, bool setHint) noexcept {
    return {setPassword, setHint, setPassword || setHint};
}

// The form as typed.
struct ChangeForm {
    std::wstring user;
    std::wstring password;
    std::wstring newPassword;
    std::wstring confirmation;
    std::wstring hint;
    bool setPassword = false;
    bool setHint = false;
};

// The change that OK sends: nothing when a new password is set and its confirmation differs.
std::optional<AccountChange> ChangeRequestOf(const ChangeForm& form);

// A worker's result as the dialog shows it, and whether OK is enabled again; nothing for a value
// the worker does not post.
struct ChangeNotice {
    ChangeShown shown;
    bool okEnabled;
};
std::optional<ChangeNotice> NoticeOf(WPARAM workerResult) noexcept;

// The message box of a shown result: its text key, and whether the dialog closes after it;
// nothing for a value that shows nothing.
struct ChangeMessage {
    std::wstring_view textKey;
    bool closes;
};
std::optional<ChangeMessage> MessageOf(WPARAM shown) noexcept;

// Dialog 338.
class CChgPwdDlg : public win::Dialog {
  public:
    CChgPwdDlg();
    ~CChgPwdDlg() override;

    // The server of the next change: a dotted IPv4 address and the side channel's ports.
    void SetServer(std::wstring_view host, uint16_t commandPort, uint16_t dataPort);
    // The owner closes: a change under way stops, its result unposted, and the dialog ends.
    void Close() noexcept;

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void OnCheck();
    void OnOK();
    void OnPwdProcessResult(WPARAM result);
    void OnChangeResult(WPARAM shown);
    void OnDestroy();
    void EnableOK(bool enabled) const;
    bool Checked(int id) const;
    std::wstring ItemText(int id) const;
    std::wstring Text(std::wstring_view key) const;
    int Message(std::wstring_view textKey, UINT icon) const;

    std::wstring host_;
    uint16_t commandPort_ = 0;
    uint16_t dataPort_ = 0;
    std::unique_ptr<CPwdProcess> worker_;  // from the initialisation to WM_DESTROY
};

}  // namespace login
