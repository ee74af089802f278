#include "ptz.h"

#include <algorithm>

namespace devserver::ptz {

namespace {

int Wrap(long long pan) noexcept {
    const long long r = pan % kPanTurn;
    return static_cast<int>(r < 0 ? r + kPanTurn : r);
}

// Pelco-D's command bits.
constexpr std::uint8_t kExtended = 0x01;  // in command 2: an extended command, its code in command 2
constexpr std::uint8_t kRight = 0x02, kLeft = 0x04, kUp = 0x08, kDown = 0x10, kTele = 0x20, kWide = 0x40;
constexpr std::uint8_t kSetPreset = 0x03, kClearPreset = 0x05, kGoToPreset = 0x07;
constexpr std::uint8_t kSync = 0xFF;

}  // namespace

View Mount::At(Ms now) const noexcept {
    const Ms end = until_ ? std::min(now, *until_) : now;
    const long long ms = end > since_ ? static_cast<long long>(end - since_) : 0;
    View v;
    v.pan = Wrap(origin_.pan + rates_.pan * ms / 1000);
    v.tilt = static_cast<int>(std::clamp<long long>(origin_.tilt + rates_.tilt * ms / 1000, -kTiltLimit, kTiltLimit));
    v.zoom = static_cast<int>(std::clamp<long long>(origin_.zoom + rates_.zoom * ms / 1000, kZoomWide, kZoomTele));
    return v;
}

bool Mount::Moving(Ms now) const noexcept {
    if (rates_ == Rates{}) return false;
    return !until_ || now < *until_;
}

void Mount::Move(Rates rates, Ms now, std::optional<Ms> until) noexcept {
    origin_ = At(now);
    since_ = now;
    rates_ = rates;
    until_ = until;
}

void Mount::Stop(Ms now) noexcept {
    Move({}, now);
}

void Mount::Jump(View view, Ms now) noexcept {
    view.pan = Wrap(view.pan);
    view.tilt = std::clamp(view.tilt, -kTiltLimit, kTiltLimit);
    view.zoom = std::clamp(view.zoom, kZoomWide, kZoomTele);
    origin_ = view;
    since_ = now;
    rates_ = {};
    until_.reset();
}

int ServerRouteStep(int speed) noexcept {
    if (speed >= 20)
        speed -= 20;
    else if (speed >= 10)
        speed -= 10;
    return std::clamp(speed, 0, 5);
}

int PanTiltRate(int step) noexcept {
    return 60 + 90 * std::clamp(step, 0, 5);  // a tenth of the picture a second at the slowest
}

int ZoomRate(int step) noexcept {
    return 500 + 300 * std::clamp(step, 0, 5);
}

// Arbiter.

int Arbiter::HoldSeconds() const noexcept {
    return static_cast<int>((holdMs_ + 999) / 1000);
}

void Arbiter::Forget(Desk& desk, Client client) {
    std::erase_if(desk.waiters, [client](const Waiter& w) { return w.client == client; });
}

void Arbiter::HandOn(int camera, Desk& desk, Ms now, std::vector<Notice>& notices) {
    while (!desk.waiters.empty()) {
        const Waiter next = desk.waiters.front();
        desk.waiters.pop_front();
        if (now - next.lastAsked >= holdMs_) continue;  // it fell silent waiting
        desk.holder = next.client;
        desk.lastHeard = now;
        notices.push_back({next.client, NoticeKind::Held, camera, HoldSeconds()});
        break;
    }
}

bool Arbiter::Ask(Client client, int camera, Ms now, bool report, std::vector<Notice>& notices) {
    Tick(now, notices);
    Desk& desk = desks_[camera];
    if (!desk.holder) {
        Forget(desk, client);
        desk.holder = client;
        desk.lastHeard = now;
        changed_.push_back(camera);
        notices.push_back({client, NoticeKind::Held, camera, HoldSeconds()});
        return true;
    }
    if (*desk.holder == client) {
        desk.lastHeard = now;
        if (report) notices.push_back({client, NoticeKind::Held, camera, HoldSeconds()});
        return true;
    }
    const auto waiting = std::find_if(desk.waiters.begin(), desk.waiters.end(),
                                      [client](const Waiter& w) { return w.client == client; });
    if (waiting == desk.waiters.end())
        desk.waiters.push_back({client, now});
    else
        waiting->lastAsked = now;
    const Ms left = desk.lastHeard + holdMs_ > now ? desk.lastHeard + holdMs_ - now : 0;
    notices.push_back({client, NoticeKind::Waiting, camera, static_cast<int>((left + 999) / 1000)});
    return false;
}

void Arbiter::Release(Client client, int camera, Ms now, std::vector<Notice>& notices) {
    const auto it = desks_.find(camera);
    if (it == desks_.end()) return;
    Desk& desk = it->second;
    Forget(desk, client);
    if (desk.holder != client) return;
    desk.holder.reset();
    changed_.push_back(camera);
    HandOn(camera, desk, now, notices);
}

void Arbiter::Leave(Client client, Ms now, std::vector<Notice>& notices) {
    std::vector<int> cameras;
    for (const auto& [camera, desk] : desks_)
        cameras.push_back(camera);
    for (int camera : cameras)
        Release(client, camera, now, notices);
}

void Arbiter::Tick(Ms now, std::vector<Notice>& notices) {
    for (auto& [camera, desk] : desks_) {
        std::erase_if(desk.waiters, [&](const Waiter& w) { return now - w.lastAsked >= holdMs_; });
        if (!desk.holder || now - desk.lastHeard < holdMs_) continue;
        notices.push_back({*desk.holder, NoticeKind::TakenBack, camera, 0});
        desk.holder.reset();
        changed_.push_back(camera);
        HandOn(camera, desk, now, notices);
    }
}

std::optional<Arbiter::Client> Arbiter::Holder(int camera) const {
    const auto it = desks_.find(camera);
    return it == desks_.end() ? std::nullopt : it->second.holder;
}

std::vector<int> Arbiter::TakeChanged() {
    std::vector<int> changed;
    changed.swap(changed_);
    return changed;
}

// Pelco-D.

std::vector<PelcoDFrame> PelcoDReader::Feed(wire::ByteView bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<PelcoDFrame> frames;
    std::size_t at = 0;
    while (pending_.size() - at >= kPelcoDFrameBytes) {
        const std::uint8_t* f = pending_.data() + at;
        const std::uint8_t sum = static_cast<std::uint8_t>(f[1] + f[2] + f[3] + f[4] + f[5]);
        if (f[0] != kSync || sum != f[6]) {
            ++at;  // not the start of a frame
            continue;
        }
        frames.push_back({f[1], f[2], f[3], f[4], f[5]});
        at += kPelcoDFrameBytes;
    }
    // What is left may be the start of a frame; more than that can't be, and is noise.
    while (at < pending_.size() && pending_[at] != kSync)
        ++at;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return frames;
}

int PelcoDRate(std::uint8_t speed) noexcept {
    if (speed == 0xFF) return 600;  // turbo
    return 20 + std::min<int>(speed, 0x3F) * 490 / 0x3F;
}

void PelcoDDome::Hear(wire::ByteView bytes, Mount& mount, Ms now) {
    for (const PelcoDFrame& frame : reader_.Feed(bytes))
        if (frame.address == address_) Apply(frame, mount, now);
}

void PelcoDDome::Apply(const PelcoDFrame& f, Mount& mount, Ms now) {
    if (f.command2 & kExtended) {
        const int preset = f.data2;
        if (f.command1 != 0 || preset == 0) return;
        if (f.command2 == kSetPreset)
            presets_[preset] = mount.At(now);
        else if (f.command2 == kClearPreset)
            presets_.erase(preset);
        else if (f.command2 == kGoToPreset) {
            if (const auto it = presets_.find(preset); it != presets_.end()) mount.Jump(it->second, now);
        }
        return;
    }
    // A standard command names every motion at once: what it leaves out stops.
    Rates rates;
    if (f.command2 & kRight) rates.pan = PelcoDRate(f.data1);
    if (f.command2 & kLeft) rates.pan = -PelcoDRate(f.data1);
    if (f.command2 & kUp) rates.tilt = PelcoDRate(f.data2);
    if (f.command2 & kDown) rates.tilt = -PelcoDRate(f.data2);
    if (f.command2 & kTele) rates.zoom = ZoomRate(2);
    if (f.command2 & kWide) rates.zoom = -ZoomRate(2);
    mount.Move(rates, now);
}

std::string Hex(wire::ByteView bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

}  // namespace devserver::ptz
