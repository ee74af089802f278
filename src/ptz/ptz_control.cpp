#include "ptz/ptz_control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "win/text.h"

namespace ptz {

namespace {

using streamclient::PTZCameraSection;
using streamclient::PTZSettingsBlock;

constexpr char kEntryPrefix[] = "DomeSetup_";
// The most frames one send-data call hands over; the library sends one or two.
constexpr int kMaxFramesPerSend = 64;
// The library's own keep-alive for a dome that answers: nothing the camera's port needs.
constexpr uint8_t kLineProbe[] = {0x04, 0x05, 0x12, 0x02};

// The hosts of the process, and the current one.
struct Hosts {
    struct Entry {
        CPTZControl* host;
        HMODULE module;  // its copy of the library, null until loaded
    };
    std::vector<Entry> live;
    CPTZControl* current = nullptr;

    Entry* Find(const void* host) noexcept {
        auto it = std::find_if(live.begin(), live.end(), [&](const Entry& e) { return e.host == host; });
        return it == live.end() ? nullptr : &*it;
    }
    // `host` is current no longer: the most recent other live host is.
    void Unset(const CPTZControl* host) noexcept {
        if (current != host) return;
        current = nullptr;
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            if (it->host != host) {
                current = it->host;
                break;
            }
    }
};

win::Guarded<Hosts>& Registry() {
    static win::Guarded<Hosts> hosts;
    return hosts;
}

// The process's loads of the library, one at a time: the look for a name that no module has and
// the load under that name are one step, so two hosts on two threads never share one copy.
std::mutex& LoaderLock() {
    static std::mutex lock;
    return lock;
}

// Text handed to the library: ANSI in a 256-byte buffer, as it reads them.
struct LibraryText {
    explicit LibraryText(std::wstring_view text) noexcept { win::CopyAnsi(text, bytes); }
    char bytes[domesetup::kMaxFolderChars + 1] = {};
};

// The hooks of New that this host has no use for.
void __cdecl Ignore1(int) {}
void __cdecl Ignore2(int, int) {}
void __cdecl Ignore3(int, int, int) {}
int __cdecl AnswerNone(int) {
    return 0;
}

}  // namespace

// The library's callbacks. Those that carry a dome's context act on that host when it is live;
// the others on the host whose copy of the library called, found by the caller's address, or the
// current host when the caller is no copy of a host.
struct CPTZControl::Callbacks {
    static CPTZControl* ByContext(void* context) {
        auto hosts = Registry().Lock();
        if (!context) return hosts->current;
        Hosts::Entry* entry = hosts->Find(context);
        return entry ? entry->host : nullptr;
    }

    static CPTZControl* ByCaller(void* returnAddress) {
        HMODULE module = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCWSTR>(returnAddress), &module);
        auto hosts = Registry().Lock();
        for (const Hosts::Entry& entry : hosts->live)
            if (module && entry.module == module) return entry.host;
        return hosts->current;
    }

    static void __cdecl SetCurrent(void* host) noexcept {
        try {
            auto hosts = Registry().Lock();
            if (hosts->Find(host)) hosts->current = static_cast<CPTZControl*>(host);
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
        }
    }

    static int __cdecl SendData(void* context, int count, const uint8_t* const* buffers, const int* lengths) noexcept {
        try {
            if (count == 1 && buffers && lengths && buffers[0] && lengths[0] == static_cast<int>(sizeof kLineProbe) &&
                std::memcmp(buffers[0], kLineProbe, sizeof kLineProbe) == 0)
                return 1;
            CPTZControl* host = ByContext(context);
            if (!host || !host->initialized_ || count <= 0 || count > kMaxFramesPerSend || !buffers || !lengths)
                return 0;
            HostOwner* owner = host->state_.Lock()->owner;
            if (!owner) return 0;
            std::span<const uint8_t> frames[kMaxFramesPerSend];
            for (int i = 0; i < count; ++i) {
                const int length = lengths[i];
                if (length < 0 || length > static_cast<int>(streamclient::kMaxRS485Bytes) ||
                    (length > 0 && !buffers[i]))
                    return 0;
                if (length > 0) frames[i] = {buffers[i], static_cast<size_t>(length)};
            }
            return owner->QueueSerialData({frames, static_cast<size_t>(count)}) ? 1 : 0;
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl SetValue(void* context, int type, int value) noexcept {
        try {
            CPTZControl* host = ByContext(context);
            if (!host) return 1;
            switch (type) {
                case domesetup::kValueBaudRate:
                case domesetup::kValueAddress:
                    return 1;
                case 2:
                case 3:
                case domesetup::kValueAutoIndex:
                case domesetup::kValueSpeed: {
                    auto s = host->state_.Lock();
                    PTZCameraSection& section = s->block->sections[SectionIndex(s->camera)];
                    switch (type) {
                        case 2:
                            s->value2 = section.speed2 = value;
                            break;
                        case 3:
                            s->value3 = section.speed3 = value;
                            break;
                        case domesetup::kValueAutoIndex:
                            s->value4 = section.speed4 = value;
                            break;
                        default:
                            s->value6 = section.speed6 = value;
                            break;
                    }
                    return 1;
                }
                case domesetup::kValueSave: {
                    {
                        auto s = host->state_.Lock();
                        if (s->camera >= 0 && s->camera < static_cast<int32_t>(streamclient::kPTZSections))
                            s->block->sections[SectionIndex(s->camera)].presetCount = s->presetCount;
                    }
                    host->SendConfigBlock();
                    return 1;
                }
                default:
                    return 0;
            }
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl GetValue(void* context, int type) noexcept {
        try {
            CPTZControl* host = ByContext(context);
            if (!host) return 0;
            auto s = host->state_.Lock();
            switch (type) {
                case domesetup::kValueBaudRate:
                    return s->serial.baudRate;
                case 2:
                    return s->value2;
                case 3:
                    return s->value3;
                case domesetup::kValueAutoIndex:
                    return s->value4;
                case domesetup::kValueAddress:
                    return s->setup.addressIndex;
                case domesetup::kValueSpeed:
                    return s->value6;
                case domesetup::kValuePresetCount:
                    return s->presetCount;
                case domesetup::kValueCanSave:
                    return s->cameraFlag;
                default:
                    return 0;
            }
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl SerialTransact(int port, int, const uint8_t** data, int* length, int* replyLength,
                                      int expectedLength, uint8_t* reply) noexcept {
        try {
            CPTZControl* host = ByCaller(__builtin_return_address(0));
            if (!host) return 0;
            HostOwner* owner = host->state_.Lock()->owner;
            if (!owner) return 0;
            if (port == -1) {
                if (replyLength) *replyLength = owner->SerialRepliesExpected() ? 2 : 1;
                return 1;
            }
            if (!data || !*data || !length || *length <= 0 || *length > static_cast<int>(streamclient::kMaxRS485Bytes))
                return 0;
            streamclient::RS485Request request{};
            request.commandType = expectedLength > 0 ? 1 : 0;
            request.length = *length;
            request.bytes = *data;
            request.expectedReplyLength =
                std::clamp(expectedLength, 0, static_cast<int>(streamclient::kMaxRS485ReplyBytes));
            if (!owner->TransactSerial(request)) return 0;
            const int got = std::min(request.replyLength, request.expectedReplyLength);
            if (got > 0 && replyLength && reply) {
                *replyLength = got;
                std::memcpy(reply, request.reply, static_cast<size_t>(got));
            }
            return 1;
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl PresetName(void* context, int index, const char* name) noexcept {
        try {
            CPTZControl* host = ByContext(context);
            if (!host) return 1;
            if (index < 0 || index >= static_cast<int>(streamclient::kPTZSectionPresets) || !name) return 0;
            auto s = host->state_.Lock();
            PTZCameraSection& section = s->block->sections[SectionIndex(s->camera)];
            char* slot = section.presetNames[index];
            const size_t n = strnlen(name, domesetup::kMaxPresetNameChars);
            std::memcpy(slot, name, n);
            std::memset(slot + n, 0, streamclient::kPTZPresetNameBytes - n);
            if (s->camera >= static_cast<int32_t>(streamclient::kPTZSections)) {
                s->block->singleCamera = 1;
                s->block->singleCameraNumber = s->camera;
            }
            return 1;
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl CapabilityBit(int which) noexcept {
        try {
            CPTZControl* host = ByCaller(__builtin_return_address(0));
            if (!host) return 0;
            const uint32_t word = host->state_.Lock()->capabilities;
            switch (which) {
                case 0:
                    return (word >> 1) & 1;
                case 1:
                    return word & 1;
                default:
                    return 0;
            }
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    // The dialogs' reports go to the command side, and the command side's to the dialogs, of the
    // copy that made them.
    static int __cdecl UiRelay(int dialog, int code, int value) noexcept {
        try {
            CPTZControl* host = ByCaller(__builtin_return_address(0));
            if (!host || !host->IsLoaded()) return 0;
            const Library& lib = host->library_;
            return lib.KrData_IsDialog(dialog) ? lib.KrData_Answer(dialog, code, value) : 0;
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }

    static int __cdecl DataRelay(int dialog, int code, int value) noexcept {
        try {
            CPTZControl* host = ByCaller(__builtin_return_address(0));
            if (!host || !host->IsLoaded()) return 0;
            const Library& lib = host->library_;
            return lib.KrUI_IsDialog(dialog) ? lib.KrUI_Answer(dialog, code, value) : 0;
        } catch (...) {
            // Nothing is thrown across the library: the call did nothing.
            return 0;
        }
    }
};

CPTZControl::CPTZControl() {
    auto hosts = Registry().Lock();
    hosts->live.push_back({this, nullptr});
    hosts->current = this;
}

CPTZControl::~CPTZControl() {
    // The dialogs close while this host still takes their last bytes (the stop of a held button).
    Close();
    {
        auto hosts = Registry().Lock();
        std::erase_if(hosts->live, [&](const Hosts::Entry& e) { return e.host == this; });
        hosts->Unset(this);
    }
    loaded_ = false;
    library_.module.Reset();
    // The copy is this host's alone; one that another process has loaded stays.
    if (!copyPath_.empty()) ::DeleteFileW(copyPath_.c_str());
}

void CPTZControl::SetResourceFolder(std::wstring folder) {
    resourceFolder_ = std::move(folder);
}

void CPTZControl::SetCamera(int32_t camera, uint32_t capabilities) {
    auto s = state_.Lock();
    s->camera = camera;
    s->capabilities = capabilities;
}

void CPTZControl::SetCameraFlag(int32_t value) {
    state_.Lock()->cameraFlag = value > 0 ? 1 : 0;
}

void CPTZControl::SetOwnerCtrl(HostOwner* owner) {
    state_.Lock()->owner = owner;
}

void CPTZControl::MakeCurrent() noexcept {
    Registry().Lock()->current = this;
}

// Loading

bool CPTZControl::LoadProtocolLibrary(const std::wstring& folder) {
    folder_ = folder;
    if (IsLoaded()) return true;
    // The library's own dependencies lie beside it: they are looked for there (the altered search
    // path of the load), while the host process's own DLL search order stays as it was.
    const std::wstring path = folder + L"\\" + domesetup::kLibraryFile;
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;

    std::lock_guard loading(LoaderLock());
    win::UniqueModule module;
    if (!::GetModuleHandleW(domesetup::kLibraryFile)) {
        module.Reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    } else {
        // Another host holds the library: a copy under the first name no loaded module has, so
        // that this host's library keeps state of its own.
        for (int n = 0; n < domesetup::kMaxCopies; ++n) {
            wchar_t name[32];
            std::swprintf(name, std::size(name), domesetup::kCopyFileFormat, n);
            if (::GetModuleHandleW(name)) continue;
            const std::wstring copy = folder + L"\\" + name;
            // A copy that another process has loaded can't be overwritten: the next name is tried.
            if (!::CopyFileW(path.c_str(), copy.c_str(), FALSE)) continue;
            module.Reset(::LoadLibraryExW(copy.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
            copyPath_ = copy;
            break;
        }
    }
    bool taken = false;
    if (module && Resolve(module.Get())) {
        auto hosts = Registry().Lock();
        // A module that another live host already has would mix the two hosts' domes and
        // callbacks: it is not this host's.
        const bool shared = std::any_of(hosts->live.begin(), hosts->live.end(), [&](const Hosts::Entry& e) {
            return e.host != this && e.module == module.Get();
        });
        Hosts::Entry* entry = hosts->Find(this);
        if (!shared && entry) {
            entry->module = module.Get();
            taken = true;
        }
    }
    if (!taken) {
        module.Reset();
        if (!copyPath_.empty()) ::DeleteFileW(copyPath_.c_str());
        copyPath_.clear();
        return false;
    }
    library_.module = std::move(module);
    loaded_ = true;
    return true;
}

bool CPTZControl::Resolve(HMODULE module) {
    Library found;
    bool complete = true;
    auto find = [&](auto& slot, const char* name, bool required) {
        char full[64];
        std::snprintf(full, sizeof full, "%s%s", kEntryPrefix, name);
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            reinterpret_cast<void*>(::GetProcAddress(module, full)));
        if (required && !slot) complete = false;
    };
#define OMBRIX_DOME_FIND(name, required) find(found.name, #name, required);
    OMBRIX_DOME_ENTRIES(OMBRIX_DOME_FIND)
#undef OMBRIX_DOME_FIND
    if (!complete) return false;
#define OMBRIX_DOME_TAKE(name, required) library_.name = found.name;
    OMBRIX_DOME_ENTRIES(OMBRIX_DOME_TAKE)
#undef OMBRIX_DOME_TAKE
    return true;
}

bool CPTZControl::Init() {
    if (!IsLoaded()) return false;
    std::unique_lock use(libraryUse_);
    if (initialized_) return true;
    const Library& lib = library_;
    const LibraryText resources(resourceFolder_);
    const LibraryText folder(folder_);
    lib.SetIPCAMCallBack(&Callbacks::SetCurrent, resources.bytes);
    lib.SetIPCamData(&Callbacks::SendData, &Callbacks::SetValue, &Callbacks::GetValue, folder.bytes);
    if (lib.SetIPCamData2) lib.SetIPCamData2(&Callbacks::SerialTransact);
    if (lib.SetIPCamData3) lib.SetIPCamData3(&Callbacks::PresetName);
    // A library that refuses New has no domes to list: this host stays uninitialised.
    if (!lib.New(&Ignore2, &Ignore1, &Ignore2, &Ignore2, &Callbacks::CapabilityBit, &Ignore3, &Ignore1, 2, 1,
                 &AnswerNone, &AnswerNone, &Ignore2))
        return false;
    lib.KrUI_SetCallBack(&Callbacks::UiRelay);
    lib.KrData_SetCallBack(&Callbacks::DataRelay);

    domes_.clear();
    const int count = std::clamp(lib.GetNewDomeNo(), 0, domesetup::kMaxDomes);
    for (int i = 0; i < count; ++i) {
        const char* name = lib.GetNewDomeName(i, 1);
        domes_.emplace_back(name ? name : "");
    }
    initialized_ = true;
    return true;
}

// Domes and dialogs

int CPTZControl::FindDome(const streamclient::PTZCameraSetup& setup) const {
    const std::string name(setup.domeName, strnlen(setup.domeName, sizeof setup.domeName));
    if (name.empty()) return -1;
    auto it = std::find(domes_.begin(), domes_.end(), name);
    return it == domes_.end() ? -1 : static_cast<int>(it - domes_.begin());
}

bool CPTZControl::SelectDome(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup) {
    {
        auto s = state_.Lock();
        s->serial = serial;
        s->setup = setup;
    }
    if (!Init()) return false;
    const int dome = FindDome(setup);
    dome_ = dome;
    if (dome < 0) return false;
    const int32_t presets = GetPresetCount();
    state_.Lock()->presetCount = presets;
    library_.SetIPCAMParent(dome, this);
    return true;
}

bool CPTZControl::OpenControlDlg(const streamclient::PTZSerialSettings& serial,
                                 const streamclient::PTZCameraSetup& setup, const POINT* at) {
    HostOwner* owner = state_.Lock()->owner;
    HWND ownerWindow = owner ? owner->OwnerWindow() : nullptr;
    if (!SelectDome(serial, setup)) {
        if (!IsLoaded()) return false;
        char text[96];
        std::snprintf(text, sizeof text, "Can't find (%.*s) ptz files", static_cast<int>(sizeof setup.domeName),
                      setup.domeName);
        ::MessageBoxW(ownerWindow, win::FromAnsi(std::span<const char>(text, std::strlen(text))).c_str(), L"",
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const int dome = dome_;
    const Library& lib = library_;
    const char* dialogName = lib.GetNewDomeName(dome, 2);
    if (!dialogName) return false;
    const std::string name = dialogName;  // the library's text lives until its next New
    lib.SetIPCAMParent(dome, this);
    POINT position{};
    if (at)
        position = *at;
    else
        ::GetCursorPos(&position);
    int dialog = 0, dialogDome = 0;
    if (!lib.InitDlg(name.c_str(), domesetup::kControlDialogKind, &dialog, &dialogDome, 0, 0, 1, position))
        return false;
    lib.KrUI_Dialog(name.c_str(), ownerWindow, dialog, dialogDome);
    controlDialog_ = lib.GetCtrlDlgHandle(dome);
    return controlDialog_ != nullptr;
}

HWND CPTZControl::OpenOSDDlg(const streamclient::PTZSerialSettings& serial, const streamclient::PTZCameraSetup& setup,
                             HWND parent) {
    if (!SelectDome(serial, setup) || !library_.OSDDlg) return nullptr;
    return library_.OSDDlg(dome_, 0, 1, parent);
}

void CPTZControl::HideControlDlg() noexcept {
    if (controlDialog_ && ::IsWindow(controlDialog_)) ::ShowWindow(controlDialog_, SW_HIDE);
}

// Commands and queries

bool CPTZControl::SendCommand(int32_t code, int32_t param, int32_t speed) noexcept {
    std::shared_lock use(libraryUse_);
    const int dome = dome_;
    if (!initialized_ || dome < 0) return false;
    const int32_t address = state_.Lock()->setup.addressIndex;
    library_.SetIPCAMParent(dome, this);
    library_.SetCommand(dome, code, param, address, speed);
    return true;
}

bool CPTZControl::IsFunctionSupported(int32_t function) {
    const int dome = dome_;
    return initialized_ && dome >= 0 && library_.IsFunctionSupple(dome, function);
}

int32_t CPTZControl::GetPresetCount() {
    const int dome = dome_;
    if (!initialized_ || dome < 0) return 0;
    if (library_.GetStringNo) return library_.GetStringNo(dome, domesetup::kListPresets, domesetup::kCountUsable);
    return library_.GetPresetStringNo(dome);
}

int32_t CPTZControl::GetAutoFunctionCount() {
    const int dome = dome_;
    return initialized_ && dome >= 0 ? library_.GetAutoStringNo(dome) : 0;
}

std::string CPTZControl::GetAutoFunctionName(int32_t index) {
    const int dome = dome_;
    if (!initialized_ || dome < 0) return {};
    const char* name = library_.GetAutoString(dome, index);
    return name ? name : "";
}

// The settings block

size_t CPTZControl::SectionIndex(int32_t camera) noexcept {
    const bool own = camera >= 0 && camera < static_cast<int32_t>(streamclient::kPTZSections);
    return own ? static_cast<size_t>(camera) : 0;
}

void CPTZControl::SetConfigBlock(const PTZSettingsBlock& block) {
    auto s = state_.Lock();
    *s->block = block;
    s->blockIsServers = true;
}

void CPTZControl::ForgetConfigBlock() noexcept {
    auto s = state_.Lock();
    std::memset(s->block.get(), 0, sizeof *s->block);
    s->blockIsServers = false;
}

std::unique_ptr<PTZSettingsBlock> CPTZControl::ConfigBlock() {
    return std::make_unique<PTZSettingsBlock>(*state_.Lock()->block);
}

bool CPTZControl::SendConfigBlock() {
    HostOwner* owner;
    auto copy = std::make_unique<PTZSettingsBlock>();
    {
        auto s = state_.Lock();
        if (!s->blockIsServers || !s->owner) return false;
        owner = s->owner;
        *copy = *s->block;
    }
    return owner->SendPTZSettingsBlock(*copy);
}

void CPTZControl::LoadCameraSpeeds(int32_t camera, const PTZSettingsBlock& block) {
    const PTZCameraSection& section = block.sections[SectionIndex(camera)];
    auto s = state_.Lock();
    s->value6 = section.speed6;
    s->value2 = section.speed2;
    s->value3 = section.speed3;
    s->value4 = section.speed4;
}

void CPTZControl::SetPresetNames(int32_t camera, const PTZSettingsBlock& block) {
    const int dome = dome_;
    if (!initialized_ || dome < 0) return;
    const int presets = std::clamp(GetPresetCount(), 0, domesetup::kMaxPresets);
    const int addresses = std::clamp(library_.GetAddressNo(dome), 0, domesetup::kMaxAddresses);
    const PTZCameraSection& section = block.sections[SectionIndex(camera)];
    for (int i = 0; i < presets; ++i) {
        char name[domesetup::kMaxPresetNameChars + 1] = {};
        const size_t n = strnlen(section.presetNames[i], domesetup::kMaxPresetNameChars);
        if (n > 0)
            std::memcpy(name, section.presetNames[i], n);
        else
            std::snprintf(name, sizeof name, "Preset%d", i + 1);
        for (int j = 0; j < addresses; ++j)
            library_.SetIPCAMPresetName(dome, j, i, name);
    }
}

// Closing

bool CPTZControl::Close() noexcept {
    if (!IsLoaded()) return false;
    if (initialized_) {
        HideControlDlg();
        std::unique_lock use(libraryUse_);
        // The dialogs' last bytes (the stop of a button still held) are taken during Delete, while
        // the dome's context still names this host.
        library_.Delete();
        initialized_ = false;
        controlDialog_ = nullptr;
        dome_ = -1;
    }
    // The server's block of this login is not the next one's: a Save after a read that failed
    // must not write it back.
    ForgetConfigBlock();
    return true;
}

void CPTZControl::Release() noexcept {
    const int dome = dome_;
    Close();
    if (IsLoaded() && dome >= 0) library_.SetIPCAMParent(dome, nullptr);
    Registry().Lock()->Unset(this);
}

}  // namespace ptz
