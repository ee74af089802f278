#include "login/login_thread.h"

#include <memory>
#include <new>

#include "login/login_site.h"
#include "login/scramble.h"
#include "win/text.h"

namespace login {

namespace {

using Kind = LoginOutcome::Kind;

// The client a worker made, closable by its owner while it is attached.
class AttachedClient {
  public:
    AttachedClient(const std::wstring& host, uint16_t commandPort, uint16_t dataPort, LoginCancel& cancel,
                   DWORD timeLimitMs = win::kNoTimeout)
        : client_(std::make_unique<CClientActv>(host, commandPort, dataPort)), cancel_(cancel) {
        client_->SetTimeLimit(timeLimitMs);
        attached_ = cancel_.Attach(*client_);
    }
    ~AttachedClient() {
        if (attached_) cancel_.Detach();
    }
    AttachedClient(const AttachedClient&) = delete;
    AttachedClient& operator=(const AttachedClient&) = delete;

    // The handshake; anything but ready is the failure to connect.
    CClientActv& Connect() {
        if (!attached_) throw CClientException{client_error::kStopped, 0};
        if (client_->Connect() != 1) throw CClientException{client_error::kCannotConnect, 0};
        return *client_;
    }

  private:
    std::unique_ptr<CClientActv> client_;
    LoginCancel& cancel_;
    bool attached_ = false;
};

bool SendLogin(CClientActv& client, LoginRequest request, const LoginJob& job, LoginOutcome& outcome) {
    const std::string text1 = win::ToAnsi(ScrambleCredential(job.password));
    const std::string text2 = win::ToAnsi(job.userName);
    uint16_t reply = 0;  // the first reply word, which the control does not use
    int32_t flags = 0;
    switch (request) {
        case LoginRequest::Plain:
            return client.Login(text1, text2, reply, job.checkByte);
        case LoginRequest::Encrypted:
            return client.LoginEncrypted(text1, text2, reply, job.checkByte);
        case LoginRequest::ExtendedPlain:
        case LoginRequest::ExtendedEncrypted:
            if (!client.LoginEx(text1, text2, reply, flags, request == LoginRequest::ExtendedEncrypted, job.checkByte))
                return false;
            outcome.resultCode = flags;
            return flags == 0;
        case LoginRequest::NeedsEncryption:
            outcome.encryptionMissing = true;
            return false;
        case LoginRequest::None:
            return false;
    }
    return false;
}

}  // namespace

LoginRequest ChooseLoginRequest(uint32_t version, int32_t mode, bool canEncrypt) noexcept {
    const bool extended = version >= kExtendedLoginVersion;
    switch (mode) {
        case kEncryptedMode:
            if (!canEncrypt) return LoginRequest::NeedsEncryption;
            return extended ? LoginRequest::ExtendedEncrypted : LoginRequest::Encrypted;
        case kPlainMode:
            return extended ? LoginRequest::ExtendedPlain : LoginRequest::Plain;
        default:
            return LoginRequest::None;
    }
}

void LoginCancel::Cancel() noexcept {
    auto state = state_.Lock();
    state->cancelled = true;
    if (stop_) ::SetEvent(stop_.Get());
    if (state->client) state->client->Close();
}

bool LoginCancel::Pause(DWORD ms) noexcept {
    if (!stop_) return !Cancelled();
    return ::WaitForSingleObject(stop_.Get(), ms) == WAIT_TIMEOUT;
}

bool LoginCancel::Attach(CClientBase& client) noexcept {
    auto state = state_.Lock();
    if (state->cancelled) return false;
    state->client = &client;
    return true;
}

LoginOutcome RunLogin(const LoginJob& job, LoginCancel& cancel, const std::function<void(LoginStage)>& progress) {
    LoginOutcome outcome;
    try {
        progress(LoginStage::Connecting);
        AttachedClient attached(job.host, job.commandPort, job.dataPort, cancel, job.timeLimitMs);
        CClientActv& client = attached.Connect();
        const uint32_t version = client.Greeting();
        outcome.version = version;
        if (!IsSupportedServerVersion(VersionOfGreeting(version)))
            throw CClientException{client_error::kInvalidVersion, 0};
        progress(LoginStage::LoggingIn);

        // From here on the version lies between the minimum and INT32_MAX.
        int32_t mode = kPlainMode;
        if (version >= kEncryptModeVersion && !client.GetEncryptMode(mode)) mode = kPlainMode;
        const LoginRequest request = ChooseLoginRequest(version, mode, job.canEncrypt);
        if (SendLogin(client, request, job, outcome)) {
            client.Logout();
            // Cancel wins until the login is handed over: one that comes in the pause drops the
            // login, so Cancel always leaves the control logged out.
            if (!cancel.Pause(job.settleMs)) throw CClientException{client_error::kStopped, 0};
            outcome.kind = Kind::LoggedIn;
            return outcome;
        }
        outcome.kind = Kind::Refused;
        // The server may close after refusing; that changes nothing of the refusal.
        try {
            client.Logout();
        } catch (const CClientException&) {
        }
    } catch (const CClientException& e) {
        outcome.kind = Kind::Failed;
        outcome.error = e;
    } catch (const std::bad_alloc&) {
        outcome.kind = Kind::Failed;
        outcome.error = {client_error::kTransfer, 0};
    }
    return outcome;
}

bool RunVerificationQuery(const std::wstring& host, uint16_t commandPort, uint16_t dataPort, LoginCancel& cancel) {
    try {
        AttachedClient attached(host, commandPort, dataPort, cancel);
        CClientActv& client = attached.Connect();
        bool wanted = client.QueryVerification();
        client.Logout();
        return wanted;
    } catch (const CClientException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace login
