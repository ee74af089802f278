#include "login/password_change.h"

#include "account_ids.h"
#include "core/message_box.h"
#include "login/scramble.h"
#include "win/text.h"

namespace login {

namespace {

constexpr wchar_t kCaptionKey[] = L"IDS_VS_CHANGE_PWD";

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, kCaptionKey},
    {IDC_CHGPWD_USER_LABEL, L"IDS_LOGIN_USERNAME"},
    {IDC_CHGPWD_PASSWORD_LABEL, L"IDS_LOGIN_PASSWORD"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
    {IDC_CHGPWD_SET_PASSWORD, L"IDS_VS_NEW_PWD"},
    {IDC_CHGPWD_NEW_PASSWORD_LABEL, L"IDS_VS_NEW_PWD"},
    {IDC_CHGPWD_CONFIRMATION_LABEL, L"IDS_VS_CONFIRMATION"},
    {IDC_CHGPWD_SET_HINT, L"IDS_VS_HINT"},
};

// As many characters as the login dialog takes; a hint as long as the server keeps.
constexpr WPARAM kCredentialChars = 32;
constexpr WPARAM kHintChars = 64;

}  // namespace

std::optional<AccountChange> ChangeRequestOf(const ChangeForm& form) {
    if (form.setPassword && form.newPassword != form.confirmation) return std::nullopt;
    AccountChange change;
    change.user = win::ToAnsi(form.user);
    change.scrambledPassword = win::ToAnsi(ScrambleCredential(form.password));
    change.thirdText = change.user;
    change.newPassword = win::ToAnsi(form.newPassword);
    change.newHint = win::ToAnsi(form.hint);
    change.option = (form.setPassword ? kChangePassword : 0) | (form.setHint ? kChangeHint : 0);
    return change;
}

std::optional<ChangeNotice> NoticeOf(WPARAM workerResult) noexcept {
    switch (static_cast<AccountResult>(workerResult)) {
        case AccountResult::NotSupported:
            return ChangeNotice{ChangeShown::NotSupported, true};
        case AccountResult::ConnectFailed:
            return ChangeNotice{ChangeShown::CannotConnect, true};
        case AccountResult::Hint:
            return ChangeNotice{ChangeShown::HintReceived, true};
        case AccountResult::Changed:
            return ChangeNotice{ChangeShown::Changed, true};
        case AccountResult::NotCompleted:
            return ChangeNotice{ChangeShown::NotCompleted, true};
        case AccountResult::Refused:
            return ChangeNotice{ChangeShown::Refused, false};
    }
    return std::nullopt;
}

std::optional<ChangeMessage> MessageOf(WPARAM shown) noexcept {
    switch (static_cast<ChangeShown>(shown)) {
        case ChangeShown::CannotConnect:
            return ChangeMessage{L"IDS_CANTCNTSERVER", true};
        case ChangeShown::NotSupported:
            return ChangeMessage{L"IDS_VS_SERVER_NOT_SUPPORT", false};
        case ChangeShown::Changed:
            return ChangeMessage{L"IDS_VS_NEW_PWD_UPDATE_OK", true};
        case ChangeShown::NotCompleted:
            return ChangeMessage{L"IDS_LOGINERR", false};
        case ChangeShown::Refused:
            return ChangeMessage{L"IDS_VS_NEW_PWD_CNT_CHANGE", true};
        case ChangeShown::HintReceived:
            break;
    }
    return std::nullopt;
}

CChgPwdDlg::CChgPwdDlg() : Dialog(IDD_CHANGE_PASSWORD, kTexts) {}

CChgPwdDlg::~CChgPwdDlg() = default;

void CChgPwdDlg::SetServer(std::wstring_view host, uint16_t commandPort, uint16_t dataPort) {
    host_ = host;
    commandPort_ = commandPort;
    dataPort_ = dataPort;
}

void CChgPwdDlg::Close() noexcept {
    worker_.reset();
    End(IDCANCEL);
}

bool CChgPwdDlg::OnInitDialog() {
    for (int id : {IDC_CHGPWD_USER, IDC_CHGPWD_PASSWORD, IDC_CHGPWD_NEW_PASSWORD, IDC_CHGPWD_CONFIRMATION})
        ::SendMessageW(Item(id), EM_LIMITTEXT, kCredentialChars, 0);
    ::SendMessageW(Item(IDC_CHGPWD_HINT), EM_LIMITTEXT, kHintChars, 0);
    OnCheck();
    worker_ = std::make_unique<CPwdProcess>();
    return true;
}

bool CChgPwdDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    result = 0;
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_CHGPWD_SET_PASSWORD:
                case IDC_CHGPWD_SET_HINT:
                    OnCheck();
                    return true;
                case IDOK:
                    OnOK();
                    return true;
                default:
                    return false;  // Cancel is the plain cancel
            }
        case WM_PWD_RESULT:
            OnPwdProcessResult(wp);
            return true;
        case WM_PWD_CHANGE_RESULT:
            OnChangeResult(wp);
            return true;
        case WM_DESTROY:
            OnDestroy();
            return false;
        default:
            return false;
    }
}

void CChgPwdDlg::OnCheck() {
    ChangeEnabling e = EnablingOf(Checked(IDC_CHGPWD_SET_PASSWORD), Checked(IDC_CHGPWD_SET_HINT));
    ::EnableWindow(Item(IDC_CHGPWD_NEW_PASSWORD), e.newPassword);
    ::EnableWindow(Item(IDC_CHGPWD_CONFIRMATION), e.newPassword);
    ::EnableWindow(Item(IDC_CHGPWD_HINT), e.hint);
    EnableOK(e.ok);
}

void CChgPwdDlg::OnOK() {
    if (!worker_) return;
    ChangeForm form{.user = ItemText(IDC_CHGPWD_USER),
                    .password = ItemText(IDC_CHGPWD_PASSWORD),
                    .newPassword = ItemText(IDC_CHGPWD_NEW_PASSWORD),
                    .confirmation = ItemText(IDC_CHGPWD_CONFIRMATION),
                    .hint = ItemText(IDC_CHGPWD_HINT),
                    .setPassword = Checked(IDC_CHGPWD_SET_PASSWORD),
                    .setHint = Checked(IDC_CHGPWD_SET_HINT)};
    std::optional<AccountChange> change = ChangeRequestOf(form);
    if (!change) {
        Message(L"IDS_VS_NEW_PWD_ERROR", 0);
        return;
    }
    worker_->SetServer(host_, commandPort_, dataPort_, Hwnd(), nullptr);
    EnableOK(false);
    worker_->StartChange(std::move(*change));
}

void CChgPwdDlg::OnPwdProcessResult(WPARAM result) {
    std::optional<ChangeNotice> notice = NoticeOf(result);
    if (!notice) return;
    ::PostMessageW(Hwnd(), WM_PWD_CHANGE_RESULT, static_cast<WPARAM>(notice->shown), 0);
    if (notice->okEnabled) EnableOK(true);
}

void CChgPwdDlg::OnChangeResult(WPARAM shown) {
    std::optional<ChangeMessage> message = MessageOf(shown);
    if (!message) return;
    Message(message->textKey, MB_ICONINFORMATION);
    if (message->closes && IsWindow()) ::PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
}

void CChgPwdDlg::OnDestroy() {
    // Stops the change that may still run; its result is not posted.
    worker_.reset();
}

void CChgPwdDlg::EnableOK(bool enabled) const {
    ::EnableWindow(Item(IDOK), enabled);
}

bool CChgPwdDlg::Checked(int id) const {
    return ::IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED;
}

std::wstring CChgPwdDlg::ItemText(int id) const {
    HWND item = Item(id);
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring CChgPwdDlg::Text(std::wstring_view key) const {
    return Look().text ? Look().text(key) : std::wstring(key);
}

int CChgPwdDlg::Message(std::wstring_view textKey, UINT icon) const {
    return core::ShowMessageBox(Hwnd(), Text(textKey), Text(kCaptionKey), MB_OK | icon, Look().rightToLeft);
}

}  // namespace login
