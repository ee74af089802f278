// The development server: plays a recorder or a single device on the command, data and audio
// ports for the client library, with real state (what is set is read back), the login checked on
// every link and the rights on every command, and several clients at once. A development aid:
// tests use it in-process, ombrix-devserver.exe wraps it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device_settings.h"
#include "firmware.h"
#include "event_log.h"
#include "options.h"
#include "pictures.h"
#include "platform/io_records.h"
#include "platform/ptz_records.h"
#include "ptz.h"
#include "recording.h"
#include "stations.h"
#include "win/guarded.h"
#include "win/handle.h"
#include "win/socket.h"
#include "wire/commands.h"
#include "wire/messages.h"

namespace devserver {

// What the server reports, one line at a time (`ready`, `command ...`, `ptz ...`, `serial ...`,
// `talk-back N bytes`, `output M P on|off`, `saved ...`); never a secret.
using Output = std::function<void(const std::string& line)>;

inline constexpr int kCameras = 4;
// The one camera without audio or microphone; the others each sound a tone of their own.
inline constexpr int kSilentCamera = 3;
// The tone a camera sounds while listened to (Hz), so that a listener can tell cameras apart. Two
// hertz above a multiple of 500, so that each 50 ms packet starts a tenth of a period later than
// the one before: a wave display of the packets' first samples moves.
inline constexpr int ToneOf(int camera) noexcept {
    return 500 * (camera + 1) + 2;
}
// The tone's peak at full speaker volume: loud enough to hear, and within the audio page's wave
// displays, which draw a sample 1/95 of its value above or below their middle line.
inline constexpr int kToneAmplitude = 3600;
// The packets of sound the server sends: 50 ms each.
inline constexpr int kAudioPacketMs = 50;
// The codecs a camera offers; both are sent as JPEG pictures.
inline constexpr std::int32_t kMotionJpegCodec = 15;
inline constexpr std::int32_t kJpegCodec = 16;
// A device's dome: camera 0's RS-485 port has a Pelco-D dome at this address, set up so from the start.
inline constexpr std::uint8_t kDomeAddress = 1;
inline constexpr char kDomeName[] = "Pelco-D";
inline constexpr int kDomeBaudRate = 2400;  // Pelco-D's usual port: 2400 baud, 8 data bits, no parity, 1 stop bit
inline constexpr int kLoopbackPort = 1;     // each camera's RS-485 port whose lines are looped back
// The server-route presets: indices 0 to 255; a login's description names the first kMaxPresets.
inline constexpr int kMaxPresetIndex = 255;
// The I/O modules and the inputs and outputs of each.
inline constexpr int kModules = 2;
inline constexpr int kModulePins[kModules] = {4, 2};
// How long a triggered output stays on.
inline constexpr std::uint64_t kTriggerPulseMs = 1000;

class DevServer {
  public:
    DevServer(Options options, Output output);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Listens on the three ports and serves, then reports `ready`; 0, or the Winsock error.
    int Start();
    // Ends every connection and closes the ports; they may be taken again at once.
    void Stop();
    void Apply(const Incident& incident);

    // The ports listened on, as the system gave them when 0 was asked for.
    std::uint16_t CommandPort() const noexcept { return ports_[0]; }
    std::uint16_t DataPort() const noexcept { return ports_[1]; }
    std::uint16_t AudioPort() const noexcept { return ports_[2]; }
    int UsersLoggedIn() const;
    // What a login is told now: the cameras' presets are those set so far.
    wire::Description Description() const;
    // Where a camera looks now; home for a camera the server has not.
    ptz::View View(int camera) const;
    // The link that controls a camera's PTZ, if any (as a number of the server's own).
    std::optional<std::uint64_t> PTZHolder(int camera) const;
    // The link that holds the outputs, if any.
    std::optional<std::uint64_t> OutputHolder() const;
    // Whether an output is on; whether an input is active; whether an input is in use.
    bool OutputOn(int module, int pin) const;
    bool InputActive(int module, int pin) const;
    bool InputEnabled(int module, int pin) const;
    // The motion blocks kept for a camera, and the mask record and panel store block (zeros when none was stored).
    streamclient::MotionRegionPacket MotionRegions(int camera) const;
    streamclient::MaskRegionRecord MaskRecord() const;
    streamclient::PanelStoreBlock PanelStore() const;
    // The scene-change detector's last upload for a camera (empty when none or out of range).
    wire::Bytes SceneData(int camera) const;
    // The last firmware image that arrived whole and checked (empty when none did).
    wire::Bytes FirmwareImage() const { return firmware_.Kept(); }
    // The IP-device settings saved so far.
    const DeviceSettings& Devices() const noexcept { return devices_; }
    // What has happened to the server.
    EventLog& Log() noexcept { return log_; }

  private:
    class Peer;
    friend class Peer;
    class SideSession;
    friend class SideSession;

    // The one account; its password and hint change through the side channel.
    struct Account {
        std::optional<std::string> user;
        std::optional<std::string> password;  // UTF-8, like the user name
        std::string hint;
        bool mustChange = false;
    };

    struct Preset {
        ptz::View view;
        std::string name;
    };
    // A camera's PTZ: its mount, its presets and its auxiliary output.
    struct CameraPTZ {
        ptz::Mount mount;
        std::map<int, Preset> presets;  // by index
        bool aux = false;
        bool scanning = false;  // an auto function runs: it is not bounded by a lease
    };

    // What the server keeps; shared by all connections.
    struct State {
        Account account;
        Size size;  // of the pictures a new stream starts with
        bool videoLost[kCameras] = {};
        bool sceneChanged[kCameras] = {};      // an object stands in the camera's picture
        std::uint8_t image[kCameras][4] = {};  // brightness, contrast, saturation, hue
        RecordingState recording;
        Stations stations;
        // The I/O pins: bit p of word m is pin p of module m.
        std::uint16_t inputs[kModules] = {};
        std::uint16_t outputs[kModules] = {};
        std::uint16_t inputsEnabled[kModules] = {};
        std::uint16_t outputsEnabled[kModules] = {};
        // The pin enable block as last stored: what the server does not interpret is given back.
        streamclient::IOActiveMaskBlock ioMask{};
        std::map<int, std::uint64_t> pulses;  // triggered outputs (module * 16 + pin) and when they go off
        ptz::Arbiter outputArbiter{10000};
        // The detection and visual-I/O records.
        streamclient::MotionRegionPacket motion[kCameras] = {};
        std::unique_ptr<streamclient::MaskRegionRecord> mask;  // zeros until one is stored
        std::unique_ptr<streamclient::PanelStoreBlock> panel;  // likewise
        std::unique_ptr<streamclient::VisualIOConfig> visualIO;
        std::vector<std::uint8_t> sceneData[kCameras];  // the detector's output, per camera
        std::uint32_t deviceType = 0;
        std::uint32_t streamOptions = 0;
        int users = 0;  // stream links logged in
        // The blocks of the commands that only store and read back, by the reading command and camera.
        std::map<std::pair<std::int32_t, int>, std::vector<std::uint8_t>> blocks;

        ptz::Arbiter arbiter{10000};
        CameraPTZ ptz[kCameras];
        streamclient::PTZCameraSetup setups[kCameras] = {};
        streamclient::PTZSerialSettings serial[kCameras] = {};
        std::unique_ptr<streamclient::PTZSettingsBlock> settings;  // of all cameras
        std::optional<ptz::PelcoDDome> dome;                       // a device's, on camera 0's port
    };
    using Notices = std::vector<ptz::Arbiter::Notice>;
    // A notice for the links subscribed to `flag` (monitor_flag bits).
    struct Broadcast {
        std::uint32_t flag = 0;
        wire::Bytes frame;
    };
    using Broadcasts = std::vector<Broadcast>;

    void Print(const std::string& line);
    // A firmware upload's request on a link; a whole, checked image is kept and printed.
    wire::ReplyStatus Firmware(FirmwareReceiver& receiver, const wire::Request& request);
    // What the device settings' questions are answered from (device_settings.cpp).
    static DeviceSettings::Facts DeviceFacts(const State& state);
    // A server-route PTZ command of the link `client`; what the links are to be told goes to `notices`.
    wire::ReplyStatus PTZ(std::uint64_t client, const wire::Request& request, Notices& notices);
    // Bytes for a camera's RS-485 port; what the port answers goes to `reply`.
    wire::ReplyStatus Serial(const wire::Request& request, wire::Bytes& reply);
    // The PTZ records: the camera's setup and serial settings, the settings block of all cameras.
    wire::ReplyStatus PTZRecord(wire::CommandId id, const wire::Request& request, State& state, wire::Bytes& out);
    // A link has ended: it gives up all PTZ control it had.
    void LeavePTZ(std::uint64_t client);
    // Stops the cameras whose control changed hands.
    static void StopChanged(State& state, ptz::Ms now);
    // Tells the links what the arbiter has for them: of the PTZ, or of the outputs.
    void Deliver(const Notices& notices, bool outputs = false);
    // Sends the notices to the links subscribed to them.
    void Send(const Broadcasts& broadcasts);
    // The output hold requests of the link `client` (OutputControl).
    wire::ReplyStatus OutputHold(std::uint64_t client, const wire::Request& request, Notices& notices);
    // The output command of the viewer's buttons: OutputControl with kOutputCommand first.
    static constexpr std::int32_t kOutputCommand = 31;
    wire::ReplyStatus OutputCommand(std::uint64_t client, const wire::Request& request, Broadcasts& broadcasts);
    // A pin command of the link `client`: OutputDown, OutputUp, OutputReset or OutputTrigger.
    wire::ReplyStatus PinCommand(std::uint64_t client, wire::CommandId id, const wire::Request& request, State& state,
                                 Broadcasts& broadcasts);
    // The I/O, detection and visual-I/O records.
    wire::ReplyStatus IORecord(wire::CommandId id, const wire::Request& request, State& state, wire::Bytes& out,
                               Broadcasts& broadcasts);
    // Switches an output, printing and telling the change.
    void SetOutput(State& state, int module, int pin, bool on, Broadcasts& broadcasts);
    static wire::Bytes OutputStates(const State& state);
    static wire::Bytes InputStates(const State& state);
    static wire::Bytes EnableMasks(const State& state);
    // Takes back the control of silent holders, every fifth of a second.
    void TickPTZ() noexcept;
    void Accept() noexcept;
    void AttachData(win::Connection connection) noexcept;
    // An audio port connection, from its Attach to its end.
    void ServeAudio(win::Connection connection) noexcept;
    void SendTone(win::Connection& connection, const std::shared_ptr<Peer>& peer, int camera);
    void CountTalkBack(win::Connection& connection, wire::FrameAssembler& frames, const std::shared_ptr<Peer>& peer);
    // The login side channel on a command connection that said it is one.
    void ServeSide(win::Connection& command, HANDLE stop);
    // Hands a data connection to the side channel whose session id it named; false when none waits.
    bool TakeSideData(std::uint32_t session, win::Connection& connection);
    // Waits while the server is stalled; false when `stop` ends the wait.
    bool WaitRunning(HANDLE stop) const noexcept;
    std::vector<std::shared_ptr<Peer>> Peers();
    void Reap(bool all);

    const Options options_;
    const Output output_;
    const wire::Description description_;
    win::Winsock winsock_;
    win::UniqueHandle stop_;
    win::UniqueHandle running_;  // set while not stalled
    win::Listener listeners_[3];
    std::uint16_t ports_[3] = {};
    std::thread acceptor_;
    std::thread ptzTicker_;
    std::atomic<std::uint64_t> nextClient_{1};
    PictureLoops pictures_;
    mutable win::Guarded<State> state_;
    DeviceSettings devices_;
    EventLog log_;
    std::mutex outputMutex_;
    FirmwareStore firmware_;

    struct Attacher {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex peersMutex_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::vector<Attacher> attachers_;

    // Side channels waiting for their data connection, by session id.
    struct DataSlot {
        win::UniqueHandle arrived;
        win::Connection connection;
    };
    std::mutex slotsMutex_;
    std::map<std::uint32_t, std::shared_ptr<DataSlot>> slots_;
};

}  // namespace devserver
