#include "viewpane/multicast_window.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>

#include "viewpane/placement.h"
#include "viewpane/resource_ids.h"
#include "win/text.h"

namespace viewpane {

namespace {

using namespace castrelay;

// The longest stream name an announcement carries (the wire's limit, below the field's 40 bytes).
constexpr std::size_t kMaxStreamName = 39;
constexpr int kLowestMulticast = 224, kHighestMulticast = 239;
// The port's own and the next one, which carries the announcements.
constexpr long kHighestPort = 65534;
constexpr long kHighestTtl = 255;

// A decimal number of at most `digits` digits, nothing else; -1 when it is not one.
long Number(std::wstring_view text, std::size_t digits) noexcept {
    if (text.empty() || text.size() > digits) return -1;
    long n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return -1;
        n = n * 10 + (c - L'0');
    }
    return n;
}

std::wstring_view Trimmed(std::wstring_view text) noexcept {
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return text;
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) noexcept {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

MulticastEndpoint Endpoint(const std::string& group, long port, long ttl, const std::string& interfaceAddress) {
    MulticastEndpoint e{};
    Put(e.group, group);
    e.port = static_cast<std::int32_t>(port);
    e.ttl = static_cast<std::int32_t>(ttl);
    e.loop = 1;  // this host's own receptions hear it too
    e.reserved1 = 1;
    Put(e.interfaceAddress, interfaceAddress);
    return e;
}

// The keys of a dialog box (Tab, Enter, Escape) need IsDialogMessage in the message loop, which is
// the host's and knows nothing of these windows: a hook on the thread gives them those keys while
// one of them is open.
class DialogKeys {
  public:
    static void Add(HWND dialog) noexcept {
        for (HWND& slot : dialogs_)
            if (!slot) {
                slot = dialog;
                if (!hook_) hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, &Proc, nullptr, ::GetCurrentThreadId());
                return;
            }
    }
    static void Remove(HWND dialog) noexcept {
        bool any = false;
        for (HWND& slot : dialogs_) {
            if (slot == dialog) slot = nullptr;
            any = any || slot;
        }
        if (!any && hook_) {
            ::UnhookWindowsHookEx(hook_);
            hook_ = nullptr;
        }
    }

  private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) noexcept {
        auto* msg = reinterpret_cast<MSG*>(lp);
        if (code == HC_ACTION && wp == PM_REMOVE && msg && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
            for (HWND dialog : dialogs_)
                if (dialog && (msg->hwnd == dialog || ::IsChild(dialog, msg->hwnd)) &&
                    ::IsDialogMessageW(dialog, msg)) {
                    msg->message = WM_NULL;  // handled: nothing else sees it
                    break;
                }
        }
        return ::CallNextHookEx(hook_, code, wp, lp);
    }

    // Of this thread: the windows are made and destroyed on it.
    static thread_local inline HWND dialogs_[8]{};
    static thread_local inline HHOOK hook_ = nullptr;
};

struct FieldLimit {
    int id;
    int characters;
};
constexpr FieldLimit kLimits[] = {
    {IDC_MC_GROUP, 15},     {IDC_MC_PORT, 5},  {IDC_MC_TTL, 3},
    {IDC_MC_INTERFACE, 15}, {IDC_MC_NAME, 39}, {IDC_MC_CHANNEL, 2},
};

}  // namespace

bool ParseIpv4(std::wstring_view text, unsigned char (&octets)[4]) noexcept {
    for (int i = 0; i < 4; ++i) {
        std::size_t end = text.find(L'.');
        if ((i < 3) != (end != std::wstring_view::npos)) return false;  // three dots, no more
        if (end == std::wstring_view::npos) end = text.size();
        const long n = Number(text.substr(0, end), 3);
        if (n < 0 || n > 255) return false;
        octets[i] = static_cast<unsigned char>(n);
        text.remove_prefix(i < 3 ? end + 1 : end);
    }
    return true;
}

FieldError ReadFields(const MulticastFields& fields, bool relay, MulticastTarget& out) {
    out = {};
    unsigned char octets[4];
    const std::wstring_view group = Trimmed(fields.group);
    if (!ParseIpv4(group, octets) || octets[0] < kLowestMulticast || octets[0] > kHighestMulticast)
        return {IDC_MC_GROUP, L"The group address is a multicast address, 224.0.0.0 to 239.255.255.255."};
    const long port = Number(Trimmed(fields.port), 5);
    if (port < 1 || port > kHighestPort) return {IDC_MC_PORT, L"The port is a number from 1 to 65534."};
    long ttl = 0;
    if (relay) {
        ttl = Number(Trimmed(fields.ttl), 3);
        if (ttl < 0 || ttl > kHighestTtl) return {IDC_MC_TTL, L"The TTL is a number from 0 to 255."};
    }
    const std::wstring_view interfaceAddress = Trimmed(fields.interfaceAddress);
    if (!interfaceAddress.empty() && !ParseIpv4(interfaceAddress, octets))
        return {IDC_MC_INTERFACE, L"The interface address is an IPv4 address of this computer, or empty."};
    const std::string name = win::ToAnsi(Trimmed(fields.name));
    if (name.size() > kMaxStreamName) return {IDC_MC_NAME, L"The stream name is at most 39 characters long."};
    if (relay && name.empty()) return {IDC_MC_NAME, L"The stream needs a name."};
    if (!relay) {
        const long channel = Number(Trimmed(fields.channel), 2);
        if (channel < 1 || channel > kMaxChannels) return {IDC_MC_CHANNEL, L"The channel is a number from 1 to 16."};
        out.channel = static_cast<int>(channel - 1);
    }

    const std::string groupText = win::ToAnsi(group), interfaceText = win::ToAnsi(interfaceAddress);
    MulticastDescriptor& d = out.descriptor;
    d.version = kRecordVersion;
    Put(d.text, name);
    d.media = Endpoint(groupText, port, ttl, interfaceText);
    d.announce = Endpoint(groupText, port + 1, ttl, interfaceText);
    if (relay) {
        // One channel, the camera's: the announcements give its picture size and format.
        out.entry.reserved1 = 1;
        d.channelCount = 1;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

MulticastWindow::MulticastWindow(Kind kind, Handler handler)
    : win::Dialog(kind == Kind::Relay ? IDD_VIEWPANE_RELAY : IDD_VIEWPANE_RECEPTION),
      kind_(kind),
      handler_(std::move(handler)) {
    if (kind_ == Kind::Reception) fields_.port = L"5000";
}

bool MulticastWindow::Open(HWND anchor, const std::wstring& defaultName) {
    if (kind_ == Kind::Relay && fields_.name.empty()) fields_.name = defaultName;
    if (!IsWindow()) {
        HWND owner = ::GetAncestor(anchor, GA_ROOT);
        if (!Create(owner ? owner : anchor)) return false;
        PlaceBeside(Hwnd(), anchor);
    }
    ::ShowWindow(Hwnd(), SW_SHOW);
    ::SetForegroundWindow(Hwnd());
    return true;
}

bool MulticastWindow::OnInitDialog() {
    DialogKeys::Add(Hwnd());
    for (const FieldLimit& limit : kLimits)
        if (HWND edit = Item(limit.id)) ::SendMessageW(edit, EM_LIMITTEXT, limit.characters, 0);
    const std::pair<int, const std::wstring*> texts[] = {
        {IDC_MC_GROUP, &fields_.group}, {IDC_MC_PORT, &fields_.port},
        {IDC_MC_TTL, &fields_.ttl},     {IDC_MC_INTERFACE, &fields_.interfaceAddress},
        {IDC_MC_NAME, &fields_.name},   {IDC_MC_CHANNEL, &fields_.channel},
    };
    for (const auto& [id, text] : texts)
        ::SetDlgItemTextW(Hwnd(), id, text->c_str());
    for (int id : {IDC_MC_ANNOUNCEMENTS, IDC_MC_VIDEO, IDC_MC_AUDIO})
        ::CheckDlgButton(Hwnd(), id, BST_CHECKED);
    ::SetDlgItemTextW(Hwnd(), IDC_MC_STATUS, status_.c_str());
    UpdateButtons();
    return true;
}

MulticastFields MulticastWindow::ReadControls() const {
    MulticastFields f;
    const auto text = [&](int id) {
        wchar_t buffer[64] = {};
        ::GetDlgItemTextW(Hwnd(), id, buffer, static_cast<int>(std::size(buffer)));
        return std::wstring(buffer);
    };
    f.group = text(IDC_MC_GROUP);
    f.port = text(IDC_MC_PORT);
    f.ttl = text(IDC_MC_TTL);
    f.interfaceAddress = text(IDC_MC_INTERFACE);
    f.name = text(IDC_MC_NAME);
    f.channel = text(IDC_MC_CHANNEL);
    return f;
}

void MulticastWindow::Submit(MulticastAction action) {
    fields_ = ReadControls();
    MulticastRequest request;
    request.action = action;
    // Stopping needs no fields: it works whatever they hold.
    if (action != MulticastAction::ReceiveOff && action != MulticastAction::RelayOff) {
        if (const FieldError error = ReadFields(fields_, kind_ == Kind::Relay, request.target)) {
            ::SetDlgItemTextW(Hwnd(), IDC_MC_STATUS, error.text.c_str());
            HWND field = Item(error.id);
            ::SetFocus(field);
            ::SendMessageW(field, EM_SETSEL, 0, -1);
            return;
        }
    }
    request.announcements = ::IsDlgButtonChecked(Hwnd(), IDC_MC_ANNOUNCEMENTS) == BST_CHECKED;
    request.video = ::IsDlgButtonChecked(Hwnd(), IDC_MC_VIDEO) == BST_CHECKED;
    request.audio = ::IsDlgButtonChecked(Hwnd(), IDC_MC_AUDIO) == BST_CHECKED;
    if ((action == MulticastAction::Join || action == MulticastAction::Leave) &&
        !(request.announcements || request.video || request.audio)) {
        ::SetDlgItemTextW(Hwnd(), IDC_MC_STATUS, L"Tick what to hear: announcements, video or audio.");
        return;
    }
    handler_(request);
}

void MulticastWindow::ShowState(const std::wstring& status, bool on) {
    status_ = status;
    on_ = on;
    if (!IsWindow()) return;
    ::SetDlgItemTextW(Hwnd(), IDC_MC_STATUS, status_.c_str());
    UpdateButtons();
}

void MulticastWindow::UpdateButtons() {
    if (kind_ == Kind::Relay) {
        ::EnableWindow(Item(IDC_MC_STOP), on_);
    } else {
        ::EnableWindow(Item(IDC_MC_STOP), on_);
        ::EnableWindow(Item(IDC_MC_END_RECEPTION), on_);
    }
}

bool MulticastWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg == WM_DESTROY) DialogKeys::Remove(Hwnd());
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
    const bool relay = kind_ == Kind::Relay;
    switch (LOWORD(wp)) {
        case IDOK:  // Enter in a field
        case IDC_MC_START:
            Submit(relay ? MulticastAction::RelayOn : MulticastAction::Join);
            return true;
        case IDC_MC_STOP:
            Submit(relay ? MulticastAction::RelayOff : MulticastAction::Leave);
            return true;
        case IDC_MC_END_RECEPTION:
            Submit(MulticastAction::ReceiveOff);
            return true;
        case IDCANCEL:
            fields_ = ReadControls();
            return false;  // the base destroys the window; the object stays for the next opening
        default:
            return false;
    }
}

}  // namespace viewpane
