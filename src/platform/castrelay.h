// CastRelay.dll: relays a control's compressed video and audio to an IP multicast group, announcing
// the stream once a second, and receives such streams for the multi-viewer.
//
// Binary contract, both sides built by the same 32-bit compiler:
// - The three exports are extern "C" and __cdecl, so they keep their plain names in the export
//   table and are found by name at run time. KorSetInfo must be present; the control does not call it.
// - `CMultiCast` and `CMultiCastCallBack` are tables of operations; every operation is a member
//   function with the compiler's default member convention (thiscall). The slot order is fixed:
//   unused slots are reserved and keep their place.
// - Nothing is thrown across the boundary: every operation and export is noexcept, on both sides.
// - Records are little-endian with 32-bit pointers; text[n] is a NUL-terminated byte array of n
//   bytes. The library reads a text only up to its field's end, terminated or not.
// - A record handed to the library is read during the call and not kept.
//
// Ownership of the descriptor's sub-records. A descriptor and its channel entries carry pointers
// to records of the caller's (the item list at `items`, the three records of each entry). The
// library never reads or frees them. A copy of a descriptor must not free them either: it borrows
// them from the caller, whose records they stay; the control's copy clears them, since nothing of
// the control reads them (see CopyDescriptor below).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

static_assert(sizeof(void*) == 4, "the multicast library's records are laid out for 32-bit code");

namespace castrelay {

inline constexpr wchar_t kLibraryFile[] = L"CastRelay.dll";
inline constexpr char kCreateName[] = "CreateKorObject";
inline constexpr char kReleaseName[] = "ReleaseKorObject";
inline constexpr char kSetInfoName[] = "KorSetInfo";

inline constexpr std::int32_t kRecordVersion = 1001;
// The most channel entries a descriptor may have: a copy and an announcement take no more.
inline constexpr std::int32_t kMaxChannels = 16;
// The TTL a fresh endpoint is given (the descriptor's initialiser leaves 0).
inline constexpr std::int32_t kDefaultTtl = 32;

// Where a channel sends to, or where a reception listens.
struct MulticastEndpoint {
    std::int32_t reserved0;  // 0
    char group[32];          // an IPv4 multicast address in dotted form, 224.0.0.0 to 239.255.255.255
    std::int32_t port;       // 1 to 65535
    std::int32_t ttl;        // 0 to 255: 0 keeps the datagrams on this host, 1 on the local network
    std::int32_t loop;       // 1: this host's own receptions hear what it sends; 0: they do not
    std::int32_t reserved1;  // 1, not read
    // The local interface's IPv4 address to send and join on ("127.0.0.1" for this host only);
    // empty: the one the system chooses.
    char interfaceAddress[32];
    char reserved2[32];  // zero
};
static_assert(sizeof(MulticastEndpoint) == 116);
static_assert(offsetof(MulticastEndpoint, group) == 4);
static_assert(offsetof(MulticastEndpoint, port) == 36);
static_assert(offsetof(MulticastEndpoint, ttl) == 40);
static_assert(offsetof(MulticastEndpoint, loop) == 44);
static_assert(offsetof(MulticastEndpoint, reserved1) == 48);
static_assert(offsetof(MulticastEndpoint, interfaceAddress) == 52);
static_assert(offsetof(MulticastEndpoint, reserved2) == 84);

// One stream of a relay, as its announcement describes it.
struct MulticastChannelEntry {
    std::int32_t reserved0;  // 0
    std::int32_t reserved1;  // 1
    std::int32_t reserved2;  // 0
    char name[32];           // the channel's name
    std::int32_t width;      // of the current picture
    std::int32_t height;
    DWORD fourcc;  // of the compressed frames relayed
    std::uint8_t reserved3[28];
    char text[32];  // a second text of the caller's, announced as it is
    // The caller's records (see the ownership note above): never read or freed by the library.
    const void* buffers;
    const void* streams;
    const void* information;
    std::uint8_t reserved4[20];
};
static_assert(sizeof(MulticastChannelEntry) == 148);
static_assert(offsetof(MulticastChannelEntry, name) == 12);
static_assert(offsetof(MulticastChannelEntry, width) == 44);
static_assert(offsetof(MulticastChannelEntry, height) == 48);
static_assert(offsetof(MulticastChannelEntry, fourcc) == 52);
static_assert(offsetof(MulticastChannelEntry, text) == 84);
static_assert(offsetof(MulticastChannelEntry, buffers) == 116);
static_assert(offsetof(MulticastChannelEntry, streams) == 120);
static_assert(offsetof(MulticastChannelEntry, information) == 124);

// What a relay announces, and, handed to JoinGroup, which stream a reception wants.
struct MulticastDescriptor {
    std::int32_t reserved0;  // 0
    std::int32_t version;    // kRecordVersion
    char text[40];           // the stream's name; carried by every media datagram
    std::uint8_t reserved1[64];
    MulticastEndpoint announce;
    MulticastEndpoint media;
    SYSTEMTIME time;    // local time, set before each announcement
    const void* items;  // the caller's item list (see the ownership note above)
    std::uint8_t reserved2[28];
    std::int32_t channelCount;  // 0 to kMaxChannels
    MulticastChannelEntry* channels;
};
static_assert(sizeof(MulticastDescriptor) == 400);
static_assert(offsetof(MulticastDescriptor, version) == 4);
static_assert(offsetof(MulticastDescriptor, text) == 8);
static_assert(offsetof(MulticastDescriptor, announce) == 112);
static_assert(offsetof(MulticastDescriptor, media) == 228);
static_assert(offsetof(MulticastDescriptor, time) == 344);
static_assert(offsetof(MulticastDescriptor, items) == 360);
static_assert(offsetof(MulticastDescriptor, channelCount) == 392);
static_assert(offsetof(MulticastDescriptor, channels) == 396);
// The bytes of a caller's descriptor that a copy takes before its own channel entries.
inline constexpr std::size_t kDescriptorHeadBytes = offsetof(MulticastDescriptor, channels);

// One relayed video frame (Send type kSendVideo).
struct MulticastFramePacket {
    std::int32_t reserved0;  // 0
    std::int32_t version;    // kRecordVersion
    std::int32_t reserved1[2];
    char text[40];  // the descriptor's text
    DWORD fourcc;   // the frame format's compression
    std::int32_t width;
    std::int32_t height;
    std::int32_t formatExtra;  // the frame format's word at its offset 24, carried as it is
    std::int32_t keyFrame;     // 0 or 1
    SYSTEMTIME time;
    std::int32_t sourceFlag;  // the source information block's
    char source[32];
    std::uint8_t reserved2[32];
    std::int32_t reserved3;  // 1
    std::int32_t reserved4[3];
    std::int32_t length;  // bytes at `data`, 1 to kMaxFrameBytes
    std::int32_t reserved5;
    const std::uint8_t* data;
};
static_assert(sizeof(MulticastFramePacket) == 188);
static_assert(offsetof(MulticastFramePacket, version) == 4);
static_assert(offsetof(MulticastFramePacket, text) == 16);
static_assert(offsetof(MulticastFramePacket, fourcc) == 56);
static_assert(offsetof(MulticastFramePacket, width) == 60);
static_assert(offsetof(MulticastFramePacket, height) == 64);
static_assert(offsetof(MulticastFramePacket, formatExtra) == 68);
static_assert(offsetof(MulticastFramePacket, keyFrame) == 72);
static_assert(offsetof(MulticastFramePacket, time) == 76);
static_assert(offsetof(MulticastFramePacket, sourceFlag) == 92);
static_assert(offsetof(MulticastFramePacket, source) == 96);
static_assert(offsetof(MulticastFramePacket, reserved3) == 160);
static_assert(offsetof(MulticastFramePacket, length) == 176);
static_assert(offsetof(MulticastFramePacket, data) == 184);

// MulticastAudioPacket's `source`.
enum class AudioSource : std::int32_t { Speaker = 0, Microphone = 1 };
// The `format` words of a microphone packet: 0, kMicrophoneFormat, the packet counter.
inline constexpr std::int32_t kMicrophoneFormat = 14;

// One relayed audio packet (Send type kSendAudio).
struct MulticastAudioPacket {
    std::int32_t reserved0;  // the descriptor's word at 0
    std::int32_t version;    // kRecordVersion
    AudioSource source;
    std::int32_t camera;
    char text[40];           // the descriptor's text
    std::int32_t format[3];  // the audio record's three format words, or 0, 14, counter
    SYSTEMTIME time;
    std::uint8_t reserved1[68];
    std::int32_t length;  // bytes at `data`, 1 to kMaxAudioBytes
    const std::uint8_t* data;
};
static_assert(sizeof(MulticastAudioPacket) == 160);
static_assert(offsetof(MulticastAudioPacket, source) == 8);
static_assert(offsetof(MulticastAudioPacket, camera) == 12);
static_assert(offsetof(MulticastAudioPacket, text) == 16);
static_assert(offsetof(MulticastAudioPacket, format) == 56);
static_assert(offsetof(MulticastAudioPacket, time) == 68);
static_assert(offsetof(MulticastAudioPacket, length) == 152);
static_assert(offsetof(MulticastAudioPacket, data) == 156);

// The largest frame and audio packet relayed; a larger one is not sent.
inline constexpr std::int32_t kMaxFrameBytes = 4 * 1024 * 1024 - 1024;
inline constexpr std::int32_t kMaxAudioBytes = 64 * 1024;

// The control's source information block (SetMulticastSourceInfo), copied into each frame packet.
struct MulticastSourceInfo {
    std::int32_t flag;
    char text[32];
};
static_assert(sizeof(MulticastSourceInfo) == 36);

// The handed-over block of CreateKorObject: zeros.
struct MulticastCreateBlock {
    std::uint8_t reserved[24];
};
static_assert(sizeof(MulticastCreateBlock) == 24);

// What a MulticastStreamInfo comes with.
enum class InfoWhat : std::int32_t { Announcement = 1, Video = 2, Audio = 3 };

// What a reception tells its callback about the stream a call concerns. Valid during the call only.
struct MulticastStreamInfo {
    std::int32_t version;    // kRecordVersion
    std::uint32_t streamId;  // the sender's channel, fresh each time one is opened
    char text[40];           // the stream's name, the descriptor's text
    InfoWhat what;
    // Announcements of this stream heard by the join before this one: 0 for the first.
    std::int32_t heardBefore;
    std::int32_t width;  // announcement: the first channel's; video: the frame's
    std::int32_t height;
    DWORD fourcc;
    std::int32_t keyFrame;      // video: 0 or 1
    std::int32_t channelCount;  // announcement: the relay's channel entries
    AudioSource audioSource;    // audio: whose sound
    std::int32_t audioFormat[3];
    std::int32_t sourceFlag;   // video: the sender's source information
    const char* name;          // this record's `text`, for handing on
    std::uint32_t sequence;    // the sender's count of this stream's frames
    std::int32_t formatExtra;  // video: the sender's format word
    std::int32_t channel;      // the `value` of the join that heard it: the multi-viewer's channel
    char source[32];           // video: the sender's source text
    char senderAddress[16];    // the sender's IPv4 address, dotted
    std::int32_t senderPort;
    std::uint8_t reserved[8];
    SYSTEMTIME time;  // announcement: the relay's local time; media: the frame's
};
static_assert(sizeof(MulticastStreamInfo) == 188);
static_assert(offsetof(MulticastStreamInfo, text) == 8);
static_assert(offsetof(MulticastStreamInfo, what) == 48);
static_assert(offsetof(MulticastStreamInfo, heardBefore) == 52);
static_assert(offsetof(MulticastStreamInfo, name) == 96);
static_assert(offsetof(MulticastStreamInfo, formatExtra) == 104);
static_assert(offsetof(MulticastStreamInfo, channel) == 108);
static_assert(offsetof(MulticastStreamInfo, source) == 112);
static_assert(offsetof(MulticastStreamInfo, time) == 172);

// The `type` of CMultiCastCallBack::OnInformation.
enum class InfoType : std::int32_t {
    // A received frame as it was relayed: `data` is a MulticastFramePacket (its `data` the
    // frame's bytes), `value` its length.
    CompressedVideo = 1,
    // Audio heard by a join: what it means for the join's channel, in the terms the multi-viewer
    // shows it; the record tells the packet's source and format, and the samples are not handed on.
    // Speaker audio: `value` the channel, `data` a char[kAudioNoticeBytes] notice for it, terminated.
    SpeakerAudio = 2,
    // Microphone audio: `value` the channel, `data` an int32_t, 1: the channel is live.
    MicrophoneAudio = 3,
};
inline constexpr std::size_t kAudioNoticeBytes = 32;

// The reason word of an 8-byte OnEventData block. This version of the library reports none; the
// control disconnects on any (WM_OCX_DISCONNECT_NOTICE with the word).
struct MulticastEvent {
    std::int32_t code;
    std::int32_t value;
};
static_assert(sizeof(MulticastEvent) == 8);

// The callback interface. A reception calls it on its own thread, never after CloseReception or
// ReleaseKorObject has returned; it may call the object back, also to close the reception or
// leave a group. Pointers handed over are valid only during the call.
class CMultiCastCallBack {
  public:
    /* 0 */ virtual void OnReserved(int value) noexcept = 0;  // not called by this library
    // An announcement heard by a join of kind JoinKind::Announcements.
    /* 1 */ virtual void OnStreamInfo(int reserved, const MulticastStreamInfo* info) noexcept = 0;
    /* 2 */ virtual void OnEventData(int size, const void* data) noexcept = 0;
    // A received frame, decoded: 24-bit BGR, rows bottom-up, each row exactly width x 3 bytes.
    // Only Motion JPEG frames ("MJPG") are decoded; every frame comes as CompressedVideo as well.
    /* 3 */ virtual void OnVideoFrame(int reserved, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                                      const MulticastStreamInfo* info) noexcept = 0;
    /* 4 */ virtual void OnInformation(InfoType type, const void* data, int value, int reserved,
                                       const MulticastStreamInfo* info) noexcept = 0;

  protected:
    ~CMultiCastCallBack() = default;  // the library never deletes a callback
};

// A channel or reception: 0 is none.
using MulticastHandle = std::uint32_t;

// Send's `type`.
enum class SendType : std::int32_t { Descriptor = 0, Video = 1, Audio = 2 };

// JoinGroup's and LeaveGroup's `kind`: what a join hears of the endpoints of its descriptor.
enum class JoinKind : std::int32_t {
    Announcements = 0,  // the announce endpoint: OnStreamInfo for each announcement
    Video = 1,          // the media endpoint: OnVideoFrame and CompressedVideo
    Audio = 2,          // the media endpoint: SpeakerAudio and MicrophoneAudio
};

// Command's `code`: what a reception passes on. All is passed on until a command says otherwise.
enum class CommandCode : std::int32_t { AudioOn = 0, AudioOff = 1, VideoOn = 2, VideoOff = 3 };

// The object of one control.
class CMultiCast {
  public:
    /* 0 */ virtual void ReservedSlot0() noexcept {}
    /* 1 */ virtual void ReservedSlot1() noexcept {}
    /* 2 */ virtual void ReservedSlot2() noexcept {}
    /* 3 */ virtual void ReservedSlot3() noexcept {}
    /* 4 */ virtual void ReservedSlot4() noexcept {}
    /* 5 */ virtual void ReservedSlot5() noexcept {}
    // The callback a reception reports to (channels report nothing); null stops its reports.
    /* 6 */ virtual BOOL RegisterCallBack(MulticastHandle handle, CMultiCastCallBack* callback) noexcept = 0;
    // A reception with a thread of its own. `data` is not read (null is fine). FALSE leaves 0.
    /* 7 */ virtual BOOL OpenReception(MulticastHandle* reception, const void* data) noexcept = 0;
    // Leaves every group and joins the thread: no report follows. From inside one of the
    // reception's reports, the thread ends as soon as that report returns.
    /* 8 */ virtual BOOL CloseReception(MulticastHandle reception) noexcept = 0;
    // A channel that sends to the endpoint. FALSE (and 0) for an endpoint that is no multicast
    // group with a port, or when the socket can't be made.
    /* 9 */ virtual BOOL OpenChannel(MulticastHandle* channel, const MulticastEndpoint* endpoint) noexcept = 0;
    /* 10 */ virtual BOOL CloseChannel(MulticastHandle channel) noexcept = 0;
    // Sends a record: a MulticastDescriptor as an announcement, a MulticastFramePacket, or a
    // MulticastAudioPacket. Safe from any thread. FALSE for a record it refuses or a failed send.
    /* 11 */ virtual BOOL Send(MulticastHandle channel, SendType type, const void* record) noexcept = 0;
    /* 12 */ virtual void ReservedSlot12() noexcept {}
    // Applies to every reception of the object; `reserved` is 0 and `data` is not read.
    /* 13 */ virtual BOOL Command(CommandCode code, int reserved, const void* data) noexcept = 0;
    /* 14 */ virtual void ReservedSlot14() noexcept {}
    /* 15 */ virtual void ReservedSlot15() noexcept {}
    /* 16 */ virtual void ReservedSlot16() noexcept {}
    /* 17 */ virtual void ReservedSlot17() noexcept {}
    // Joins the group of the descriptor's endpoint for `kind` (its `interfaceAddress` names the
    // interface to join on). A descriptor with a text hears only the streams of that name. `value`
    // is reported as the records' `channel`. Joining the same kind of the same endpoint again
    // replaces the earlier join. `reserved` is 0.
    /* 18 */ virtual BOOL JoinGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor* data,
                                    int value, int reserved) noexcept = 0;
    // Ends the join of `kind` on the descriptor's endpoint; `value` is not read. The reception's
    // thread may be about to report for the join as this returns: one such report may still come
    // just after, from that thread; none for what it hears later. Called inside a report, no
    // report for the join follows it.
    /* 19 */ virtual BOOL LeaveGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor* data,
                                     int value, int reserved) noexcept = 0;

  protected:
    ~CMultiCast() = default;  // freed by ReleaseKorObject only
};

extern "C" {
// A new object, or null when memory is short. `block` is a MulticastCreateBlock of zeros, or null.
CMultiCast* __cdecl CreateKorObject(const MulticastCreateBlock* block) noexcept;
// Closes every reception and channel, then frees the object; null is ignored.
void __cdecl ReleaseKorObject(CMultiCast* object) noexcept;
// Present for the loader; it does nothing and returns FALSE.
BOOL __cdecl KorSetInfo(CMultiCast* object, int code, int value, void* data) noexcept;
}
using CreateFn = decltype(&CreateKorObject);
using ReleaseFn = decltype(&ReleaseKorObject);
using SetInfoFn = decltype(&KorSetInfo);

// A descriptor and its own channel entries, as the control keeps it: the head copied, at most
// kMaxChannels entries copied (the count bounded to match), and every pointer to the caller's
// records cleared, so the copy owns nothing but its entries and nothing is freed twice.
struct DescriptorCopy {
    MulticastDescriptor head{};
    std::unique_ptr<MulticastChannelEntry[]> entries;
};

inline DescriptorCopy CopyDescriptor(const MulticastDescriptor& from) {
    DescriptorCopy copy;
    std::memcpy(&copy.head, &from, kDescriptorHeadBytes);
    copy.head.items = nullptr;
    const std::int32_t count = from.channels && from.channelCount > 0 ? (std::min)(from.channelCount, kMaxChannels) : 0;
    copy.head.channelCount = count;
    copy.head.channels = nullptr;
    if (count > 0) {
        copy.entries = std::make_unique<MulticastChannelEntry[]>(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            copy.entries[i] = from.channels[i];
            copy.entries[i].buffers = copy.entries[i].streams = copy.entries[i].information = nullptr;
        }
        copy.head.channels = copy.entries.get();
    }
    return copy;
}

}  // namespace castrelay
