/*
 * Runs an update in two separate pieces of work, a check and then a download, each on a worker
 * thread with its own FTP session. Check and Start both stop whatever runs, fill a Job and hand it
 * to Launch, whose worker enters RunCheck or RunDownload. A check that finds something newer
 * leaves a copy of its Job in checked_, which Start copies for the download and a finished
 * installation clears. Results leave through Report and Progress, which call the callback under
 * callMutex_, while mutex_ covers the worker, the session and checked_. Code holding mutex_ must
 * not take callMutex_, since a callback may call Stop, which takes them in the opposite order.
 */
#include "updater/engine.h"

#include <windows.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "updater/signature.h"
#include "win/text.h"

namespace updater {

namespace {

// Cuts the text to N - 1 bytes, so the last zero written by memset stays as the terminator: 70
// characters put in a 64-byte field keep the first 63.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) noexcept {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Reads no further than N bytes, so a field filled without a terminator is taken whole. The view
// points into the field and must not outlive it.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) noexcept {
    return std::string_view(field, strnlen(field, N));
}

// An empty result stands for every way of having no key, and RunCheck passes it on to
// VerifySignature. Without the test for an empty folder the path would become "\Ombrix.ini", in
// the root of the current drive.
std::string PublicKey(const std::wstring& folder) {
    if (folder.empty()) return {};
    const std::wstring path = folder + L"\\" + kSettingsFile;
    std::vector<wchar_t> value(8192);
    const DWORD length = ::GetPrivateProfileStringW(kSettingsSection, kPublicKeyName, L"", value.data(),
                                                    static_cast<DWORD>(value.size()), path.c_str());
    // A value that filled the buffer was cut: no key.
    if (length == 0 || length >= value.size() - 1) return {};
    return win::ToAnsi(std::wstring_view(value.data(), length));
}

std::wstring Wide(std::string_view text) {
    return win::FromAnsi(std::span<const char>(text.data(), text.size()));
}

// The server's path of a file of the manifest: its name with forward slashes.
std::string ServerPath(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Writes in pieces of at most 1 MiB, so 2.5 MiB takes three writes, and treats a short write as a
// failure. Empty content skips the loop and leaves an empty file. The flush comes before success
// is returned, because InstallFiles then renames this file over the installed name.
bool WriteWhole(const std::wstring& path, const std::vector<std::uint8_t>& bytes) noexcept {
    win::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        if (!::WriteFile(file.Get(), bytes.data() + at, chunk, &wrote, nullptr) || wrote != chunk) return false;
        at += wrote;
    }
    return ::FlushFileBuffers(file.Get()) != FALSE;
}

// Makes the folders of `name` inside `folder` that are missing.
bool MakeParents(const std::wstring& folder, const std::string& name) {
    // Only parts followed by a backslash become folders: "a\b\c.dll" makes "a", then "a\b". The
    // name must already use backslashes, as SafeRelativeName returns it; a forward slash would not
    // be seen here.
    std::size_t at = 0;
    while ((at = name.find('\\', at)) != std::string::npos) {
        const std::wstring parent = folder + L"\\" + Wide(std::string_view(name).substr(0, at));
        if (!::CreateDirectoryW(parent.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
        ++at;
    }
    return true;
}

bool Exists(const std::wstring& path) noexcept {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Works in two passes, so that running out of disk space or failing to create a folder shows up
// while the installed files are still untouched. The bytes behind each StagedFile must stay alive
// for the whole call, and `failed` is set only when the result is false.
bool InstallFiles(const std::wstring& folder, const std::vector<StagedFile>& files, std::string& failed) {
    struct Step {
        std::wstring target, staged, old;
        bool hadOld = false, moved = false;
    };
    std::vector<Step> steps;
    auto discard = [&steps] {
        for (const Step& s : steps)
            ::DeleteFileW(s.staged.c_str());
    };
    // Everything written beside its destination first.
    for (const StagedFile& f : files) {
        Step s;
        s.target = folder + L"\\" + Wide(f.name);
        s.staged = s.target + kStagedSuffix;
        s.old = s.target + kOldSuffix;
        // An old file an earlier update could not delete, since it was loaded then.
        ::DeleteFileW(s.old.c_str());
        // Recorded before the write, so that discard also deletes a staged file that was only
        // partly written.
        steps.push_back(s);
        if (!MakeParents(folder, f.name) || !WriteWhole(s.staged, *f.bytes)) {
            failed = f.name;
            discard();
            return false;
        }
    }
    // Then moved into place, the old file aside; a failure puts back what was moved.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        // Remembered because the undo depends on it: a target that replaced something gets its old
        // file back, one that is new is deleted.
        s.hadOld = Exists(s.target);
        bool ok = !s.hadOld || ::MoveFileExW(s.target.c_str(), s.old.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (ok) {
            ok = ::MoveFileExW(s.staged.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
            // This step puts its own old file back here, since the loop below covers only the
            // steps before it: a failure at i = 2 undoes steps 0 and 1.
            if (!ok && s.hadOld) ::MoveFileExW(s.old.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        if (!ok) {
            failed = files[i].name;
            for (std::size_t j = 0; j < i; ++j) {
                Step& back = steps[j];
                if (back.hadOld)
                    ::MoveFileExW(back.old.c_str(), back.target.c_str(), MOVEFILE_REPLACE_EXISTING);
                else
                    ::DeleteFileW(back.target.c_str());
            }
            discard();
            return false;
        }
        s.moved = true;
    }
    for (const Step& s : steps)
        if (s.hadOld) ::DeleteFileW(s.old.c_str());  // a loaded one stays until the next update
    return true;
}

// True means only that the worker started; the outcome arrives through the callback. The earlier
// result is dropped before the launch, so a Start after a failed check can't install what an older
// check had found.
bool Updater::Check(const UpdateServerDescriptor& server, const std::wstring& installFolder,
                    const OnlineUpdateRequest& request) {
    Stop();
    auto job = std::make_unique<Job>();
    job->server = server;
    job->folder = installFolder;
    job->request = request;
    {
        std::lock_guard calls(callMutex_);
        job->callback = callback_;
    }
    {
        std::lock_guard lock(mutex_);
        checked_.reset();
    }
    return Launch(std::move(job), false);
}

// A null `checked` accepts whatever the last check found. Otherwise the versions must agree: a
// report for 8204 does not start the download once checked_ holds 8205. The Job is copied, not
// moved, so a failed download can be started again without a new check.
bool Updater::Start(const UpdateReport* checked) {
    Stop();
    std::unique_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        // The viewer hands back the report of the check it shows: a newer check replaced it.
        if (checked_ &&
            (!checked || (checked->size == sizeof(UpdateReport) && checked->version == checked_->manifest->version))) {
            job = std::make_unique<Job>(*checked_);
        }
    }
    // Without such a check the worker only says so.
    const bool found = job != nullptr;
    if (!job) job = std::make_unique<Job>();
    {
        std::lock_guard calls(callMutex_);
        job->callback = callback_;
    }
    return Launch(std::move(job), true) && found;
}

// Expects Stop to have run before it. The worker's function shares ownership of the job and the
// session, so both outlive a reset of session_ or a detached thread.
bool Updater::Launch(std::unique_ptr<Job> job, bool download) {
    // Held until session_ is set, so a Stop arriving meanwhile waits and then finds both the
    // worker and the session it has to abort.
    std::lock_guard lock(mutex_);
    // Another caller's work started since this one stopped what ran: it keeps its worker and session.
    if (worker_.Joinable()) return false;
    // The preceding Stop left this true; unless it is cleared before the worker starts, Report and
    // Progress would drop everything.
    stopping_ = false;
    auto session = std::make_shared<FtpSession>();
    std::shared_ptr<Job> shared(std::move(job));
    if (!worker_.Start([this, shared, session, download] {
            if (download)
                RunDownload(*shared, *session);
            else
                RunCheck(*shared, *session);
            session->Abort();  // its handles go with the worker
        }))
        return false;
    session_ = session;  // only a started worker's: Stop aborts what runs
    return true;
}

void Updater::SetCallback(CKorUpdaterCallback* callback) noexcept {
    std::lock_guard calls(callMutex_);
    callback_ = callback;
}

void Updater::Stop() noexcept {
    // The worker is moved out and joined after mutex_ is released, because RunCheck and
    // RunDownload lock mutex_ to change checked_ and would otherwise wait for this thread while it
    // waits for them. Aborting the session first ends a network call the worker may be blocked in.
    win::Thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (session_) session_->Abort();
        session_.reset();
        worker = std::move(worker_);
    }
    if (!worker.Join()) worker.Detach();  // only when called from the worker itself
}

// Reports carry no manifest until the signature has been verified over the exact bytes received;
// parsing starts only after that. Each failure ends the run with one report that names the host,
// the file or the value concerned.
void Updater::RunCheck(Job& job, FtpSession& session) {
    const std::string host(Field(job.server.host));
    Manifest none;
    Progress(job, UpdatePhase::Checking, 0, none, 0);
    if (!session.Open(job.server)) return Report(job, UpdateState::Unreachable, nullptr, host);
    const auto text = session.Get(kManifestFile, kMaxManifestBytes);
    if (!text) return Report(job, UpdateState::BadManifest, nullptr, kManifestFile);
    const auto signature = session.Get(kSignatureFile, kMaxSignatureBytes);
    if (!signature) return Report(job, UpdateState::BadSignature, nullptr, kSignatureFile);
    switch (VerifySignature(PublicKey(job.folder), *text, *signature)) {
        case SignatureCheck::NoKey:
            return Report(job, UpdateState::NoKey, nullptr, {});
        case SignatureCheck::Invalid:
            return Report(job, UpdateState::BadSignature, nullptr, kSignatureFile);
        case SignatureCheck::Valid:
            break;
    }
    ParsedManifest parsed = ParseManifest(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (parsed.error == ManifestError::Malformed) return Report(job, UpdateState::BadManifest, nullptr, kManifestFile);
    if (parsed.error == ManifestError::UnsafePath)
        return Report(job, UpdateState::UnsafePath, &parsed.manifest, parsed.offending);
    // A request without a product name stands for "Ombrix". The comparison that follows is exact,
    // including upper and lower case.
    const std::string_view wanted =
        Field(job.request.productName).empty() ? std::string_view("Ombrix") : Field(job.request.productName);
    if (parsed.manifest.product != wanted)
        return Report(job, UpdateState::OtherProduct, &parsed.manifest, parsed.manifest.product);
    if (!OffersNewer(parsed.manifest, {job.request.controlVersion, job.request.serverFirmwareVersion}))
        return Report(job, UpdateState::UpToDate, &parsed.manifest, host);
    // Set before the Job is copied into checked_: Start reads the version through
    // checked_->manifest without testing it, and RunDownload needs the list of files.
    job.manifest = parsed.manifest;
    {
        std::lock_guard lock(mutex_);
        // Stop sets the flag under this same mutex, so a check it has ended stores no result
        // afterwards.
        if (stopping_) return;
        checked_ = std::make_unique<Job>(job);
    }
    Report(job, UpdateState::Available, &*job.manifest, host);
}

// Does not fetch the manifest again: it uses the one the check verified, whose hashes tie each
// downloaded file to that signature. The contents stay in memory until the last file has passed,
// so a bad one leaves the disk untouched.
void Updater::RunDownload(Job& job, FtpSession& session) {
    if (!job.manifest) return Report(job, UpdateState::NothingChecked, nullptr, {});
    const Manifest& manifest = *job.manifest;
    Progress(job, UpdatePhase::Downloading, 0, manifest, 0);
    if (!session.Open(job.server))
        return Report(job, UpdateState::Unreachable, &manifest, std::string(Field(job.server.host)));
    std::vector<std::vector<std::uint8_t>> contents;
    std::uint32_t done = 0;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const ManifestFile& f = manifest.files[i];
        const int index = static_cast<int>(i);
        // The listed size is also the read limit. For a file listed with 181248 bytes, Get gives
        // up on one byte more, and the size test below catches one byte less.
        auto bytes = session.Get(ServerPath(f.name), f.size, [&](std::size_t got) {
            Progress(job, UpdatePhase::Downloading, index, manifest, done + static_cast<std::uint32_t>(got));
        });
        if (stopping_) return;
        if (!bytes) return Report(job, UpdateState::BadDownload, &manifest, f.name);
        Progress(job, UpdatePhase::Verifying, index, manifest, done + static_cast<std::uint32_t>(bytes->size()));
        std::array<std::uint8_t, 32> hash{};
        if (bytes->size() != f.size || !Sha256(*bytes, hash) || hash != f.sha256)
            return Report(job, UpdateState::BadDownload, &manifest, f.name);
        done += f.size;
        contents.push_back(std::move(*bytes));
    }
    // The last look at the flag before the disk changes. InstallFiles does not read it, so a Stop
    // from another thread after this point waits until the files are in place or put back.
    if (stopping_) return;
    Progress(job, UpdatePhase::Installing, static_cast<int>(manifest.files.size()), manifest, done);
    // Built only now that `contents` has stopped growing: the entries point at its elements, which
    // a further push_back could move.
    std::vector<StagedFile> files;
    for (std::size_t i = 0; i < manifest.files.size(); ++i)
        files.push_back({manifest.files[i].name, &contents[i]});
    std::string failed;
    if (!InstallFiles(job.folder, files, failed)) return Report(job, UpdateState::WriteFailed, &manifest, failed);
    {
        std::lock_guard lock(mutex_);
        // With the result gone, another Start reports NothingChecked instead of installing the
        // same files again. A failed installation returns before this and keeps it.
        checked_.reset();
    }
    Report(job, UpdateState::Applied, &manifest, {}, static_cast<int>(files.size()));
}

// Drops the report when work is being stopped or the callback is no longer the one the job was
// started with. Without a manifest the version, counts and product stay zero. The structure lives
// on this stack, so the callback may use the pointer only during the call.
void Updater::Report(const Job& job, UpdateState state, const Manifest* manifest, const std::string& detail,
                     int installed) noexcept {
    std::lock_guard calls(callMutex_);
    if (stopping_ || !callback_ || callback_ != job.callback) return;
    CKorUpdaterCallback* callback = callback_;
    UpdateReport report{};
    report.size = sizeof report;
    report.state = state;
    if (manifest) {
        report.version = manifest->version;
        report.fileCount = static_cast<std::int32_t>(manifest->files.size());
        report.totalBytes = manifest->TotalBytes();
        Put(report.product, manifest->product);
    }
    report.installed = installed;
    Put(report.detail, detail);
    callback->OnReport(&report);
}

// The byte count runs over all files together: with files of 100 and 50 bytes and 20 bytes of the
// second read, the callback gets 120 of 150. The file index starts at 0 and equals the file count
// during installation.
void Updater::Progress(const Job& job, UpdatePhase phase, int file, const Manifest& manifest,
                       std::uint32_t done) noexcept {
    std::lock_guard calls(callMutex_);
    if (stopping_ || !callback_ || callback_ != job.callback) return;
    CKorUpdaterCallback* callback = callback_;
    UpdateProgress progress{};
    progress.size = sizeof progress;
    progress.phase = phase;
    progress.file = file;
    progress.fileCount = static_cast<std::int32_t>(manifest.files.size());
    progress.doneBytes = done;
    progress.totalBytes = manifest.TotalBytes();
    callback->OnProgress(&progress);
}

}  // namespace updater
