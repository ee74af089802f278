// The multicast relay and reception through a fake multicast library that records what the
// control hands it, and the records it fills.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

#include "core/private_messages.h"
#include "media/gui_callback.h"
#include "media/multicast.h"

namespace {

using namespace castrelay;

struct Sent {
    MulticastHandle channel;
    SendType type;
    MulticastFramePacket frame{};
    MulticastAudioPacket audio{};
    MulticastDescriptor descriptor{};
    std::vector<MulticastChannelEntry> entries;
};

struct Joined {
    bool join;
    MulticastHandle reception;
    JoinKind kind;
    int value;
};

class FakeMultiCast final : public CMultiCast {
  public:
    std::vector<std::string> ops;
    std::vector<MulticastEndpoint> opened;
    std::vector<Sent> sent;
    std::vector<Joined> joins;
    std::vector<CommandCode> commands;
    CMultiCastCallBack* callback = nullptr;
    MulticastHandle next = 1;
    std::string refusedGroup;  // a channel to this group does not open
    bool receptionOpens = true;

    BOOL RegisterCallBack(MulticastHandle handle, CMultiCastCallBack* cb) noexcept override {
        ops.push_back("register " + std::to_string(handle));
        callback = cb;
        return TRUE;
    }
    BOOL OpenReception(MulticastHandle* reception, const void*) noexcept override {
        ops.push_back("open reception");
        if (!receptionOpens) return FALSE;
        *reception = next++;
        return TRUE;
    }
    BOOL CloseReception(MulticastHandle reception) noexcept override {
        ops.push_back("close reception " + std::to_string(reception));
        return TRUE;
    }
    BOOL OpenChannel(MulticastHandle* channel, const MulticastEndpoint* endpoint) noexcept override {
        ops.push_back("open channel " + std::string(endpoint->group));
        if (refusedGroup == endpoint->group) return FALSE;
        opened.push_back(*endpoint);
        *channel = next++;
        return TRUE;
    }
    BOOL CloseChannel(MulticastHandle channel) noexcept override {
        ops.push_back("close channel " + std::to_string(channel));
        return TRUE;
    }
    BOOL Send(MulticastHandle channel, SendType type, const void* record) noexcept override {
        Sent s{channel, type};
        if (type == SendType::Video) s.frame = *static_cast<const MulticastFramePacket*>(record);
        if (type == SendType::Audio) s.audio = *static_cast<const MulticastAudioPacket*>(record);
        if (type == SendType::Descriptor) {
            s.descriptor = *static_cast<const MulticastDescriptor*>(record);
            s.entries.assign(s.descriptor.channels, s.descriptor.channels + s.descriptor.channelCount);
        }
        sent.push_back(std::move(s));
        return TRUE;
    }
    BOOL Command(CommandCode code, int, const void*) noexcept override {
        commands.push_back(code);
        return TRUE;
    }
    BOOL JoinGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor*, int value,
                   int) noexcept override {
        joins.push_back({true, reception, kind, value});
        return TRUE;
    }
    BOOL LeaveGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor*, int value,
                    int) noexcept override {
        joins.push_back({false, reception, kind, value});
        return TRUE;
    }
};

FakeMultiCast* g_object = nullptr;
int g_released = 0;

media::MulticastApi FakeApi() {
    media::MulticastApi api;
    api.create = [](const MulticastCreateBlock*) noexcept -> CMultiCast* { return g_object; };
    api.release = [](CMultiCast*) noexcept { ++g_released; };
    api.setInfo = [](CMultiCast*, int, int, void*) noexcept { return FALSE; };
    return api;
}

struct FakeViewer final : media::MulticastViewer {
    bool guiMode = true;
    bool exists = true;
    struct Info {
        int id, value, value2;
        std::string data, name;
    };
    std::vector<Info> infos;
    std::vector<int> frames;
    bool ViewerModeOn() noexcept override { return guiMode; }
    bool HasMultiViewer() noexcept override { return exists; }
    bool MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept override {
        // The data is read as the multi-viewer reads it: a text of at most 32 bytes.
        infos.push_back(
            {id, value, value2,
             data ? std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), 32)) : "",
             name ? name : ""});
        return exists;
    }
    bool MultiViewerFrame(int channel, const BITMAPINFOHEADER*, const void*, const SYSTEMTIME*, int, const char*, int,
                          int) noexcept override {
        frames.push_back(channel);
        return exists;
    }
};

struct FakePoster final : core::MessagePoster {
    std::vector<std::pair<UINT, WPARAM>> posted;
    bool Post(ombrix::PrivateMessage m, WPARAM wp, LPARAM) noexcept override {
        posted.push_back({m, wp});
        return true;
    }
    void Repaint() noexcept override {}
};

template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

MulticastDescriptor Descriptor(MulticastChannelEntry* entries, int count) {
    MulticastDescriptor d{};
    d.version = kRecordVersion;
    Put(d.text, "lobby");
    Put(d.announce.group, "239.1.1.1");
    d.announce.port = 5000;
    Put(d.media.group, "239.1.1.2");
    d.media.port = 5002;
    d.channelCount = count;
    d.channels = entries;
    return d;
}

// A relay over the fake library; `libraryThere` false makes every load fail.
struct Rig {
    FakeMultiCast object;
    FakeViewer viewer;
    FakePoster poster;
    media::ImageSize imageSize;
    DWORD now = 100000;
    int loads = 0;
    bool libraryThere = true;
    std::unique_ptr<media::MulticastRelay> relay;

    Rig() {
        g_object = &object;
        g_released = 0;
        relay = std::make_unique<media::MulticastRelay>(media::MulticastRelay::Parts{
            .load =
                [this] {
                    ++loads;
                    return libraryThere ? std::make_unique<media::MulticastLoader>(FakeApi())
                                        : std::make_unique<media::MulticastLoader>();
                },
            .viewer = viewer,
            .poster = poster,
            .imageSize = imageSize,
            .ticks = [this] { return now; }});
    }
    ~Rig() {
        relay.reset();
        g_object = nullptr;
    }
};

TEST(MulticastRelay, TheCopyOwnsItsEntriesBoundedAndNeverTheCallersRecords) {
    // More entries than a copy takes, each pointing at records of the caller's.
    int records[3] = {};
    std::vector<MulticastChannelEntry> entries(kMaxChannels + 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        Put(entries[i].name, ("cam" + std::to_string(i)).c_str());
        entries[i].buffers = &records[0];
        entries[i].streams = &records[1];
        entries[i].information = &records[2];
    }
    MulticastDescriptor from = Descriptor(entries.data(), static_cast<int>(entries.size()));
    from.items = &records[0];
    DescriptorCopy copy = media::RelayCopy(from);
    entries.assign(entries.size(), MulticastChannelEntry{});  // the caller's are gone: the copy is its own

    EXPECT_EQ(copy.head.channelCount, kMaxChannels);
    EXPECT_EQ(copy.head.channels, copy.entries.get());
    EXPECT_EQ(copy.head.items, nullptr);
    EXPECT_STREQ(copy.head.media.group, "239.1.1.2");
    for (int i = 0; i < kMaxChannels; ++i) {
        const MulticastChannelEntry& e = copy.entries[i];
        EXPECT_EQ(std::string(e.name), "cam" + std::to_string(i));
        EXPECT_EQ(e.width, 320);
        EXPECT_EQ(e.height, 240);
        EXPECT_EQ(e.fourcc, media::kInitialFourcc);
        EXPECT_EQ(e.buffers, nullptr);
        EXPECT_EQ(e.streams, nullptr);
        EXPECT_EQ(e.information, nullptr);
    }
    // A count the entries do not back is none at all.
    for (auto [count, withEntries] : {std::pair{-3, true}, std::pair{5, false}}) {
        MulticastDescriptor odd = Descriptor(withEntries ? entries.data() : nullptr, count);
        EXPECT_EQ(media::RelayCopy(odd).head.channelCount, 0) << count;
        EXPECT_EQ(media::RelayCopy(odd).head.channels, nullptr) << count;
    }
}

TEST(MulticastRelay, FromTheMenuTheLibraryLoadsAndNoChannelOpens) {
    Rig rig;
    rig.relay->OnMenuSend();
    EXPECT_TRUE(rig.relay->IsSendChecked());
    EXPECT_EQ(rig.loads, 1);
    EXPECT_TRUE(rig.object.ops.empty());
    BITMAPINFO format{};
    const uint8_t byte = 1;
    rig.relay->MulticastSendVideo(0, 1, TRUE, &format, &byte, {});
    EXPECT_TRUE(rig.object.sent.empty());
    rig.relay->OnMenuSend();
    EXPECT_FALSE(rig.relay->IsSendChecked());
}

TEST(MulticastRelay, RelaysFramesAndAnnouncesBothEntriesAtTheCurrentSize) {
    Rig rig;
    MulticastChannelEntry entries[2] = {};
    MulticastDescriptor d = Descriptor(entries, 2);
    ASSERT_TRUE(rig.relay->EnableMulticastSend(true, &d));
    EXPECT_EQ(rig.object.ops, (std::vector<std::string>{"open channel 239.1.1.2", "open channel 239.1.1.1"}));
    const int32_t source[9] = {1, 'C' | 'a' << 8 | 'm' << 16};
    rig.relay->SetMulticastSourceInfo(7, &source[1]);

    BITMAPINFO format{};
    format.bmiHeader.biWidth = 640;
    format.bmiHeader.biHeight = 480;
    format.bmiHeader.biCompression = 0x47504A4D;  // "MJPG"
    format.bmiHeader.biXPelsPerMeter = 77;
    const uint8_t data[3] = {1, 2, 3};
    SYSTEMTIME time{2024, 5, 0, 6, 7, 8, 9, 10};
    rig.relay->SetCompressedCodec(format.bmiHeader.biCompression);
    rig.relay->MulticastSendVideo(0, 3, TRUE, &format, data, time);
    ASSERT_EQ(rig.object.sent.size(), 1u);
    const Sent& frame = rig.object.sent[0];
    EXPECT_EQ(frame.channel, 1u);  // the media channel
    EXPECT_EQ(frame.type, SendType::Video);
    EXPECT_EQ(frame.frame.version, kRecordVersion);
    EXPECT_STREQ(frame.frame.text, "lobby");
    EXPECT_EQ(frame.frame.fourcc, 0x47504A4Du);
    EXPECT_EQ(frame.frame.width, 640);
    EXPECT_EQ(frame.frame.height, 480);
    EXPECT_EQ(frame.frame.formatExtra, 77);
    EXPECT_EQ(frame.frame.keyFrame, 1);
    EXPECT_EQ(frame.frame.time.wMilliseconds, 10);
    EXPECT_EQ(frame.frame.sourceFlag, 7);
    EXPECT_STREQ(frame.frame.source, "Cam");
    EXPECT_EQ(frame.frame.reserved3, 1);
    EXPECT_EQ(frame.frame.length, 3);
    EXPECT_EQ(frame.frame.data, data);

    rig.imageSize.Update({704, 576});
    rig.relay->MulticastKeepAlive();
    ASSERT_EQ(rig.object.sent.size(), 2u);
    const Sent& announced = rig.object.sent[1];
    EXPECT_EQ(announced.channel, 2u);  // the announce channel
    EXPECT_EQ(announced.type, SendType::Descriptor);
    ASSERT_EQ(announced.entries.size(), 2u);
    for (const MulticastChannelEntry& e : announced.entries) {
        EXPECT_EQ(e.width, 704);
        EXPECT_EQ(e.height, 576);
        EXPECT_EQ(e.fourcc, 0x47504A4Du);
    }
    EXPECT_NE(announced.descriptor.time.wYear, 0);
    // Not again within the second; again after it.
    rig.now += 1000;
    rig.relay->MulticastKeepAlive();
    EXPECT_EQ(rig.object.sent.size(), 2u);
    rig.now += 1;
    rig.relay->MulticastKeepAlive();
    EXPECT_EQ(rig.object.sent.size(), 3u);

    // Off: the media channel, then the announce channel; nothing is sent any more.
    rig.object.ops.clear();
    EXPECT_TRUE(rig.relay->EnableMulticastSend(false, nullptr));
    EXPECT_EQ(rig.object.ops, (std::vector<std::string>{"close channel 1", "close channel 2"}));
    rig.relay->MulticastSendVideo(0, 3, TRUE, &format, data, time);
    rig.now += 5000;
    rig.relay->MulticastKeepAlive();
    EXPECT_EQ(rig.object.sent.size(), 3u);
}

TEST(MulticastRelay, AudioPacketsCarryTheirSourceAndMicrophonePacketsACounter) {
    Rig rig;
    MulticastDescriptor d = Descriptor(nullptr, 0);
    ASSERT_TRUE(rig.relay->EnableMulticastSend(true, &d));
    const uint8_t samples[4] = {};
    streamclient::AudioPacket audio{};
    audio.samples = samples;
    audio.length = 4;
    audio.format[0] = 8000;
    audio.format[1] = 16;
    audio.format[2] = 1;
    rig.relay->MulticastSendAudio(3, &audio);  // the format flag is not 1: no format words
    audio.formatFlag = 1;
    rig.relay->MulticastSendAudio(3, &audio);
    for (int i = 0; i < 3; ++i)
        rig.relay->MulticastSendMicAudio(0, &audio);
    ASSERT_EQ(rig.object.sent.size(), 5u);
    const MulticastAudioPacket& plain = rig.object.sent[0].audio;
    EXPECT_EQ(plain.source, AudioSource::Speaker);
    EXPECT_EQ(plain.camera, 3);
    EXPECT_EQ(plain.version, kRecordVersion);
    EXPECT_STREQ(plain.text, "lobby");
    EXPECT_EQ(plain.format[0], 0);
    EXPECT_EQ(plain.length, 4);
    EXPECT_EQ(rig.object.sent[1].audio.format[0], 8000);
    EXPECT_EQ(rig.object.sent[1].audio.format[2], 1);
    for (int i = 0; i < 3; ++i) {
        const MulticastAudioPacket& mic = rig.object.sent[2 + i].audio;
        EXPECT_EQ(mic.source, AudioSource::Microphone);
        EXPECT_EQ(mic.format[0], 0);
        EXPECT_EQ(mic.format[1], kMicrophoneFormat);
        EXPECT_EQ(mic.format[2], rig.object.sent[2].audio.format[2] + i);
    }
}

TEST(MulticastRelay, JoinsNeedAReceptionAndTheTestItemJoinsAndLeavesEachKind) {
    Rig rig;
    MulticastDescriptor d = Descriptor(nullptr, 0);
    EXPECT_FALSE(rig.relay->JoinMulticastGroup(&d, 1, 0));  // no library yet
    rig.relay->OnMenuTest();                                // nothing happens without a reception
    EXPECT_TRUE(rig.object.joins.empty());
    rig.relay->OnMenuTest();

    rig.relay->OnMenuReceive();
    EXPECT_EQ(rig.object.ops, (std::vector<std::string>{"open reception", "register 1"}));
    EXPECT_NE(rig.object.callback, nullptr);
    rig.relay->OnMenuTest();
    rig.relay->OnMenuTest();
    ASSERT_EQ(rig.object.joins.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rig.object.joins[i].join, i < 3);
        EXPECT_EQ(rig.object.joins[i].kind, static_cast<JoinKind>(i % 3));
        EXPECT_EQ(rig.object.joins[i].reception, 1u);
    }
    const MulticastDescriptor test = media::TestDescriptor();
    EXPECT_STREQ(test.text, "47204720583658369144");
    EXPECT_STREQ(test.media.group, "224.1.1.2");
    EXPECT_EQ(test.media.port, 1234);
    EXPECT_EQ(test.media.ttl, kDefaultTtl);
    EXPECT_EQ(test.media.loop, 1);
    EXPECT_EQ(test.announce.port, 0);

    rig.object.ops.clear();
    rig.relay->OnMenuReceive();
    EXPECT_EQ(rig.object.ops, (std::vector<std::string>{"close reception 1"}));
    EXPECT_FALSE(rig.relay->LeaveMulticastGroup(&d, 1, 0));
}

TEST(MulticastRelay, AMissingLibraryLeavesEverythingOffAndIsTriedAgain) {
    Rig rig;
    rig.libraryThere = false;
    MulticastDescriptor d = Descriptor(nullptr, 0);
    EXPECT_FALSE(rig.relay->EnableMulticastSend(true, &d));
    EXPECT_FALSE(rig.relay->EnableMulticastReceive(true, nullptr));
    EXPECT_FALSE(rig.relay->SendMulticastCommand(true, nullptr));
    EXPECT_TRUE(rig.relay->EnableMulticastSend(false, nullptr));
    rig.relay->MulticastKeepAlive();
    EXPECT_TRUE(rig.object.ops.empty());
    EXPECT_EQ(rig.loads, 3);
    rig.libraryThere = true;
    EXPECT_TRUE(rig.relay->SendMulticastCommand(false, nullptr));
    EXPECT_TRUE(rig.relay->SendMulticastCommand2(0, nullptr));
    EXPECT_TRUE(rig.relay->SendMulticastCommand2(1, nullptr));
    EXPECT_EQ(rig.object.commands,
              (std::vector<CommandCode>{CommandCode::VideoOff, CommandCode::AudioOff, CommandCode::AudioOn}));
}

// A relay or a reception that does not open is reported, and leaves nothing half open.
TEST(MulticastRelay, WhatDoesNotOpenIsReportedAndLeftClosed) {
    Rig rig;
    MulticastDescriptor d = Descriptor(nullptr, 0);
    for (const char* group : {d.media.group, d.announce.group}) {
        SCOPED_TRACE(group);
        rig.object.refusedGroup = group;
        rig.object.ops.clear();
        EXPECT_FALSE(rig.relay->EnableMulticastSend(true, &d));
        EXPECT_EQ(rig.object.ops.size(), 3u);  // both tried, the one that opened closed again
        EXPECT_EQ(rig.object.ops.back(), "close channel " + std::to_string(rig.object.next - 1));
        rig.object.sent.clear();
        rig.now += 5000;
        rig.relay->MulticastKeepAlive();
        EXPECT_TRUE(rig.object.sent.empty());
    }
    rig.object.refusedGroup.clear();
    EXPECT_TRUE(rig.relay->EnableMulticastSend(true, &d));

    rig.object.receptionOpens = false;
    EXPECT_FALSE(rig.relay->EnableMulticastReceive(true, nullptr));
    EXPECT_FALSE(rig.relay->JoinMulticastGroup(&d, 0, 0));
    rig.object.receptionOpens = true;
    EXPECT_TRUE(rig.relay->EnableMulticastReceive(true, nullptr));
    EXPECT_TRUE(rig.relay->JoinMulticastGroup(&d, 0, 0));
}

TEST(MulticastRelay, TheTeardownClosesInOrderAndReleasesTheObjectOnce) {
    Rig rig;
    MulticastDescriptor d = Descriptor(nullptr, 0);
    rig.relay->EnableMulticastSend(true, &d);
    rig.relay->EnableMulticastReceive(true, nullptr);
    rig.object.ops.clear();
    rig.relay->ShutdownMulticast();
    EXPECT_EQ(rig.object.ops, (std::vector<std::string>{"close channel 1", "close reception 3", "close channel 2"}));
    EXPECT_EQ(g_released, 1);
    rig.relay->ShutdownMulticast();
    rig.relay.reset();
    EXPECT_EQ(g_released, 1);
}

TEST(MulticastCallBack, RoutesWhatTheReceptionHearsToTheMultiViewer) {
    FakeViewer viewer;
    FakePoster poster;
    media::CMCallBack callback(viewer, poster);
    MulticastStreamInfo info{};
    Put(info.text, "a stream name of thirty-nine characters");
    info.name = info.text;
    info.channel = 2;

    // The first announcement of a stream names it, in a viewer mode only.
    callback.OnStreamInfo(0, &info);
    info.heardBefore = 1;
    callback.OnStreamInfo(0, &info);
    info.heardBefore = 0;
    viewer.guiMode = false;
    callback.OnStreamInfo(0, &info);
    ASSERT_EQ(viewer.infos.size(), 1u);
    EXPECT_EQ(viewer.infos[0].id, viewpane::MV_STREAM_NAME);
    EXPECT_EQ(viewer.infos[0].data, std::string(info.text, 31));  // cut to the multi-viewer's field

    // Speaker audio becomes the channel's notice (id 11), microphone audio its live state (id 78);
    // an unterminated notice is read no further than the library's buffer.
    viewer.infos.clear();
    char notice[kAudioNoticeBytes];
    std::memset(notice, 'n', sizeof notice);
    const std::int32_t live = 1;
    callback.OnInformation(InfoType::SpeakerAudio, notice, 2, 0, &info);
    callback.OnInformation(InfoType::MicrophoneAudio, &live, 2, 0, &info);
    callback.OnInformation(InfoType::CompressedVideo, notice, 3, 0, &info);
    ASSERT_EQ(viewer.infos.size(), 2u);
    EXPECT_EQ(viewer.infos[0].id, viewpane::MV_CHANNEL_NOTICE);
    EXPECT_EQ(viewer.infos[0].value, 2);
    EXPECT_EQ(viewer.infos[0].data, std::string(31, 'n'));
    EXPECT_EQ(viewer.infos[1].id, viewpane::MV_CHANNEL_STATE);
    EXPECT_EQ(viewer.infos[1].value, 2);
    EXPECT_EQ(viewer.infos[1].value2, 0);
    EXPECT_EQ(viewer.infos[1].data, "\x01");  // the live word, read as the fake reads every data
    EXPECT_EQ(viewer.infos[0].name, std::string(info.text, 31));

    BITMAPINFOHEADER header{};
    const uint8_t pixels[3] = {};
    callback.OnVideoFrame(0, &header, pixels, &info);
    EXPECT_EQ(viewer.frames, std::vector<int>{2});

    // An event block of 8 bytes disconnects; another size does nothing.
    const MulticastEvent event{5, 0};
    callback.OnEventData(8, &event);
    callback.OnEventData(4, &event);
    ASSERT_EQ(poster.posted.size(), 1u);
    EXPECT_EQ(poster.posted[0].first, ombrix::WM_OCX_DISCONNECT_NOTICE);
    EXPECT_EQ(poster.posted[0].second, 5u);

    // Without a multi-viewer nothing is done.
    viewer.exists = false;
    viewer.guiMode = true;
    viewer.infos.clear();
    callback.OnStreamInfo(0, &info);
    callback.OnInformation(InfoType::SpeakerAudio, notice, 2, 0, &info);
    callback.OnEventData(8, &event);
    EXPECT_TRUE(viewer.infos.empty());
    EXPECT_EQ(poster.posted.size(), 1u);
}

struct NoGuiSite final : media::GuiSite {
    bool IsGUIMode() noexcept override { return false; }
    void PostToControl(ombrix::PrivateMessage, WPARAM, LPARAM) noexcept override {}
    bool IsDeviceMode() noexcept override { return false; }
    int32_t ServerVersion() noexcept override { return 0; }
    bool HasCameraSettingsRight() noexcept override { return false; }
    bool SendCameraCommand(int32_t, uint32_t, void*) noexcept override { return false; }
    bool SendCommandFor(int32_t, int32_t, uint32_t, void*) noexcept override { return false; }
    BOOL ViewerRecord(int, const viewpane::RecordRequest*) override { return FALSE; }
    void ViewerSizeRequest(int, const RECT*) override {}
    void FireMouseEvent(core::EventId, const viewpane::MousePoint*) override {}
    void SetStreamOptionFlag(bool) override {}
    bool ExchangeSettingsBlock(bool, void*) override { return false; }
    void QueryBoxInfo(bool) override {}
    void SwitchAudio(bool, bool) override {}
    void ViewerPTZButton(int, int) override {}
    void ViewerOutputButton(int, const int32_t*) override {}
};

TEST(MulticastCallBack, TheViewerCodesReachTheRelayInEveryDisplayMode) {
    Rig rig;
    NoGuiSite site;
    media::CGUICallBack callback(site, rig.relay.get());
    MulticastDescriptor d = Descriptor(nullptr, 0);
    EXPECT_TRUE(callback.OnNotify(viewpane::kNotifyMulticastRelay, 1, &d));
    EXPECT_EQ(rig.object.opened.size(), 2u);
    EXPECT_TRUE(callback.OnMulticastRequest(viewpane::kMulticastReceive, 1, 0, nullptr, 0, 0, 0));
    const struct {
        int code;
        bool join;
        JoinKind kind;
    } rows[] = {{68, true, JoinKind::Announcements}, {69, false, JoinKind::Announcements},
                {70, true, JoinKind::Video},         {71, false, JoinKind::Video},
                {72, true, JoinKind::Audio},         {73, false, JoinKind::Audio}};
    for (const auto& row : rows)
        EXPECT_TRUE(callback.OnMulticastRequest(row.code, 4, 0, &d, 0, 0, 0));
    ASSERT_EQ(rig.object.joins.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rig.object.joins[i].join, rows[i].join) << rows[i].code;
        EXPECT_EQ(rig.object.joins[i].kind, rows[i].kind) << rows[i].code;
        EXPECT_EQ(rig.object.joins[i].value, 4) << rows[i].code;
    }
    EXPECT_TRUE(callback.OnMulticastRequest(viewpane::kMulticastCommand, 0, 0, nullptr, 0, 0, 0));
    EXPECT_TRUE(callback.OnMulticastRequest(viewpane::kMulticastCommand2, 0, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(rig.object.commands, (std::vector<CommandCode>{CommandCode::VideoOff, CommandCode::AudioOff}));
    EXPECT_TRUE(callback.OnNotify(viewpane::kNotifyMulticastRelay, 0, nullptr));
    EXPECT_EQ(rig.object.ops.back(), "close channel 2");
}

}  // namespace
