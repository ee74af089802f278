#include "core/properties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace core {
namespace {

// Saved properties by name; loading gives the default for a name it lacks, as a host's store does.
class MemoryExchange final : public win::ax::PropertyExchange {
  public:
    using Value = std::variant<bool, int16_t, int32_t, std::wstring>;

    explicit MemoryExchange(bool loading) : loading_(loading) {}

    std::map<std::wstring, Value> saved;
    std::vector<std::wstring> order;  // names in the order exchanged

    bool IsLoading() const override { return loading_; }
    void Version(uint32_t& version, uint32_t current) override {
        if (loading_) version = current;
    }
    void Exchange(std::wstring_view name, bool& v, bool d) override { Do(name, v, d); }
    void Exchange(std::wstring_view name, int16_t& v, int16_t d) override { Do(name, v, d); }
    void Exchange(std::wstring_view name, int32_t& v, int32_t d) override { Do(name, v, d); }
    void Exchange(std::wstring_view name, std::wstring& v, std::wstring_view d) override {
        Do(name, v, std::wstring(d));
    }

  private:
    template <typename T>
    void Do(std::wstring_view name, T& value, T defaultValue) {
        std::wstring key(name);
        order.push_back(key);
        if (!loading_) {
            saved[key] = value;
            return;
        }
        auto it = saved.find(key);
        value = it == saved.end() ? defaultValue : std::get<T>(it->second);
    }
    bool loading_;
};

class Observer final : public PropertyObserver {
  public:
    void OnPropertyChanged() override { events += L'M'; }
    void OnLayoutPropertyChanged() override { events += L'L'; }
    std::wstring events;  // M modified, L layout, in the order told
};

class PropertiesTest : public testing::Test {
  protected:
    void Load(std::map<std::wstring, MemoryExchange::Value> saved = {}) {
        MemoryExchange px(true);
        px.saved = std::move(saved);
        properties.Exchange(px);
    }
    ConnectionSettings Connection() { return *connection.Lock(); }

    win::Guarded<ConnectionSettings> connection{std::in_place, L"GUEST"};
    Observer observer;
    ControlProperties properties{connection, observer};
};

TEST_F(PropertiesTest, BeforeAnyExchangeTheConstructorValuesHold) {
    const PropertyValues& v = properties.Values();
    EXPECT_TRUE(v.autoReConnect);
    EXPECT_EQ(v.retryInterval, 60);
    EXPECT_EQ(v.maxRetries, -1);
    EXPECT_EQ(v.commandPort, 0);
    EXPECT_EQ(v.ipAddress, L"");
    EXPECT_EQ(Connection().current.userName, L"GUEST");
}

TEST_F(PropertiesTest, AHostThatSavedNothingGetsTheDefaults) {
    Load();
    const PropertyValues& v = properties.Values();
    EXPECT_EQ(v.ipAddress, L"127.0.0.1");
    EXPECT_EQ(v.commandPort, 4550);
    EXPECT_EQ(v.dataPort, 5550);
    EXPECT_EQ(v.audioDataPort, 6550);
    EXPECT_EQ(v.bandWidth, L"LAN");
    EXPECT_FALSE(v.fixSize);
    EXPECT_EQ(v.fixWidth, 320);
    EXPECT_EQ(v.fixHeight, 240);
    EXPECT_EQ(v.svrType, 0);
    EXPECT_FALSE(v.disablePwd);
    EXPECT_EQ(v.userName, L"");
    EXPECT_EQ(v.password, L"");
    EXPECT_FALSE(v.autoLogin);
    EXPECT_EQ(v.defaultCam, 1);
    EXPECT_TRUE(v.autoReConnect);
    EXPECT_EQ(v.maxRetries, -1);
    EXPECT_EQ(v.retryInterval, 70);

    // The loaded account replaces the guest's.
    ConnectionSettings c = Connection();
    EXPECT_EQ(c.current.userName, L"");
    EXPECT_EQ(c.alternate.password, L"");
    EXPECT_EQ(c.bandwidth, BandwidthMode::Lan);
    EXPECT_EQ(c.device, (DeviceKind{DeviceMode::Server, -1}));
}

TEST_F(PropertiesTest, ExchangesTheSavedPropertiesInTheirFixedOrder) {
    MemoryExchange px(false);
    properties.Exchange(px);
    const std::vector<std::wstring> expected = {
        L"IpAddress", L"CommandPort", L"DataPort",      L"AudioDataPort", L"BandWidth",     L"FixSize",
        L"FixWidth",  L"FixHeight",   L"SvrType",       L"DisablePWD",    L"UserName",      L"Password",
        L"AutoLogin", L"DefaultCam",  L"AutoReConnect", L"MaxRetries",    L"RetryInterval",
    };
    EXPECT_EQ(px.order, expected);
}

TEST_F(PropertiesTest, LoadingCopiesAddressPortsAndAccountIntoBothCopies) {
    Load({{L"IpAddress", std::wstring(L"http://cam.example:81/view")},
          {L"CommandPort", int32_t{7000}},
          {L"DataPort", int32_t{7001}},
          {L"AudioDataPort", int32_t{7002}},
          {L"UserName", std::wstring(L"ann")},
          {L"Password", std::wstring(L"secret")}});
    ConnectionSettings c = Connection();
    EXPECT_EQ(c.current.host, L"http://cam.example:81/view");
    EXPECT_EQ(c.alternate.host, L"cam.example");
    EXPECT_EQ(c.serverDisplayName, L"cam.example");
    for (const ServerAccount* a : {&c.current, &c.alternate}) {
        EXPECT_EQ(a->commandPort, 7000);
        EXPECT_EQ(a->dataPort, 7001);
        EXPECT_EQ(a->userName, L"ann");
        EXPECT_EQ(a->password, L"secret");
    }
    EXPECT_EQ(c.audioPort, 7002);
}

TEST_F(PropertiesTest, BandWidthIsStoredUpperCasedAndSetsTheMode) {
    Load({{L"BandWidth", std::wstring(L"lan")}});
    EXPECT_EQ(properties.Values().bandWidth, L"LAN");
    EXPECT_EQ(Connection().bandwidth, BandwidthMode::Lan);

    Load({{L"BandWidth", std::wstring(L"dsl")}});
    EXPECT_EQ(properties.Values().bandWidth, L"DSL");
    EXPECT_EQ(Connection().bandwidth, BandwidthMode::Other);

    // A put changes the text only; the mode follows at the next exchange.
    properties.Put<&PropertyValues::bandWidth>(L"lan");
    EXPECT_EQ(Connection().bandwidth, BandwidthMode::Other);
}

TEST_F(PropertiesTest, ServerTypesOutsideTheTableLeaveTheDeviceKind) {
    Load({{L"SvrType", int32_t{4005}}});
    const DeviceKind device{DeviceMode::Device, 4005};
    EXPECT_EQ(Connection().device, device);
    for (int32_t other : {4003, 4009, 6000}) {
        Load({{L"SvrType", other}});
        EXPECT_EQ(Connection().device, device) << other;
    }
    Load({{L"SvrType", int32_t{0}}});
    EXPECT_EQ(Connection().device, (DeviceKind{DeviceMode::Server, -1}));
}

TEST_F(PropertiesTest, ADefaultCameraBelowOneBecomesOne) {
    connection.Lock()->cameraList = CameraList::Second;
    for (int16_t camera : {int16_t{0}, int16_t{-3}}) {
        properties.PutDefaultCam(camera);
        EXPECT_EQ(properties.Get<&PropertyValues::defaultCam>(), 1) << camera;
        EXPECT_EQ(Connection().camera, 0);
        EXPECT_EQ(Connection().cameraList, CameraList::First);
    }
    properties.PutDefaultCam(4);
    EXPECT_EQ(Connection().camera, 3);
}

TEST_F(PropertiesTest, AfterAServerSwitchOnlyTheDataPortReachesTheCopies) {
    Load({{L"IpAddress", std::wstring(L"10.0.0.1")}});
    connection.Lock()->serverSwitched = true;

    properties.PutIpAddress(L"10.0.0.2");
    properties.PutCommandPort(9000);
    properties.PutDataPort(9001);

    EXPECT_EQ(properties.Values().ipAddress, L"10.0.0.2");
    EXPECT_EQ(properties.Values().commandPort, 9000);
    ConnectionSettings c = Connection();
    EXPECT_EQ(c.current.host, L"10.0.0.1");
    EXPECT_EQ(c.serverDisplayName, L"10.0.0.1");
    EXPECT_EQ(c.current.commandPort, 4550);
    EXPECT_EQ(c.alternate.commandPort, 4550);
    EXPECT_EQ(c.current.dataPort, 9001);
    EXPECT_EQ(c.alternate.dataPort, 9001);
}

TEST_F(PropertiesTest, WithoutAServerSwitchTheAddressReachesTheCopiesReduced) {
    properties.PutIpAddress(L"rtsp://cam.example:554/main");
    properties.PutCommandPort(9000);
    ConnectionSettings c = Connection();
    EXPECT_EQ(c.current.host, L"rtsp://cam.example:554/main");
    EXPECT_EQ(c.alternate.host, L"cam.example");
    EXPECT_EQ(c.serverDisplayName, L"cam.example");
    EXPECT_EQ(c.alternate.commandPort, 9000);
}

TEST_F(PropertiesTest, APasswordPutAsksForANewLoginAndDropsTheVerification) {
    properties.PutPassword(L"one");
    {
        auto c = connection.Lock();
        c->loggedIn = true;
        c->verifiedLogin = true;
    }
    properties.PutPassword(L"one");  // the same one too
    EXPECT_FALSE(Connection().loggedIn);
    EXPECT_FALSE(Connection().verifiedLogin);

    properties.PutPassword(L"two");
    EXPECT_EQ(Connection().current.password, L"two");
    EXPECT_EQ(Connection().alternate.password, L"two");
}

TEST_F(PropertiesTest, AUserNamePutDropsTheVerificationButKeepsTheLogin) {
    properties.PutUserName(L"ann");
    {
        auto c = connection.Lock();
        c->loggedIn = true;
        c->verifiedLogin = true;
    }
    properties.PutUserName(L"ann");  // the same one too
    EXPECT_FALSE(Connection().verifiedLogin);
    EXPECT_TRUE(Connection().loggedIn);
    properties.PutUserName(L"bob");
    EXPECT_EQ(Connection().alternate.userName, L"bob");
}

TEST_F(PropertiesTest, DisablePwdAsksForANewLogin) {
    connection.Lock()->loggedIn = true;
    properties.PutDisablePwd(true);
    EXPECT_TRUE(properties.Values().disablePwd);
    EXPECT_FALSE(Connection().loggedIn);
}

TEST_F(PropertiesTest, EveryPutMarksTheControlModifiedAndTheSizePutsAskForALayoutFirst) {
    properties.PutFixSize(true);
    properties.PutFixWidth(640);
    properties.PutFixHeight(480);
    EXPECT_EQ(observer.events, L"LMLMLM");

    observer.events.clear();
    properties.Put<&PropertyValues::autoLogin>(true);
    properties.Put<&PropertyValues::welcomeBmp>(L"x.bmp");
    properties.PutCommandPort(1);
    properties.PutDataPort(2);
    properties.PutAudioDataPort(3);
    properties.PutIpAddress(L"h");
    properties.PutUserName(L"u");
    properties.PutPassword(L"p");
    properties.PutDefaultCam(2);
    properties.PutDisablePwd(false);
    EXPECT_EQ(observer.events, L"MMMMMMMMMM");
    EXPECT_EQ(Connection().audioPort, 3);
}

}  // namespace
}  // namespace core
