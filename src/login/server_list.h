// The server list, "Change Server": the user picks a saved server or the control's own settings
// ("Default"), edits it and presses OK. The dialog saves the server, applies it to the connection
// settings, asks the server whether it wants word verification (showing the verification dialog
// when it does), sets the device mode and connects without the login dialog.
//
// The control owns one for its whole life and shows it modally; everything runs on the
// user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/connection_settings.h"
#include "core/properties.h"
#include "login/login_site.h"
#include "login/server_list_file.h"
#include "login/verification.h"
#include "win/dialog.h"
#include "win/guarded.h"

namespace login {

// What a server answers before the switch to it.
enum class VerificationAnswer : int {
    NotWanted = 0,  // also when the server could not be asked
    Wanted = 1,
    StreamHub = -2,  // the maker's video server, which takes no login here: device mode
};

// Asks a server (a dotted address) over the login side channel, each step within `timeLimitMs`.
VerificationAnswer QueryVerification(std::wstring_view host, uint16_t commandPort, uint16_t dataPort,
                                     DWORD timeLimitMs);
using VerificationQuery =
    std::function<VerificationAnswer(std::wstring_view host, uint16_t commandPort, uint16_t dataPort)>;

// An address as the server list stores and applies it: without a leading "http://" and without a
// port or anything else after the first ':'.
std::wstring ReduceListAddress(std::wstring_view address);
// The decimal number an edit's text begins with; 0 when it begins with none.
int32_t PortOfText(std::wstring_view text);

class ReConnect final : public win::Dialog {
  public:
    struct Parts {
        LoginSite& site;
        win::Guarded<core::ConnectionSettings>& connection;
        core::ControlProperties& properties;
        win::DialogLook look;              // this dialog's and the verification dialog's
        std::function<HWND()> window;      // the owner: the control's window
        std::function<void()> disconnect;  // the menu command disconnects before the dialog opens
        VerificationQuery query;           // null: QueryVerification with the side channel's limit
        std::wstring listPath = DefaultServerListPath();
    };

    explicit ReConnect(Parts parts);
    ~ReConnect() override;

    // Dispatch: runs the dialog modally; TRUE.
    bool ReConnectX();
    // The option menu's command: disconnect, then the dialog.
    void OnMenuServerList();
    // Dispatch: the same as the menu command; 0.
    int32_t ShowChangeSVRDlg();
    // The control is closing: an open dialog (and its verification) ends by Cancel.
    void Close() noexcept;

    CRandomCheck& Verification() noexcept { return verification_; }
    const ServerListFile& File() const noexcept { return file_; }

  private:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void InitFromControl();
    void LoadHostList();
    void OnSelendokHost();
    void ShowDefault();
    void NewHost();
    void OnDelete();
    void OnOK();
    void SaveHost();
    void ApplyToControl();
    VerificationAnswer AskServer();
    void EnableEdits(bool all);

    int FindHost(std::wstring_view name) const;
    std::wstring SelectedHost() const;
    std::wstring Text(int id) const;
    void SetText(int id, std::wstring_view text);

    struct OwnSettings {
        std::wstring address, userName, password, commandPort, dataPort, audioPort;
    };

    Parts parts_;
    ServerListFile file_;
    CRandomCheck verification_;
    std::wstring defaultText_;
    OwnSettings own_;
    bool closing_ = false;
};

}  // namespace login
