// What a connection to a server is opened with: the address, ports and account that the page
// set, in two copies (the current one as given, the alternate one with the address reduced to
// its host), the camera to open, the kind of server, and the state of the login.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/streamclient.h"

namespace core {

// Handed to the client library's LAN-mode operation.
enum class BandwidthMode : int32_t { Lan = 0, Other = 1 };

// "LAN" in any letter case is the local network; any other text, also an empty one, is not.
BandwidthMode BandwidthModeOf(std::wstring_view bandWidth);

enum class DeviceMode : int32_t { Server = 0, Device = 1 };

struct DeviceKind {
    DeviceMode mode = DeviceMode::Server;
    int32_t type = -1;  // -1 in server mode; otherwise the device's product kind
    bool operator==(const DeviceKind&) const = default;
};

// The device kind that a SvrType property value names; nothing for values that leave the kind
// as it is (6000 among them: a probe of the server settles it at connect).
std::optional<DeviceKind> DeviceKindOf(int32_t svrType);

// The address reduced to its host: "file:///" anywhere means this machine; "scheme://host:port/path"
// gives "host"; text without "://" is already a host.
std::wstring StripUrl(std::wstring_view address);

enum class CameraList : int32_t { First = 0, Second = 1 };

struct ServerAccount {
    std::wstring host;
    int32_t commandPort = 0;
    int32_t dataPort = 0;
    std::wstring userName;
    std::wstring password;
    streamclient::LoginGuid guid{};  // all zero when none was given
};

struct ConnectionSettings {
    // The user name and password of both copies start as the guest account word of the
    // installation (InstallSettings::guestAccount).
    explicit ConnectionSettings(std::wstring_view guestAccount = kDefaultGuestAccount);

    // Takes the loaded properties over into both copies.
    void Assign(std::wstring_view address, int32_t commandPort, int32_t dataPort, int32_t audioDataPort,
                std::wstring_view userName, std::wstring_view password);

    // What a put of the matching property changes. After a switch of servers through the server
    // list, the address and the command port belong to the chosen server, and the properties no
    // longer move them.
    void ApplyAddress(std::wstring_view address);
    void ApplyCommandPort(int32_t port);
    void ApplyDataPort(int32_t port);
    void ApplyAudioPort(int32_t port);
    // Any put of the account, the same one too, ends what the word verification vouched for.
    void ApplyUserName(std::wstring_view userName);
    // Any put of the password also asks for a new login.
    void ApplyPassword(std::wstring_view password);
    // DefaultCam is 1-based; the camera opened is 0-based, from the first list.
    void SelectDefaultCamera(int16_t defaultCam);

    ServerAccount current;
    ServerAccount alternate;
    int32_t audioPort = 0;
    std::wstring serverDisplayName;  // the reduced address, shown to the user

    int16_t camera = 0;
    CameraList cameraList = CameraList::First;

    BandwidthMode bandwidth = BandwidthMode::Lan;
    DeviceKind device;

    // The state of the login.
    bool loggedIn = false;
    bool verificationRequired = false;  // the server asked for word verification
    bool verifiedLogin = false;         // the login went through it
    bool serverSwitched = false;        // the user chose another server from the server list
};

}  // namespace core
