// Password: the login dialog that the connect sequence shows while the control is not logged in.
// OK asks the server whether it wants word verification, shows the verification dialog when it
// does, and logs in on a worker thread; a login ends the dialog with the control logged in and the
// shared login published, a refusal or a failure leaves it open for another try.
//
// The workers reach nothing of the dialog or the control: each run shares only its cancel, its
// outcome and the window it posts to with the dialog, and Cancel or closing the control closes the
// run's client, so a waiting request ends at once.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/connection_settings.h"
#include "core/poster.h"
#include "core/properties.h"
#include "lang/language.h"
#include "login/account_worker.h"
#include "login/login_site.h"
#include "login/login_thread.h"
#include "login/password_change.h"
#include "login/verification.h"
#include "win/dialog.h"
#include "win/guarded.h"
#include "win/thread.h"

namespace login {

class Password final : public win::Dialog {
  public:
    struct Setup {
        LoginSite& site;
        lang::CLanguage& language;
        core::ControlProperties& properties;
        win::Guarded<core::ConnectionSettings>& connection;
        core::MessagePoster& poster;  // the control's window
        // Whether the encryption library can encrypt; none counts as no.
        std::function<bool()> canEncrypt;
        // The longest a login may take before it fails with the text of the step it stalled in.
        DWORD loginTimeLimitMs = kLoginTimeLimitMs;
        // A refused login: the volume popup and the stream-settings window are told that both
        // audio directions are off.
        std::function<void()> audioOff = {};
    };

    // Posted to itself after an account worker's result: what the message box tells.
    static constexpr UINT WM_PWD_HINT_RESULT = 7024;
    enum class HintShown : WPARAM { Hint = 1, CannotConnect = 2, NotSupported = 3, NameRefused = 4 };

    // The longest user name and password the edits take, in characters.
    static constexpr int kMaxInput = 32;
    // How long the question whether the server wants word verification may take; then the login
    // goes on as if it does not.
    static constexpr UINT kVerificationTimeLimitMs = 5000;
    // How long the dialog's end waits for a worker that was asked to stop.
    static constexpr DWORD kWorkerWaitMs = 30000;

    explicit Password(Setup setup);
    ~Password() override;

    // Modal over `owner`; true when the control was logged in through it.
    bool Run(HWND owner);
    // The control closes: whatever is open over the dialog ends, every worker stops at once and
    // the dialog ends, without touching the play state.
    void Close() noexcept;
    // The control was logged in some other way (it adopted a shared login) while the dialog is
    // open: it ends as Close does, but as logged in, so the connect that opened it goes on.
    // False when the dialog was not open.
    bool EndLoggedIn() noexcept;

  private:
    struct Work;

    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void OnOK();
    void OnCancel();
    void OnForgotPassword();
    void OnChangePassword();
    void OnPwdProcessResult(WPARAM result);
    void OnHintResult(WPARAM shown);
    // False, with the buttons disabled and the user told, when the library can't encrypt.
    bool AccountRequestsPossible();
    void OnVerificationAnswer(bool wanted);
    void OnProgress(LoginStage stage);
    void OnLoginDone();
    // A run's outcome becomes the control's state, the dialog's text and the page's notices.
    void Conclude(const LoginOutcome& outcome);
    void StartLogin();
    bool StartWork(std::function<void(Work&)> body);
    void StopWork(DWORD waitMs) noexcept;
    void EndAll(INT_PTR result) noexcept;
    // Close or EndLoggedIn came, or the control is closing: a handler that gets back from a
    // nested dialog or message box goes no further.
    bool Ending() const noexcept { return ending_ || s_.site.IsClosing(); }

    void DisableInputs();
    void EnableInputs();
    void EnableAccountButtons(bool enable);
    int Message(std::wstring_view text, std::wstring_view caption, UINT type);
    void ShowMessage(std::wstring_view text);
    std::wstring Text(std::wstring_view key) const { return s_.language.GetString(key); }
    std::wstring ItemText(int id) const;
    std::wstring ConnectErrorText(const CClientException& error);
    // The control's server as the side channel takes it; false when its ports can't be.
    bool Server(std::wstring& host, uint16_t& commandPort, uint16_t& dataPort);

    Setup s_;
    CRandomCheck check_;
    CChgPwdDlg change_;
    std::unique_ptr<CPwdProcess> account_;  // from the initialisation to WM_DESTROY
    std::shared_ptr<Work> work_;
    win::Thread thread_;
    std::wstring typedUser_;
    std::wstring typedPassword_;
    bool ending_ = false;
};

}  // namespace login
