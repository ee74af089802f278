// KorUpdaterDll.dll: the online update of the control's installation. The viewer's update
// window asks for a check with the update server's descriptor; the library reads the server's
// manifest over FTP, checks its signature against the installation's public key, compares it with
// the control's request and reports what it found; a start downloads the files the manifest
// names, checks each against its size and SHA-256 and puts them in place.
//
// Binary contract, both sides built by the same 32-bit compiler: extern "C" __cdecl exports found
// by name; CKorUpdaterCallback is a table of operations in a fixed slot order (thiscall). The
// library calls the callback on a worker thread of its own, never after KorUpdt_Stop has returned
// and never while one of its locks is held. Check and start return at once; their outcome comes
// through slot 6 (UpdateReport) and their progress through slot 7 (UpdateProgress). Every record
// passed in is copied during the call.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the update library's interface is laid out for 32-bit code");

namespace updater {

inline constexpr wchar_t kLibraryFile[] = L"KorUpdaterDll.dll";

// Where the update server is and how to log in (the page's, or the installation's default).
#pragma pack(push, 1)
struct UpdateServerDescriptor {
    char host[128];  // zero-terminated
    std::int32_t port;
    std::int32_t addressKind;  // kAddressName: the host is a name to resolve before use
    char userName[128];
    char password[256];  // a secret: never logged or shown
};
#pragma pack(pop)
static_assert(sizeof(UpdateServerDescriptor) == 520);
static_assert(offsetof(UpdateServerDescriptor, port) == 128);
static_assert(offsetof(UpdateServerDescriptor, addressKind) == 132);
static_assert(offsetof(UpdateServerDescriptor, userName) == 136);
static_assert(offsetof(UpdateServerDescriptor, password) == 264);
inline constexpr std::int32_t kAddressName = 2;

// What is installed, as the page describes it with SetUpdateInfo. Texts are zero-terminated and
// cut at kRequestTextMax characters.
#pragma pack(push, 1)
struct OnlineUpdateRequest {
    std::int32_t valid;
    std::int32_t type;
    char productName[64];
    std::int32_t controlVersion;
    char name[64];
    std::uint8_t flag;
    char serverFirmware[64];
    std::uint8_t gap[3];  // unused, zero
    std::int32_t serverFirmwareVersion;
    std::uint8_t reserved[128];
};
#pragma pack(pop)
static_assert(sizeof(OnlineUpdateRequest) == 340);
static_assert(offsetof(OnlineUpdateRequest, productName) == 8);
static_assert(offsetof(OnlineUpdateRequest, controlVersion) == 72);
static_assert(offsetof(OnlineUpdateRequest, name) == 76);
static_assert(offsetof(OnlineUpdateRequest, flag) == 140);
static_assert(offsetof(OnlineUpdateRequest, serverFirmware) == 141);
static_assert(offsetof(OnlineUpdateRequest, serverFirmwareVersion) == 208);
static_assert(offsetof(OnlineUpdateRequest, reserved) == 212);
inline constexpr std::size_t kRequestTextMax = 63;

// The outcome of a check or of an update (slot 6; the viewer's VI_UPDATE_RESULT).
enum class UpdateState : std::int32_t {
    UpToDate = 0,        // the manifest offers nothing newer than the request's version
    Available = 1,       // newer files are offered: version, files and bytes say what
    Applied = 2,         // every file was downloaded, verified and put in place
    Unreachable = 3,     // the server could not be reached, or refused the login
    BadManifest = 4,     // no manifest, or one that can't be read
    BadSignature = 5,    // the manifest's signature does not verify: nothing is applied
    NoKey = 6,           // the installation names no public key: nothing is applied
    OtherProduct = 7,    // the manifest is for another product
    UnsafePath = 8,      // a file name points outside the install folder: nothing is applied
    BadDownload = 9,     // a file's size or SHA-256 differs from the manifest: nothing is applied
    WriteFailed = 10,    // a file could not be written or put in place
    Stopped = 11,        // the check or download was stopped
    NothingChecked = 12  // a start without a check that found an update
};

#pragma pack(push, 1)
struct UpdateReport {
    std::int32_t size;  // sizeof(UpdateReport)
    UpdateState state;
    std::int32_t version;  // the manifest's, 0 when none was read
    std::int32_t fileCount;
    std::uint32_t totalBytes;
    std::int32_t installed;  // files put in place (Applied), 0 otherwise
    char product[64];        // the manifest's product, zero-terminated
    char detail[128];        // the file or host concerned, zero-terminated; never a password
};
#pragma pack(pop)
static_assert(sizeof(UpdateReport) == 216);

// How far a download has come (slot 7; the viewer's VI_UPDATE_PROGRESS).
enum class UpdatePhase : std::int32_t { Checking = 0, Downloading = 1, Verifying = 2, Installing = 3 };

#pragma pack(push, 1)
struct UpdateProgress {
    std::int32_t size;  // sizeof(UpdateProgress)
    UpdatePhase phase;
    std::int32_t file;  // the file under way, from 0
    std::int32_t fileCount;
    std::uint32_t doneBytes;
    std::uint32_t totalBytes;  // 0 before the manifest is read
};
#pragma pack(pop)
static_assert(sizeof(UpdateProgress) == 24);

// The callback object the library reports through; slots in order, all empty in the base. Only
// slots 6 and 7 are called by this library. Slot 0 is the owner's destructor in the control's
// table; the library never destroys a callback object, so the slot is reserved here.
class CKorUpdaterCallback {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept {}
    /* 1 */ virtual void Reserved1(int) noexcept {}
    /* 2 */ virtual void Reserved2(int, int) noexcept {}
    /* 3 */ virtual void Reserved3(int, int, int) noexcept {}
    /* 4 */ virtual void Reserved4(int, int, int) noexcept {}
    /* 5 */ virtual void Reserved5(int, int, int) noexcept {}
    /* 6 */ virtual void OnReport(const void* /*data*/) noexcept {}    // an UpdateReport
    /* 7 */ virtual void OnProgress(const void* /*data*/) noexcept {}  // an UpdateProgress
    /* 8 */ virtual void Reserved8(int, int, int, int, int, int) noexcept {}
    /* 9 */ virtual void Reserved9(int, int, int) noexcept {}

  protected:
    ~CKorUpdaterCallback() = default;  // owned by the control
};

extern "C" {
// Starts a check on a worker; a check or download under way is stopped first. `installFolder` is
// the folder without a trailing backslash, as ANSI; `reserved` is 0. FALSE for a null argument.
using CheckUpdatesFn = int(__cdecl*)(const UpdateServerDescriptor* server, const char* installFolder, int reserved,
                                     const OnlineUpdateRequest* request);
// Starts downloading what the last check found; `data` is the report of that check (as handed to
// the viewer), or null. FALSE without such a check.
using StartUpdateFn = int(__cdecl*)(const void* data);
using SetLogFileFn = int(__cdecl*)(const char* path);
using SetCallbackFn = void(__cdecl*)(CKorUpdaterCallback* callback);
using GetMultiLangStrFn = const char*(__cdecl*)(int id);
// Ends a check or download and joins its worker: no callback runs after it returns.
using StopFn = void(__cdecl*)(int reserved);
using ReservedCallFn = int(__cdecl*)(int, void*);
}

inline constexpr char kCheckUpdatesName[] = "KorUpdt_CheckUpdates";
inline constexpr char kStartUpdateName[] = "KorUpdt_StartUpdate";
inline constexpr char kSetLogFileName[] = "KorUpdt_SetLogFile";
inline constexpr char kSetCallbackName[] = "KorUpdt_SetCallback";
inline constexpr char kGetMultiLangStrName[] = "KorUpdt_GetMultiLangStr";
inline constexpr char kStopName[] = "KorUpdt_Stop";
inline constexpr char kReservedCallName[] = "KorUpdt_ReservedCall";

}  // namespace updater
