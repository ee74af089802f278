// The library's one updater: a check or a download runs on a worker of its own, reports through
// the callback and changes nothing installed unless every file arrived whole and the manifest's
// signature verified against the installation's public key.
//
// Applying: every file is downloaded and checked first; each is then written beside its
// destination and only when all are down are they moved into place, the old file of each moved
// aside first (a loaded library can be renamed, not overwritten). A failed move puts back what
// was moved; the old files are deleted afterwards, or, when still loaded, at the next update.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/updater.h"
#include "updater/ftp.h"
#include "updater/manifest.h"
#include "win/locks.h"
#include "win/thread.h"

namespace updater {

// The installation's settings file and the key of the manifest's signature in it.
inline constexpr wchar_t kSettingsFile[] = L"Ombrix.ini";
inline constexpr wchar_t kSettingsSection[] = L"Update";
inline constexpr wchar_t kPublicKeyName[] = L"PublicKey";
// The suffixes of the files written beside a destination.
inline constexpr wchar_t kStagedSuffix[] = L".update-new";
inline constexpr wchar_t kOldSuffix[] = L".update-old";

class Updater {
  public:
    Updater() = default;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;
    ~Updater() { Stop(); }

    // The callback of the work asked for from here on. Work under way keeps reporting only while
    // its own callback is the library's; a call in progress is waited for (unless made from the
    // callback itself), so the callback replaced may be deleted once this returns.
    void SetCallback(CKorUpdaterCallback* callback) noexcept;
    bool Check(const UpdateServerDescriptor& server, const std::wstring& installFolder,
               const OnlineUpdateRequest& request);
    bool Start(const UpdateReport* checked);
    // Ends the work under way and waits for its worker; no callback runs after this returns,
    // unless it is called from the callback itself.
    void Stop() noexcept;

  private:
    struct Job {
        Job() = default;
        Job(const Job&) = default;
        Job& operator=(const Job&) = delete;
        ~Job() { SecureZeroMemory(&server, sizeof server); }  // it holds the account's password

        UpdateServerDescriptor server{};
        std::wstring folder;
        OnlineUpdateRequest request{};
        std::optional<Manifest> manifest;         // for a download: what the check found
        CKorUpdaterCallback* callback = nullptr;  // the one registered when the work was asked for
    };
    bool Launch(std::unique_ptr<Job> job, bool download);
    void RunCheck(Job& job, FtpSession& session);
    void RunDownload(Job& job, FtpSession& session);
    void Report(const Job& job, UpdateState state, const Manifest* manifest, const std::string& detail,
                int installed = 0) noexcept;
    void Progress(const Job& job, UpdatePhase phase, int file, const Manifest& manifest, std::uint32_t done) noexcept;

    win::RecursiveMutex callMutex_;  // the callback and every call into it
    CKorUpdaterCallback* callback_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // the worker, the session and what the last check found
    win::Thread worker_;
    std::shared_ptr<FtpSession> session_;
    std::unique_ptr<Job> checked_;  // the last check that found an update
};

// Puts `files` (downloaded and verified, as name and bytes) into `folder`; false, with nothing
// installed changed, when any could not be written or moved.
struct StagedFile {
    std::string name;
    const std::vector<std::uint8_t>* bytes;
};
bool InstallFiles(const std::wstring& folder, const std::vector<StagedFile>& files, std::string& failed);

}  // namespace updater
