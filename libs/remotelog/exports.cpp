// The library's two exports.
#include "platform/remotelog.h"
#include "remotelog/log_window.h"
#include "win/window.h"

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
    // The system keeps a library's window classes past its unload: the class, once no window of it
    // is left, goes with the last query, so that a library loaded again registers its own.
    win::UnregisterWindowClasses();
}

}  // extern "C"

}  // namespace remotelog
