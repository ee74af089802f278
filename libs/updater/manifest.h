// The update server's manifest: a short text, signed as a whole, that names the product, its
// version and each file of the installation it replaces.
//
//   product Ombrix
//   version 8204
//   firmware 7100                          (optional: offered also to servers below this firmware)
//   file ViewPane.dll 181248 0f3c...e1     (name relative to the install folder, bytes, SHA-256)
//
// One entry a line, fields separated by single spaces, lines by LF or CR LF; '#' starts a comment
// line. The signature lies beside it on the server (kSignatureFile): RSA PKCS #1 v1.5 over the
// manifest's bytes with SHA-256, in the usual big-endian order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

inline constexpr char kManifestFile[] = "update.txt";
inline constexpr char kSignatureFile[] = "update.sig";
// Bounds on what is read from the server, before anything is trusted.
inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;
inline constexpr std::size_t kMaxSignatureBytes = 2048;
inline constexpr std::size_t kMaxFiles = 64;
inline constexpr std::uint32_t kMaxFileBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxNameLength = 120;

struct ManifestFile {
    std::string name;  // relative, with backslashes
    std::uint32_t size = 0;
    std::array<std::uint8_t, 32> sha256{};
};

struct Manifest {
    std::string product;
    std::int32_t version = 0;
    std::int32_t firmware = 0;  // 0: the update is for the control alone
    std::vector<ManifestFile> files;
    std::uint32_t TotalBytes() const noexcept;
};

enum class ManifestError { None, Malformed, UnsafePath };

struct ParsedManifest {
    ManifestError error = ManifestError::None;
    Manifest manifest;
    std::string offending;  // the unsafe name, for the report
};

// Whether the manifest offers something newer than what the request describes: a version above
// the control's, or a firmware above the server's.
struct OnlineUpdateRequestView {
    std::int32_t controlVersion;
    std::int32_t serverFirmwareVersion;
};
bool OffersNewer(const Manifest& manifest, OnlineUpdateRequestView installed) noexcept;

// Reads a manifest. A file name that could point outside the install folder (absolute, with a
// drive, "." or ".." as a part, a character outside letters, digits and "._-", or a name a
// device has) makes the whole manifest unsafe.
ParsedManifest ParseManifest(std::string_view text);

// A name of a file inside the install folder: relative, parts of letters, digits, '.', '_' and
// '-' joined by '/' or '\', none of them "." or ".." or a device's name. The result uses '\'.
std::optional<std::string> SafeRelativeName(std::string_view name);

}  // namespace updater
