/*
 * Sends a camera's video and audio over multicast through a library loaded on demand, and passes
 * what the library receives to the multi-viewer. EnableMulticastSend stores a copy of the
 * descriptor and opens a media and an announce channel; the send methods then wrap each packet in
 * a record for the first, while MulticastKeepAlive describes the stream on the second.
 * EnableMulticastReceive opens a reception whose reports arrive in CMCallBack, and groups can be
 * joined only after that. The relay's methods share one State behind a lock, which the callback
 * does not take, and ShutdownMulticast takes the State apart in dependency order.
 */
#include "media/multicast.h"

#include <algorithm>
#include <cstring>

#include "core/private_messages.h"
#include "platform/viewpane.h"

namespace media {

namespace {

using namespace castrelay;

// The multicast test item's stream and group.
constexpr char kTestStreamName[] = "47204720583658369144";
constexpr char kTestGroup[] = "224.1.1.2";
constexpr std::int32_t kTestPort = 1234;
constexpr int kInitialWidth = 320;
constexpr int kInitialHeight = 240;

template <std::size_t N>
void PutText(char (&field)[N], const char* text) noexcept {
    // The zero fill provides the terminator, since strncpy writes none when the text has N - 1
    // characters or more.
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// A text of the library's record as the multi-viewer reads a name: within 32 bytes, terminated.
struct Name {
    char text[viewpane::kChannelNameBytes]{};
    explicit Name(const char* from) noexcept {
        // At most one byte less than the field is read and copied, so the zeroed last byte ends
        // the name even when the source has no terminator. A null source gives an empty name.
        if (from) std::memcpy(text, from, strnlen(from, sizeof text - 1));
    }
};

}  // namespace

// The loader

MulticastLoader::MulticastLoader(std::wstring_view folder) : library_(win::Library::LoadFrom(folder, kLibraryFile)) {
    // Without the library the entry points are not looked up. Load tests the loader before it asks
    // for them.
    if (!library_) return;
    library_.Require(win::Entry<CreateFn>{kCreateName, &api_.create},
                     win::Entry<ReleaseFn>{kReleaseName, &api_.release},
                     win::Entry<SetInfoFn>{kSetInfoName, &api_.setInfo});
}

// The reception's callback

void CMCallBack::OnReserved(int) noexcept {}

void CMCallBack::OnStreamInfo(int, const MulticastStreamInfo* info) noexcept {
    // The first announcement of a stream names it in the multi-viewer.
    if (!info || info->heardBefore != 0 || !viewer_.HasMultiViewer() || !viewer_.ViewerModeOn()) return;
    const Name name(info->name);
    viewer_.MultiViewerInfo(viewpane::MV_STREAM_NAME, 0, 0, name.text, "");
}

void CMCallBack::OnEventData(int size, const void* data) noexcept {
    // The size must match the record exactly before the cast. Only the code is posted, by value,
    // so nothing refers to the library's buffer after the callback returns.
    if (size != static_cast<int>(sizeof(MulticastEvent)) || !data || !viewer_.HasMultiViewer()) return;
    const auto& event = *static_cast<const MulticastEvent*>(data);
    poster_.Post(ombrix::WM_OCX_DISCONNECT_NOTICE, static_cast<WPARAM>(event.code), 0);
}

void CMCallBack::OnVideoFrame(int, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                              const MulticastStreamInfo* info) noexcept {
    if (!info || !header || !pixels) return;
    // The name goes by address in the last word; the multi-viewer takes the cell's name from
    // `name`, of which no byte is given.
    viewer_.MultiViewerFrame(info->channel, header, pixels, &info->time, info->formatExtra, info->source, 0,
                             static_cast<int>(reinterpret_cast<std::intptr_t>(info->name)));
}

void CMCallBack::OnInformation(InfoType type, const void* data, int value, int,
                               const MulticastStreamInfo* info) noexcept {
    // The type selects which message the multi-viewer gets. Types other than the two audio ones
    // end here without a message.
    if (!info || !viewer_.HasMultiViewer()) return;
    int id = 0;
    switch (type) {
        case InfoType::SpeakerAudio:
            id = viewpane::MV_CHANNEL_NOTICE;
            break;
        case InfoType::MicrophoneAudio:
            id = viewpane::MV_CHANNEL_STATE;
            break;
        default:
            return;  // the compressed frame: the decoded one follows
    }
    // `value` is the channel. The notice goes over as a terminated copy of at most what the
    // library's buffer holds; the live flag as the library's word.
    char notice[viewpane::kChannelNameBytes]{};
    // The word is copied out with memcpy, so the library's buffer needs no particular alignment,
    // and the payload points at this local for the length of the call.
    std::int32_t live = 0;
    if (data && id == viewpane::MV_CHANNEL_NOTICE)
        std::memcpy(
            notice, data,
            ::strnlen(static_cast<const char*>(data), std::min(sizeof notice, castrelay::kAudioNoticeBytes) - 1));
    if (data && id == viewpane::MV_CHANNEL_STATE) std::memcpy(&live, data, sizeof live);
    // Missing data still produces a message with a null payload, so the channel and the name reach
    // the multi-viewer.
    const void* payload = !data                               ? nullptr
                          : id == viewpane::MV_CHANNEL_NOTICE ? static_cast<const void*>(notice)
                                                              : &live;
    const Name name(info->name);
    viewer_.MultiViewerInfo(id, value, 0, payload, name.text);
}

// Records

MulticastFramePacket FramePacket(const MulticastDescriptor& descriptor, const MulticastSourceInfo* source, int length,
                                 BOOL keyFrame, const BITMAPINFO& format, const std::uint8_t* data,
                                 const SYSTEMTIME& time) noexcept {
    // Starts zeroed, so without source information the source flag and text go out as zeros.
    MulticastFramePacket p{};
    p.version = kRecordVersion;
    std::memcpy(p.text, descriptor.text, sizeof p.text);
    const BITMAPINFOHEADER& h = format.bmiHeader;
    p.fourcc = h.biCompression;
    p.width = h.biWidth;
    p.height = h.biHeight;
    p.formatExtra = h.biXPelsPerMeter;  // the format's word at its offset 24, carried as it is
    p.keyFrame = keyFrame ? 1 : 0;
    p.time = time;
    if (source) {
        p.sourceFlag = source->flag;
        std::memcpy(p.source, source->text, sizeof p.source);
    }
    p.reserved3 = 1;
    p.length = length;
    // The packet borrows the frame's bytes, which must stay valid until the library's Send
    // returns.
    p.data = data;
    return p;
}

namespace {

MulticastAudioPacket AudioPacketOf(const MulticastDescriptor& descriptor, AudioSource source, int camera,
                                   const streamclient::AudioPacket& audio) noexcept {
    // Holds the part common to both audio directions. The format words stay zero here for the two
    // callers to fill, and the version comes from the descriptor, where a video packet uses
    // kRecordVersion.
    MulticastAudioPacket p{};
    p.reserved0 = descriptor.reserved0;
    p.version = descriptor.version;
    p.source = source;
    p.camera = camera;
    std::memcpy(p.text, descriptor.text, sizeof p.text);
    p.time = audio.time;
    // The source length is unsigned and the record's is signed, so it is capped: 3000000000
    // becomes 2147483647 instead of a negative number.
    p.length = static_cast<std::int32_t>(std::min<std::uint32_t>(audio.length, INT32_MAX));
    p.data = audio.samples;
    return p;
}

}  // namespace

MulticastAudioPacket SpeakerPacket(const MulticastDescriptor& descriptor, int camera,
                                   const streamclient::AudioPacket& audio) noexcept {
    MulticastAudioPacket p = AudioPacketOf(descriptor, AudioSource::Speaker, camera, audio);
    // Any other flag leaves the format words zero.
    if (audio.formatFlag == 1) std::copy(std::begin(audio.format), std::end(audio.format), p.format);
    return p;
}

MulticastAudioPacket MicrophonePacket(const MulticastDescriptor& descriptor, int camera,
                                      const streamclient::AudioPacket& audio, std::int32_t counter) noexcept {
    MulticastAudioPacket p = AudioPacketOf(descriptor, AudioSource::Microphone, camera, audio);
    // A microphone packet does not take over the format of the captured audio; its three words are
    // a zero, a fixed format and the running counter.
    p.format[0] = 0;
    p.format[1] = kMicrophoneFormat;
    p.format[2] = counter;
    return p;
}

MulticastDescriptor TestDescriptor() noexcept {
    MulticastDescriptor d{};  // both endpoints zero: port 0, TTL 0, the system's interface
    d.version = kRecordVersion;
    PutText(d.text, kTestStreamName);
    PutText(d.media.group, kTestGroup);
    d.media.port = kTestPort;
    d.media.ttl = kDefaultTtl;
    d.media.loop = 1;
    d.media.reserved1 = 1;
    return d;
}

// The size and codec written here are starting values. MulticastKeepAlive puts the current ones
// into the descriptor's channels before each announcement.
DescriptorCopy RelayCopy(const MulticastDescriptor& from) {
    DescriptorCopy copy = CopyDescriptor(from);
    for (std::int32_t i = 0; i < copy.head.channelCount; ++i) {
        copy.entries[i].width = kInitialWidth;
        copy.entries[i].height = kInitialHeight;
        copy.entries[i].fourcc = kInitialFourcc;
    }
    return copy;
}

// The relay

MulticastRelay::MulticastRelay(Parts parts) : p_(std::move(parts)) {
    if (!p_.ticks) p_.ticks = [] { return ::GetTickCount(); };
}

// Expects the caller to hold the state's lock. A loader that worked is kept even if creating the
// object fails, so the next call retries only that step.
bool MulticastRelay::Load(State& s) {
    if (s.object) return true;
    if (!s.loader) {
        std::unique_ptr<MulticastLoader> loader = p_.load ? p_.load() : nullptr;
        if (!loader || !*loader) {
            ::OutputDebugStringA("@@@@ Load CastRelay.dll Fail\n");
            return false;  // the loader and whatever it loaded are freed here
        }
        s.loader = std::move(loader);
    }
    const MulticastApi& api = s.loader->Api();
    const MulticastCreateBlock block{};
    // The object is freed through the library's own release function, so the loader must stay
    // alive for as long as the object does.
    s.object = {api.create(&block), {api.release}};
    if (!s.object) return false;
    // Never a window: only the library's callback interface.
    if (!s.callback) s.callback = std::make_unique<CMCallBack>(p_.viewer, p_.poster);
    return true;
}

void MulticastRelay::CloseChannel(State& s, MulticastHandle& channel) noexcept {
    // Safe to call twice: the handle is taken by reference and zeroed, and a zero handle returns
    // at once. The descriptor goes too, and every send method requires it, so closing one channel
    // silences the other.
    if (!channel) return;
    if (s.object) s.object->CloseChannel(channel);
    channel = 0;
    s.descriptor.reset();  // the copy goes with either channel
}

bool MulticastRelay::EnableMulticastSend(bool on, const MulticastDescriptor* descriptor) {
    auto s = state_.Lock();
    if (!on) {
        // Turning the relay off closes the channels but keeps the library and its object for the
        // next start.
        CloseChannel(*s, s->media);
        CloseChannel(*s, s->announce);
        return true;
    }
    if (!Load(*s)) return false;
    if (!descriptor) return true;  // the menu: the library only
    // A repeated call with the relay already on replaces the descriptor, while channels that are
    // open stay open on their earlier endpoints.
    s->descriptor = RelayCopy(*descriptor);
    // The handle is zeroed after a failed open, so whatever the library may have written there is
    // not mistaken for a channel.
    if (!s->media && !s->object->OpenChannel(&s->media, &descriptor->media)) s->media = 0;
    if (!s->announce && !s->object->OpenChannel(&s->announce, &descriptor->announce)) s->announce = 0;
    if (s->media && s->announce) return true;
    // A relay needs both channels: one that opened alone is closed again, and the relay is off.
    CloseChannel(*s, s->media);
    CloseChannel(*s, s->announce);
    return false;
}

void MulticastRelay::SetMulticastSourceInfo(int32_t flag, const void* data) {
    auto s = state_.Lock();
    // The information applies to each later frame until it is set again; closing the relay does
    // not clear it.
    if (!s->source) s->source.emplace();
    *s->source = {};
    s->source->flag = flag;
    // Copies the whole field without looking for a terminator, so the caller must supply at least
    // that many bytes. A flag of 0 leaves the text cleared.
    if (flag != 0 && data) std::memcpy(s->source->text, data, sizeof s->source->text);
}

void MulticastRelay::MulticastSendVideo(int camera, int length, BOOL keyFrame, const BITMAPINFO* format,
                                        const std::uint8_t* data, const SYSTEMTIME& time) noexcept {
    (void)camera;  // a relay carries one camera: the stream's
    if (!format || !data || length <= 0) return;
    auto s = state_.Lock();
    // Frames that arrive while no relay is open are dropped without a report.
    if (!s->object || !s->media || !s->descriptor) return;
    const MulticastSourceInfo* source = s->source ? &*s->source : nullptr;
    const MulticastFramePacket packet = FramePacket(s->descriptor->head, source, length, keyFrame, *format, data, time);
    // The lock is held through the send, so no other thread can close the channel or replace the
    // descriptor whose text the packet was built from.
    s->object->Send(s->media, SendType::Video, &packet);
}

void MulticastRelay::MulticastSendAudio(int camera, const streamclient::AudioPacket* packet) noexcept {
    if (!packet || !packet->samples) return;
    auto s = state_.Lock();
    if (!s->object || !s->media || !s->descriptor) return;
    const MulticastAudioPacket record = SpeakerPacket(s->descriptor->head, camera, *packet);
    s->object->Send(s->media, SendType::Audio, &record);
}

void MulticastRelay::MulticastSendMicAudio(int camera, const streamclient::AudioPacket* packet) noexcept {
    if (!packet || !packet->samples) return;
    auto s = state_.Lock();
    if (!s->object || !s->media || !s->descriptor) return;
    const MulticastAudioPacket record = MicrophonePacket(s->descriptor->head, camera, *packet, s->micCounter);
    // The counter moves only for packets that get this far, and it stops at INT32_MAX instead of
    // overflowing.
    if (s->micCounter < INT32_MAX) ++s->micCounter;
    s->object->Send(s->media, SendType::Audio, &record);
}

void MulticastRelay::MulticastKeepAlive() noexcept {
    const DWORD now = p_.ticks();
    // The unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFF00
    // to 0x00000100 it yields 512 milliseconds.
    if (static_cast<int32_t>(now - lastAnnounce_) <= static_cast<int32_t>(kAnnounceIntervalMs)) return;
    auto s = state_.TryLock();
    if (!s) return;  // a send holds it: this second's announcement is skipped
    State& state = **s;
    if (state.object && state.announce && state.descriptor) {
        MulticastDescriptor& d = state.descriptor->head;
        const FrameSize size = p_.imageSize.Get();
        const DWORD fourcc = codec_;
        // Each channel entry gets the same size and codec, read just before sending, so receivers
        // learn of a resolution change with the next announcement.
        for (std::int32_t i = 0; i < d.channelCount; ++i) {
            d.channels[i].width = size.width;
            d.channels[i].height = size.height;
            d.channels[i].fourcc = fourcc;
        }
        ::GetLocalTime(&d.time);
        state.object->Send(state.announce, SendType::Descriptor, &d);
    }
    // Also set when there was nothing to announce, which restarts the interval. A failed TryLock
    // returns earlier, so the next call tries again without waiting.
    lastAnnounce_ = now;
}

bool MulticastRelay::EnableMulticastReceive(bool on, const void* data) {
    auto s = state_.Lock();
    if (!on) {
        if (s->reception && s->object) s->object->CloseReception(s->reception);
        s->reception = 0;
        return true;
    }
    if (!Load(*s)) return false;
    // A reception already open is kept as it is, and the new data is not used.
    if (s->reception) return true;
    if (!s->object->OpenReception(&s->reception, data) || !s->reception) {
        s->reception = 0;
        return false;
    }
    // The library gets a plain pointer, so the callback object has to outlive the reception. Load
    // has created it by this point.
    s->object->RegisterCallBack(s->reception, s->callback.get());
    return true;
}

bool MulticastRelay::JoinMulticastGroup(const MulticastDescriptor* data, int kind, int value) {
    auto s = state_.Lock();
    // Joining does not load the library; it fails until EnableMulticastReceive has opened a
    // reception.
    if (!s->object || !s->reception) return false;
    return s->object->JoinGroup(s->reception, static_cast<JoinKind>(kind), data, value, 0) != FALSE;
}

bool MulticastRelay::LeaveMulticastGroup(const MulticastDescriptor* data, int kind, int value) {
    auto s = state_.Lock();
    if (!s->object || !s->reception) return false;
    return s->object->LeaveGroup(s->reception, static_cast<JoinKind>(kind), data, value, 0) != FALSE;
}

bool MulticastRelay::SendMulticastCommand(bool on, const void* data) {
    auto s = state_.Lock();
    // Commands need neither a channel nor a reception, only the library's object, so they load it
    // themselves.
    if (!Load(*s)) return false;
    return s->object->Command(on ? CommandCode::VideoOn : CommandCode::VideoOff, 0, data) != FALSE;
}

bool MulticastRelay::SendMulticastCommand2(int flag, const void* data) {
    auto s = state_.Lock();
    if (!Load(*s)) return false;
    return s->object->Command(flag == 0 ? CommandCode::AudioOff : CommandCode::AudioOn, 0, data) != FALSE;
}

void MulticastRelay::OnMenuSend() {
    sendChecked_ = !sendChecked_;
    // Without a descriptor, switching on only loads the library. Switching off closes both
    // channels, including those opened by a call that had a descriptor.
    EnableMulticastSend(sendChecked_, nullptr);
}

void MulticastRelay::OnMenuReceive() {
    receiveChecked_ = !receiveChecked_;
    EnableMulticastReceive(receiveChecked_, nullptr);
}

void MulticastRelay::OnMenuTest() {
    testChecked_ = !testChecked_;
    const MulticastDescriptor test = TestDescriptor();
    // Joins or leaves the test group once for each kind from 0 to 2. Each attempt fails quietly
    // unless a reception is open.
    for (int kind = 0; kind <= 2; ++kind) {
        if (testChecked_)
            JoinMulticastGroup(&test, kind, 0);
        else
            LeaveMulticastGroup(&test, kind, 0);
    }
}

void MulticastRelay::ShutdownMulticast() noexcept {
    // Closing the reception waits for a report under way; the callback takes no lock of ours,
    // so it can end while this one is held.
    auto s = state_.Lock();
    // Handles belong to the object, so they are closed while it still exists.
    if (s->object) {
        if (s->media) s->object->CloseChannel(s->media);
        if (s->reception) s->object->CloseReception(s->reception);
        if (s->announce) s->object->CloseChannel(s->announce);
    }
    s->media = s->reception = s->announce = 0;
    s->descriptor.reset();
    s->object.reset();  // ReleaseKorObject: no report follows
    // The order matters: the object may still hold the callback's address until it is released,
    // and its release function lives in the library, so the loader goes last. With all three
    // empty, a later Load starts from scratch.
    s->callback.reset();
    s->loader.reset();
}

}  // namespace media
