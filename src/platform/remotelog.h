// KrRemoteLogQuery.dll: the log query of display mode 12. A child window of the control that lists
// the server's event log: it asks for entries through the control's callback object, which sends
// them on as server commands, and is handed the entries when they come back as server data.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - The two exports are extern "C" and __cdecl, found by name at run time. The control loads the
//   library from the client library's folder; without it or one of the exports, mode 12 shows no
//   log window and every notification is skipped.
// - RemoteLogQuery and CKrReLogQueryCallBack are tables of operations in a fixed slot order (the
//   compiler's default member convention, thiscall). Slot 0 of each is reserved and never called.
//   The query belongs to the library and is freed only by ReLQ_Destroy; the callback belongs to the
//   control and outlives the query.
// - Nothing is thrown across the boundary.
//
// Threads, what the control may rely on:
// - Init, Uninit, SetCallBack, SetParent and the Notify kinds 0 and 1 come on the thread that owns
//   the parent window (the control's user-interface thread); Notify kind 3 comes on the client
//   library's thread. The control makes every call under one lock of its own, so no two overlap.
// - Notify never calls the callback: a request the library makes in answer to a notification goes
//   out later from its window's thread, holding no lock of the control's. The record of kind 3 is
//   copied during the call.
// - Uninit destroys the window (on its thread); no callback follows it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/streamclient.h"

static_assert(sizeof(void*) == 4, "the log query's interface is laid out for 32-bit code");

namespace remotelog {

inline constexpr wchar_t kLibraryFile[] = L"KrRemoteLogQuery.dll";

// Notify's kinds.
enum NotifyKind : int {
    kNotifyPlace = 0,       // value 0; data: a RECT {0, 0, width, height} in the parent's client area
    kNotifyLogin = 1,       // value 1 after a successful login, 0 after a failed one; data null
    kNotifyServerData = 3,  // value 0; data: the streamclient::LogQueryRecord of OnServerData
};

// OnResult's types: a request for the server, `data` a 16-byte wire::LogQuery block and `value` its
// length. The control sends type 2 as command 174 (camera 0) and type 4 as command 175 (the
// current camera).
enum ResultType : int {
    kResultQuery = 2,
    kResultQueryCamera = 4,
};

class CKrReLogQueryCallBack {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept = 0;
    // The control answers TRUE; what the server makes of the request comes back as server data.
    /* 1 */ virtual BOOL OnResult(int type, int value, void* data) noexcept = 0;

  protected:
    ~CKrReLogQueryCallBack() = default;
};

class RemoteLogQuery {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept = 0;
    /* 1 */ virtual BOOL Init() noexcept = 0;
    /* 2 */ virtual void Uninit() noexcept = 0;
    /* 3 */ virtual void SetCallBack(CKrReLogQueryCallBack* callback) noexcept = 0;
    // The window is made as a child of `parent` (`child` 1) or as its owned pop-up (0).
    /* 4 */ virtual BOOL SetParent(HWND parent, int child) noexcept = 0;
    /* 5 */ virtual BOOL Notify(int kind, int value, const void* data) noexcept = 0;

  protected:
    ~RemoteLogQuery() = default;
};

extern "C" {
RemoteLogQuery* __cdecl ReLQ_Create() noexcept;
void __cdecl ReLQ_Destroy(RemoteLogQuery* query) noexcept;
}

// The log window's class, and the ids of its parts (for tests that read it).
inline constexpr wchar_t kWindowClass[] = L"OmbrixRemoteLog";
inline constexpr int kListId = 101;
inline constexpr int kStatusId = 102;
inline constexpr int kRefreshId = 103;
inline constexpr int kCameraId = 104;

}  // namespace remotelog
