#include "login/password_dialog.h"

#include <optional>
#include <utility>

#include "core/message_box.h"
#include "core/private_messages.h"
#include "core/shared_login.h"
#include "login/connect_error.h"
#include "login/scramble.h"
#include "login/shared_login_waiter.h"
#include "login_ids.h"
#include "win/text.h"

namespace login {

namespace {

using Kind = LoginOutcome::Kind;

// From the workers to the dialog.
constexpr UINT WM_LOGIN_PROGRESS = WM_APP + 0x31;       // wParam: the LoginStage begun
constexpr UINT WM_VERIFICATION_ANSWER = WM_APP + 0x32;  // wParam: 1 when the server wants it
constexpr UINT WM_LOGIN_DONE = WM_APP + 0x33;           // the outcome waits in the run

constexpr UINT_PTR kVerificationTimer = 1;

// What Run's modal loop ends with after a login.
constexpr INT_PTR kLoggedIn = 0x100;

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_LOGIN_CAPTION"},
    {IDC_LOGIN_MESSAGE, L"IDS_LOGIN_MESSAGE"},
    {IDC_LOGIN_USER_LABEL, L"IDS_LOGIN_USERNAME"},
    {IDC_LOGIN_PASSWORD_LABEL, L"IDS_LOGIN_PASSWORD"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
    {IDC_LOGIN_FORGOT, L"IDS_VS_FORGET_PWD"},
    {IDC_LOGIN_CHANGE, L"IDS_VS_CHANGE_PWD"},
};

std::optional<uint16_t> PortOf(int32_t value) {
    if (value <= 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

// One run of a worker: what it and the dialog share.
struct Password::Work {
    LoginCancel cancel;
    win::Guarded<HWND> mailbox;  // the dialog while it listens; null once it no longer does
    win::Guarded<std::optional<LoginOutcome>> outcome;

    void Post(UINT message, WPARAM wp = 0) noexcept {
        auto window = mailbox.Lock();
        if (*window) ::PostMessageW(*window, message, wp, 0);
    }
};

Password::Password(Setup setup) : win::Dialog(IDD_LOGIN, kTexts), s_(std::move(setup)) {
    SetLook({.text = [this](std::wstring_view key) { return Text(key); },
             .font = s_.language.GetFont(),
             .rightToLeft = s_.language.IsRightToLeft()});
}

Password::~Password() {
    StopWork(kWorkerWaitMs);
}

bool Password::Run(HWND owner) {
    if (IsWindow()) return false;  // already open: a page asked to connect from inside it
    ending_ = false;
    return DoModal(owner) == kLoggedIn;
}

void Password::Close() noexcept {
    EndAll(IDCANCEL);
}

bool Password::EndLoggedIn() noexcept {
    if (!IsWindow()) return false;
    EndAll(kLoggedIn);
    return true;
}

void Password::EndAll(INT_PTR result) noexcept {
    ending_ = true;
    // What is open over the dialog ends first, each with its worker: the password change, the
    // verification dialog and any message box, the change dialog's own included.
    change_.Close();
    check_.End(IDCANCEL);
    win::EndOwnedDialogs(Hwnd());
    account_.reset();
    StopWork(kWorkerWaitMs);
    End(result);
}

bool Password::OnInitDialog() {
    for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD})
        ::SendDlgItemMessageW(Hwnd(), id, EM_LIMITTEXT, kMaxInput, 0);
    for (int id : {IDC_LOGIN_FORGOT, IDC_LOGIN_CHANGE})
        ::ShowWindow(Item(id), SW_SHOW);
    account_ = std::make_unique<CPwdProcess>();
    ::SetFocus(Item(IDC_LOGIN_USER));
    return false;
}

bool Password::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    result = 0;
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            if (LOWORD(wp) == IDOK) {
                OnOK();
                return true;
            }
            switch (LOWORD(wp)) {
                case IDCANCEL:  // also the dialog's close box and Escape
                    OnCancel();
                    return true;
                case IDC_LOGIN_FORGOT:
                    OnForgotPassword();
                    return true;
                case IDC_LOGIN_CHANGE:
                    OnChangePassword();
                    return true;
                default:
                    return false;
            }
        case WM_PWD_RESULT:
            OnPwdProcessResult(wp);
            return true;
        case WM_PWD_HINT_RESULT:
            OnHintResult(wp);
            return true;
        case WM_TIMER:
            if (wp != kVerificationTimer) return false;
            ::KillTimer(Hwnd(), kVerificationTimer);
            // The server is silent: closing the query's client answers it with no.
            if (work_) work_->cancel.Cancel();
            return true;
        case WM_VERIFICATION_ANSWER:
            OnVerificationAnswer(wp != 0);
            return true;
        case WM_LOGIN_PROGRESS:
            OnProgress(static_cast<LoginStage>(wp));
            return true;
        case WM_LOGIN_DONE:
            OnLoginDone();
            return true;
        case WM_DESTROY:
            ::KillTimer(Hwnd(), kVerificationTimer);
            account_.reset();  // stops and joins its runs
            StopWork(kWorkerWaitMs);
            return false;
        default:
            return false;
    }
}

void Password::OnOK() {
    if (thread_.Joinable()) return;  // a run is under way
    typedUser_ = ItemText(IDC_LOGIN_USER);
    typedPassword_ = ItemText(IDC_LOGIN_PASSWORD);
    DisableInputs();

    std::wstring host;
    uint16_t commandPort = 0, dataPort = 0;
    if (!Server(host, commandPort, dataPort)) {
        OnVerificationAnswer(false);  // the login reports the failure to connect
        return;
    }
    bool started = StartWork([host, commandPort, dataPort](Work& work) {
        bool wanted = RunVerificationQuery(host, commandPort, dataPort, work.cancel);
        work.Post(WM_VERIFICATION_ANSWER, wanted ? 1 : 0);
    });
    if (started)
        ::SetTimer(Hwnd(), kVerificationTimer, kVerificationTimeLimitMs, nullptr);
    else
        OnVerificationAnswer(false);
}

void Password::OnCancel() {
    StopWork(kWorkerWaitMs);
    s_.site.SetPlayState(false);
    End(IDCANCEL);
}

void Password::OnVerificationAnswer(bool wanted) {
    ::KillTimer(Hwnd(), kVerificationTimer);
    StopWork(kWorkerWaitMs);  // it has answered and is ending
    s_.connection.Lock()->verificationRequired = wanted;
    if (wanted) {
        check_.SetLook(Look());
        INT_PTR result = check_.DoModal(Hwnd());
        if (!IsWindow() || Ending()) return;  // the control closed or logged in meanwhile
        switch (result) {
            case IDOK:
                s_.connection.Lock()->verifiedLogin = true;
                break;
            case IDCANCEL:
                s_.connection.Lock()->verifiedLogin = false;
                OnCancel();
                return;
            case -1:
                ::MessageBoxW(Hwnd(), L"Dialog box could not be created!", Text(L"IDS_LOGIN_CAPTION").c_str(), MB_OK);
                if (!IsWindow() || Ending()) return;
                break;
            default:
                OnCancel();
                return;
        }
    }
    StartLogin();
}

void Password::StartLogin() {
    LoginJob job;
    LoginOutcome notStarted;  // as a server that can't be reached
    if (!Server(job.host, job.commandPort, job.dataPort)) {
        Conclude(notStarted);
        return;
    }
    job.userName = typedUser_;
    job.password = typedPassword_;
    job.checkByte = s_.connection.Lock()->verifiedLogin;
    job.canEncrypt = s_.canEncrypt && s_.canEncrypt();
    job.timeLimitMs = s_.loginTimeLimitMs;
    bool started = StartWork([job = std::move(job)](Work& work) {
        LoginOutcome outcome = RunLogin(
            job, work.cancel, [&work](LoginStage stage) { work.Post(WM_LOGIN_PROGRESS, static_cast<WPARAM>(stage)); });
        *work.outcome.Lock() = outcome;
        work.Post(WM_LOGIN_DONE);
    });
    if (!started) Conclude(notStarted);
}

bool Password::AccountRequestsPossible() {
    if (s_.canEncrypt && s_.canEncrypt()) return true;
    for (int id : {IDC_LOGIN_FORGOT, IDC_LOGIN_CHANGE})
        ::EnableWindow(Item(id), FALSE);
    Message(Text(L"IDS_RSA_FAILE"), Text(L"IDS_VS_HINT"), MB_OK);
    return false;
}

void Password::OnForgotPassword() {
    const std::wstring user = ItemText(IDC_LOGIN_USER);
    if (user.empty()) {
        Message(Text(L"IDS_VS_PLEASE_INPUT_USER_NAME"), Text(L"IDS_VS_HINT"), MB_OK);
        return;
    }
    if (!AccountRequestsPossible() || !account_) return;
    std::wstring host;
    uint16_t commandPort = 0, dataPort = 0;
    if (!Server(host, commandPort, dataPort)) {
        OnPwdProcessResult(static_cast<WPARAM>(AccountResult::ConnectFailed));
        return;
    }
    account_->SetServer(host, commandPort, dataPort, Hwnd(), nullptr);
    EnableAccountButtons(false);
    account_->StartQuery(win::ToAnsi(ScrambleCredential(user)));
}

void Password::OnChangePassword() {
    if (!AccountRequestsPossible()) return;
    std::wstring host;
    uint16_t commandPort = 0, dataPort = 0;
    Server(host, commandPort, dataPort);  // ports that can't be reached make the change fail to connect
    change_.SetLook(Look());
    change_.SetServer(host, commandPort, dataPort);
    change_.DoModal(Hwnd());
}

void Password::OnPwdProcessResult(WPARAM result) {
    HintShown shown;
    switch (static_cast<AccountResult>(result)) {
        case AccountResult::NotSupported:
            shown = HintShown::NotSupported;
            break;
        case AccountResult::ConnectFailed:
            shown = HintShown::CannotConnect;
            break;
        case AccountResult::Hint:
            shown = HintShown::Hint;
            break;
        case AccountResult::NotCompleted:  // a name too long to ask for
            shown = HintShown::NameRefused;
            break;
        default:
            return;
    }
    ::PostMessageW(Hwnd(), WM_PWD_HINT_RESULT, static_cast<WPARAM>(shown), 0);
    EnableAccountButtons(true);
}

void Password::OnHintResult(WPARAM shown) {
    std::wstring text;
    switch (static_cast<HintShown>(shown)) {
        case HintShown::Hint: {
            HintText hint{};
            if (account_) hint = account_->Hint();
            text = Text(L"IDS_VS_HINT") + L" : " + win::FromAnsi(hint);
            break;
        }
        case HintShown::CannotConnect:
            text = Text(L"IDS_CANTCNTSERVER");
            break;
        case HintShown::NotSupported:
            text = Text(L"IDS_VS_SERVER_NOT_SUPPORT");
            break;
        case HintShown::NameRefused:
            text = Text(L"IDS_PWDERROR");
            break;
        default:
            return;
    }
    Message(text, Text(L"IDS_VS_HINT"), MB_OK | MB_ICONINFORMATION);
}

void Password::OnProgress(LoginStage stage) {
    ShowMessage(Text(stage == LoginStage::Connecting ? L"IDS_CONNTSERVER" : L"IDS_LOGIN"));
}

void Password::OnLoginDone() {
    std::optional<LoginOutcome> done;
    if (work_) done = std::exchange(*work_->outcome.Lock(), std::nullopt);
    StopWork(kWorkerWaitMs);  // it has reported and is ending
    if (done) Conclude(*done);
}

void Password::Conclude(const LoginOutcome& outcome) {
    // Stored whatever the outcome, a greeting of 0 too; a version that is not supported (the
    // login failed on it) is reported to the page by the control.
    if (outcome.version) s_.site.CheckServerVersion(VersionOfGreeting(*outcome.version));

    switch (outcome.kind) {
        case Kind::LoggedIn: {
            AdoptAccount(s_.properties, s_.connection, typedUser_, typedPassword_);
            ShowMessage(Text(L"IDS_LOGINOK"));
            const bool verificationRequired = s_.connection.Lock()->verificationRequired;
            // The typed texts become the shared login only now, once the server took them: a
            // wrong password never replaces the one the other controls of the process hold. The
            // waiters wake after the worker's pause, which the other controls do not need (their
            // connect waits a second anyway).
            {
                auto shared = core::SharedLoginState().Lock();
                shared->userName = typedUser_;
                shared->password = typedPassword_;
                // A login that needed a verification code is not handed to other controls.
                shared->valid = !verificationRequired;
            }
            core::WakeSharedLoginWaiters();
            EnableInputs();
            // Posted, so the page hears of the login once the connect below has started.
            s_.poster.Post(ombrix::WM_OCX_LOGIN_OK);
            // Not the Cancel path: the play state stays as the page left it.
            End(kLoggedIn);
            return;
        }
        case Kind::Refused: {
            if (outcome.encryptionMissing) {
                ::MessageBoxW(Hwnd(), Text(L"IDS_RSA_FAILE").c_str(), Text(L"IDS_LOGIN_CAPTION").c_str(), MB_OK);
                if (!IsWindow() || Ending()) return;
            }
            ShowMessage(Text(outcome.MustChangePassword() ? L"IDS_VS_NEW_PWD_NEED_CHANGE" : L"IDS_LOGINERR"));
            if (s_.audioOff) s_.audioOff();
            core::SharedLoginState().Lock()->valid = false;
            s_.poster.Post(ombrix::WM_OCX_LOGIN_FAIL);
            break;
        }
        case Kind::Failed:
            s_.poster.Post(ombrix::WM_OCX_CNT_CONNECT);
            ShowMessage(ConnectErrorText(outcome.error));
            break;
    }
    EnableInputs();
    s_.site.SetPlayState(true);
}

bool Password::StartWork(std::function<void(Work&)> body) {
    StopWork(kWorkerWaitMs);
    auto work = std::make_shared<Work>();
    *work->mailbox.Lock() = Hwnd();
    if (!thread_.Start([work, body = std::move(body)] { body(*work); })) return false;
    work_ = std::move(work);
    return true;
}

void Password::StopWork(DWORD waitMs) noexcept {
    if (work_) {
        *work_->mailbox.Lock() = nullptr;
        work_->cancel.Cancel();
    }
    // A worker that does not end in time runs on alone: it holds its run, and nothing else.
    if (!thread_.Join(waitMs)) thread_.Detach();
    work_.reset();
}

void Password::DisableInputs() {
    // Cancel stays: it is what ends a login that waits for a silent server.
    for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD, IDOK})
        ::EnableWindow(Item(id), FALSE);
}

void Password::EnableInputs() {
    for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD, IDOK, IDCANCEL})
        ::EnableWindow(Item(id), TRUE);
}

void Password::EnableAccountButtons(bool enable) {
    for (int id : {IDOK, IDC_LOGIN_FORGOT, IDC_LOGIN_CHANGE})
        ::EnableWindow(Item(id), enable);
}

int Password::Message(std::wstring_view text, std::wstring_view caption, UINT type) {
    return core::ShowMessageBox(Hwnd(), text, caption, type, s_.language.IsRightToLeft());
}

void Password::ShowMessage(std::wstring_view text) {
    ::SetDlgItemTextW(Hwnd(), IDC_LOGIN_MESSAGE, std::wstring(text).c_str());
}

std::wstring Password::ItemText(int id) const {
    wchar_t text[kMaxInput + 1] = {};
    ::GetDlgItemTextW(Hwnd(), id, text, kMaxInput + 1);
    return text;
}

std::wstring Password::ConnectErrorText(const CClientException& error) {
    const bool serverMode = s_.connection.Lock()->device.mode == core::DeviceMode::Server;
    return GetConnectErrorText(error, serverMode, [this](std::wstring_view key) { return Text(key); });
}

bool Password::Server(std::wstring& host, uint16_t& commandPort, uint16_t& dataPort) {
    std::wstring address = s_.connection.Lock()->current.host;
    host = s_.site.ResolveHost(address);
    const core::PropertyValues& values = s_.properties.Values();
    std::optional<uint16_t> command = PortOf(values.commandPort), data = PortOf(values.dataPort);
    if (!command || !data) return false;
    commandPort = *command;
    dataPort = *data;
    return true;
}

}  // namespace login
