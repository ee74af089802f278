#include "link/account_requests.h"

#include <cstring>
#include <optional>
#include <string>

#include "link/address.h"
#include "login/scramble.h"
#include "win/text.h"

namespace link {

namespace {

// A field's text, when its zero byte lies within the field.
std::optional<std::string> FieldText(std::span<const char> field) {
    const void* end = std::memchr(field.data(), '\0', field.size());
    if (!end) return std::nullopt;
    return std::string(field.data(), static_cast<const char*>(end));
}

std::optional<uint16_t> PortOf(int32_t value) {
    if (value < 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string Scrambled(const std::string& ansi) {
    return win::ToAnsi(login::ScrambleCredential(win::FromAnsi(ansi)));
}

}  // namespace

bool AccountRequests::RunPasswordProcess(Mode mode, const AccountRequestRecord& record) {
    std::optional<std::string> address = FieldText(record.address);
    std::optional<std::string> user = FieldText(record.user);
    std::optional<uint16_t> commandPort = PortOf(record.commandPort);
    std::optional<uint16_t> dataPort = PortOf(record.dataPort);
    if (!address || !user || !commandPort || !dataPort) return false;

    login::AccountChange change;
    if (mode == Mode::Change) {
        std::optional<std::string> password = FieldText(record.password);
        std::optional<std::string> third = FieldText(record.thirdText);
        std::optional<std::string> newPassword = FieldText(record.newPassword);
        std::optional<std::string> newHint = FieldText(record.newHint);
        if (!password || !third || !newPassword || !newHint) return false;
        change = {.user = *user,
                  .scrambledPassword = Scrambled(*password),
                  .thirdText = *third,
                  .newPassword = *newPassword,
                  .newHint = *newHint,
                  .option = record.option};
    }

    // The previous worker's threads are stopped before the new one starts.
    worker_.reset();
    worker_ = std::make_unique<login::CPwdProcess>();
    // The window is the host's, carried in the record as its 32-bit value.
    auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.window));
    worker_->SetServer(ResolveHost(win::FromAnsi(*address), kLookupTimeoutMs), *commandPort, *dataPort, nullptr,
                       window);
    switch (mode) {
        case Mode::Change:
            worker_->StartChange(std::move(change));
            break;
        case Mode::Hint:
            worker_->StartQuery(Scrambled(*user));
            break;
    }
    return true;
}

bool AccountRequests::CopyHint(void* out) const {
    if (!worker_ || !out) return false;
    login::HintText hint = worker_->Hint();
    size_t length = ::strnlen(hint.data(), hint.size() - 1);
    std::memcpy(out, hint.data(), length);
    static_cast<char*>(out)[length] = '\0';
    return true;
}

}  // namespace link
