#include "login/server_list.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/message_box.h"
#include "login/side_channel.h"
#include "server_list_ids.h"

namespace login {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_CHANGESERVER_CAPTION"},
    {IDC_HOST_GROUP, L"IDS_HOST_NAME"},
    {IDC_HOST_DEFAULT, L"IDS_HOST_DEFAULT"},
    {IDC_HOST_NEW, L"IDS_HOST_NEW"},
    {IDC_HOST_DELETE, L"IDS_HOST_DELETE"},
    {IDC_HOST_NAME_LABEL, L"IDS_HOST_NAME1"},
    {IDC_HOST_ADDRESS_LABEL, L"IDS_IP_ADDRESS"},
    {IDC_HOST_USERNAME_LABEL, L"IDS_LOGIN_USERNAME"},
    {IDC_HOST_PASSWORD_LABEL, L"IDS_LOGIN_PASSWORD"},
    {IDC_HOST_COMMAND_PORT_LABEL, L"IDS_COMMAND_PORT"},
    {IDC_HOST_DATA_PORT_LABEL, L"IDS_DATA_PORT"},
    {IDC_HOST_AUDIO_PORT_LABEL, L"IDS_AUDIO_PORT"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
};

// The edits that only a saved or new server lets the user change; user name and password are
// always editable.
constexpr int kServerEdits[] = {IDC_HOST_NAME, IDC_HOST_ADDRESS, IDC_HOST_COMMAND_PORT, IDC_HOST_DATA_PORT,
                                IDC_HOST_AUDIO_PORT};
constexpr int kAccountEdits[] = {IDC_HOST_USERNAME, IDC_HOST_PASSWORD};

constexpr wchar_t kNewServerName[] = L"New Server";
constexpr wchar_t kUnnamedServer[] = L"New Host";
constexpr wchar_t kWebScheme[] = L"http://";

// How long the switch waits for the current connection to end.
constexpr DWORD kDisconnectWaitMs = 4000;

// The longest text an edit of this dialog gives back.
constexpr int kEditChars = 512;

constexpr int16_t kServerMode = 0;
constexpr int16_t kDeviceMode = 1;

uint16_t PortNumber(int32_t port) {
    return static_cast<uint16_t>(std::clamp<int32_t>(port, 0, 0xFFFF));
}

}  // namespace

VerificationAnswer QueryVerification(std::wstring_view host, uint16_t commandPort, uint16_t dataPort,
                                     DWORD timeLimitMs) {
    try {
        CClientActv client(host, commandPort, dataPort);
        // One deadline for the connection, the question and the logout together: the dialog
        // waits on the user-interface thread.
        client.SetTimeLimit(timeLimitMs);
        if (client.Connect() != 1) return VerificationAnswer::NotWanted;
        bool wanted = client.QueryVerification();
        client.Logout();
        return wanted ? VerificationAnswer::Wanted : VerificationAnswer::NotWanted;
    } catch (const CClientException& e) {
        if (e.code == client_error::kCannotConnect && e.value == client_error::kStreamHub)
            return VerificationAnswer::StreamHub;
        return VerificationAnswer::NotWanted;
    } catch (...) {
        return VerificationAnswer::NotWanted;
    }
}

std::wstring ReduceListAddress(std::wstring_view address) {
    // A scheme is read in any letter case, as users expect of one: "HTTP://" is dropped too.
    constexpr std::wstring_view scheme = kWebScheme;
    if (address.size() >= scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), address.begin(),
                   [](wchar_t a, wchar_t b) { return a == (b >= L'A' && b <= L'Z' ? b - L'A' + L'a' : b); }))
        address.remove_prefix(scheme.size());
    return std::wstring(address.substr(0, address.find(L':')));
}

int32_t PortOfText(std::wstring_view text) {
    std::wstring copy(text);
    long value = std::wcstol(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

ReConnect::ReConnect(Parts parts)
    : win::Dialog(IDD_SERVER_LIST, kTexts), parts_(std::move(parts)), file_(parts_.listPath) {
    SetLook(parts_.look);
    verification_.SetLook(parts_.look);
    if (!parts_.query) {
        parts_.query = [](std::wstring_view host, uint16_t commandPort, uint16_t dataPort) {
            return QueryVerification(host, commandPort, dataPort, kQueryTimeLimitMs);
        };
    }
}

ReConnect::~ReConnect() = default;

bool ReConnect::ReConnectX() {
    if (IsWindow() || parts_.site.IsClosing()) return true;
    closing_ = false;
    DoModal(parts_.window ? parts_.window() : nullptr);
    return true;
}

void ReConnect::OnMenuServerList() {
    if (parts_.disconnect) parts_.disconnect();
    ReConnectX();
}

int32_t ReConnect::ShowChangeSVRDlg() {
    OnMenuServerList();
    return 0;
}

void ReConnect::Close() noexcept {
    closing_ = true;
    verification_.End(IDCANCEL);
    End(IDCANCEL);
}

bool ReConnect::OnInitDialog() {
    InitFromControl();
    return true;
}

bool ReConnect::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg != WM_COMMAND) return false;
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    result = 0;
    if (id == IDC_HOST_LIST) {
        if (code != CBN_SELENDOK) return false;
        OnSelendokHost();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_HOST_NEW:
            NewHost();
            return true;
        case IDC_HOST_DEFAULT:
            ShowDefault();
            return true;
        case IDC_HOST_DELETE:
            OnDelete();
            return true;
        case IDOK:
            OnOK();
            return true;
        default:
            return false;
    }
}

void ReConnect::InitFromControl() {
    defaultText_ = parts_.look.text ? parts_.look.text(L"IDS_HOST_DEFAULT") : std::wstring();
    LoadHostList();
    {
        auto connection = parts_.connection.Lock();
        const core::ServerAccount& own = connection->alternate;
        own_ = {own.host,
                own.userName,
                own.password,
                std::to_wstring(own.commandPort),
                std::to_wstring(own.dataPort),
                std::to_wstring(connection->audioPort)};
    }
    ::SendDlgItemMessageW(Hwnd(), IDC_HOST_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(defaultText_.c_str()));
    ShowDefault();
}

void ReConnect::LoadHostList() {
    HWND list = Item(IDC_HOST_LIST);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const std::vector<std::wstring> names = file_.SectionNames();
    if (names.empty()) {
        ::EnableWindow(list, FALSE);
        return;
    }
    for (const std::wstring& name : names) {
        if (FindHost(name) < 0 && file_.IsListed(name))
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    ::EnableWindow(list, TRUE);
}

void ReConnect::OnSelendokHost() {
    const std::wstring name = SelectedHost();
    SetText(IDC_HOST_NAME, name);
    if (name == defaultText_) {
        ShowDefault();
        return;
    }
    const SavedServer saved = file_.Read(name);
    SetText(IDC_HOST_USERNAME, saved.userName);
    SetText(IDC_HOST_PASSWORD, saved.password);
    if (!saved.address.empty()) SetText(IDC_HOST_ADDRESS, saved.address);
    SetText(IDC_HOST_DATA_PORT, saved.dataPort);
    SetText(IDC_HOST_COMMAND_PORT, saved.commandPort);
    SetText(IDC_HOST_AUDIO_PORT, saved.audioPort);
    EnableEdits(true);
}

void ReConnect::ShowDefault() {
    SetText(IDC_HOST_ADDRESS, own_.address);
    SetText(IDC_HOST_USERNAME, own_.userName);
    SetText(IDC_HOST_PASSWORD, own_.password);
    SetText(IDC_HOST_COMMAND_PORT, own_.commandPort);
    SetText(IDC_HOST_DATA_PORT, own_.dataPort);
    SetText(IDC_HOST_AUDIO_PORT, own_.audioPort);
    SetText(IDC_HOST_NAME, defaultText_);
    ::SendDlgItemMessageW(Hwnd(), IDC_HOST_LIST, CB_SETCURSEL, std::max(FindHost(defaultText_), 0), 0);
    EnableEdits(false);
}

void ReConnect::NewHost() {
    EnableEdits(true);
    SetText(IDC_HOST_NAME, kNewServerName);
    SetText(IDC_HOST_USERNAME, L"");
    SetText(IDC_HOST_PASSWORD, L"");
    SetText(IDC_HOST_ADDRESS, L"");
    SetText(IDC_HOST_COMMAND_PORT, L"4550");
    SetText(IDC_HOST_DATA_PORT, L"5550");
    SetText(IDC_HOST_AUDIO_PORT, L"6550");
    ::SetFocus(Item(IDC_HOST_USERNAME));
}

void ReConnect::OnDelete() {
    HWND list = Item(IDC_HOST_LIST);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    const std::wstring name = SelectedHost();
    if (name == defaultText_) return;
    file_.Remove(name);
    ::SendMessageW(list, CB_DELETESTRING, selected, 0);
    ShowDefault();
}

void ReConnect::OnOK() {
    // The current connection ends first, whatever follows.
    parts_.site.DisconnectForSwitch(kDisconnectWaitMs);
    SaveHost();
    ApplyToControl();

    switch (AskServer()) {
        case VerificationAnswer::Wanted: {
            parts_.site.SetCntDeviceType(kServerMode);
            parts_.connection.Lock()->verificationRequired = true;
            const INT_PTR shown = verification_.DoModal(Hwnd());
            if (closing_) return;
            if (shown == IDOK) {
                parts_.connection.Lock()->verifiedLogin = true;
            } else if (shown == -1) {
                wchar_t caption[kEditChars + 1] = {};  // this dialog's own
                ::GetWindowTextW(Hwnd(), caption, kEditChars + 1);
                core::ShowMessageBox(Hwnd(), L"Dialog box could not be created!", caption, MB_OK,
                                     parts_.look.rightToLeft);
            } else {
                End(IDCANCEL);  // the control stays disconnected
                return;
            }
            break;
        }
        case VerificationAnswer::NotWanted:
            parts_.site.SetCntDeviceType(kServerMode);
            parts_.connection.Lock()->verificationRequired = false;
            break;
        case VerificationAnswer::StreamHub:
            parts_.connection.Lock()->verificationRequired = false;
            parts_.site.SetCntDeviceType(kDeviceMode);
            break;
    }
    if (closing_) return;

    // The chosen server's settings hold until the next disconnect in device mode, and the login
    // dialog is not shown for it.
    parts_.connection.Lock()->serverSwitched = true;
    parts_.properties.Store<&core::PropertyValues::disablePwd>(true);
    parts_.site.StartConnect();
    End(IDOK);
}

void ReConnect::SaveHost() {
    SavedServer server;
    server.name = Text(IDC_HOST_NAME);
    server.address = ReduceListAddress(Text(IDC_HOST_ADDRESS));
    server.userName = Text(IDC_HOST_USERNAME);
    server.password = Text(IDC_HOST_PASSWORD);
    server.commandPort = Text(IDC_HOST_COMMAND_PORT);
    server.dataPort = Text(IDC_HOST_DATA_PORT);
    server.audioPort = Text(IDC_HOST_AUDIO_PORT);
    SetText(IDC_HOST_ADDRESS, server.address);
    if (server.name.empty()) server.name = kUnnamedServer;
    if (server.name == defaultText_) return;  // the control's own settings are not saved

    int index = FindHost(server.name);
    if (index < 0)
        index = static_cast<int>(::SendDlgItemMessageW(Hwnd(), IDC_HOST_LIST, CB_INSERTSTRING, 0,
                                                       reinterpret_cast<LPARAM>(server.name.c_str())));
    ::SendDlgItemMessageW(Hwnd(), IDC_HOST_LIST, CB_SETCURSEL, index, 0);
    file_.Save(server);
}

void ReConnect::ApplyToControl() {
    const std::wstring address = ReduceListAddress(Text(IDC_HOST_ADDRESS));
    const int32_t audioPort = PortOfText(Text(IDC_HOST_AUDIO_PORT));
    {
        auto connection = parts_.connection.Lock();
        core::ServerAccount& current = connection->current;
        current.host = address;
        current.userName = Text(IDC_HOST_USERNAME);
        current.password = Text(IDC_HOST_PASSWORD);
        current.dataPort = PortOfText(Text(IDC_HOST_DATA_PORT));
        current.commandPort = PortOfText(Text(IDC_HOST_COMMAND_PORT));
    }
    // The microphone connects to the property's port. The settings' own audio port stays the
    // control's, as the second copy does, so that "Default" still shows it after the switch.
    parts_.properties.Store<&core::PropertyValues::audioDataPort>(audioPort);
}

VerificationAnswer ReConnect::AskServer() {
    std::wstring host;
    int32_t commandPort = 0, dataPort = 0;
    {
        auto connection = parts_.connection.Lock();
        host = connection->current.host;
        commandPort = connection->current.commandPort;
        dataPort = connection->current.dataPort;
    }
    host = parts_.site.ResolveHost(host);
    return parts_.query(host, PortNumber(commandPort), PortNumber(dataPort));
}

void ReConnect::EnableEdits(bool all) {
    for (int id : kServerEdits)
        ::EnableWindow(Item(id), all);
    for (int id : kAccountEdits)
        ::EnableWindow(Item(id), TRUE);
}

int ReConnect::FindHost(std::wstring_view name) const {
    // Exact names, in any letter case as the file's sections are.
    const std::wstring text(name);
    LRESULT found =
        ::SendDlgItemMessageW(Hwnd(), IDC_HOST_LIST, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text.c_str()));
    return found == CB_ERR ? -1 : static_cast<int>(found);
}

std::wstring ReConnect::SelectedHost() const {
    HWND list = Item(IDC_HOST_LIST);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return {};
    const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, selected, 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::wstring ReConnect::Text(int id) const {
    wchar_t text[kEditChars + 1] = {};
    ::GetDlgItemTextW(Hwnd(), id, text, kEditChars + 1);
    return text;
}

void ReConnect::SetText(int id, std::wstring_view text) {
    ::SetDlgItemTextW(Hwnd(), id, std::wstring(text).c_str());
}

}  // namespace login
