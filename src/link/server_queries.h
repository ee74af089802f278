// GetInfo, the query twin of SetInfo: most codes ask the server for a block, which the client
// library writes into the caller's buffer before it returns; a few answer from the control's own
// state. On top of it sit the rights checks that the features make before they act, and the
// dispatch getters of server state. Everything runs on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/busy_notice.h"
#include "core/client_library.h"
#include "core/server_information.h"
#include "link/account_requests.h"
#include "link/info_table.h"
#include "link/link_view.h"
#include "win/com.h"
#include "win/dispatch.h"

namespace link {

class ServerQueries {
  public:
    struct Setup {
        const core::ClientObject& client;
        core::BusyNotice& busy;
        const LinkView& link;
        std::function<bool()> untrustedCaller;          // the container asked for a control safe for untrusted callers
        const AccountRequests* accounts = nullptr;      // the account worker's hint (85)
        core::ServerInformation* serverInfo = nullptr;  // the login's server description
    };

    explicit ServerQueries(Setup setup) : s_(std::move(setup)) {}
    ServerQueries(const ServerQueries&) = delete;
    ServerQueries& operator=(const ServerQueries&) = delete;

    // The dispatch method. For a caller the container marked untrusted, the codes that write into
    // the caller's memory do nothing and report failure.
    win::Variant GetInfo(int32_t code, int32_t index, const std::wstring& text, const win::dispatch::RawVariant& v);

    // The control's own callers: the server's block of `code` into `reply`, routed as GetInfo
    // routes it. False when the code asks for no block, there is no client object or the library
    // refused.
    bool Query(InfoCode code, int32_t index, void* reply);

    // Rights of the user on link `index`: the rights word masked (0 when the server's guard words
    // say the word does not count, or it could not be read).
    uint32_t HasRight(int32_t index, uint32_t mask);
    // Bits of the control link's rights word, without the guard test.
    bool HasRightBit12();
    bool HasRightBit14();
    // Local recording of the stream: always in device mode, else by the extra rights word.
    bool HasRecordRight();

    // Dispatch getters; -1 where the server is too old (or did not answer whether it records,
    // monitors or runs its schedule), 0 where a right is missing.
    int32_t GetCamAttribute(int32_t iCmd, int32_t reserved);
    int32_t GetSVRRecordStatus(int32_t camera);
    int32_t GetSVRScheduleStatus();
    int32_t GetSVRIOMonitorStatus();
    int32_t GetRemotControlPrev(int32_t iCmd, int32_t reserved);
    int32_t IOGetRemoteConfigPrev(int32_t index, int32_t iCmd, int32_t reserved);

    // The client library delivers one frame in n + 1; FALSE without a client object.
    bool SkipVideoFrame(int32_t n);
    // Defog (type 1) or the stabilizer (type 2) of a camera on or off: for users with right bit 12,
    // on servers from version 8200. The library's result; 0 when it is not asked.
    int32_t SetSVRImageProcess(int32_t index, int32_t camera, int32_t enable, int32_t type, int32_t reserved);
    static constexpr int32_t kImageProcessVersion = 8200;

  private:
    bool Send(int32_t index, int32_t camera, InfoCode code, void* reply, bool busy);
    bool Untrusted() const { return s_.untrustedCaller && s_.untrustedCaller(); }
    bool HasControlLink() const { return s_.link.HasControlLink(); }
    uint32_t RightsWord(int32_t index, bool* read);
    int32_t StateQuery(InfoCode code);

    Setup s_;
};

}  // namespace link
