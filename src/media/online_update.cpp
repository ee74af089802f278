#include "media/online_update.h"

#include <cstring>

#include "win/library.h"
#include "win/text.h"

namespace media {

namespace {

using updater::UpdateServerDescriptor;

constexpr int32_t kDefaultPort = 21;

// The update library holds one callback for the whole process, and every control in it shares the
// library. Whose work the library does is the callback last registered: each control registers
// its own just before it asks for work, and stops the library or clears its callback only while
// the record still names its own. The lock makes registering and the call one step.
struct Registration {
    std::mutex lock;
    updater::CKorUpdaterCallback* current = nullptr;
};

Registration& TheRegistration() {
    static Registration registration;
    return registration;
}

// `text` into `field` zero-terminated; false, with the field unchanged, when it does not fit.
template <std::size_t N>
bool PutWhole(char (&field)[N], std::wstring_view text) {
    std::string ansi = win::ToAnsi(text);
    const bool fits = ansi.size() < N;
    if (fits) {
        std::memset(field, 0, N);
        std::memcpy(field, ansi.data(), ansi.size());
    }
    SecureZeroMemory(ansi.data(), ansi.size());
    return fits;
}

// `text` into `field` zero-terminated, cut at the field's last byte.
template <std::size_t N>
void PutCut(char (&field)[N], std::wstring_view text) {
    std::memset(field, 0, N);
    win::CopyAnsi(text, std::span<char>(field, N));
}

}  // namespace

std::optional<UpdaterEntries> LoadUpdaterLibrary(std::wstring_view folder) {
    win::Library library = win::Library::LoadFrom(folder, updater::kLibraryFile);
    if (!library) {
        ::OutputDebugStringA("@@@@ Load KorUpdaterDll.dll Fail\n");
        return std::nullopt;
    }
    UpdaterEntries e;
    e.checkUpdates = library.Find<updater::CheckUpdatesFn>(updater::kCheckUpdatesName);
    if (!e.checkUpdates) return std::nullopt;  // freed with `library`
    e.startUpdate = library.Find<updater::StartUpdateFn>(updater::kStartUpdateName);
    e.setLogFile = library.Find<updater::SetLogFileFn>(updater::kSetLogFileName);
    e.setCallback = library.Find<updater::SetCallbackFn>(updater::kSetCallbackName);
    e.getMultiLangStr = library.Find<updater::GetMultiLangStrFn>(updater::kGetMultiLangStrName);
    e.stop = library.Find<updater::StopFn>(updater::kStopName);
    e.reservedCall = library.Find<updater::ReservedCallFn>(updater::kReservedCallName);
    // Kept loaded from here on: its worker may be on its way out of a report when the control goes.
    HMODULE pinned = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCWSTR>(e.checkUpdates), &pinned))
        return std::nullopt;
    return e;
}

OnlineUpdate::OnlineUpdate(Parts parts) : p_(std::move(parts)) {
    request_.valid = 1;
}

OnlineUpdate::~OnlineUpdate() {
    Shutdown();
    if (descriptor_) SecureZeroMemory(descriptor_.get(), sizeof *descriptor_);
}

bool OnlineUpdate::SetUpdateInfo(int32_t type, const std::wstring& name, int32_t serverFirmwareVersion,
                                 const std::wstring& serverFirmware, int32_t controlVersion, int32_t resver1, int32_t) {
    std::lock_guard lock(lock_);  // a check may be copying the request
    request_.valid = 1;
    request_.type = type;
    PutCut(request_.productName, L"Ombrix");
    request_.controlVersion = controlVersion;
    PutCut(request_.name, name);
    request_.flag = resver1 != 0 ? 1 : 0;
    PutCut(request_.serverFirmware, serverFirmware);
    request_.serverFirmwareVersion = serverFirmwareVersion;
    return true;
}

UpdateServerDescriptor& OnlineUpdate::PageDescriptor() {
    if (!descriptor_) descriptor_ = std::make_unique<UpdateServerDescriptor>();
    return *descriptor_;
}

void OnlineUpdate::SetServer(std::wstring_view host, int32_t port) {
    UpdateServerDescriptor& d = PageDescriptor();
    if (PutWhole(d.host, host)) d.port = port;
}

void OnlineUpdate::SetUser(std::wstring_view user) {
    PutWhole(PageDescriptor().userName, user);
}

void OnlineUpdate::SetPassword(std::wstring_view password) {
    PutWhole(PageDescriptor().password, password);
}

UpdateServerDescriptor OnlineUpdate::DefaultDescriptor() const {
    UpdateServerDescriptor d{};
    PutWhole(d.host, p_.defaultHost);
    d.port = kDefaultPort;
    // The installation's word names the account and is its password.
    PutWhole(d.userName, p_.defaultAccount);
    PutWhole(d.password, p_.defaultAccount);
    return d;
}

void OnlineUpdate::SendDescriptor() {
    if (descriptor_) {
        p_.viewer.Ask(viewpane::VI_UPDATE_SERVER, 1, descriptor_.get());
        return;
    }
    UpdateServerDescriptor d = DefaultDescriptor();
    p_.viewer.Ask(viewpane::VI_UPDATE_SERVER, 0, &d);
    SecureZeroMemory(&d, sizeof d);
}

bool OnlineUpdate::CreateUpdater() {
    if (binder_) return true;
    std::optional<UpdaterEntries> entries = p_.load ? p_.load() : std::nullopt;
    // Nothing is kept of a failed load: the next request tries again.
    if (!entries || !entries->checkUpdates) return false;
    binder_ = std::make_unique<COnlineUpdate>(*entries);
    callback_ = std::make_unique<COnlineUpdateCallback>(*this);
    return true;
}

template <class Call>
void OnlineUpdate::AskForWork(Call call) {
    Registration& r = TheRegistration();
    std::lock_guard registered(r.lock);
    if (binder_->Entries().setCallback) binder_->Entries().setCallback(callback_.get());
    r.current = callback_.get();
    call(binder_->Entries());
}

void OnlineUpdate::StopOwnWork(bool release) noexcept {
    Registration& r = TheRegistration();
    std::lock_guard registered(r.lock);
    // Another control's work since ours replaced it: that one is left running.
    if (!binder_ || r.current != callback_.get()) return;
    if (binder_->Entries().stop) binder_->Entries().stop(0);
    if (!release) return;
    if (binder_->Entries().setCallback) binder_->Entries().setCallback(nullptr);
    r.current = nullptr;
}

BOOL OnlineUpdate::OnViewerOnlineUpdate(int flag, const void* descriptor) {
    {
        std::lock_guard lock(lock_);
        if (!CreateUpdater()) return FALSE;
    }
    switch (flag) {
        case 1: {
            if (!descriptor) return FALSE;
            UpdateServerDescriptor copy;
            std::memcpy(&copy, descriptor, sizeof copy);
            // The viewer's copy is read within its fields.
            copy.host[sizeof copy.host - 1] = '\0';
            copy.userName[sizeof copy.userName - 1] = '\0';
            copy.password[sizeof copy.password - 1] = '\0';
            if (copy.addressKind == updater::kAddressName && p_.resolve) {
                const std::wstring name = win::FromAnsi(std::span<const char>(copy.host, strnlen(copy.host, 128)));
                PutCut(copy.host, p_.resolve(name));
            }
            const std::string folder = win::ToAnsi(p_.installFolder);
            {
                std::lock_guard lock(lock_);
                if (binder_)
                    AskForWork([&](const UpdaterEntries& e) { e.checkUpdates(&copy, folder.c_str(), 0, &request_); });
            }
            SecureZeroMemory(&copy, sizeof copy);
            return TRUE;
        }
        case 0: {
            std::lock_guard lock(lock_);
            StopOwnWork(false);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

BOOL OnlineUpdate::OnViewerStartUpdate(int flag, const void* data) {
    std::lock_guard lock(lock_);
    switch (flag) {
        case 1:
            if (binder_ && binder_->Entries().startUpdate)
                AskForWork([data](const UpdaterEntries& e) { e.startUpdate(data); });
            return TRUE;
        case 0:
            StopOwnWork(false);
            return TRUE;
        default:
            return FALSE;
    }
}

void OnlineUpdate::OnReport(const void* data) noexcept {
    if (data) p_.viewer.Ask(viewpane::VI_UPDATE_RESULT, 1, data);
}

void OnlineUpdate::OnProgress(const void* data) noexcept {
    if (data) p_.viewer.Ask(viewpane::VI_UPDATE_PROGRESS, 1, data);
}

void OnlineUpdate::Shutdown() noexcept {
    std::lock_guard lock(lock_);
    // The library's worker may still report: when the work is ours it is stopped and joined, and
    // the callback cleared, before the callback goes. Another control's work goes on, and the
    // library calls only that one's callback.
    StopOwnWork(true);
    binder_.reset();
    callback_.reset();
}

}  // namespace media
