#include "firmware_upload.h"

#include <algorithm>
#include <new>

#include "win/handle.h"
#include "win/text.h"
#include "wire/firmware.h"
#include "wire/sha256.h"

namespace streamclient {

namespace {

// A request's text field up to its first zero, or the whole field when it has none.
template <std::size_t N>
std::wstring FieldText(const char (&field)[N]) {
    return win::FromAnsi(std::span<const char>(field, N));
}

}  // namespace

FirmwareUpload::FirmwareUpload(const FirmwareUpgradeRequest& request, std::uint32_t helloFlags)
    : path_(FieldText(request.path)), window_(request.window) {
    target_.host = FieldText(request.host);
    if (request.commandPort > 0 && request.commandPort <= 0xFFFF)
        target_.commandPort = static_cast<std::uint16_t>(request.commandPort);
    target_.user = win::ToUtf8(FieldText(request.user));
    target_.password = win::ToUtf8(FieldText(request.password));
    target_.helloFlags = helloFlags;
    quiet_.Stop();
    link_ = std::make_unique<Link>(wire::LinkType::Control, -1, target_, quiet_);
    // The link keeps its own copy for the proof; this one is not needed again.
    std::fill(target_.password.begin(), target_.password.end(), '\0');
}

FirmwareUpload::~FirmwareUpload() {
    Stop();
}

bool FirmwareUpload::Start() noexcept {
    if (target_.host.empty() || target_.commandPort == 0 || path_.empty() || !::IsWindow(window_)) return false;
    try {
        thread_ = std::thread([this] { Run(); });
        return true;
    } catch (...) {
        return false;
    }
}

void FirmwareUpload::Stop() noexcept {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        link_->Stop();  // a call under way returns at once
    }
    if (thread_.joinable()) thread_.join();
}

bool FirmwareUpload::StartLink() {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    link_->Start();
    return true;
}

void FirmwareUpload::Run() noexcept {
    FirmwareStatus status = FirmwareStatus::Failed;
    try {
        status = Upload();
    } catch (const std::bad_alloc&) {
        status = FirmwareStatus::MemoryError;
    } catch (...) {
        status = FirmwareStatus::Failed;
    }
    {
        // Done with the server; under the lock, for Stop may be ending the link at the same time.
        std::lock_guard lock(mutex_);
        link_->Stop();
    }
    if (!Stopping()) {
        if (status == FirmwareStatus::Finished)
            ::PostMessageW(window_, kFirmwareProgressMessage, 0, kFirmwareLastStep * 1000 + 100);
        Post(status);
    }
    done_ = true;
}

void FirmwareUpload::Post(FirmwareStatus status, LPARAM value) const noexcept {
    ::PostMessageW(window_, kFirmwareStatusMessage, static_cast<WPARAM>(status), value);
}

std::optional<FirmwareStatus> FirmwareUpload::ReadImage(wire::Bytes& image) const {
    win::UniqueFile file(::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size)) return FirmwareStatus::OpenFileError;
    if (size.QuadPart < static_cast<LONGLONG>(wire::kFirmwareHeaderBytes) ||
        size.QuadPart > static_cast<LONGLONG>(wire::kMaxFirmwareBytes))
        return FirmwareStatus::FormatError;
    try {
        image.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return FirmwareStatus::MemoryError;
    }
    std::size_t read = 0;
    while (read < image.size()) {
        if (Stopping()) return FirmwareStatus::Failed;  // a stop never waits for the rest of the image
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(image.size() - read, 1 << 20));
        if (!::ReadFile(file.Get(), image.data() + read, want, &got, nullptr) || got == 0)
            return FirmwareStatus::OpenFileError;
        read += got;
    }
    if (!wire::ReadFirmwareHeader(image, image.size())) return FirmwareStatus::FormatError;
    return std::nullopt;
}

FirmwareStatus FirmwareUpload::Upload() {
    wire::Bytes image;
    if (std::optional<FirmwareStatus> refused = ReadImage(image)) return *refused;
    if (!StartLink()) return FirmwareStatus::Failed;  // stopped: nothing is posted

    // A request's outcome: the reply, or why there is none.
    constexpr FirmwareStatus lost = FirmwareStatus::Disconnected;
    auto call = [&](wire::Op op, std::int32_t arg, wire::Bytes data) -> std::optional<wire::ReplyStatus> {
        wire::Request request;
        request.op = op;
        request.args = {arg};
        request.data = std::move(data);
        std::optional<wire::Reply> reply = link_->Call(std::move(request), kReplyTimeoutMs + kConnectTimeoutMs);
        if (reply) return reply->status;
        return std::nullopt;
    };

    const wire::Sha256::Digest digest = wire::Sha256::Of(image);
    const std::optional<wire::ReplyStatus> begun = call(
        wire::Op::FirmwareBegin, static_cast<std::int32_t>(image.size()), wire::Bytes(digest.begin(), digest.end()));
    if (!begun) {
        // The link ends before its login with CannotConnect (or a version too old), after it with ServerClosed.
        switch (link_->EndReason().value_or(ClientStatus::ServerClosed)) {
            case ClientStatus::LoginRefused:
                return FirmwareStatus::LoginRefused;
            case ClientStatus::CannotConnect:
            case ClientStatus::VersionReport:
                return FirmwareStatus::CannotConnect;
            default:
                return lost;
        }
    }
    if (*begun != wire::ReplyStatus::Ok) return FirmwareStatus::Failed;
    Post(FirmwareStatus::Uploading);
    Post(FirmwareStatus::Total, static_cast<LPARAM>(image.size()));

    for (std::size_t sent = 0; sent < image.size();) {
        if (Stopping()) return FirmwareStatus::Failed;
        const std::size_t n = std::min(image.size() - sent, wire::kMaxFirmwareChunkBytes);
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(sent);
        const std::optional<wire::ReplyStatus> status =
            call(wire::Op::FirmwareChunk, static_cast<std::int32_t>(sent), wire::Bytes(first, first + n));
        if (!status) return lost;
        if (*status != wire::ReplyStatus::Ok) return FirmwareStatus::Failed;
        sent += n;
        Post(FirmwareStatus::BytesSent, static_cast<LPARAM>(sent));
    }
    const std::optional<wire::ReplyStatus> ended = call(wire::Op::FirmwareEnd, 0, {});
    if (!ended) return lost;
    return *ended == wire::ReplyStatus::Ok ? FirmwareStatus::Finished : FirmwareStatus::Failed;
}

}  // namespace streamclient
