/*
 * Steers a camera's PTZ over one of two routes, the server or the local protocol, chosen anew from
 * the device mode at each command. On the server's route a move goes into a one-place queue and a
 * thread sends it again until a stop is flagged; on the protocol route moves and stops go out at
 * once on the caller's thread. ActivePTZ has to come before queued moves: it starts that thread
 * and sets active_, and ReleasePTZ ends a running move and gives control back. Both change the
 * shared flags under sends_, which the thread also holds while it tests them and sends. The front
 * ends' numeric codes are translated into these same calls.
 */
#include "ptz/ptz_driver.h"

#include <chrono>
#include <cstdio>
#include <span>

#include "core/private_messages.h"
#include "win/text.h"

namespace ptz {

namespace {

// A held move goes out about every 300 ms when nothing signals the event: up to 200 ms of waiting
// here plus the 100 ms pause after a send.
constexpr DWORD kRepeatWaitMs = 200;   // the longest the thread sleeps without work
constexpr DWORD kRepeatPauseMs = 100;  // between a send and the test for a stop
constexpr size_t kRepeatStackBytes = 512 * 1024;
constexpr auto kInfoLockTimeout = std::chrono::milliseconds(1000);

using Record = core::ServerInformation::Record;

// The order in which the viewer's buttons and the analytics panel number their moves.
constexpr Move kFrontEndMoves[] = {Move::Left,   Move::Right,    Move::Up,        Move::Down,
                                   Move::LeftUp, Move::LeftDown, Move::RightUp,   Move::RightDown,
                                   Move::ZoomIn, Move::ZoomOut,  Move::FocusNear, Move::FocusFar};

// The camera's entry of the first list, or null.
const streamclient::CameraEntry* EntryOf(Record info, int32_t camera) noexcept {
    // The cast lets one comparison refuse both ends: camera -1 becomes 4294967295, which is not
    // below the count.
    if (!info || !info->cameras || static_cast<uint32_t>(camera) >= info->cameraCount) return nullptr;
    return &info->cameras[camera];
}

// Takes a null entry, so that it can be chained directly onto EntryOf without a test in between.
const streamclient::PTZPresetList* PresetsOf(const streamclient::CameraEntry* entry) noexcept {
    if (!entry || !entry->ptz || !entry->ptz->presets) return nullptr;
    return entry->ptz->presets;
}

// The name of preset `index` (compared unsigned with the count), empty when there is none.
std::wstring PresetName(const streamclient::PTZPresetList* presets, int32_t index) {
    // Names lie end to end in slots of kPresetNameBytes, so preset 2 starts at twice that size.
    // The span covers one slot, which keeps the conversion from reading on into the next name.
    if (!presets || !presets->names || static_cast<uint32_t>(index) >= presets->count) return {};
    return win::FromAnsi(std::span<const char>(
        presets->names + static_cast<size_t>(index) * streamclient::kPresetNameBytes, streamclient::kPresetNameBytes));
}

}  // namespace

PTZDriver::PTZDriver(Parts parts) : p_(std::move(parts)) {}

// The repeat thread uses this object's members, so it has to be joined before they are destroyed.
PTZDriver::~PTZDriver() {
    Shutdown();
}

// A mode other than the two named gives Route::None, on which moves and commands send nothing.
Route PTZDriver::CurrentRoute() const {
    switch (p_.deviceMode()) {
        case core::DeviceMode::Server:
            return Route::Server;
        case core::DeviceMode::Device:
            return Route::Protocol;
    }
    return Route::None;
}

// Read under the lock because the repeat thread takes the speed too, while the front ends change
// it.
int32_t PTZDriver::Speed() {
    return *speed_.Lock();
}

int32_t PTZDriver::MappedSpeed() {
    return MapSpeed(CurrentRoute(), p_.serverVersion, source_, Speed());
}

// Addresses the camera that is current at the time of the call; a queued move uses the other
// overload with the camera stored when it was queued.
uint8_t PTZDriver::SendServer(PTZCommand command, int32_t speed, int32_t param) {
    return SendServer(p_.currentCamera(), command, speed, param);
}

// Tests neither the route nor active_ and takes no lock: callers that must join the test and the
// send hold sends_ already. Without a client the answer is 0, which callers that look at it treat
// as a failure.
uint8_t PTZDriver::SendServer(int32_t camera, PTZCommand command, int32_t speed, int32_t param) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return 0;
    return client->PTZ(p_.serverIndex, camera, static_cast<int>(command), speed, param, 0, 0);
}

// Goes to camera_, the camera the move was queued for, so a move is ended where it runs even if
// the user has since switched cameras. Servers below kSpeedOffsetVersion are sent nothing.
void PTZDriver::EndMove(int32_t speed) {
    if (p_.serverVersion >= kSpeedOffsetVersion) SendServer(camera_, PTZCommand::EndMove, speed, 0);
}

void PTZDriver::SendLocal(LocalCode code, int32_t param, int32_t speed) noexcept {
    if (p_.local) p_.local->SendCommand(code, param, speed);
}

// Activation and release

bool PTZDriver::ActivePTZ() {
    // The route is read once, so the thread start and the choice further down rest on the same
    // answer.
    const Route route = CurrentRoute();
    if (route == Route::None) return false;
    if (route == Route::Server) StartThread();
    const int32_t camera = p_.currentCamera();
    // The wait for the server information is bounded by kInfoLockTimeout; a lock not had in that
    // time leaves the optional empty, and the activation fails as it does for a camera without
    // PTZ.
    std::optional<bool> hasPTZ = p_.serverInfo.TryWith(kInfoLockTimeout, [&](Record info) {
        const streamclient::CameraEntry* entry = EntryOf(info, camera);
        if (!entry) return false;
        if (entry->ptzPresent != 0) return true;
        wchar_t text[64];
        std::swprintf(text, std::size(text), L"<PTZ> Not Allow PTZ Cam(%d) \n", camera);
        ::OutputDebugStringW(text);
        return false;
    });
    if (!hasPTZ || !*hasPTZ) return false;
    // The protocol route ends here and never sets active_; its commands do not test that flag.
    if (route == Route::Protocol) return p_.local && p_.local->CheckLocalPTZ();
    // Nothing goes to the server here but the end of a move that the new activation drops: the
    // next keep-alive asks for control.
    const int32_t speed = MappedSpeed();
    std::lock_guard lock(sends_);
    // The old count is taken before ResetPTZQueue zeroes it, since it alone tells whether a move
    // was under way and needs its end.
    const int32_t dropped = repeatCount_.exchange(0);
    ResetPTZQueue();
    if (dropped > 0) EndMove(speed);
    // Has to follow ResetPTZQueue, which clears this flag as well.
    active_ = 1;
    return true;
}

// True only when a release was sent and the server's answer was not 0; an activation that was
// already gone gives false.
bool PTZDriver::InActivePTZ() {
    if (CurrentRoute() != Route::Server) return false;
    return ReleasePTZ() != 0;
}

// Returns the server's answer to the release, or 0 when none was sent. A second call in a row
// sends nothing, because the first took active_ away.
int32_t PTZDriver::ReleasePTZ() {
    if (!p_.client) return 0;
    const bool server = CurrentRoute() == Route::Server;
    const int32_t camera = p_.currentCamera();
    // Worked out before sends_ is taken, as in ActivePTZ and RepeatPass, so the speed's lock is
    // not acquired while sends_ is held.
    const int32_t speed = MappedSpeed();
    // The server takes control back from any later command, so nothing may follow the release:
    // the flag and the queue go before it, and a move still repeated is ended first.
    std::lock_guard lock(sends_);
    const bool wasActive = active_.exchange(0) != 0;
    const int32_t repeating = repeatCount_.exchange(0);
    // The flag and the count are cleared by now even when the route is no longer the server's;
    // just the sending is skipped.
    if (!wasActive || !server) return 0;
    if (repeating > 0) EndMove(speed);
    return SendServer(camera, PTZCommand::Release, speed, 0);
}

// The answer is passed on without touching active_, so a refused keep-alive does not end the
// activation.
int32_t PTZDriver::PTZKeepAlive() {
    if (!active_ || powerOnOption_ != 0 || CurrentRoute() != Route::Server) return 0;
    return SendServer(PTZCommand::KeepAlive, MappedSpeed(), 0);
}

// Clears the activation along with the queue and sends nothing: a caller that wants the running
// move ended must do so itself. The stop flag stays, as Queue clears it for the next move.
void PTZDriver::ResetPTZQueue() noexcept {
    repeatCount_ = 0;
    active_ = 0;
    queued_ = 0;
}

// Moves

void PTZDriver::Queue(PTZCommand command) {
    // Camera and command are stored before the count rises, because the thread takes a count above
    // 0 as the sign that they are ready.
    camera_ = p_.currentCamera();
    // A stop left over from an earlier move would otherwise end this one after its first send.
    stopRequest_ = 0;
    queued_ = static_cast<int32_t>(command);
    // Two moves without a stop between them make the count 2, yet queued_ keeps just the later
    // one, and a single stop takes the count from 2 straight to 0.
    ++repeatCount_;
    // Cuts the thread's wait short, so the first send need not wait out the 200 ms.
    if (p_.wake) ::SetEvent(p_.wake.Get());
}

// True means queued on the server's route, not yet sent. On the protocol route the command goes
// out once, with no repeat from the thread.
bool PTZDriver::QueueMove(Move move) {
    switch (CurrentRoute()) {
        case Route::Server:
            if (!active_) return false;
            Queue(CodesOf(move).server);
            return true;
        case Route::Protocol:
            SendLocal(CodesOf(move).local, 0, MappedSpeed());
            return true;
        case Route::None:
            break;
    }
    return false;
}

// Queued like a move, so it repeats until a stop. The result is true even when nothing was queued.
bool PTZDriver::PTZIris(bool open) {
    if (CurrentRoute() == Route::Server && active_) Queue(open ? PTZCommand::IrisOpen : PTZCommand::IrisClose);
    return true;
}

bool PTZDriver::PTZMoveTo(int32_t first, int32_t second) {
    if (CurrentRoute() == Route::Server && active_) {
        // Both positions are stored before Queue, since the thread may read them as soon as the
        // count rises.
        moveToFirst_ = first;
        moveToSecond_ = second;
        Queue(PTZCommand::MoveTo);
    }
    return true;
}

// Single commands

bool PTZDriver::PTZHome() {
    // Sent at once on the caller's thread and past the queue, so a move being repeated is neither
    // replaced nor ended by it.
    switch (CurrentRoute()) {
        case Route::Server:
            if (!active_) return false;
            SendServer(PTZCommand::Home, MappedSpeed(), 0);
            return true;
        case Route::Protocol:
            SendLocal(LocalCode::Home, 0, MappedSpeed());
            return true;
        case Route::None:
            break;
    }
    return false;
}

bool PTZDriver::PTZAutoFocus() {
    switch (CurrentRoute()) {
        case Route::Server:
            if (!active_) return false;
            SendServer(PTZCommand::AutoFocus, MappedSpeed(), 0);
            return true;
        case Route::Protocol:
            SendLocal(LocalCode::AutoFocus, 0, MappedSpeed());
            return true;
        case Route::None:
            break;
    }
    return false;
}

// Any value but 0 switches on. The result is true whether or not a command went out.
bool PTZDriver::PTZAux(int32_t iEnable) {
    switch (CurrentRoute()) {
        case Route::Server:
            if (active_) SendServer(iEnable ? PTZCommand::AuxOn : PTZCommand::AuxOff, MappedSpeed(), 0);
            break;
        case Route::Protocol:
            SendLocal(iEnable ? LocalCode::AuxOn : LocalCode::AuxOff, 0, MappedSpeed());
            break;
        case Route::None:
            break;
    }
    return true;
}

bool PTZDriver::PTZAutoScan(int32_t iValue) {
    // A negative auto function has no meaning on either route, and on the server's it would reach
    // other commands.
    const std::optional<ServerCall> call = AutoScanCall(iValue);
    if (!call) return false;
    switch (CurrentRoute()) {
        case Route::Server:
            if (!active_) return false;
            SendServer(call->command, MappedSpeed(), call->param);
            return true;
        case Route::Protocol:
            // The local library gets the caller's number itself, while the server gets the command
            // and parameter that AutoScanCall made of it.
            SendLocal(LocalCode::AutoScan, iValue, MappedSpeed());
            return true;
        case Route::None:
            break;
    }
    return false;
}

// Unlike the moves, this does not ask for active_. It does need a client on both routes, and only
// the server's route reports the answer.
bool PTZDriver::PTZPreset(int16_t presetNum) {
    if (presetNum < 0 || !p_.client) return false;
    switch (CurrentRoute()) {
        case Route::Server:
            return SendServer(PTZCommand::GoToPreset, MappedSpeed(), presetNum) != 0;
        case Route::Protocol:
            SendLocal(LocalCode::GoToPreset, presetNum, MappedSpeed());
            return true;
        case Route::None:
            break;
    }
    return false;
}

bool PTZDriver::PTZPresetSet(int32_t iPresetIndex, int32_t) {
    if (iPresetIndex < 0 || !p_.client) return false;
    if (CurrentRoute() == Route::Server) SendServer(PTZCommand::SetPreset, MappedSpeed(), iPresetIndex);
    // Tells that there is a route, not what the server answered.
    return CurrentRoute() != Route::None;
}

// Stops

bool PTZDriver::PTZStop() {
    switch (CurrentRoute()) {
        case Route::Server:
            // Only a flag: the thread looks at it after a send and the pause. A button pressed and
            // let go quickly therefore still gives one move command before its end.
            stopRequest_ = 1;
            break;
        case Route::Protocol:
            // These go out directly, as nothing is queued on this route; speed and parameter are
            // 0.
            for (LocalCode code : kStopAll)
                SendLocal(code, 0, 0);
            break;
        case Route::None:
            break;
    }
    return true;
}

// The server's route holds one queued command at a time, so the pan/tilt, zoom and focus stops all
// raise the same flag there; the protocol route has separate codes for them.
void PTZDriver::PTZStopPanTilt() {
    if (CurrentRoute() == Route::Server) {
        stopRequest_ = 1;
    } else if (CurrentRoute() == Route::Protocol) {
        for (LocalCode code : kStopPanTilt)
            SendLocal(code, 0, 0);
    }
}

void PTZDriver::PTZStopZoom() {
    if (CurrentRoute() == Route::Server)
        stopRequest_ = 1;
    else if (CurrentRoute() == Route::Protocol)
        SendLocal(LocalCode::StopZoom, 0, 0);
}

void PTZDriver::PTZStopFocus() {
    if (CurrentRoute() == Route::Server)
        stopRequest_ = 1;
    else if (CurrentRoute() == Route::Protocol)
        SendLocal(LocalCode::StopFocus, 0, 0);
}

// Speed

bool PTZDriver::PTZSpeed(int16_t speed) {
    // The unsigned cast refuses negative speeds together with those that are too high. A refused
    // speed leaves the old one in force, and the result is true all the same.
    if (static_cast<uint16_t>(speed) <= kMaxPageSpeed) *speed_.Lock() = speed;
    return true;
}

int16_t PTZDriver::GetPTZSpeed() {
    return static_cast<int16_t>(Speed());
}

void PTZDriver::SetPTZSpeedValue(int32_t value) noexcept {
    // Negative values turn into large unsigned ones and fail the same test; the stored speed then
    // stays.
    if (static_cast<uint32_t>(value) <= static_cast<uint32_t>(kMaxPanelSpeed)) *speed_.Lock() = value;
}

int32_t PTZDriver::SetPTZSpeedFromGUI(int32_t value) {
    // The front ends count speeds from 1 and the stored speed from 0: 5 is kept as 4, and both 1
    // and 0 are kept as 0. The lock is held through the return, so the result is the value just
    // stored.
    auto speed = speed_.Lock();
    *speed = value - 1 < 0 ? 0 : value - 1;
    return *speed;
}

// Cameras' PTZ

bool PTZDriver::PTZDevice(int16_t camIndex) {
    return p_.serverInfo.With([&](Record info) {
        const streamclient::CameraEntry* entry = EntryOf(info, camIndex);
        return entry && entry->ptzPresent != 0;
    });
}

int16_t PTZDriver::GetPresetCnt(int16_t camIndex) {
    // A camera without an entry or a preset list counts 0 presets.
    return p_.serverInfo.With([&](Record info) {
        const streamclient::PTZPresetList* presets = PresetsOf(EntryOf(info, camIndex));
        return presets ? static_cast<int16_t>(presets->count & 0xFFFF) : int16_t{0};
    });
}

std::wstring PTZDriver::GetPresetName(int16_t presetNum) {
    const int32_t camera = p_.currentCamera();
    std::wstring name =
        p_.serverInfo.With([&](Record info) { return PresetName(PresetsOf(EntryOf(info, camera)), presetNum); });
    // The fallback name counts from 1: unnamed preset 0 becomes the IDS_PTZ_PRESET text followed
    // by 1.
    if (!name.empty()) return name;
    wchar_t text[128];
    std::swprintf(text, std::size(text), L"%ls %d", p_.text(L"IDS_PTZ_PRESET").c_str(), presetNum + 1);
    return text;
}

// Leaves an unnamed preset empty, where GetPresetName makes up a numbered name.
std::wstring PTZDriver::GetPresetName2(int16_t camIndex, int16_t presetNum) {
    return p_.serverInfo.With([&](Record info) { return PresetName(PresetsOf(EntryOf(info, camIndex)), presetNum); });
}

// Any link

bool PTZDriver::IOPTZControl(int32_t iClientIndex, int32_t iCamNum, int32_t iSpeed, int32_t iPTZCmd,
                             int32_t iPresetNum) {
    // Works on the link the caller names, not on p_.serverIndex, and passes the command number
    // through as given. Route, active_ and the move queue play no part.
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return false;
    return client->PTZ(iClientIndex, iCamNum, iPTZCmd, IoSpeed(p_.serverVersion, iSpeed), iPresetNum, 0, 0) != 0;
}

// One keep-alive for another link's camera; active_ is not set, so PTZKeepAlive does not go on
// with it.
bool PTZDriver::IOPTZActive(int32_t iIndex, int32_t iCam) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return false;
    return client->PTZ(iIndex, iCam, static_cast<int>(PTZCommand::KeepAlive), MappedSpeed(), 0, 0, 0) != 0;
}

// Leaves active_ and the queue alone: only ReleasePTZ ends this driver's own activation.
bool PTZDriver::IOPTZRelease(int32_t index, int32_t iCam) {
    streamclient::WebCamClient* client = p_.client.get();
    if (!client) return false;
    return client->PTZ(index, iCam, static_cast<int>(PTZCommand::Release), MappedSpeed(), 0, 0, 0) != 0;
}

// Lifecycle

void PTZDriver::SetPTZWaitTime(bool running, uint16_t seconds) {
    *holdTime_.Lock() = {running, seconds};
    // The message carries no values, so they are stored before it is posted.
    p_.poster.Post(ombrix::WM_OCX_PTZ_HOLD_TIME);
}

LRESULT PTZDriver::OnMsgHoldTime(WPARAM, LPARAM) {
    const HoldTime hold = LastHoldTime();
    p_.events.Fire(core::EventId::OnPTZTime, p_.currentCamera(), hold.running, static_cast<int32_t>(hold.seconds));
    return 0;
}

// Front ends

LRESULT PTZDriver::OnMsgPanelAction(WPARAM wp, LPARAM lp) {
    const auto code = static_cast<int32_t>(wp);
    const auto value = static_cast<int32_t>(lp);
    source_ = Source::Panel;
    // Comes before the switch because the commands read the stored speed as they run. In this
    // message the second parameter is a speed for every code, stops included.
    SetPTZSpeedValue(value);
    switch (code) {
        case 1:
        case 24:
            PTZStop();
            break;
        case 2:
            PTZLeft();
            break;
        case 3:
            PTZUp();
            break;
        case 4:
            PTZRight();
            break;
        case 5:
            PTZDown();
            break;
        case 6:
            PTZZoomIn();
            break;
        case 7:
            PTZZoomOut();
            break;
        case 8:
            PTZFocusNear();
            break;
        case 9:
            PTZFocusFar();
            break;
        case 10:
            PTZHome();
            break;
        case 12:
            PTZAutoFocus();
            break;
        case 17:
            PTZLeftUp();
            break;
        case 18:
            PTZLeftDown();
            break;
        case 19:
            PTZRightUp();
            break;
        case 20:
            PTZRightDown();
            break;
        case 22:
            PTZIris(true);
            break;
        case 23:
            PTZIris(false);
            break;
        default:
            break;  // 14 sets only the speed
    }
    return 0;
}

// Here the second parameter is a preset, an auto function or a switch, so unlike OnMsgPanelAction
// this must not store it as the speed.
LRESULT PTZDriver::OnMsgPanelValue(WPARAM wp, LPARAM lp) {
    const auto value = static_cast<int32_t>(lp);
    source_ = Source::Panel;
    switch (static_cast<int32_t>(wp)) {
        case 11:
            PTZPreset(static_cast<int16_t>(value));
            break;
        case 13:
            PTZAutoScan(value);
            break;
        case 21:
            PTZAux(value);
            break;
        case 25:
            PTZPresetSet(value, 0);
            break;
        default:
            break;
    }
    return 0;
}

void PTZDriver::OnViewerPTZ(int32_t code, int32_t value) {
    // Codes 8 to 19 index the table from 0: 8 is Left, 16 is ZoomIn and 19 is FocusFar. The value
    // is a speed for these codes alone, so it is stored here and not for the others.
    if (code >= 8 && code <= 19) {
        SetPTZSpeedFromGUI(value);
        QueueMove(kFrontEndMoves[code - 8]);
        return;
    }
    // A stop's code is its move's code plus 12: 8 to 15, the pan and tilt moves, give 20 to 27,
    // zoom's 16 and 17 give 28 and 29, and focus's 18 and 19 give 30 and 31.
    if (code >= 20 && code <= 27) return PTZStopPanTilt();
    switch (code) {
        case 6:
            SetHold(Hold::Viewer, true);
            p_.poster.Post(ombrix::WM_OCX_ACTIVATE_PTZ, 1);
            break;
        case 7:
            // The viewer's own hold has to go first, or ReleasePTZIfUnheld would find it and keep
            // control.
            SetHold(Hold::Viewer, false);
            p_.poster.Post(ombrix::WM_OCX_RESET_PTZ_PANEL_TIME);
            ReleasePTZIfUnheld();
            break;
        case 28:
        case 29:
            PTZStopZoom();
            break;
        case 30:
        case 31:
            PTZStopFocus();
            break;
        case 32:
            // The preset is narrowed to 16 bits: 40000 becomes -25536, which PTZPreset refuses as
            // negative.
            PTZPreset(static_cast<int16_t>(value));
            break;
        case 33:
            PTZHome();
            break;
        case 34:
            PTZAutoFocus();
            break;
        case 35:
            PTZAutoScan(value);
            break;
        case 36:
            PTZAux(value);
            break;
        default:
            break;
    }
}

int32_t PTZDriver::OnPTZStickCommand(int32_t code, int32_t value, int32_t first, int32_t second) {
    source_ = Source::Joystick;
    // For these codes the value is not taken as a speed, so the one set before stays in force.
    if (code != 7 && code != 8 && code != 1000) SetPTZSpeedFromGUI(value);
    switch (code) {
        case 1:
            PTZLeft();
            break;
        case 2:
            PTZRight();
            break;
        case 3:
            PTZUp();
            break;
        case 4:
            PTZDown();
            break;
        case 5:
            PTZZoomIn();
            break;
        case 6:
            PTZZoomOut();
            break;
        case 7:
            PTZHome();
            break;
        case 9:
            PTZFocusNear();
            break;
        case 10:
            PTZFocusFar();
            break;
        case 79:
            PTZLeftUp();
            break;
        case 80:
            PTZRightUp();
            break;
        case 81:
            PTZLeftDown();
            break;
        case 82:
            PTZRightDown();
            break;
        // A stop is its move's code plus 100: 1 gives 101 and 79 gives 179. Code 7, home, has no
        // stop here, since it is not repeated.
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
        case 106:
        case 109:
        case 110:
        case 179:
        case 180:
        case 181:
        case 182:
            PTZStop();
            break;
        case 1000:
            PTZMoveTo(first, second);
            break;
        default:
            break;
    }
    return 0;
}

int32_t PTZDriver::OnPanelPTZCommand(int32_t code, int32_t value) {
    source_ = Source::Panel;
    // With 16 and 35 the value is a preset or an auto function, which must not overwrite the
    // speed.
    if (code != 16 && code != 35) SetPTZSpeedFromGUI(value);
    // The viewer's table with another base: 4 is Left and 15 is FocusFar.
    if (code >= 4 && code <= 15) {
        QueueMove(kFrontEndMoves[code - 4]);
        return 0;
    }
    // Move codes plus 19, so 4 gives 23 and 15 gives 34. One stop serves them all, which on the
    // protocol route sends the whole kStopAll list.
    if (code >= 23 && code <= 34) {
        PTZStop();
        return 0;
    }
    switch (code) {
        case 16:
            PTZPreset(static_cast<int16_t>(value));
            break;
        case 17:
            PTZHome();
            break;
        case 18:
            PTZAutoFocus();
            break;
        case 35:
            PTZAutoScan(value);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT PTZDriver::OnMsgActivate(WPARAM activate, LPARAM) {
    if (activate)
        ActivePTZ();
    else
        InActivePTZ();
    return 0;
}

bool PTZDriver::ReleasePTZIfUnheld() {
    // Control is shared by three holders and goes back when the last lets go: if the viewer lets
    // go while VisualPTZ still holds, nothing is sent.
    if (!IsHeld(Hold::VisualPTZ) && !IsHeld(Hold::Viewer) && !IsHeld(Hold::PanelPower)) InActivePTZ();
    return true;
}

void PTZDriver::ReleaseAllPTZHolds() {
    // Drops the holds whoever has them, so the release below does not depend on
    // ReleasePTZIfUnheld.
    for (std::atomic<bool>& hold : holds_)
        hold = false;
    InActivePTZ();
    p_.poster.Post(ombrix::WM_OCX_DELETE_PTZ_PANEL);
    p_.poster.Post(ombrix::WM_OCX_VISUAL_PTZ, 0);
}

void PTZDriver::OnDisconnect() {
    // A move still queued is void with the link; the server is told the control is given back.
    ReleaseAllPTZHolds();
    // Comes after the release, which needs active_ and the count to know what to end. Off the
    // server's route InActivePTZ returns early, and this is then what clears them.
    ResetPTZQueue();
    *speed_.Lock() = kDefaultSpeed;
}

bool PTZDriver::StartThread() {
    // Repeated activations come through here, so a thread already there is kept and reported as
    // success. Once closing_ is set, no new one is started.
    if (closing_ || thread_.Joinable()) return thread_.Joinable();
    // Reset before the start, or the new loop could leave at once.
    exit_ = false;
    return thread_.Start([this] { RepeatLoop(); }, kRepeatStackBytes);
}

void PTZDriver::Shutdown() {
    // Set first, so that no activation starts a thread after the join. exit_ then goes before the
    // signal, so the woken thread finds it set instead of waiting again.
    closing_ = true;
    exit_ = true;
    if (p_.wake) ::SetEvent(p_.wake.Get());
    // Blocks until the pass under way is over, its pause included.
    thread_.Join();
}

void PTZDriver::RepeatLoop() noexcept {
    while (!exit_) {
        if (p_.wake)
            ::WaitForSingleObject(p_.wake.Get(), kRepeatWaitMs);
        else
            ::Sleep(kRepeatWaitMs);
        // Tested again after the wait, so a wake-up from Shutdown does not lead to one more send.
        if (exit_) break;
        try {
            RepeatPass();
        } catch (...) {
            // A pass that failed (a lock that could not be had) is tried again after the next wait.
        }
    }
    p_.poster.Post(ombrix::WM_OCX_THREAD_EXIT);
}

void PTZDriver::RepeatPass() {
    // Taken afresh in every pass, so a speed changed during a held move applies from its next
    // repeat.
    const int32_t moveSpeed = IoSpeed(p_.serverVersion, Speed());
    bool sent = false;
    {
        // The test of the flag and the send are one step, so that no move follows a release.
        std::lock_guard lock(sends_);
        if (active_ && repeatCount_ > 0) {
            const int32_t command = queued_;
            if (command == static_cast<int32_t>(PTZCommand::MoveTo)) {
                // The two positions travel in the speed and parameter places: the second as the
                // speed, the first as the parameter.
                SendServer(camera_, PTZCommand::MoveTo, MoveToByte(moveToSecond_), MoveToByte(moveToFirst_));
                // Each send uses up one count, so a position goes out without needing a stop,
                // while other moves leave the count alone and repeat.
                --repeatCount_;
            } else {
                SendServer(camera_, static_cast<PTZCommand>(command), moveSpeed, 0);
            }
            sent = true;
        }
    }
    // The pause is outside sends_, so a release does not have to wait for it.
    if (sent) {
        ::Sleep(kRepeatPauseMs);
        const int32_t endSpeed = MapSpeed(Route::Server, p_.serverVersion, source_, Speed());
        std::lock_guard lock(sends_);
        // The count is read before the stop: a move queued after the stop clears the stop or
        // raises the count, and then it is not ended with the one before.
        int32_t count = repeatCount_;
        // With a count read as 1 and raised to 2 by a new move, the exchange fails and the move
        // goes on. active_ is tested again because a release during the pause has already ended
        // the move.
        if (active_ && stopRequest_ && repeatCount_.compare_exchange_strong(count, 0)) EndMove(endSpeed);
    }
    // A timeout of 0 only tests the event, so a disconnect is noticed at the next pass without
    // delaying moves. The callback runs on this thread, with sends_ no longer held.
    if (p_.disconnected && ::WaitForSingleObject(p_.disconnected.Get(), 0) == WAIT_OBJECT_0) {
        if (p_.outputHoldCleared) p_.outputHoldCleared();
        ::ResetEvent(p_.disconnected.Get());
    }
}

}  // namespace ptz
