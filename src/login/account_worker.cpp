#include "login/account_worker.h"

#include <cwchar>
#include <utility>

#include "win/guarded.h"

namespace login {

namespace {

// How long a stop waits for the run's thread once its client is closed.
constexpr DWORD kStopWaitMs = 5000;
constexpr size_t kRunStackBytes = 512 * 1024;

// What a change's result code becomes when the request was not completed.
constexpr int32_t kNotCompletedCode = 65534;

}  // namespace

struct AccountRun {
    struct Shared {
        bool stopped = false;
        HintText hint{};  // published once the query has ended
    };

    HWND owner = nullptr;
    HWND extra = nullptr;
    std::unique_ptr<CClientActv> client;
    std::string query;
    AccountChange change;
    win::Guarded<Shared> shared;

    // Under the lock, so that once Stop has returned nothing more is posted.
    void Post(AccountResult result) {
        auto s = shared.Lock();
        if (!s->stopped) PostLocked(result, 0);
    }
    void PublishHint(const HintText& hint) {
        auto s = shared.Lock();
        if (s->stopped) return;
        s->hint = hint;
        s->hint.back() = '\0';
        PostLocked(AccountResult::Hint, reinterpret_cast<LPARAM>(s->hint.data()));
    }
    void Stop() noexcept {
        shared.Lock()->stopped = true;
        if (client) client->Close();
    }

  private:
    void PostLocked(AccountResult result, LPARAM lp) const noexcept {
        auto wp = static_cast<WPARAM>(result);
        if (owner) ::PostMessageW(owner, WM_PWD_RESULT, wp, lp);
        if (extra) ::PostMessageW(extra, WM_PWD_RESULT, wp, lp);
    }
};

namespace {

void Connect(CClientActv& client) {
    if (client.Connect() != 1) throw CClientException{client_error::kCannotConnect, 0};
}

void QueryThreadProc(AccountRun& run) {
    try {
        CClientActv& client = *run.client;
        Connect(client);
        uint32_t version = client.Greeting();
        wchar_t line[48];
        std::swprintf(line, std::size(line), L"### Server Version (%u)\n", version);
        ::OutputDebugStringW(line);
        if (version >= kAccountRequestVersion) {
            HintText hint{};
            if (!client.QueryPasswordHint(run.query, hint)) hint = {};
            run.PublishHint(hint);
        } else {
            run.Post(AccountResult::NotSupported);
            client.Close();
        }
    } catch (...) {
        // A closed client ends here too; a stopped run posts nothing.
        run.Post(AccountResult::ConnectFailed);
    }
}

void ChangeThreadProc(AccountRun& run) {
    try {
        CClientActv& client = *run.client;
        Connect(client);
        if (client.Greeting() >= kAccountRequestVersion) {
            const AccountChange& c = run.change;
            int32_t code = c.option;
            if (!client.ChangeAccount(c.scrambledPassword, c.user, c.newPassword, c.newHint, code))
                code = kNotCompletedCode;
            // The client stays connected until the run is released.
            run.Post(ChangeResultOf(code));
        } else {
            run.Post(AccountResult::NotSupported);
            client.Close();
        }
    } catch (...) {
        run.Post(AccountResult::ConnectFailed);
    }
}

}  // namespace

AccountResult ChangeResultOf(int32_t resultCode) noexcept {
    if (resultCode == 0) return AccountResult::Changed;
    if (resultCode == kNotCompletedCode) return AccountResult::NotCompleted;
    return AccountResult::Refused;
}

bool AccountChange::WithinLimits() const noexcept {
    using L = AccountLimits;
    return user.size() <= L::kUser && scrambledPassword.size() <= L::kScrambledPassword &&
           thirdText.size() <= L::kThirdText && newPassword.size() <= L::kNewPassword && newHint.size() <= L::kHint;
}

CPwdProcess::CPwdProcess() = default;

CPwdProcess::~CPwdProcess() {
    Stop(query_, queryThread_);
    Stop(change_, changeThread_);
}

void CPwdProcess::SetServer(std::wstring_view host, uint16_t commandPort, uint16_t dataPort, HWND owner, HWND extra) {
    host_ = host;
    commandPort_ = commandPort;
    dataPort_ = dataPort;
    owner_ = owner;
    extra_ = extra;
}

std::shared_ptr<AccountRun> CPwdProcess::NewRun() const {
    auto run = std::make_shared<AccountRun>();
    run->owner = owner_;
    run->extra = extra_;
    return run;
}

bool CPwdProcess::Launch(win::Thread& thread, std::shared_ptr<AccountRun> run, void (*body)(AccountRun&)) const {
    try {
        run->client = std::make_unique<CClientActv>(host_, commandPort_, dataPort_);
    } catch (...) {
        return false;
    }
    return thread.Start([run = std::move(run), body] { body(*run); }, kRunStackBytes);
}

void CPwdProcess::StartQuery(std::string_view scrambledUser) {
    Stop(query_, queryThread_);
    query_ = NewRun();
    if (scrambledUser.size() > AccountLimits::kScrambledUser) {
        query_->Post(AccountResult::NotCompleted);
        return;
    }
    query_->query = scrambledUser;
    if (!Launch(queryThread_, query_, &QueryThreadProc)) query_->Post(AccountResult::ConnectFailed);
}

void CPwdProcess::StartChange(AccountChange change) {
    Stop(change_, changeThread_);
    change_ = NewRun();
    if (!change.WithinLimits()) {
        change_->Post(AccountResult::NotCompleted);
        return;
    }
    change_->change = std::move(change);
    if (!Launch(changeThread_, change_, &ChangeThreadProc)) change_->Post(AccountResult::ConnectFailed);
}

HintText CPwdProcess::Hint() const {
    return query_ ? query_->shared.Lock()->hint : HintText{};
}

void CPwdProcess::Stop(std::shared_ptr<AccountRun>& run, win::Thread& thread) noexcept {
    if (run) run->Stop();
    // A thread that has not ended holds its run, and with it the client it may still be using.
    if (!thread.Join(kStopWaitMs)) thread.Detach();
    run.reset();
}

}  // namespace login
