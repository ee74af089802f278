/*
 * Listens to multicast groups on one thread per reception and reports what it hears through a
 * callback. Join and Leave change the list of joins under the mutex, raise the generation and set
 * the wake event; the thread then copies the list and waits on the sockets of its copy without the
 * lock. Datagrams pass from Drain to Hear, which assembles them into frames, and on to the report
 * function of their kind. The object and its thread share the State, so the thread can finish even
 * after the object is gone.
 */
#include "reception.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "castrelay/wire/media.h"
#include "sockets.h"
#include "streamclient/jpeg_decoder.h"
#include "win/socket.h"

namespace castrelay {

namespace {

// The four characters "MJPG": the frames a reception decodes.
constexpr DWORD kMotionJpeg = 'M' | ('J' << 8) | ('P' << 16) | (static_cast<DWORD>('G') << 24);
// Datagrams taken from one socket before the others get their turn.
constexpr int kDatagramsPerTurn = 64;
// Streams whose announcements a join counts (the oldest is forgotten first).
constexpr std::size_t kCountedStreams = 64;
// The bytes of frames in assembly that a reception's joins hold together.
constexpr std::size_t kAssemblyBudget = 16 * 1024 * 1024;

// Audio is the fallback for every other value, so the kind must have passed ValidKind.
castwire::Kind KindHeard(JoinKind kind) noexcept {
    switch (kind) {
        case JoinKind::Announcements:
            return castwire::Kind::Announcement;
        case JoinKind::Video:
            return castwire::Kind::Video;
        case JoinKind::Audio:
            break;
    }
    return castwire::Kind::Audio;
}

// The kind arrives from the caller and may hold any number, so Join tests it before it is used.
bool ValidKind(JoinKind kind) noexcept {
    return kind == JoinKind::Announcements || kind == JoinKind::Video || kind == JoinKind::Audio;
}

// Video and audio of one descriptor share the media endpoint, so both joins receive the same
// datagrams and Hear has to sort them by kind.
const MulticastEndpoint& EndpointOf(JoinKind kind, const MulticastDescriptor& d) noexcept {
    return kind == JoinKind::Announcements ? d.announce : d.media;
}

SYSTEMTIME ToSystemTime(const castwire::Time& t) noexcept {
    return {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

// One joined group. Join fills it in before the thread can see it, and the fields stay as they are
// from then on, so the thread reads them without the lock; only active is changed by others later.
struct Membership {
    explicit Membership(castwire::Assembler::Budget& budget) : assembler({}, &budget) {}

    JoinKind kind;
    GroupAddress address;
    std::string filter;  // the stream's name it hears; empty: every stream
    int value;
    win::UniqueSocket socket;
    win::UniqueHandle event;  // set by the socket while datagrams wait
    std::atomic<bool> active{true};

    // The thread's alone.
    castwire::Assembler assembler;                             // charges the reception's budget
    std::deque<std::pair<std::uint32_t, std::int32_t>> heard;  // stream id, announcements so far
};

}  // namespace

// Shared by the Reception and its thread. Members are destroyed in reverse order, which puts the
// joins before the budget their assemblers charge and the sockets before winsock. The mutex guards
// joins and generation alone; the flags and the callback are atomic.
struct Reception::State {
    win::Winsock winsock;  // for as long as the thread may outlive the object
    std::shared_ptr<const Switches> switches;
    std::atomic<CMultiCastCallBack*> callback{nullptr};
    std::atomic<bool> stopping{false};
    win::UniqueHandle wake = win::MakeEvent();            // the joins changed, or the reception closes
    castwire::Assembler::Budget budget{kAssemblyBudget};  // outlives the joins
    streamclient::Picture picture;  // the thread's: the frame decoded last, whichever join heard it

    std::mutex mutex;
    std::vector<std::shared_ptr<Membership>> joins;
    std::uint32_t generation = 0;  // counts the changes of `joins`
};

namespace {

using State = Reception::State;

// The callback, when a report may still be made for the join.
CMultiCastCallBack* Reporter(State& state, const Membership& join) noexcept {
    // Asked anew right before each callback, because an earlier report may have left the group or
    // closed the reception. A null callback means that nothing is reported.
    if (state.stopping.load() || !join.active.load()) return nullptr;
    return state.callback.load();
}

void FillCommon(MulticastStreamInfo& info, const Membership& join, const castwire::Assembler::Frame& frame,
                const std::string& text, const sockaddr_in& from) noexcept {
    info.version = kRecordVersion;
    info.streamId = frame.stream;
    info.sequence = frame.sequence;
    PutField(info.text, text);
    info.name = info.text;
    info.channel = join.value;
    // Room for the longest dotted address, 15 characters, and its end.
    char address[16] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    PutField(info.senderAddress, address);
    info.senderPort = ntohs(from.sin_port);
}

bool Heard(const Membership& join, const std::string& text) {
    // The whole name must match, not a part of it.
    return join.filter.empty() || join.filter == text;
}

void ReportAnnouncement(State& state, Membership& join, const castwire::Assembler::Frame& frame,
                        const sockaddr_in& from) {
    const std::optional<castwire::Announcement> a = castwire::DecodeAnnouncement(frame.bytes);
    if (!a || !Heard(join, a->text)) return;
    MulticastStreamInfo info{};
    FillCommon(info, join, frame, a->text, from);
    info.what = InfoWhat::Announcement;
    // Counted only after the filter, so streams the join does not want cannot push out the ones it
    // does.
    auto it =
        std::find_if(join.heard.begin(), join.heard.end(), [&](const auto& h) { return h.first == frame.stream; });
    if (it == join.heard.end()) {
        // The entry added first goes, however lately it was heard; if that stream announces again,
        // its count starts over at 0.
        if (join.heard.size() >= kCountedStreams) join.heard.pop_front();
        join.heard.emplace_back(frame.stream, 0);
        // Found again from the end, because adding to a deque invalidates its iterators.
        it = join.heard.end() - 1;
    }
    // Holds the count before this announcement, so the first one reports 0. The count stops at
    // INT32_MAX rather than overflow.
    info.heardBefore = it->second;
    if (it->second < INT32_MAX) ++it->second;
    info.channelCount = static_cast<std::int32_t>(a->channels.size());
    // The first channel stands for the stream; without channels these fields keep the zeros from
    // the initialisation.
    if (!a->channels.empty()) {
        info.width = a->channels[0].width;
        info.height = a->channels[0].height;
        info.fourcc = a->channels[0].fourcc;
    }
    info.time = ToSystemTime(a->time);
    if (CMultiCastCallBack* callback = Reporter(state, join)) callback->OnStreamInfo(0, &info);
}

void ReportVideo(State& state, Membership& join, const castwire::Assembler::Frame& frame, const sockaddr_in& from) {
    // Tested before decoding, so that frames cost little while video is off.
    if (!state.switches->video.load()) return;
    const std::optional<castwire::VideoFrame> v = castwire::DecodeVideoFrame(frame.bytes);
    if (!v || !Heard(join, v->text)) return;
    MulticastStreamInfo info{};
    FillCommon(info, join, frame, v->text, from);
    info.what = InfoWhat::Video;
    info.width = v->width;
    info.height = v->height;
    info.fourcc = v->fourcc;
    info.keyFrame = v->keyFrame ? 1 : 0;
    info.sourceFlag = v->sourceFlag;
    info.formatExtra = v->formatExtra;
    PutField(info.source, v->source);
    info.time = ToSystemTime(v->time);

    MulticastFramePacket packet{};
    packet.version = kRecordVersion;
    PutField(packet.text, v->text);
    packet.fourcc = v->fourcc;
    packet.width = v->width;
    packet.height = v->height;
    packet.formatExtra = v->formatExtra;
    packet.keyFrame = info.keyFrame;
    packet.time = info.time;
    packet.sourceFlag = v->sourceFlag;
    PutField(packet.source, v->source);
    packet.reserved3 = 1;
    packet.length = static_cast<std::int32_t>(v->data.size());
    // Points to memory held only for this call; a callback that wants the frame later must copy
    // it.
    packet.data = v->data.data();
    if (CMultiCastCallBack* callback = Reporter(state, join))
        callback->OnInformation(InfoType::CompressedVideo, &packet, packet.length, 0, &info);

    // Every format is reported compressed, but only Motion JPEG also as a picture. If decoding
    // fails, the compressed report is all the caller gets.
    if (v->fourcc != kMotionJpeg || !streamclient::DecodeJpeg(v->data, state.picture)) return;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    // The picture's buffer is used again for the next frame, whichever join hears it, so its
    // pixels too are good only during the callback.
    header.biWidth = state.picture.width;
    header.biHeight = state.picture.height;  // positive: rows bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(state.picture.pixels.size());
    if (CMultiCastCallBack* callback = Reporter(state, join))
        callback->OnVideoFrame(0, &header, state.picture.pixels.data(), &info);
}

void ReportAudio(State& state, Membership& join, const castwire::Assembler::Frame& frame, const sockaddr_in& from) {
    if (!state.switches->audio.load()) return;
    const std::optional<castwire::AudioPacket> a = castwire::DecodeAudioPacket(frame.bytes);
    if (!a || !Heard(join, a->text)) return;
    MulticastStreamInfo info{};
    FillCommon(info, join, frame, a->text, from);
    info.what = InfoWhat::Audio;
    info.audioSource = static_cast<AudioSource>(a->source);
    for (int i = 0; i < 3; ++i)
        info.audioFormat[i] = a->format[i];
    info.time = ToSystemTime(a->time);
    CMultiCastCallBack* callback = Reporter(state, join);
    if (!callback) return;
    // A report says that audio came and from which source; the samples are not passed on. Any
    // source other than the microphone is reported as the speaker.
    if (info.audioSource == AudioSource::Microphone) {
        const std::int32_t live = 1;
        callback->OnInformation(InfoType::MicrophoneAudio, &live, info.channel, 0, &info);
    } else {
        // The rest of the array is filled with zeros, so the callback can read all
        // kAudioNoticeBytes.
        const char notice[kAudioNoticeBytes] = "Audio";
        callback->OnInformation(InfoType::SpeakerAudio, notice, info.channel, 0, &info);
    }
}

void Hear(State& state, Membership& join, castwire::ByteView datagram, const sockaddr_in& from) {
    // A datagram of ours of another kind is the business of another join on the same port.
    if (datagram.size() >= castwire::kHeaderBytes &&
        std::equal(castwire::kMagic.begin(), castwire::kMagic.end(), datagram.begin()) &&
        datagram[5] != static_cast<std::uint8_t>(KindHeard(join.kind)))
        return;
    // Datagrams of other kinds were dropped before this point, so they take nothing from the
    // budget. Anything too short or without the magic is left for the assembler to judge.
    castwire::Assembler::Frame frame;
    // Any other result means that this datagram completed no frame.
    if (join.assembler.Add(datagram, frame) != castwire::Assembler::Result::Frame) return;
    switch (frame.kind) {
        case castwire::Kind::Announcement:
            ReportAnnouncement(state, join, frame, from);
            break;
        case castwire::Kind::Video:
            ReportVideo(state, join, frame, from);
            break;
        case castwire::Kind::Audio:
            ReportAudio(state, join, frame, from);
            break;
    }
}

// Takes what waits on the join's socket, a turn's worth at most.
void Drain(State& state, Membership& join, std::vector<std::uint8_t>& buffer) {
    WSANETWORKEVENTS events;
    ::WSAEnumNetworkEvents(join.socket.Get(), join.event.Get(), &events);  // resets the event
    // Stopping at the limit loses nothing: with WSAEventSelect, a recvfrom that leaves data
    // waiting sets the event again, and the next wait returns at once. Both flags are read for
    // each datagram because a callback may have changed them. The socket does not block, so an
    // empty one ends the loop with an error.
    for (int i = 0; i < kDatagramsPerTurn && !state.stopping.load() && join.active.load(); ++i) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int n = ::recvfrom(join.socket.Get(), reinterpret_cast<char*>(buffer.data()),
                                 static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // WSAEMSGSIZE: a datagram larger than any of ours, cut short; anything else ends the turn.
            if (::WSAGetLastError() == WSAEMSGSIZE) continue;
            return;
        }
        Hear(state, join, castwire::ByteView(buffer.data(), static_cast<std::size_t>(n)), from);
    }
}

void Run(const std::shared_ptr<State>& state) {
    // A copy of the shared list, which keeps each socket and event open while the thread waits on
    // it, even after Leave. It goes when this function returns, while the thread still holds the
    // state.
    std::vector<std::shared_ptr<Membership>> joins;
    // Differs from the initial 0 of the state, so the first pass copies the list.
    std::uint32_t generation = ~0u;
    // Room for the largest datagram a socket may hold, so that a larger one than ours is seen as such.
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (!state->stopping.load()) {
        {
            // Held for the copy only. Callbacks run without it, so they can call Join or Leave.
            std::lock_guard lock(state->mutex);
            if (generation != state->generation) {
                joins = state->joins;
                generation = state->generation;
            }
        }
        // Join keeps the list within kMaxJoins. That limit may not pass 63, since
        // WaitForMultipleObjects takes at most 64 handles and the wake event needs one.
        HANDLE events[1 + kMaxJoins];
        DWORD count = 0;
        events[count++] = state->wake.Get();
        for (const auto& join : joins)
            events[count++] = join->event.Get();
        const DWORD woke = ::WaitForMultipleObjects(count, events, FALSE, INFINITE);
        if (state->stopping.load()) break;
        // Reset before the list is looked at again, so a change made just before the reset is
        // still found by its generation.
        if (woke == WAIT_OBJECT_0)
            ::ResetEvent(state->wake.Get());
        else if (woke == WAIT_FAILED)
            ::Sleep(10);  // not expected; keeps a broken wait from spinning
        // All joins are drained, not just the one that woke the thread: the wait names the lowest
        // signalled handle, and a busy socket early in the list would hold up those behind it.
        for (const auto& join : joins)
            if (join->active.load()) Drain(*state, *join, buffer);
    }
}

}  // namespace

std::unique_ptr<Reception> Reception::Open(std::shared_ptr<const Switches> switches) {
    auto state = std::make_shared<State>();
    if (!state->winsock || !state->wake) return nullptr;
    state->switches = std::move(switches);
    std::unique_ptr<Reception> reception(new Reception(state));
    // The thread gets its own share of the state, which Close relies on when it detaches. An
    // exception must not leave the thread function, as that would end the process.
    if (!reception->thread_.Start([state] {
            try {
                Run(state);
            } catch (...) {
                // Memory ran short: the reception hears nothing more.
            }
        }))
        return nullptr;
    return reception;
}

void Reception::SetCallBack(CMultiCastCallBack* callback) noexcept {
    // Seen by the next report; one that has already fetched the old callback still uses it.
    state_->callback.store(callback);
}

bool Reception::Join(JoinKind kind, const MulticastDescriptor& descriptor, int value) {
    if (!ValidKind(kind) || state_->stopping.load()) return false;
    const std::optional<GroupAddress> address = ReadEndpoint(EndpointOf(kind, descriptor));
    if (!address) return false;
    auto join = std::make_shared<Membership>(state_->budget);
    join->kind = kind;
    join->address = *address;
    // Goes through the same FieldText limit as the text a channel sends, so a long name is treated
    // alike on both sides.
    join->filter = FieldText(descriptor.text, castwire::kMaxStreamText);
    join->value = value;
    join->socket = OpenListener(*address);
    join->event.Reset(::WSACreateEvent());
    // The event is tied to the socket before the join is listed, so datagrams that arrive in
    // between are already signalled.
    if (!join->socket || !join->event || ::WSAEventSelect(join->socket.Get(), join->event.Get(), FD_READ) != 0)
        return false;

    // Everything slow or likely to fail is done by now, and the lock covers only the change of the
    // list.
    std::lock_guard lock(state_->mutex);
    auto& joins = state_->joins;
    auto same = std::find_if(joins.begin(), joins.end(),
                             [&](const auto& j) { return j->kind == kind && j->address == *address; });
    // A second join of the same kind and address replaces the first, with the new filter and value
    // and fresh announcement counts. It takes over the place, so it works even when the list is
    // full.
    if (same != joins.end()) {
        (*same)->active.store(false);
        *same = std::move(join);
    } else if (joins.size() < kMaxJoins) {
        joins.push_back(std::move(join));
    } else {
        return false;
    }
    // The thread waits without a time limit on its old handles, so it must be woken to take in the
    // new socket.
    ++state_->generation;
    ::SetEvent(state_->wake.Get());
    return true;
}

bool Reception::Leave(JoinKind kind, const MulticastDescriptor& descriptor) {
    const std::optional<GroupAddress> address = ReadEndpoint(EndpointOf(kind, descriptor));
    if (!address) return false;
    std::lock_guard lock(state_->mutex);
    auto& joins = state_->joins;
    // Kind and address alone pick the join; the stream's name in the descriptor plays no part.
    auto same = std::find_if(joins.begin(), joins.end(),
                             [&](const auto& j) { return j->kind == kind && j->address == *address; });
    if (same == joins.end()) return false;
    (*same)->active.store(false);  // the socket closes, and the group is left, once the thread lets go
    joins.erase(same);
    ++state_->generation;
    ::SetEvent(state_->wake.Get());
    return true;
}

void Reception::Close() noexcept {
    if (!state_) return;
    // Set before the event, so that the woken thread finds it and leaves its loop.
    state_->stopping.store(true);
    ::SetEvent(state_->wake.Get());
    // Waiting for itself would never end, so a call from a callback lets the thread go; its share
    // of the state lasts until it is done. From any other thread, no report is running once Join
    // returns.
    if (thread_.Id() == ::GetCurrentThreadId())
        thread_.Detach();  // inside a report: the thread ends when it returns
    else
        thread_.Join();
    // Taken only after the wait, because the thread needs this mutex to copy the list and could
    // not finish if it were held here.
    std::lock_guard lock(state_->mutex);
    for (const auto& join : state_->joins)
        join->active.store(false);
    state_->joins.clear();
    ++state_->generation;
}

}  // namespace castrelay
