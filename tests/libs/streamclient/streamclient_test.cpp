/*
 * Pins down the binary interface of the client library and what a client does while it has no
 * link. The two interface tests work from the header alone: they read each virtual operation's
 * slot out of its member pointer and compare it with a fixed number. The other tests load the
 * library, take its create and release functions, and make clients that go back through the
 * release function when their owner ends. None of them starts a server, so the expected results
 * are failures, empty values and untouched buffers.
 */
#include "platform/streamclient.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "win/library.h"

namespace {

using namespace streamclient;

// The slot of a virtual operation, read from its member pointer: the compiler keeps 1 + the byte
// offset of the slot in the table of operations there.
template <typename Member>
int SlotOf(Member member) {
    // Mirrors a member pointer under the Itanium C++ ABI: two words, the second being an
    // adjustment of the object's address that is not needed here.
    struct Representation {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    };
    // Stops the build where member pointers have another size, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    // With 8-byte pointers the operation in slot 5 lies at offset 40 and is kept as 41, and (41 -
    // 1) / 8 gives 5 again. The size is cast so that the division stays signed.
    return static_cast<int>((r.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// The name serves the failure message only; the two numbers decide.
struct Slot {
    const char* name;
    int actual;
    int expected;
};

TEST(StreamClientInterface, ClientOperationsSitInTheirSlots) {
    // Callers built against this interface reach an operation by its slot, so adding, removing or
    // moving a virtual function shifts those after it and breaks programs already built. The
    // numbers have gaps, such as between 6 and 13: operations in those slots are not checked by
    // name, but one added or lost there still shows in the rows that follow.
    const Slot slots[] = {
        {"Disconnect", SlotOf(&WebCamClient::Disconnect), 2},
        {"Pause", SlotOf(&WebCamClient::Pause), 3},
        {"Resume", SlotOf(&WebCamClient::Resume), 4},
        {"Play", SlotOf(&WebCamClient::Play), 5},
        {"RegisterCallBack", SlotOf(&WebCamClient::RegisterCallBack), 6},
        {"DisableDecoder", SlotOf(&WebCamClient::DisableDecoder), 13},
        {"SetLanMode", SlotOf(&WebCamClient::SetLanMode), 14},
        {"SetMagicText", SlotOf(&WebCamClient::SetMagicText), 15},
        {"GetVideoFormat", SlotOf(&WebCamClient::GetVideoFormat), 22},
        {"RequestKeyFrame", SlotOf(&WebCamClient::RequestKeyFrame), 27},
        {"ChangeCamera", SlotOf(&WebCamClient::ChangeCamera), 28},
        {"GetMaxUsers", SlotOf(&WebCamClient::GetMaxUsers), 29},
        {"IOConnect", SlotOf(&WebCamClient::IOConnect), 30},
        {"IODisconnect", SlotOf(&WebCamClient::IODisconnect), 31},
        {"IODisconnectAll", SlotOf(&WebCamClient::IODisconnectAll), 32},
        {"IOCamPTZ", SlotOf(&WebCamClient::IOCamPTZ), 33},
        {"IOGetPTZPresetCount", SlotOf(&WebCamClient::IOGetPTZPresetCount), 34},
        {"IOGetValidCam", SlotOf(&WebCamClient::IOGetValidCam), 35},
        {"IOGetModuleCount", SlotOf(&WebCamClient::IOGetModuleCount), 36},
        {"IOGetInPinCount", SlotOf(&WebCamClient::IOGetInPinCount), 37},
        {"IOGetCamName", SlotOf(&WebCamClient::IOGetCamName), 38},
        {"IOGetPresetName", SlotOf(&WebCamClient::IOGetPresetName), 39},
        {"IOGetInPinName", SlotOf(&WebCamClient::IOGetInPinName), 40},
        {"IOGetOutPinName", SlotOf(&WebCamClient::IOGetOutPinName), 41},
        {"IOGetOutPinCount", SlotOf(&WebCamClient::IOGetOutPinCount), 42},
        {"IOSetOutPin", SlotOf(&WebCamClient::IOSetOutPin), 43},
        {"IOGetServerVersion", SlotOf(&WebCamClient::IOGetServerVersion), 44},
        {"GetServerVersion", SlotOf(&WebCamClient::GetServerVersion), 46},
        {"IOInputEnable", SlotOf(&WebCamClient::IOInputEnable), 47},
        {"CheckEmapClient", SlotOf(&WebCamClient::CheckEmapClient), 48},
        {"GetUserCount", SlotOf(&WebCamClient::GetUserCount), 51},
        {"SkipVideoFrame", SlotOf(&WebCamClient::SkipVideoFrame), 52},
        {"IOOutputEnable", SlotOf(&WebCamClient::IOOutputEnable), 53},
        {"SendCommand", SlotOf(&WebCamClient::SendCommand), 56},
        {"GetServerInfo", SlotOf(&WebCamClient::GetServerInfo), 58},
        {"Connect", SlotOf(&WebCamClient::Connect), 59},
        {"ConnectControl", SlotOf(&WebCamClient::ConnectControl), 60},
        {"SetAudio", SlotOf(&WebCamClient::SetAudio), 63},
        {"ChangeCamera2", SlotOf(&WebCamClient::ChangeCamera2), 64},
        {"PTZ", SlotOf(&WebCamClient::PTZ), 66},
        {"OutputControl", SlotOf(&WebCamClient::OutputControl), 67},
        {"SetMonitor", SlotOf(&WebCamClient::SetMonitor), 69},
        {"ChangeCodec", SlotOf(&WebCamClient::ChangeCodec), 70},
        {"ChangeResolution", SlotOf(&WebCamClient::ChangeResolution), 71},
        {"ChangeQuality", SlotOf(&WebCamClient::ChangeQuality), 72},
        {"ChangeCodecResolution", SlotOf(&WebCamClient::ChangeCodecResolution), 73},
        {"SetUseKRIC", SlotOf(&WebCamClient::SetUseKRIC), 74},
        {"GetLoginAccount", SlotOf(&WebCamClient::GetLoginAccount), 75},
        {"SetMicrophone", SlotOf(&WebCamClient::SetMicrophone), 76},
    };
    // EXPECT rather than ASSERT, so one run names every operation that has moved. The first
    // failing row is usually nearest the change.
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
}

TEST(StreamClientInterface, SinkOperationsSitInTheirSlots) {
    // Here the calls go the other way, from the library into the program's sink, so both sides
    // must agree on this order as well. The slots run from 0 to 8 without a gap.
    const Slot slots[] = {
        {"OnStatus", SlotOf(&CClientCallBack::OnStatus), 0},
        {"OnVideoFrame", SlotOf(&CClientCallBack::OnVideoFrame), 1},
        {"OnRemoteEvent", SlotOf(&CClientCallBack::OnRemoteEvent), 2},
        {"OnCompressedVideo", SlotOf(&CClientCallBack::OnCompressedVideo), 3},
        {"OnServerData", SlotOf(&CClientCallBack::OnServerData), 4},
        {"OnCompressedAudio", SlotOf(&CClientCallBack::OnCompressedAudio), 5},
        {"OnExtendedEvent", SlotOf(&CClientCallBack::OnExtendedEvent), 6},
        {"OnAudioData", SlotOf(&CClientCallBack::OnAudioData), 7},
        {"OnMicData", SlotOf(&CClientCallBack::OnMicData), 8},
    };
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
}

// A sink that counts the calls it gets.
class CountingSink final : public CClientCallBack {
  public:
    // Each override adds to this one count, so zero means that none of the sink's operations was
    // called.
    int calls = 0;
    void OnStatus(int) noexcept override { ++calls; }
    void OnVideoFrame(int, const BITMAPINFOHEADER*, const std::uint8_t*, SYSTEMTIME, int) noexcept override { ++calls; }
    void OnRemoteEvent(int, int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int,
                       int) noexcept override {
        ++calls;
    }
    void OnCompressedVideo(int, int, BOOL, const BITMAPINFO*, const std::uint8_t*, SYSTEMTIME) noexcept override {
        ++calls;
    }
    void OnServerData(int, ServerDataKind, const void*, int) noexcept override { ++calls; }
    void OnCompressedAudio(int, int, const AudioPacket*, int) noexcept override { ++calls; }
    void OnExtendedEvent(int, int, int, const void*) noexcept override { ++calls; }
    void OnAudioData(int, int, const AudioPacket*, int) noexcept override { ++calls; }
    void OnMicData(int, int, const AudioPacket*, int) noexcept override { ++calls; }
};

// The library as the control loads it: from the folder of the program that uses it.
class StreamClientTest : public ::testing::Test {
  protected:
    // Both entries must be found; otherwise the fatal failure keeps the test body from running
    // with null function pointers.
    void SetUp() override {
        library_ = win::Library::Load(kLibraryFile);
        ASSERT_TRUE(
            library_.Require(win::Entry{kCreateWebCamName, &create_}, win::Entry{kReleaseWebCamName, &release_}));
    }

    // Hands the client back to the library that made it instead of deleting it here. The function
    // pointer travels with each owner because it is known only once the library is loaded.
    struct Releaser {
        ReleaseWebCamFn release;
        void operator()(WebCamClient* client) const noexcept { release(client); }
    };
    using Client = std::unique_ptr<WebCamClient, Releaser>;
    // A refused record yields an empty Client. That can be compared with nullptr, and unique_ptr
    // does not call the Releaser for it.
    Client Create(const ClientOpenRecord& record) { return Client(create_(&record), Releaser{release_}); }

    // The function pointers below lead into this library, so it must stay loaded while they or a
    // client are in use. Clients are locals of the test bodies and end before the fixture does.
    win::Library library_;
    CreateWebCamFn create_ = nullptr;
    ReleaseWebCamFn release_ = nullptr;
};

TEST_F(StreamClientTest, CreateWebCamTakesOnlyTheOpenRecordItKnows) {
    EXPECT_NE(Create(kControlOpenRecord), nullptr);
    // Decoding may be switched off as well as on; the last refused row shows that 2 is not taken
    // as another way of saying on.
    ClientOpenRecord compressedOnly = kControlOpenRecord;
    compressedOnly.decodeVideo = 0;
    EXPECT_NE(Create(compressedOnly), nullptr);

    // Calls the entry directly, because Create takes a reference and can't pass null.
    EXPECT_EQ(create_(nullptr), nullptr);
    struct Case {
        const char* what;
        ClientOpenRecord record;
    };
    // Read each row against {1, 0, {0, 0}, 0, 1}: exactly one value differs, so a record that gets
    // through points to the one check that let it. Even a non-zero padding byte is refused.
    const Case refused[] = {
        {"version 0", {0, 0, {0, 0}, 0, 1}}, {"version 2", {2, 0, {0, 0}, 0, 1}}, {"a flag", {1, 1, {0, 0}, 0, 1}},
        {"padding", {1, 0, {0, 7}, 0, 1}},   {"reserved", {1, 0, {0, 0}, 1, 1}},  {"decode 2", {1, 0, {0, 0}, 0, 2}},
    };
    for (const Case& c : refused)
        EXPECT_EQ(Create(c.record), nullptr) << c.what;
}

TEST_F(StreamClientTest, WithoutALinkNothingIsMadeUp) {
    Client client = Create(kControlOpenRecord);
    ASSERT_NE(client, nullptr);
    // Calls that deal in link numbers fail with -1, since 0 is a valid link; the others here fail
    // with 0 or false.
    EXPECT_EQ(client->IODisconnect(0), -1);
    EXPECT_FALSE(client->Play());
    EXPECT_FALSE(client->ChangeCamera(1));
    EXPECT_FALSE(client->Disconnect());
    EXPECT_EQ(client->PTZ(0, 0, 1, 2, 0, 0, 0), 0);
    EXPECT_EQ(client->SetMonitor(0, 0, 0x27, TRUE, 0, 0), 0);
    // A missing host and then a port of 0, each with the other arguments filled in. Neither may
    // yield a link number.
    EXPECT_EQ(client->ConnectControl(nullptr, 6001, 6002, L"user", L"password", nullptr), -1);
    EXPECT_EQ(client->ConnectControl(L"127.0.0.1", 0, 6002, L"user", L"password", nullptr), -1);

    // A recognisable pattern, so that even a reply of zero would be noticed as a write.
    std::uint32_t reply = 0xA5A5A5A5;
    EXPECT_EQ(client->SendCommand(0, 0, 119, 0, &reply), 0);
    EXPECT_EQ(reply, 0xA5A5A5A5u) << "no reply may be made up";

    // Starts as a non-null pointer, which is never followed, so the null found afterwards must
    // have been stored by the failed call.
    const ServerInfo* info = reinterpret_cast<const ServerInfo*>(&reply);
    EXPECT_FALSE(client->GetServerInfo(0, 0, &info, 0, 0));
    EXPECT_EQ(info, nullptr);

    LoginAccount account{};
    EXPECT_FALSE(client->GetLoginAccount(&account, 0, 0));
    EXPECT_EQ(account.userName[0], '\0');

    BITMAPINFOHEADER format{};
    EXPECT_FALSE(client->GetVideoFormat(&format));
    EXPECT_EQ(client->GetServerVersion(), 0);
    EXPECT_EQ(client->GetUserCount(), 0);
    EXPECT_EQ(client->GetMaxUsers(), 0);
}

TEST_F(StreamClientTest, TextQueriesGiveAnEmptyTerminatedText) {
    Client client = Create(kControlOpenRecord);
    ASSERT_NE(client, nullptr);
    wchar_t text[8];
    // Filled with text and no terminator, so the one found in front can only come from the call.
    // The fill is repeated before the second query for the same reason.
    std::wmemset(text, L'x', 8);
    EXPECT_EQ(client->IOGetCamName(0, 0, text, 8), 0);
    EXPECT_EQ(text[0], L'\0');
    std::wmemset(text, L'x', 8);
    EXPECT_EQ(client->IOGetOutPinName(0, 0, 0, text, 8), 0);
    EXPECT_EQ(text[0], L'\0');
    // No room, no write.
    EXPECT_EQ(client->IOGetPresetName(0, 0, 0, nullptr, 0), 0);
    // A real buffer with a stated size of 0: the size rules, so not even the terminator may be
    // written.
    text[0] = L'x';
    EXPECT_EQ(client->IOGetInPinName(0, 0, 0, text, 0), 0);
    EXPECT_EQ(text[0], L'x');
}

TEST_F(StreamClientTest, AReleasedClientNeverCallsItsSink) {
    // Declared before the client, so it would still exist if the client called it while being
    // released.
    CountingSink sink;
    Client client = Create(kControlOpenRecord);
    ASSERT_NE(client, nullptr);
    client->RegisterCallBack(&sink);
    // These settings are made with no link open, so there is nothing to report to the sink.
    client->SetLanMode(Bandwidth::Other);
    client->SetMagicText(L"False");
    client->DisableDecoder(TRUE);
    client->SkipVideoFrame(3);
    // Releases the client now rather than at the end of the test, so that calls made during the
    // release are counted too.
    client.reset();
    EXPECT_EQ(sink.calls, 0);
    // Goes to the entry itself, as an empty Client would not reach it: unique_ptr skips its
    // deleter for null.
    release_(nullptr);  // harmless
}

}  // namespace
