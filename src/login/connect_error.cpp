#include "login/connect_error.h"

#include <cwchar>

namespace login {

namespace {

// A socket error outside the side channel's own codes.
constexpr int32_t kSocketError = 6;

}  // namespace

std::wstring GetConnectErrorText(const CClientException& error, bool serverMode, const win::TextLookup& text) {
    switch (error.code) {
        case client_error::kTransfer:
            return text(L"IDS_SERVERCLOSE");
        case client_error::kTooManyUsers: {
            std::wstring tooMany = text(L"IDS_TOMANYUSER");
            if (!serverMode) return tooMany;
            wchar_t limit[32];
            std::swprintf(limit, 32, L" (Max Users:%d)", static_cast<int>(static_cast<uint16_t>(error.value)));
            return tooMany + limit;
        }
        case client_error::kCannotConnect: {
            std::wstring cannot = text(L"IDS_CANTCNTSERVER");
            if (static_cast<uint16_t>(error.value) == static_cast<uint16_t>(client_error::kStreamHub))
                cannot += L" Server is StreamHub";
            return cannot;
        }
        case client_error::kInvalidVersion:
            return text(L"IDS_INVALIDVERSION");
        case client_error::kStopped:
            return text(L"IDS_STOP");
        case kSocketError:
            return L"Winsock Error";
        default:
            return {};
    }
}

}  // namespace login
