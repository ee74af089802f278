// The library's two exports.
#include "platform/remotelog.h"
#include "remotelog/log_window.h"

namespace remotelog {

extern "C" {

RemoteLogQuery* __cdecl ReLQ_Create() noexcept {
    try {
        return new LogQuery();  // owned by the caller until ReLQ_Destroy
    } catch (...) {
        return nullptr;
    }
}

void __cdecl ReLQ_Destroy(RemoteLogQuery* query) noexcept {
    delete static_cast<LogQuery*>(query);
}

}  // extern "C"

}  // namespace remotelog
