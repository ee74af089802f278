// The library itself, loaded as the control loads it: a relay and a reception in one process, over
// multicast on the loopback interface with TTL 0 (no route and no flag on the interface needed: the
// sender names 127.0.0.1 as its interface, the reception joins on it and binds to any address).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/castrelay.h"
#include "win/library.h"
#include "win/socket.h"

namespace {

using namespace castrelay;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Runs the loaded library end to end: what a channel sends must come back through a reception's
// callbacks. The CastRelay fixture loads the library, creates the object and fills a descriptor
// with two multicast endpoints on free ports; tests open a reception first, then channels, and
// send. Heard copies each report under a mutex on arrival, and the test thread waits on its
// condition variable for the expected counts. Further tests cover the switches for sound and
// picture, closing from inside a callback, refused arguments, and the deep copy of a descriptor.
constexpr DWORD kMotionJpeg = 'M' | ('J' << 8) | ('P' << 16) | (static_cast<DWORD>('G') << 24);
// A code the reception hands on as compressed video without decoding it, so frames sent with it
// may hold arbitrary bytes. Like the one above it has its first letter in the lowest byte.
constexpr DWORD kOther = 'K' | ('M' << 8) | ('P' << 16) | (static_cast<DWORD>('4') << 24);

// A UDP port nobody uses at the moment.
int FreePort() {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int length = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::closesocket(s);
    return ntohs(a.sin_port);
}

// Cuts the text to fit and ends it with a zero: a char[4] given "abcdef" holds "abc". N comes from
// the array's type, so a plain pointer does not compile.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
    const std::size_t n = ::strnlen(text, N - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

MulticastEndpoint Endpoint(const char* group, int port) {
    MulticastEndpoint e{};
    Put(e.group, group);
    e.port = port;
    e.ttl = 0;  // this host only
    // Sender and reception share this host, so the sender's own multicast has to be looped back.
    e.loop = 1;
    e.reserved1 = 1;
    Put(e.interfaceAddress, "127.0.0.1");
    return e;
}

// What a reception reported, for the test thread to wait for.
class Heard final : public CMultiCastCallBack {
  public:
    // Holds copies, since the test thread reads them after the report has returned. Compressed
    // video and audio leave width and height at 0, and just audio sets value.
    struct Frame {
        MulticastStreamInfo info;
        Bytes bytes;
        int width = 0, height = 0;
        int value = 0;  // OnInformation's
    };

    void OnReserved(int) noexcept override {}
    void OnStreamInfo(int, const MulticastStreamInfo* info) noexcept override {
        Add([&] {
            announcements.push_back(*info);
            // Compares addresses, not characters: name must point at the text inside the same
            // record. This has to be checked here, because in the copy just stored name still
            // points into the library's record. One mismatch keeps the flag false for good.
            namesTheText = namesTheText && info->name == info->text;
        });
    }
    void OnEventData(int, const void*) noexcept override {}
    void OnVideoFrame(int, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                      const MulticastStreamInfo* info) noexcept override {
        Add([&] {
            decoded.push_back({*info, Bytes(pixels, pixels + header->biSizeImage), header->biWidth, header->biHeight});
        });
    }
    void OnInformation(InfoType type, const void* data, int value, int,
                       const MulticastStreamInfo* info) noexcept override {
        Add([&] {
            if (type == InfoType::CompressedVideo) {
                const auto* p = static_cast<const MulticastFramePacket*>(data);
                compressed.push_back({*info, Bytes(p->data, p->data + p->length)});
            } else {  // the channel, and the notice or the live word
                const auto* b = static_cast<const std::uint8_t*>(data);
                // A speaker's report carries a text, measured up to its zero and at most
                // kAudioNoticeBytes, so "Audio" gives 5 bytes. Other types that land here are read
                // as one four-byte word.
                const std::size_t size =
                    type == InfoType::SpeakerAudio ? ::strnlen(static_cast<const char*>(data), kAudioNoticeBytes) : 4;
                audio.push_back({*info, Bytes(b, b + size), 0, 0, value});
            }
        });
        // Runs after Add has stored the report and let go of the mutex, so the hook can call into
        // the library while the test thread reads what was heard.
        if (closeInside) closeInside();
    }

    // Waits until `done` holds, or a few seconds have passed.
    template <typename Predicate>
    bool WaitFor(Predicate done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return done(); });
    }
    std::size_t Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::condition_variable changed;
    // Counts the reports that go through Add; OnReserved and OnEventData leave it alone.
    std::size_t calls = 0;
    bool namesTheText = true;  // each announcement's name is its text, for handing on
    std::vector<MulticastStreamInfo> announcements;
    std::vector<Frame> compressed, decoded, audio;
    // Read without the lock, so set it before anything is sent that could cause a report.
    std::function<void()> closeInside;

  private:
    // The change is made under the mutex that WaitFor holds while it tests its predicate, so a
    // waiting test cannot miss it. The notification follows after the unlock, so the woken thread
    // need not wait for it.
    template <typename F>
    void Add(F f) {
        {
            std::lock_guard lock(mutex);
            f();
            ++calls;
        }
        changed.notify_all();
    }
};

class CastRelay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Require(win::Entry{kCreateName, &create_}, win::Entry{kReleaseName, &release_},
                                     win::Entry{kSetInfoName, &setInfo_}));
        object_ = create_(&block_);
        ASSERT_NE(object_, nullptr);
        descriptor_.version = kRecordVersion;
        Put(descriptor_.text, "47204720583658369144");
        descriptor_.announce = Endpoint("239.255.42.2", FreePort());
        descriptor_.media = Endpoint("239.255.42.1", FreePort());
    }
    // Runs even when SetUp failed before create_, and after a test that released the object
    // itself; a null object_ covers both.
    void TearDown() override {
        if (object_) release_(object_);
    }

    // Joins each kind from first to last by its number, so JoinKind's values must stay
    // consecutive. The callback is registered before the first join so that no report is missed.
    // The 5 comes back as the channel in each report. EXPECT is used because ASSERT needs a
    // function that returns void.
    MulticastHandle OpenReception(JoinKind first, JoinKind last) {
        MulticastHandle reception = 0;
        EXPECT_TRUE(object_->OpenReception(&reception, nullptr));
        EXPECT_TRUE(object_->RegisterCallBack(reception, &heard_));
        for (int k = static_cast<int>(first); k <= static_cast<int>(last); ++k)
            EXPECT_TRUE(object_->JoinGroup(reception, static_cast<JoinKind>(k), &descriptor_, 5, 0));
        return reception;
    }

    // The packet borrows data's bytes, so the vector must live until Send has returned.
    MulticastFramePacket Frame(const Bytes& data, DWORD fourcc, const char* text) {
        MulticastFramePacket p{};
        p.version = kRecordVersion;
        Put(p.text, text);
        p.fourcc = fourcc;
        p.width = 320;
        p.height = 240;
        p.keyFrame = 1;
        p.sourceFlag = 1;
        Put(p.source, "entrance");
        p.length = static_cast<std::int32_t>(data.size());
        p.data = data.data();
        return p;
    }

    BOOL SendVideo(MulticastHandle channel, const MulticastFramePacket& packet) {
        return object_->Send(channel, SendType::Video, &packet);
    }

    // Order matters: members are built from the top down and destroyed in reverse, so Winsock is
    // up before the library loads and before FreePort needs it. heard_ goes before the library
    // does, which is why TearDown must release the object first.
    win::Winsock winsock_;
    win::Library library_ = win::Library::Load(kLibraryFile);
    CreateFn create_ = nullptr;
    ReleaseFn release_ = nullptr;
    SetInfoFn setInfo_ = nullptr;
    MulticastCreateBlock block_{};
    CMultiCast* object_ = nullptr;
    MulticastDescriptor descriptor_{};
    Heard heard_;
};

Bytes Pattern(std::size_t size, int seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 13 + seed + i / 977);
    return b;
}

TEST_F(CastRelay, AReceptionGetsTheAnnouncementAndEveryFrameByteForByte) {
    // Joined before anything is sent, because multicast sent before a join is not delivered later.
    const MulticastHandle reception = OpenReception(JoinKind::Announcements, JoinKind::Audio);
    MulticastHandle media = 0, announce = 0;
    ASSERT_TRUE(object_->OpenChannel(&media, &descriptor_.media));
    ASSERT_TRUE(object_->OpenChannel(&announce, &descriptor_.announce));

    MulticastChannelEntry entries[2]{};
    Put(entries[0].name, "front");
    entries[0].width = 704;
    entries[0].height = 576;
    entries[0].fourcc = kMotionJpeg;
    entries[0].buffers = reinterpret_cast<const void*>(0x1);  // the caller's: never read
    MulticastDescriptor announced = descriptor_;
    announced.channelCount = 2;
    announced.channels = entries;
    announced.items = reinterpret_cast<const void*>(0x1);
    announced.time.wYear = 2024;
    ASSERT_TRUE(object_->Send(announce, SendType::Descriptor, &announced));
    ASSERT_TRUE(heard_.WaitFor([&] { return !heard_.announcements.empty(); }));

    const std::vector<std::uint8_t> rgb = devserver::TestPicture(0, 0, 320, 240);
    const Bytes jpeg = devserver::EncodeJpeg(rgb.data(), 320, 240, 80);
    const std::vector<Bytes> frames = {Pattern(1, 1), Pattern(1400, 2), Pattern(1401, 3), Pattern(300000, 4), jpeg};
    const Bytes foreign = Pattern(5000, 9);
    // Goes first and to the same group and port, differing in its text. If the reception let it
    // through, it would take index 0 below and shift the other frames.
    ASSERT_TRUE(SendVideo(media, Frame(foreign, kOther, "another stream")));
    for (const Bytes& f : frames) {
        // Just the last frame is marked as Motion JPEG, which is why one decoded picture is
        // expected beside five compressed frames.
        const MulticastFramePacket p = Frame(f, &f == &frames.back() ? kMotionJpeg : kOther, descriptor_.text);
        ASSERT_TRUE(object_->Send(media, SendType::Video, &p));
    }
    for (int i = 0; i < 3; ++i) {
        const Bytes samples = Pattern(800, 20 + i);
        MulticastAudioPacket a{};
        a.version = kRecordVersion;
        a.source = AudioSource::Microphone;
        Put(a.text, descriptor_.text);
        a.format[1] = kMicrophoneFormat;
        a.format[2] = i;
        a.length = static_cast<std::int32_t>(samples.size());
        a.data = samples.data();
        ASSERT_TRUE(object_->Send(media, SendType::Audio, &a));
    }
    ASSERT_TRUE(heard_.WaitFor([&] {
        return heard_.compressed.size() == frames.size() && heard_.decoded.size() == 1 && heard_.audio.size() == 3;
    }));

    {
        // The reception is still open and may report at any time, so the results are read under
        // the lock.
        std::lock_guard lock(heard_.mutex);
        const MulticastStreamInfo& a = heard_.announcements[0];
        EXPECT_EQ(a.what, InfoWhat::Announcement);
        EXPECT_STREQ(a.text, "47204720583658369144");
        EXPECT_TRUE(heard_.namesTheText);
        EXPECT_EQ(a.heardBefore, 0);
        EXPECT_EQ(a.channelCount, 2);
        // Size and code come from the first of the two channel entries; the second was left zero.
        EXPECT_EQ(a.width, 704);
        EXPECT_EQ(a.fourcc, kMotionJpeg);
        EXPECT_EQ(a.channel, 5);
        EXPECT_EQ(a.time.wYear, 2024);
        EXPECT_STREQ(a.senderAddress, "127.0.0.1");
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(heard_.compressed[i].bytes, frames[i]) << i;  // the other stream's is not heard
            EXPECT_STREQ(heard_.compressed[i].info.source, "entrance");
            EXPECT_EQ(heard_.compressed[i].info.keyFrame, 1);
        }
        const Heard::Frame& picture = heard_.decoded[0];
        EXPECT_EQ(picture.width, 320);
        EXPECT_EQ(picture.height, 240);
        // Three bytes a pixel: 320 * 3 = 960 is a multiple of four, so rows have no padding and
        // the frame has 230400 bytes. ASSERT, because the next lines index into the last row.
        ASSERT_EQ(picture.bytes.size(), 320u * 240 * 3);
        // The picture's top left (the camera's colour) is the last row of the bottom-up frame.
        const std::uint8_t* topLeft = &picture.bytes[239 * 320 * 3];
        // The decoded frame stores blue, green, red and the source red, green, blue, so indexes 0
        // and 2 are swapped. The tolerance of 12 allows for JPEG loss.
        EXPECT_NEAR(topLeft[2], rgb[0], 12);
        EXPECT_NEAR(topLeft[1], rgb[1], 12);
        EXPECT_NEAR(topLeft[0], rgb[2], 12);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(heard_.audio[i].bytes, (Bytes{1, 0, 0, 0}));  // the channel is live
            EXPECT_EQ(heard_.audio[i].value, heard_.audio[i].info.channel);
            EXPECT_EQ(heard_.audio[i].info.audioSource, AudioSource::Microphone);
            EXPECT_EQ(heard_.audio[i].info.audioFormat[2], i);
        }
    }

    // A second announcement is known; after the close nothing is reported.
    ASSERT_TRUE(object_->Send(announce, SendType::Descriptor, &announced));
    ASSERT_TRUE(heard_.WaitFor([&] { return heard_.announcements.size() == 2; }));
    EXPECT_EQ(heard_.announcements[1].heardBefore, 1);
    EXPECT_TRUE(object_->CloseReception(reception));
    // Taken after CloseReception has returned, since reports may arrive until then. That nothing
    // more comes cannot be waited for, so the test sleeps and compares.
    const std::size_t calls = heard_.Calls();
    ASSERT_TRUE(SendVideo(media, Frame(frames[1], kOther, descriptor_.text)));
    ::Sleep(300);
    EXPECT_EQ(heard_.Calls(), calls);
    EXPECT_FALSE(object_->JoinGroup(reception, JoinKind::Video, &descriptor_, 0, 0));
    EXPECT_TRUE(object_->CloseChannel(media));
    EXPECT_FALSE(SendVideo(media, Frame(frames[1], kOther, descriptor_.text)));
    EXPECT_TRUE(object_->CloseChannel(announce));
}

TEST_F(CastRelay, CommandsAndLeavingStopWhatAReceptionPassesOn) {
    const MulticastHandle reception = OpenReception(JoinKind::Video, JoinKind::Audio);
    MulticastHandle media = 0;
    ASSERT_TRUE(object_->OpenChannel(&media, &descriptor_.media));
    const Bytes data = Pattern(3000, 1);
    MulticastAudioPacket a{};
    a.source = AudioSource::Speaker;
    Put(a.text, descriptor_.text);
    a.length = static_cast<std::int32_t>(data.size());
    a.data = data.data();

    EXPECT_TRUE(object_->Command(CommandCode::AudioOff, 0, nullptr));
    // The audio goes out before the video, so once the video is heard the audio has had its chance
    // and was held back. The second half turns this round: video is switched off and sent first,
    // and the audio's arrival ends the wait.
    ASSERT_TRUE(object_->Send(media, SendType::Audio, &a));
    ASSERT_TRUE(SendVideo(media, Frame(data, kOther, descriptor_.text)));
    ASSERT_TRUE(heard_.WaitFor([&] { return heard_.compressed.size() == 1; }));
    EXPECT_TRUE(object_->Command(CommandCode::AudioOn, 0, nullptr));
    EXPECT_TRUE(object_->Command(CommandCode::VideoOff, 0, nullptr));
    ASSERT_TRUE(SendVideo(media, Frame(data, kOther, descriptor_.text)));
    ASSERT_TRUE(object_->Send(media, SendType::Audio, &a));
    ASSERT_TRUE(heard_.WaitFor([&] { return heard_.audio.size() == 1; }));
    EXPECT_EQ(heard_.compressed.size(), 1u);
    EXPECT_EQ(heard_.audio[0].info.audioSource, AudioSource::Speaker);
    // For a speaker source the 3000 samples' bytes are not passed on; five letters without the
    // closing zero are reported.
    EXPECT_EQ(heard_.audio[0].bytes, (Bytes{'A', 'u', 'd', 'i', 'o'}));  // the channel's notice

    EXPECT_TRUE(object_->LeaveGroup(reception, JoinKind::Audio, &descriptor_, 0, 0));
    // The first call ended the join, so a second finds nothing to leave and says so.
    EXPECT_FALSE(object_->LeaveGroup(reception, JoinKind::Audio, &descriptor_, 0, 0));
    ASSERT_TRUE(object_->Send(media, SendType::Audio, &a));
    ::Sleep(300);
    EXPECT_EQ(heard_.audio.size(), 1u);
}

TEST_F(CastRelay, AReceptionClosedFromInsideItsReportEndsAfterIt) {
    const MulticastHandle reception = OpenReception(JoinKind::Audio, JoinKind::Audio);
    std::atomic<int> closes{0};
    // Closes on the first report only. The call comes on the thread that delivers reports, so
    // closing must not wait for that report to finish. Five packets are sent, and the four after
    // the first must go unreported.
    heard_.closeInside = [&] {
        if (closes++ == 0) object_->CloseReception(reception);
    };
    MulticastHandle media = 0;
    ASSERT_TRUE(object_->OpenChannel(&media, &descriptor_.media));
    const Bytes data = Pattern(100, 1);
    MulticastAudioPacket a{};
    Put(a.text, descriptor_.text);
    a.length = static_cast<std::int32_t>(data.size());
    a.data = data.data();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(object_->Send(media, SendType::Audio, &a));
    ASSERT_TRUE(heard_.WaitFor([&] { return heard_.audio.size() >= 1; }));
    ::Sleep(300);
    EXPECT_EQ(heard_.audio.size(), 1u);
    EXPECT_EQ(closes.load(), 1);
    release_(object_);  // the library stays loaded until the reception's thread has ended
    // Keeps TearDown from releasing the object a second time.
    object_ = nullptr;
}

TEST_F(CastRelay, RefusesWhatItCannotSendOrHear) {
    // Starts as 7 so that the 0 expected below proves a failed OpenChannel clears the handle.
    MulticastHandle handle = 7;
    MulticastEndpoint unicast = Endpoint("127.0.0.1", 4000), noPort = Endpoint("239.255.42.1", 0),
                      badInterface = Endpoint("239.255.42.1", 4000), badTtl = Endpoint("239.255.42.1", 4000);
    // The interface must be given as a numeric address, so a host name is refused. The ttl of 256
    // is one more than the byte in an IP header can hold.
    Put(badInterface.interfaceAddress, "localhost");
    badTtl.ttl = 256;
    for (const MulticastEndpoint* e : {&unicast, &noPort, &badInterface, &badTtl}) {
        EXPECT_FALSE(object_->OpenChannel(&handle, e));
        EXPECT_EQ(handle, 0u);
    }
    MulticastHandle channel = 0;
    ASSERT_TRUE(object_->OpenChannel(&channel, &descriptor_.media));
    MulticastDescriptor tooMany = descriptor_;
    // The array really has kMaxChannels + 1 entries, so it is the count that is refused and not a
    // bad pointer.
    std::vector<MulticastChannelEntry> entries(kMaxChannels + 1);
    tooMany.channels = entries.data();
    tooMany.channelCount = kMaxChannels + 1;
    EXPECT_FALSE(object_->Send(channel, SendType::Descriptor, &tooMany));
    tooMany.channelCount = 2;
    tooMany.channels = nullptr;
    EXPECT_FALSE(object_->Send(channel, SendType::Descriptor, &tooMany));
    const Bytes none;
    EXPECT_FALSE(SendVideo(channel, Frame(none, kOther, "x")));
    EXPECT_FALSE(object_->Send(channel, static_cast<SendType>(9), &descriptor_));
    // A handle next to a valid one was never given out here and must be refused, not matched to
    // its neighbour.
    EXPECT_FALSE(object_->Send(channel + 1, SendType::Descriptor, &descriptor_));

    MulticastHandle reception = 0;
    ASSERT_TRUE(object_->OpenReception(&reception, nullptr));
    MulticastDescriptor unicastJoin = descriptor_;
    unicastJoin.media = unicast;
    EXPECT_FALSE(object_->JoinGroup(reception, JoinKind::Video, &unicastJoin, 0, 0));
    EXPECT_FALSE(object_->JoinGroup(reception, static_cast<JoinKind>(3), &descriptor_, 0, 0));
    EXPECT_FALSE(object_->JoinGroup(reception, JoinKind::Video, nullptr, 0, 0));
    EXPECT_FALSE(object_->JoinGroup(reception + 100, JoinKind::Video, &descriptor_, 0, 0));
    EXPECT_FALSE(object_->CloseReception(reception + 100));
    EXPECT_FALSE(object_->RegisterCallBack(reception + 100, &heard_));
    EXPECT_FALSE(setInfo_(object_, 0, 0, nullptr));
    // Released with a reception and a channel open.
}

TEST(CastRelayDescriptorCopy, OwnsItsEntriesAndBorrowsNothing) {
    MulticastChannelEntry entries[kMaxChannels + 3]{};
    for (int i = 0; i < kMaxChannels + 3; ++i) {
        // width marks each entry so the copy's order can be checked. The pointers are set to
        // something real, so finding null in the copy shows that they were cleared.
        entries[i].width = i;
        entries[i].buffers = entries[i].streams = entries[i].information = &entries[i];
    }
    MulticastDescriptor d{};
    Put(d.text, "relay");
    d.items = &d;
    d.channelCount = kMaxChannels + 3;
    d.channels = entries;
    const DescriptorCopy copy = CopyDescriptor(d);
    EXPECT_STREQ(copy.head.text, "relay");
    EXPECT_EQ(copy.head.items, nullptr);
    ASSERT_EQ(copy.head.channelCount, kMaxChannels);
    // The copied head must point at the copy's own entries, not the caller's array. Where Send
    // refuses a count that is too high, CopyDescriptor cuts it to kMaxChannels.
    ASSERT_EQ(copy.head.channels, copy.entries.get());
    for (int i = 0; i < kMaxChannels; ++i) {
        EXPECT_EQ(copy.head.channels[i].width, i);
        EXPECT_EQ(copy.head.channels[i].buffers, nullptr);
        EXPECT_EQ(copy.head.channels[i].information, nullptr);
    }
    // A count without an array is copied as no channels at all, so a reader of the copy never
    // walks a null pointer.
    d.channelCount = 3;
    d.channels = nullptr;
    EXPECT_EQ(CopyDescriptor(d).head.channelCount, 0);
}

}  // namespace
