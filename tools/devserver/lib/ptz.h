// The development server's PTZ: who controls each camera, where each camera looks and how it moves,
// and the Pelco-D dome that a device has on camera 0's RS-485 port. Plain logic on a clock the
// caller passes in (milliseconds); free of windows.h.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wire/bytes.h"

namespace devserver::ptz {

using Ms = std::uint64_t;

// Where a camera looks. Pan is in thousandths of a picture width and wraps at a full turn of
// kPanTurn; tilt in thousandths of a picture height, positive upwards, within ±kTiltLimit; zoom in
// thousandths of the widest angle's magnification.
struct View {
    int pan = 0;
    int tilt = 0;
    int zoom = 1000;
    bool operator==(const View&) const = default;
};
inline constexpr int kPanTurn = 1000;
inline constexpr int kTiltLimit = 350;
inline constexpr int kZoomWide = 1000;
inline constexpr int kZoomTele = 4000;

// Rates in the units of View per second.
struct Rates {
    int pan = 0;
    int tilt = 0;
    int zoom = 0;
    bool operator==(const Rates&) const = default;
};

// A camera's pan-tilt head and lens: the view at any moment of a motion started at a known one.
class Mount {
  public:
    View At(Ms now) const noexcept;
    bool Moving(Ms now) const noexcept;
    // Moves at `rates` from now on, replacing any motion, until `until` when given (a move that is
    // not renewed ends by itself) or else until Stop.
    void Move(Rates rates, Ms now, std::optional<Ms> until = std::nullopt) noexcept;
    void Stop(Ms now) noexcept;
    // Stands still at `view` (home, a preset, a point moved to).
    void Jump(View view, Ms now) noexcept;

  private:
    View origin_;
    Ms since_ = 0;
    Rates rates_;
    std::optional<Ms> until_;
};

// The speed of a server-route command: 0 to 5, whatever offset the client added (10 for the panel,
// 20 for a joystick), as rates of a pan or tilt (per mille of the picture a second) and a zoom.
int ServerRouteStep(int speed) noexcept;
int PanTiltRate(int step) noexcept;
int ZoomRate(int step) noexcept;
// How long a repeated server-route move lasts after its last repeat: a client that stops repeating
// it (and an older one never sends the end of a move) stops the camera with it.
inline constexpr Ms kMoveLeaseMs = 800;

// Who controls the cameras: one client at a time per camera. A client that asks while another
// holds control waits, in the order of asking; the holder keeps control while it is heard from
// within the hold time, and loses it to the next waiter still asking when it is not.
class Arbiter {
  public:
    using Client = std::uint64_t;
    enum class NoticeKind { Held, Waiting, TakenBack };
    // What a client is to be told: Held and Waiting carry seconds, TakenBack none.
    struct Notice {
        Client client = 0;
        NoticeKind kind = NoticeKind::Held;
        int camera = 0;
        int seconds = 0;
        bool operator==(const Notice&) const = default;
    };

    explicit Arbiter(Ms holdMs) : holdMs_(holdMs) {}

    // A command of `client` that needs control of `camera`: true when the client holds it now.
    // A grant is always told; `report` also tells the holder that it still holds (a keep-alive).
    bool Ask(Client client, int camera, Ms now, bool report, std::vector<Notice>& notices);
    // The client gives control of `camera` back, or stops waiting for it.
    void Release(Client client, int camera, Ms now, std::vector<Notice>& notices);
    // The client is gone: all it held or waited for.
    void Leave(Client client, Ms now, std::vector<Notice>& notices);
    // Takes control back from holders silent for the hold time and hands it on.
    void Tick(Ms now, std::vector<Notice>& notices);

    std::optional<Client> Holder(int camera) const;
    // Cameras whose holder changed or went since the last call (the caller stops their motion).
    std::vector<int> TakeChanged();

  private:
    struct Waiter {
        Client client;
        Ms lastAsked;
    };
    struct Desk {
        std::optional<Client> holder;
        Ms lastHeard = 0;
        std::deque<Waiter> waiters;
    };
    int HoldSeconds() const noexcept;
    // Hands a free camera to the first waiter that still asks.
    void HandOn(int camera, Desk& desk, Ms now, std::vector<Notice>& notices);
    void Forget(Desk& desk, Client client);

    Ms holdMs_;
    std::map<int, Desk> desks_;
    std::vector<int> changed_;
};

// Pelco-D frames, as a dome hears them on its port: FF, address, command 1, command 2, data 1,
// data 2, and the sum of the five bytes between modulo 256.
struct PelcoDFrame {
    std::uint8_t address = 0;
    std::uint8_t command1 = 0;
    std::uint8_t command2 = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    bool operator==(const PelcoDFrame&) const = default;
};
inline constexpr std::size_t kPelcoDFrameBytes = 7;

// Takes frames out of the bytes a port receives, however they are split; a byte that starts no
// frame with a right checksum is skipped, as a dome skips noise.
class PelcoDReader {
  public:
    std::vector<PelcoDFrame> Feed(wire::ByteView bytes);

  private:
    wire::Bytes pending_;
};

// A Pelco-D dome at one address on a camera's port: it moves the camera's mount until told to
// stop, as a dome does, and keeps its own presets (numbered 1 to 255 by the protocol).
class PelcoDDome {
  public:
    explicit PelcoDDome(std::uint8_t address) : address_(address) {}
    std::uint8_t Address() const noexcept { return address_; }
    // Applies what the frames addressed to this dome ask.
    void Hear(wire::ByteView bytes, Mount& mount, Ms now);

  private:
    void Apply(const PelcoDFrame& frame, Mount& mount, Ms now);
    std::uint8_t address_;
    PelcoDReader reader_;
    std::map<int, View> presets_;
};

// The rate of a Pelco-D pan or tilt speed byte (0 to 0x3F, 0xFF the fastest).
int PelcoDRate(std::uint8_t speed) noexcept;

// `bytes` as upper-case hex pairs, one space between (`FF 01 00 04`).
std::string Hex(wire::ByteView bytes);

}  // namespace devserver::ptz
