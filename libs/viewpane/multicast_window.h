// The multicast windows of the library: the relay's settings, opened by the viewer's toolbar
// button, and the reception's, opened from the multi-viewer's context menu. Small modeless
// dialogs of the library's own. They only read and check what the user typed: each request is
// handed to the pane, which tells the control from its own window procedure.
//
// One group and port name both of a relay's endpoints: the media go to the port, the
// announcements to the same group on the next port.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/castrelay.h"
#include "win/dialog.h"

namespace viewpane {

// The fields of either window, as typed.
struct MulticastFields {
    std::wstring group = L"239.255.0.1";
    std::wstring port = L"5000";
    std::wstring ttl = L"1";
    std::wstring interfaceAddress;  // empty: the interface the system chooses
    std::wstring name;              // the stream's; for a reception, empty hears every stream
    std::wstring channel = L"1";    // the reception's cell of the grid, from 1
};

// The first field that is wrong (its control id) and why; id 0 when every field is right.
struct FieldError {
    int id = 0;
    std::wstring text;
    explicit operator bool() const noexcept { return id != 0; }
};

// What the fields describe: the descriptor handed to the control and, for a relay, its one channel
// entry, which the pane names after the camera and points the descriptor at when it hands it over.
struct MulticastTarget {
    castrelay::MulticastDescriptor descriptor{};
    castrelay::MulticastChannelEntry entry{};
    int channel = 0;  // the reception's cell, from 0
};

// A dotted IPv4 address of four decimal numbers up to 255.
bool ParseIpv4(std::wstring_view text, unsigned char (&octets)[4]) noexcept;

// Reads the fields into `out`. A relay reads the TTL and needs a stream name; a reception reads
// the channel instead.
FieldError ReadFields(const MulticastFields& fields, bool relay, MulticastTarget& out);

enum class MulticastAction { RelayOn, RelayOff, Join, Leave, ReceiveOff };

struct MulticastRequest {
    MulticastAction action = MulticastAction::RelayOff;
    MulticastTarget target;
    bool announcements = true, video = true, audio = true;  // what a join or leave concerns
};

class MulticastWindow final : public win::Dialog {
  public:
    enum class Kind { Relay, Reception };
    using Handler = std::function<void(const MulticastRequest&)>;

    MulticastWindow(Kind kind, Handler handler);

    // Opens the window (or brings it forward) beside `anchor`'s top left, owned by its top-level
    // window; `defaultName` is the relay's stream name while none was typed.
    bool Open(HWND anchor, const std::wstring& defaultName);
    void Close() noexcept { End(IDCANCEL); }
    // What came of the last request: the status line, and whether the relay or reception is on.
    void ShowState(const std::wstring& status, bool on);

  protected:
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    MulticastFields ReadControls() const;
    void Submit(MulticastAction action);
    void UpdateButtons();

    const Kind kind_;
    Handler handler_;
    MulticastFields fields_;  // kept from one opening to the next
    std::wstring status_;
    bool on_ = false;
};

}  // namespace viewpane
