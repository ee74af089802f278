/*
 * Reads whole files from an FTP server into memory through WinINet. Open logs in once, Get then
 * fetches one file per call, and Abort closes the handles and makes the session unusable for good.
 * The mutex guards the handles but is not held during the login or a transfer, so that Abort can
 * get in from another thread and end them.
 */
#include "updater/ftp.h"

#include <cstring>
#include <utility>

#include "win/text.h"

namespace updater {

namespace {

constexpr DWORD kTimeoutMs = 15000;
constexpr DWORD kChunk = 16 * 1024;

// Closes the file handle on each way out of Get, including the early returns in its loop.
struct InternetHandle {
    HINTERNET h = nullptr;
    ~InternetHandle() {
        if (h) ::InternetCloseHandle(h);
    }
};

template <std::size_t N>
std::wstring Text(const char (&field)[N]) {
    return win::FromAnsi(std::span<const char>(field, strnlen(field, N)));
}

}  // namespace

FtpSession::~FtpSession() {
    Abort();
}

bool FtpSession::Open(const UpdateServerDescriptor& server) noexcept {
    try {
        std::unique_lock lock(mutex_);
        // A session is opened once: aborted_ is not reset, and a failed login leaves internet_
        // set, so trying again takes a new session.
        if (aborted_ || internet_) return false;
        internet_ = ::InternetOpenW(L"Ombrix update", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        if (!internet_) return false;
        DWORD timeout = kTimeoutMs;
        ::InternetSetOptionW(internet_, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        ::InternetSetOptionW(internet_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        ::InternetSetOptionW(internet_, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
        const std::wstring host = Text(server.host);
        // The range is tested before the cast to the 16-bit INTERNET_PORT, which would turn 65557
        // into 21.
        if (host.empty() || server.port <= 0 || server.port > 65535) return false;
        std::wstring user = Text(server.userName);
        std::wstring password = Text(server.password);
        // The login may take a while; Abort closes the internet handle meanwhile, which ends it.
        HINTERNET internet = internet_;
        lock.unlock();
        HINTERNET connection =
            ::InternetConnectW(internet, host.c_str(), static_cast<INTERNET_PORT>(server.port), user.c_str(),
                               password.c_str(), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
        SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
        lock.lock();
        if (!connection) return false;
        // An Abort during the login found connection_ still null and could not close this handle,
        // so it is closed here.
        if (aborted_) {
            ::InternetCloseHandle(connection);
            return false;
        }
        connection_ = connection;
        return true;
    } catch (...) {
        return false;
    }
}

HINTERNET FtpSession::Connection() noexcept {
    std::lock_guard lock(mutex_);
    return aborted_ ? nullptr : connection_;
}

std::optional<std::vector<std::uint8_t>> FtpSession::Get(const std::string& path, std::size_t maxBytes,
                                                         const std::function<void(std::size_t)>& progress) {
    HINTERNET connection = Connection();
    if (!connection) return std::nullopt;
    const std::wstring name = win::FromAnsi(std::span<const char>(path.data(), path.size()));
    // Binary transfer keeps the bytes as they are; converted line ends would break the signature
    // and the hashes computed over them.
    InternetHandle file{::FtpOpenFileW(connection, name.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0)};
    if (!file.h) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[kChunk];
    for (;;) {
        if (aborted_) return std::nullopt;
        DWORD read = 0;
        if (!::InternetReadFile(file.h, chunk, kChunk, &read)) return std::nullopt;
        // A successful read of zero bytes is the end of the file. An empty file therefore gives an
        // empty vector, not nullopt.
        if (read == 0) break;
        // Tested before the bytes are added, so the buffer does not grow past the limit: with a
        // limit of 2048, a file of 2048 bytes passes and one of 2049 gives nothing.
        if (bytes.size() + read > maxBytes) return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (progress) progress(bytes.size());
    }
    if (aborted_) return std::nullopt;
    return bytes;
}

// May be called repeatedly, as Stop, the worker's end and the destructor do: the exchange leaves
// null behind, so each handle is closed once.
void FtpSession::Abort() noexcept {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    if (connection_) ::InternetCloseHandle(std::exchange(connection_, nullptr));
    if (internet_) ::InternetCloseHandle(std::exchange(internet_, nullptr));
}

}  // namespace updater
