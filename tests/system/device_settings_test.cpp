// IP-device settings end to end: each settings method called through IDispatch reaches the
// development server with its block laid out byte for byte; a text or number that does not fit its
// field sends nothing; the server's questions and stored-record queries come back with their
// status words; and the rights the server grants decide what is sent.
#include <windows.h>
#include <objsafe.h>
#include <oleauto.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "page_fixture.h"
#include "platform/device_blocks.h"
#include "platform/io_records.h"

namespace systemtest {
namespace {

using namespace streamclient;
using wire::CommandId;

constexpr RECT kArea{10, 10, 330, 250};

// DATE is a plain double, so the wrapper makes a date something the call has to spell out, and
// gives Invoke a distinct alternative to turn into VT_DATE.
struct Date {
    DATE value;
};
using ArgValue = std::variant<int32_t, std::wstring, Date>;

// Takes the object's memory as it stands, so a number comes out little-endian: the uint32_t 8080
// (0x1F90) becomes 90 1F 00 00. It suits plain blocks without pointers, and fields a test leaves
// alone must already be zero.
template <typename Block>
wire::Bytes BytesOf(const Block& block) {
    const auto* p = reinterpret_cast<const uint8_t*>(&block);
    return wire::Bytes(p, p + sizeof block);
}

// Writes no terminator: the field must have been zeroed before, and the last of its N chars is
// left untouched. A text of N chars or more is cut without notice, so an expected value has to
// fit.
template <size_t N>
void Text(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

// The methods take an address as a VT_I4, so the cast keeps the low 32 bits. That is the whole
// pointer only in a process with 32-bit pointers.
int32_t AddressArg(const void* p) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p));
}

class DeviceSettingsTest : public PageTest {
  protected:
    // The order matters: embedding the control needs both the window's handle and the running
    // server. Call it once at the top of a test, with options changed beforehand, since the server
    // gets them here.
    void Start(devserver::Options options = {}) {
        server = StartServer(options, [this](const std::string& line) {
            // lines is shared between this callback and Lines(), so both hold linesLock while they
            // touch it.
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
        window.emplace();
        control = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
    }
    // Connect's -1 is VARIANT_TRUE read as an integer and says no more than that the call was
    // accepted. The link is ready for settings once OnPlay has arrived, which needs messages
    // pumped. ASSERT leaves the enclosing function only, so it needs a void helper and does not by
    // itself end the test.
    void Play() {
        ASSERT_EQ(Call(*control, L"Connect"), -1);
        ASSERT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
    }

    // Calls `method` with `args`; the result as an integer, the server's lines that it caused in `heard`.
    int32_t Invoke(const std::wstring& method, const std::vector<ArgValue>& args,
                   std::vector<std::string>* heard = nullptr, std::wstring* text = nullptr) {
        // held owns the values and raw gets bitwise copies that share its BSTR pointers. So held
        // has to outlive the call, and clearing the copies as well would free a string twice.
        std::vector<win::Variant> held(args.size());
        std::vector<VARIANT> raw;
        for (size_t i = 0; i < args.size(); ++i) {
            VARIANT* v = held[i].Get();
            if (const auto* n = std::get_if<int32_t>(&args[i])) {
                V_VT(v) = VT_I4;
                V_I4(v) = *n;
            } else if (const auto* s = std::get_if<std::wstring>(&args[i])) {
                V_VT(v) = VT_BSTR;
                V_BSTR(v) = ::SysAllocString(s->c_str());
            } else {
                // Date is the one alternative left here. A new type in ArgValue needs a branch of
                // its own, or std::get throws for it.
                V_VT(v) = VT_DATE;
                V_DATE(v) = std::get<Date>(args[i]).value;
            }
            raw.push_back(*v);
        }
        // Nothing in the fixture removes lines, so the old count marks where this call's lines
        // begin: with 12 before and 14 after, heard gets the last two. A line logged after the
        // call has returned falls into the next call's share.
        size_t before = Lines().size();
        const int32_t result = CallWith(*control, method.c_str(), raw, text);
        if (heard) {
            const std::vector<std::string> now = Lines();
            heard->assign(now.begin() + static_cast<std::ptrdiff_t>(before), now.end());
        }
        return result;
    }
    // Returns a copy, so the caller can walk through it without the lock while the server goes on
    // logging.
    std::vector<std::string> Lines() {
        std::lock_guard lock(linesLock);
        return lines;
    }
    // Changes the server's state by an incident written as text, for example "video-lost 1 on". A
    // line that does not parse fails here, so a typing mistake does not show up later as a wrong
    // answer.
    void Send(const char* line) {
        const auto incident = devserver::ParseIncident(line);
        ASSERT_TRUE(incident) << line;
        server->Apply(*incident);
    }
    // The first flag argument is the mask of options to change and the second their new values, so
    // this switches on exactly one option. Nothing here switches it off again: later calls in the
    // same test run under it too.
    void MarkUntrusted() {
        win::ComPtr<IObjectSafety> safety;
        ASSERT_EQ(control->Control()->QueryInterface(IID_IObjectSafety, safety.PutVoid()), S_OK);
        ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                    INTERFACESAFE_FOR_UNTRUSTED_CALLER),
                  S_OK);
    }
    void TearDown() override {
        // control is null when the test ended before Start had embedded it. Otherwise Close gives
        // the count left after the container's last Release, and a number above 0 means that
        // something still holds the control.
        if (control) {
            EXPECT_EQ(control->Close(), 0u);
        }
        control.reset();
        PageTest::TearDown();
    }

    std::unique_ptr<devserver::DevServer> server;
    // Optional because the window is created in Start, not along with the fixture.
    std::optional<TestWindow> window;
    Recorder recorder;
    // Uses window and recorder, so it is declared after them and would also be destroyed before
    // them.
    std::unique_ptr<host::ControlContainer> control;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

// Narrows the name character by character, which is right for the ASCII method names used here.
std::string Describe(const std::wstring& method, const std::vector<std::string>& heard) {
    std::string text(method.begin(), method.end());
    for (const std::string& line : heard)
        text += "\n  " + line;
    return text;
}

// Compares whole lines and ignores their order, so other lines logged during the same call do no
// harm.
bool Contains(const std::vector<std::string>& heard, const std::string& line) {
    for (const std::string& h : heard)
        if (h == line) return true;
    return false;
}

TEST_F(DeviceSettingsTest, EachSettingsBlockReachesTheServerAsLaidOut) {
    Start();
    // Without a link nothing is sent, and the page is told.
    EXPECT_EQ(Invoke(L"SetVSHttpPort", {0, 8080}), 0);
    Play();

    // The braces zero the fields a form does not use, which the comparison with the kept block
    // counts on. kind selects the form: in the cases below 1 is printed as static, 2 as pppoe and
    // 3 as dhcp.
    NetworkSettingsBlock staticIP{};
    staticIP.kind = 1;
    staticIP.version = 1;
    Text(staticIP.address, "192.168.1.20");
    Text(staticIP.mask, "255.255.255.0");
    Text(staticIP.gateway, "192.168.1.1");
    Text(staticIP.dns1, "8.8.8.8");
    Text(staticIP.dns2, "dns-server-with-a-35-character-name");  // the longest that fits
    NetworkSettingsBlock pppoe{};
    pppoe.kind = 2;
    pppoe.version = 1;
    Text(pppoe.user, "dsl-user");
    Text(pppoe.password, "pa55-w0rd");
    NetworkSettingsBlock dhcp{};
    dhcp.kind = 3;
    dhcp.version = 1;

    const uint32_t httpPort = 8080;
    // SetVSSPort takes a single port and the block repeats it in its four places, hence 9100 four
    // times in the server's line as well.
    const StreamPortsBlock streamPorts{{9100, 9100, 9100, 9100}};
    // Four methods share this block, and each fills in just its own fields. The rest stay 0, which
    // the server prints back as "fps 0" or "size 0x0". rateMode 2 goes with a quality, rateMode 1
    // with a bit rate.
    VideoSettingsBlock resolution{}, frameRate{}, vbr{}, cbr{};
    resolution.camera = 1;
    resolution.resolutionType = 2;
    resolution.videoFormat = 3;
    resolution.width = 640;
    resolution.height = 480;
    frameRate.camera = 2;
    frameRate.frameRate = 25;
    vbr.camera = 1;
    vbr.rateMode = 2;
    vbr.quality = 70;
    cbr.camera = 1;
    cbr.rateMode = 1;
    cbr.bitRate = 2048;

    MonitorSettingsBlock mode{}, type{}, io{};
    mode.mode = 3;
    // Cameras count from 0 and the index is the camera itself: camera 7 with type 4 is printed as
    // "7:4". The next test has 8 and -1 refused.
    type.cameraSelected[7] = 1;
    type.cameraType[7] = 4;
    io.ioSelected = 1;
    io.ioEnable = 1;

    // The third member is the weekday and the fourth the day. The weekday can stay 0 because the
    // conversion to a DATE does not use it.
    SYSTEMTIME when{2026, 12, 0, 30, 4, 31, 5, 0};
    DATE date = 0;
    ASSERT_TRUE(::SystemTimeToVariantTime(&when, &date));
    TimeSettingsBlock sync{}, ntp{};
    sync.kind = 1;
    sync.useTimeZone = 1;
    sync.timeZone = 9;
    // The expected time is taken from the DATE, not from `when`, because this conversion fills in
    // the real weekday. Copying `when` would leave a 0 there and the bytes could differ.
    ASSERT_TRUE(::VariantTimeToSystemTime(date, &sync.time));
    ntp.kind = 2;
    const std::string ntpServer(87, 'n');  // the longest that fits
    Text(ntp.ntpServer, ntpServer.c_str());

    // The method gets the address of these bytes and their count, so the array has to stay alive
    // until the loop has run.
    const uint8_t extra[4] = {0xDE, 0xAD, 0xBE, 0xEF};

    // The last three members have defaults, so a case whose command carries no block can stop
    // after the line. With kept empty, camera and block are not looked at.
    struct Case {
        std::wstring method;
        std::vector<ArgValue> args;
        int32_t result;
        std::string line;                 // what the server says it did
        std::optional<CommandId> kept{};  // the block it keeps for it, and under which camera
        int camera = 0;
        wire::Bytes block{};
    };
    const std::wstring w35(L"dns-server-with-a-35-character-name");
    // The first argument is the link, 0 for the control's own. The order counts: recording on
    // camera 3 is started and then stopped, and defog is switched on before it is switched off,
    // and the checks after the loop expect what that leaves. The feature 3 case shows a refusal by
    // the server: the result is 0, yet the command was heard.
    const Case cases[] = {
        {L"SetSVRStaticIP",
         {0, L"192.168.1.20", L"255.255.255.0", L"192.168.1.1", L"8.8.8.8", w35},
         1,
         "saved network static 192.168.1.20 mask 255.255.255.0 gateway 192.168.1.1 dns 8.8.8.8 " +
             std::string(w35.begin(), w35.end()),
         CommandId::NetworkSettings,
         0,
         BytesOf(staticIP)},
        {L"SetVSUsePPPoE",
         {0, L"dsl-user", L"pa55-w0rd"},
         1,
         "saved network pppoe user dsl-user",
         CommandId::NetworkSettings,
         0,
         BytesOf(pppoe)},
        {L"SetVSUseDHCP", {0, 0}, 1, "saved network dhcp", CommandId::NetworkSettings, 0, BytesOf(dhcp)},
        {L"SetVSHttpPort", {0, 8080}, 1, "saved http-port 8080", CommandId::HttpPort, 0, BytesOf(httpPort)},
        {L"SetVSSPort",
         {0, 9100},
         1,
         "saved stream-ports 9100 9100 9100 9100",
         CommandId::StreamPorts,
         0,
         BytesOf(streamPorts)},
        {L"SetIPDeviceResolution",
         {0, 1, 2, 3, 640, 480, 0},
         1,
         "saved video camera 1 type 2 format 3 size 640x480 fps 0 rate-mode 0 bit-rate 0 quality 0",
         CommandId::VideoSettings,
         1,
         BytesOf(resolution)},
        {L"SetIPDeviceVideoFrameRate",
         {0, 2, 25, 0},
         1,
         "saved video camera 2 type 0 format 0 size 0x0 fps 25 rate-mode 0 bit-rate 0 quality 0",
         CommandId::VideoSettings,
         2,
         BytesOf(frameRate)},
        {L"SetIPDeviceVBRMode",
         {0, 1, 70, 0},
         1,
         "saved video camera 1 type 0 format 0 size 0x0 fps 0 rate-mode 2 bit-rate 0 quality 70",
         CommandId::VideoSettings,
         1,
         BytesOf(vbr)},
        {L"SetIPDeviceCBRMode",
         {0, 1, 2048, 0},
         1,
         "saved video camera 1 type 0 format 0 size 0x0 fps 0 rate-mode 1 bit-rate 2048 quality 0",
         CommandId::VideoSettings,
         1,
         BytesOf(cbr)},
        {L"SetIPDeviceMonitorMode",
         {0, 1, 3, 0},
         1,
         "saved monitor mode 3 cameras",
         CommandId::MonitorSettings,
         0,
         BytesOf(mode)},
        {L"SetIPDeviceCamMonitorType",
         {0, 7, 4, 0},
         1,
         "saved monitor mode 0 cameras 7:4",
         CommandId::MonitorSettings,
         0,
         BytesOf(type)},
        {L"SetIPDeviceIOMonitor",
         {0, 1, 0},
         1,
         "saved monitor mode 0 cameras io 1",
         CommandId::MonitorSettings,
         0,
         BytesOf(io)},
        {L"SetIPDeviceTimeSync",
         {0, 0, Date{date}, 1, 9},
         1,
         "saved time sync 2026-12-30 04:31:05 zone 9 use-zone 1",
         CommandId::TimeSettings,
         0,
         BytesOf(sync)},
        {L"SetIPDeviceNTP",
         {0, 0, std::wstring(87, L'n'), 0},
         1,
         "saved time ntp " + ntpServer,
         CommandId::TimeSettings,
         0,
         BytesOf(ntp)},
        // Commands without a block: their parameter and camera say it all.
        {L"SetIPDeviceShowLight", {0, 3}, 1, "command 149 camera 3 param 0"},
        {L"SetIPDeviceMonitorStart", {0, 2, 5, 0}, 1, "saved device-monitor camera 2 on"},
        {L"SetIPDeviceMonitorStart", {0, 2, 0, 0}, 1, "saved device-monitor camera 2 off"},
        {L"SetIPDeviceMonitor", {0, 1, 0}, 1, "command 156 camera 0 param 0"},
        {L"SVRCameraPopup", {0, 2, 1, 0}, 1, "command 209 camera 2 param 1"},
        {L"ResetZigbeeHDDData", {0, 1, 1, 0}, 1, "saved zigbee-reset camera 1 delete 1"},
        {L"SetSVRCamInstantRecord", {0, 3, 1, 0, 0}, 1, "saved instant-record start cameras 0x00000008"},
        {L"SetSVRCamInstantRecord", {0, 3, 0, 0, 0}, 1, "saved instant-record stop cameras 0x00000008"},
        {L"StartRecvWeigandInfo", {0, 1, 2, 0}, 0, "command 138 camera 1 param 2"},
        // The feature travels as a word, the switch in the parameter; a feature the camera lacks fails.
        {L"SetSVRImageProcess", {0, 2, 1, 1, 0}, 1, "saved image-process camera 2 defog on"},
        {L"SetSVRImageProcess", {0, 2, 1, 2, 0}, 1, "saved image-process camera 2 stabilizer on"},
        {L"SetSVRImageProcess", {0, 2, 0, 1, 0}, 1, "saved image-process camera 2 defog off"},
        {L"SetSVRImageProcess", {0, 2, 1, 3, 0}, 0, "command 132 camera 2 param 1"},
        {L"SetVSExtraData",
         {0, 5, 1, 1, 4, AddressArg(extra)},
         1,
         "saved extra-data command 5 camera 1 enable 1 data DE AD BE EF"},
        // An odd last digit is dropped; the bytes go to the camera's port.
        {L"SendToRS485", {0, L"0a1", 1, 0}, 1, "serial 0A"},
        {L"SendToRS485", {0, L"a0fF", 1, 0}, 2, "serial A0 FF"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        EXPECT_EQ(Invoke(c.method, c.args, &heard), c.result) << Describe(c.method, heard);
        EXPECT_TRUE(Contains(heard, c.line)) << Describe(c.method, heard) << "\n  expected: " << c.line;
        if (c.kept) {
            // Has to be checked right after the call, because a later case overwrites the same
            // slot: resolution, VBR and CBR are all kept as VideoSettings of camera 1.
            EXPECT_EQ(server->Devices().Saved(*c.kept, c.camera), c.block) << Describe(c.method, heard);
        }
    }
    // Cameras are bits here: starting camera 3 set 1 << 3, printed as 0x00000008, and the stop
    // cleared it again.
    EXPECT_EQ(server->Devices().InstantRecording(), 0u);
    // The popup case named camera 2, so bit 2 alone is set, the value 4.
    EXPECT_EQ(server->Devices().Popups(), 1u << 2);
    // Defog and stabilizer were both switched on for camera 2 and defog then off. The refused
    // feature 3 must not have left a trace either.
    EXPECT_EQ(server->Devices().ImageFeatures(2), devserver::kStabilizerFeature);
}

TEST_F(DeviceSettingsTest, WhatDoesNotFitItsFieldIsRefusedUnsent) {
    Start();
    Play();
    // Each text is a character too long for its field: the test above has 35 characters accepted
    // as an address and 87 as an NTP server, here it is 36 and 88.
    const std::wstring ip36(36, L'1'), user32(32, L'u'), password56(56, L'p'), ntp88(88, L'n');
    // A valid address, so that the extra-data cases with a bad length are refused for the length
    // and not for the pointer.
    const uint8_t extra[4] = {};
    struct Case {
        std::wstring method;
        std::vector<ArgValue> args;
        int32_t result;
    };
    // Most numbers sit just past a limit: 65536 for a 16-bit port, 256 for a byte, camera 32 for a
    // 32-bit mask, 64 * 1024 + 1 for the extra data. The date 1e10 lies far beyond the last year a
    // DATE can express. SendToRS485 reports a refusal as -1, since its result is otherwise a byte
    // count; a single digit makes no whole byte and is refused as well.
    const Case cases[] = {
        {L"SetSVRStaticIP", {0, ip36, L"255.255.255.0", L"192.168.1.1", L"8.8.8.8", L"8.8.4.4"}, 0},
        {L"SetSVRStaticIP", {0, L"192.168.1.20", L"255.255.255.0", L"192.168.1.1", L"8.8.8.8", ip36}, 0},
        {L"SetVSUsePPPoE", {0, user32, L"pw"}, 0},
        {L"SetVSUsePPPoE", {0, L"user", password56}, 0},
        {L"SetIPDeviceNTP", {0, 0, ntp88, 0}, 0},
        {L"SetVSSPort", {0, 65536}, 0},
        {L"SetIPDeviceResolution", {0, 1, 256, 0, 640, 480, 0}, 0},
        {L"SetIPDeviceResolution", {0, 1, 0, 0, 70000, 480, 0}, 0},
        {L"SetIPDeviceCBRMode", {0, -1, 512, 0}, 0},
        {L"SetIPDeviceCamMonitorType", {0, 8, 1, 0}, 0},
        {L"SetIPDeviceCamMonitorType", {0, -1, 1, 0}, 0},
        {L"SetIPDeviceTimeSync", {0, 0, Date{1e10}, 1, 9}, 0},
        {L"SetSVRCamInstantRecord", {0, 32, 1, 0, 0}, 0},
        {L"SetSVRCamInstantRecord", {-1, 0, 1, 0, 0}, 0},
        {L"SetVSExtraData", {0, 5, 1, 1, -1, AddressArg(extra)}, 0},
        {L"SetVSExtraData", {0, 5, 1, 1, 64 * 1024 + 1, AddressArg(extra)}, 0},
        {L"SetVSExtraData", {0, 5, 1, 1, 4, 0}, 0},
        {L"SendToRS485", {0, L"0G", 1, 0}, -1},
        {L"SendToRS485", {0, std::wstring(258, L'a'), 1, 0}, -1},
        {L"SendToRS485", {0, L"", 1, 0}, -1},
        {L"SendToRS485", {0, L"1", 1, 0}, -1},
        {L"IOReleaseRemoteConfigPrev", {-1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        EXPECT_EQ(Invoke(c.method, c.args, &heard), c.result) << Describe(c.method, heard);
        // The result alone would not do, because a refusal by the server gives 0 too. No line at
        // all shows that the control stopped the call itself.
        EXPECT_TRUE(heard.empty()) << Describe(c.method, heard);
    }
    // 256 digits are the most a send takes.
    EXPECT_EQ(Invoke(L"SendToRS485", {0, std::wstring(256, L'a'), 1, 0}), 128);

    // The data's address is only taken from a caller of this process.
    MarkUntrusted();
    std::vector<std::string> heard;
    EXPECT_EQ(Invoke(L"SetVSExtraData", {0, 5, 1, 1, 4, AddressArg(extra)}, &heard), 0);
    EXPECT_TRUE(heard.empty()) << Describe(L"SetVSExtraData", heard);
    // A setting that carries no address still goes through, so the refusal above concerns the
    // pointer and not the caller's settings as a whole.
    EXPECT_EQ(Invoke(L"SetVSHttpPort", {0, 8081}), 1);
}

TEST_F(DeviceSettingsTest, TheServersAnswersAndStatusWordsComeBack) {
    Start();
    Play();
    // Sets up the first four cases: camera 1 has lost its video and camera 2 has not, and input
    // pin 1 is on while pin 2 is off.
    Send("video-lost 1 on");
    Send("input 0 1 on");
    struct Case {
        std::wstring method;
        std::vector<ArgValue> args;
        int32_t result;
    };
    // 0 and -1 mean different things here: 0 is an answer, such as "not recording", and -1 says
    // that the device gave none or answered with an error status.
    const Case cases[] = {
        {L"IsCamVideoLost", {0, 1}, 1},
        {L"IsCamVideoLost", {0, 2}, 0},
        {L"GeInputPinStatus", {0, 0, 1}, 1},
        {L"GeInputPinStatus", {0, 0, 2}, 0},
        {L"GetCamRecordStatus", {0, 3}, 0},
        {L"GetCountInfo2", {0, 1, 0, 0}, 1},
        {L"GetZibeeInfo", {0, 1, 0}, 0},
        {L"GetZibeeInfo", {0, 2, 0}, -1},  // the device refuses in its status word
        {L"GetITBoxInfo", {0, 0, 1, 0, 0}, 0},
        {L"GetITBoxInfo", {0, 0, 3, 0, 0}, -1},
        {L"GetPreGPSDataStroeInDevice", {0, 1, 0}, devserver::kStoredGPSRecords},
        {L"GetPreGPSDataStroeInDevice", {0, 4, 0}, -1},  // answered, but with a status
        {L"GetPreZigbeeDataStroeInDevice", {0, 0, 0}, devserver::kStoredZigbeeRecords},
        {L"GetPreZigbeeDataStroeInDevice", {0, 9, 0}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        EXPECT_EQ(Invoke(c.method, c.args, &heard), c.result) << Describe(c.method, heard);
    }
    // Comes after the table, which expects camera 3 not to be recording yet. ASSERT, because the
    // next check means nothing if the start failed.
    ASSERT_EQ(Invoke(L"SetSVRCamInstantRecord", {0, 3, 1, 0, 0}), 1);
    EXPECT_EQ(Invoke(L"GetCamRecordStatus", {0, 3}), 1);

    // The control's own state.
    std::wstring text = L"?";
    EXPECT_EQ(Invoke(L"GetVersion", {}), 8330);
    EXPECT_EQ(Invoke(L"GetSVRVersion", {}), 8300);
    EXPECT_EQ(Invoke(L"GetSVRImageID", {}), 0);
    Invoke(L"GetDNSName", {}, nullptr, &text);
    EXPECT_EQ(text, L"127.0.0.1");
    // Put back because the two answers are equal: the address left over from GetDNSName would let
    // GetConnectIP pass unheard.
    text = L"?";
    Invoke(L"GetConnectIP", {}, nullptr, &text);
    EXPECT_EQ(text, L"127.0.0.1");
    text = L"?";
    Invoke(L"GetOutModuleName", {0}, nullptr, &text);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(Invoke(L"PauseX", {}), -1);
    EXPECT_EQ(Invoke(L"ResumeX", {}), -1);

    // The remote-configuration right given back, on the control link and on link 0.
    std::vector<std::string> heard;
    // Both methods send command 25 but report success differently, this one as -1 and the next as
    // 1. Invoke replaces heard on each call, so the second check cannot find the first call's
    // line.
    EXPECT_EQ(Invoke(L"ReleaseRemoteControl", {0}, &heard), -1);
    EXPECT_TRUE(Contains(heard, "command 25 camera 0 param 0")) << Describe(L"ReleaseRemoteControl", heard);
    EXPECT_EQ(Invoke(L"IOReleaseRemoteConfigPrev", {0}, &heard), 1);
    EXPECT_TRUE(Contains(heard, "command 25 camera 0 param 0")) << Describe(L"IOReleaseRemoteConfigPrev", heard);
}

TEST_F(DeviceSettingsTest, TheRightsTheServerGrantsDecideWhatIsSent) {
    devserver::Options options;
    // Starting a recording stays allowed while stopping is not, so the two refusals can be told
    // apart: one made by the control, the other by the server.
    options.rights = wire::right::kAll & ~wire::right::kRecordStop & ~wire::right::kCameraSettings;
    Start(options);
    Play();
    EXPECT_EQ(Invoke(L"SetSVRCamInstantRecord", {0, 1, 1, 0, 0}), 1);
    // Without the stop right the control asks nothing of the server.
    std::vector<std::string> heard;
    EXPECT_EQ(Invoke(L"SetSVRCamInstantRecord", {0, 1, 0, 0, 0}, &heard), 0);
    // Looks for the one stop command instead of an empty list, so unrelated lines in the same
    // moment do not fail the test.
    EXPECT_FALSE(Contains(heard, "command 133 camera 1 param 0")) << Describe(L"SetSVRCamInstantRecord", heard);
    // Camera 1 is still recording, bit 1, the value 2: the refused stop changed nothing on the
    // server.
    EXPECT_EQ(server->Devices().InstantRecording(), 1u << 1);
    // The settings the server itself refuses to an account without the camera-settings right.
    EXPECT_EQ(Invoke(L"SetVSHttpPort", {0, 8080}), 0);
    EXPECT_EQ(Invoke(L"SetSVRStaticIP", {0, L"10.0.0.2", L"255.0.0.0", L"10.0.0.1", L"", L""}), 0);
    // The result 0 would also fit a block that was kept but reported as failed; the empty slot
    // rules that out.
    EXPECT_TRUE(server->Devices().Saved(CommandId::NetworkSettings).empty());
}

// Each login reads the viewer's settings block of the camera it starts on, once.
TEST_F(DeviceSettingsTest, ALoginReadsTheViewersSettingsBlock) {
    Start();
    // Built from the enum's value, so the expected line follows if the command's number changes.
    const std::string read =
        "command " + std::to_string(static_cast<int>(CommandId::SettingsBlock)) + " camera 0 param 0";
    // Counts over everything logged since Start, so the total goes from 1 to 2 with the second
    // login.
    auto reads = [&] {
        const std::vector<std::string> heard = Lines();
        return std::count(heard.begin(), heard.end(), read);
    };
    Play();
    // Checked without waiting, so the read has to be logged by the time OnPlay arrives.
    EXPECT_EQ(reads(), 1) << Describe(L"Connect", Lines());
    ASSERT_EQ(Call(*control, L"Disconnect"), -1);
    // Without this Play would find the first login's OnPlay and return at once, before the second
    // login is through.
    recorder.heard.clear();
    Play();
    EXPECT_EQ(reads(), 2) << Describe(L"Connect", Lines());
}

}  // namespace
}  // namespace systemtest
