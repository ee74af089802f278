// The firmware upgrade that the firmware page hands the client library with generic command 64
// (65 stops it): the request, and the status codes the library posts to the request's window
// (WM_FW_UPGRADE_STATUS, wParam the code) while it reads the image, logs in on a connection of its
// own and sends the image. Little-endian, packed as laid out here.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the firmware request holds a 32-bit window handle");

namespace streamclient {

// Texts are ANSI, NUL-terminated and cut to fit their field. The password is a secret: the
// library uses it for the login's proof only, and the caller clears the request once it is sent.
struct FirmwareUpgradeRequest {
    char host[256];      // the server's host
    char path[256];      // the image file's full path
    char fileName[256];  // the file name, without folder
    std::int32_t commandPort;
    HWND window;  // receives the progress and status messages
    char user[32];
    char password[32];
    std::int32_t reserved[2];  // 0
};
static_assert(sizeof(FirmwareUpgradeRequest) == 848);
static_assert(offsetof(FirmwareUpgradeRequest, commandPort) == 768);
static_assert(offsetof(FirmwareUpgradeRequest, window) == 772);
static_assert(offsetof(FirmwareUpgradeRequest, user) == 776);
static_assert(offsetof(FirmwareUpgradeRequest, password) == 808);

// What WM_FW_UPGRADE_STATUS reports; the page shows a line for most.
enum class FirmwareStatus : int {
    CannotConnect = 0,
    Uploading = 1,      // logged in; the image goes now
    OpenFileError = 2,  // the image file could not be opened or read
    MemoryError = 3,    // no memory for the image
    ServerClosed = 4,
    BytesSent = 5,     // lParam: the bytes of the image sent so far
    Finished = 8,      // the server has the whole image, checked
    Total = 9,         // lParam: the image's size in bytes, before the first BytesSent
    FormatError = 10,  // not a firmware image: nothing was sent
    LoginRefused = 11,
    Failed = 13,        // the server refused the image
    Disconnected = 15,  // the connection was lost part-way: the server keeps what it had
};

}  // namespace streamclient
