// The multicast relay and reception: the control relays the compressed video and audio it
// receives to a multicast group, announcing the stream once a second, and shows the streams it
// receives in the multi-viewer (display mode 10). Both go through CastRelay.dll, loaded from the
// install folder on first use and kept until the teardown.
//
// Threads: the relay's sends come on the client library's threads and wait for the feature's
// lock; the announcement only tries it, from the user-interface thread; switching, joining and
// the teardown run on the user-interface thread. The reception reports on the library's thread
// through CMCallBack, which takes no lock of this feature (the library may be closing the
// reception under it) and hands what it hears to the multi-viewer under the viewer objects' lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/poster.h"
#include "media/image_size.h"
#include "platform/castrelay.h"
#include "platform/streamclient.h"
#include "win/guarded.h"
#include "win/library.h"

namespace media {

// The library's three entry points; all null when the library or one of them is missing.
struct MulticastApi {
    castrelay::CreateFn create = nullptr;
    castrelay::ReleaseFn release = nullptr;
    castrelay::SetInfoFn setInfo = nullptr;  // required, never called
    bool Complete() const noexcept { return create && release && setInfo; }
};

// CastRelay.dll from the install folder and its entry points. A missing library or entry point
// leaves the loader empty (and the library freed at once).
class MulticastLoader {
  public:
    MulticastLoader() noexcept = default;
    explicit MulticastLoader(std::wstring_view folder);
    // Tests hand in a fake table.
    explicit MulticastLoader(const MulticastApi& api) noexcept : api_(api.Complete() ? api : MulticastApi{}) {}
    MulticastLoader(const MulticastLoader&) = delete;
    MulticastLoader& operator=(const MulticastLoader&) = delete;

    explicit operator bool() const noexcept { return api_.Complete(); }
    const MulticastApi& Api() const noexcept { return api_; }

  private:
    win::Library library_;
    MulticastApi api_;
};

// What CMCallBack needs of the multi-viewer. Each call does nothing when it does not exist; the
// calls come on the reception's thread.
class MulticastViewer {
  public:
    virtual bool ViewerModeOn() noexcept = 0;
    // The multi-viewer's SetInfo; false when there is no multi-viewer.
    virtual bool MultiViewerInfo(int id, int value, int value2, const void* data, const char* name) noexcept = 0;
    virtual bool MultiViewerFrame(int channel, const BITMAPINFOHEADER* header, const void* pixels,
                                  const SYSTEMTIME* time, int reserved, const char* name, int nameLength,
                                  int extra) noexcept = 0;
    virtual bool HasMultiViewer() noexcept = 0;

  protected:
    ~MulticastViewer() = default;
};

// The reception's callback: announcements, decoded frames and audio to the multi-viewer; a
// library event makes the control disconnect.
class CMCallBack final : public castrelay::CMultiCastCallBack {
  public:
    CMCallBack(MulticastViewer& viewer, core::MessagePoster& poster) noexcept : viewer_(viewer), poster_(poster) {}
    CMCallBack(const CMCallBack&) = delete;
    CMCallBack& operator=(const CMCallBack&) = delete;

    void OnReserved(int value) noexcept override;
    void OnStreamInfo(int reserved, const castrelay::MulticastStreamInfo* info) noexcept override;
    void OnEventData(int size, const void* data) noexcept override;
    void OnVideoFrame(int reserved, const BITMAPINFOHEADER* header, const std::uint8_t* pixels,
                      const castrelay::MulticastStreamInfo* info) noexcept override;
    void OnInformation(castrelay::InfoType type, const void* data, int value, int reserved,
                       const castrelay::MulticastStreamInfo* info) noexcept override;

  private:
    MulticastViewer& viewer_;
    core::MessagePoster& poster_;
};

// The records the relay hands the library, filled from the descriptor copy and what the client
// library reported.
castrelay::MulticastFramePacket FramePacket(const castrelay::MulticastDescriptor& descriptor,
                                            const castrelay::MulticastSourceInfo* source, int length, BOOL keyFrame,
                                            const BITMAPINFO& format, const std::uint8_t* data,
                                            const SYSTEMTIME& time) noexcept;
castrelay::MulticastAudioPacket SpeakerPacket(const castrelay::MulticastDescriptor& descriptor, int camera,
                                              const streamclient::AudioPacket& audio) noexcept;
castrelay::MulticastAudioPacket MicrophonePacket(const castrelay::MulticastDescriptor& descriptor, int camera,
                                                 const streamclient::AudioPacket& audio, std::int32_t counter) noexcept;
// The descriptor of the multicast test item: stream "47204720583658369144" on 224.1.1.2:1234.
castrelay::MulticastDescriptor TestDescriptor() noexcept;
// The copy the relay keeps of a caller's descriptor: its own entries, each 320 x 240 "KMP4".
castrelay::DescriptorCopy RelayCopy(const castrelay::MulticastDescriptor& from);

// The FourCC a relayed descriptor's entries start with, until an announcement gives the real one.
inline constexpr DWORD kInitialFourcc = 'K' | ('M' << 8) | ('P' << 16) | (static_cast<DWORD>('4') << 24);
// The least time between two announcements.
inline constexpr DWORD kAnnounceIntervalMs = 1000;

class MulticastRelay {
  public:
    struct Parts {
        // The library, made on first use; tests hand in a fake.
        std::function<std::unique_ptr<MulticastLoader>()> load;
        MulticastViewer& viewer;
        core::MessagePoster& poster;
        ImageSize& imageSize;          // what each announcement gives as the entries' size
        std::function<DWORD()> ticks;  // GetTickCount unless a test counts
    };

    explicit MulticastRelay(Parts parts);
    ~MulticastRelay() { ShutdownMulticast(); }
    MulticastRelay(const MulticastRelay&) = delete;
    MulticastRelay& operator=(const MulticastRelay&) = delete;

    // The relay (viewer notice 74, menu item 8894). On: the library loaded; with a descriptor, the
    // copy replaced and each channel opened unless it is, false (and both closed) when one does not
    // open. Off: both channels closed.
    bool EnableMulticastSend(bool on, const castrelay::MulticastDescriptor* descriptor);
    // Viewer notice 76: the source information every relayed frame carries.
    void SetMulticastSourceInfo(int32_t flag, const void* data);

    // The client library's compressed-data callbacks (its threads).
    void SetCompressedCodec(DWORD fourcc) noexcept { codec_ = fourcc; }
    void MulticastSendVideo(int camera, int length, BOOL keyFrame, const BITMAPINFO* format, const std::uint8_t* data,
                            const SYSTEMTIME& time) noexcept;
    void MulticastSendAudio(int camera, const streamclient::AudioPacket* packet) noexcept;
    void MulticastSendMicAudio(int camera, const streamclient::AudioPacket* packet) noexcept;

    // The one-second timer: the announcement, at most once a second and never waiting.
    void MulticastKeepAlive() noexcept;

    // Reception (viewer request 75, menu item 8895), joins and leaves (68 to 73), commands (78, 79).
    bool EnableMulticastReceive(bool on, const void* data);
    bool JoinMulticastGroup(const castrelay::MulticastDescriptor* data, int kind, int value);
    bool LeaveMulticastGroup(const castrelay::MulticastDescriptor* data, int kind, int value);
    bool SendMulticastCommand(bool on, const void* data);
    bool SendMulticastCommand2(int flag, const void* data);

    // Menu items 8894 to 8896: each toggles its check.
    void OnMenuSend();
    void OnMenuReceive();
    void OnMenuTest();
    bool IsSendChecked() const noexcept { return sendChecked_; }

    // The teardown: media channel, reception, announce channel closed, the object released, the
    // library freed. No report and no send follows.
    void ShutdownMulticast() noexcept;

  private:
    struct Object {
        void operator()(castrelay::CMultiCast* object) const noexcept { release(object); }
        castrelay::ReleaseFn release;
    };
    struct State {
        // In this order: the library outlives the object, the object (which reports to the
        // callback until it is released) goes first.
        std::unique_ptr<MulticastLoader> loader;
        std::unique_ptr<CMCallBack> callback;
        std::unique_ptr<castrelay::CMultiCast, Object> object{nullptr, {nullptr}};
        castrelay::MulticastHandle media = 0;
        castrelay::MulticastHandle announce = 0;
        castrelay::MulticastHandle reception = 0;
        std::optional<castrelay::DescriptorCopy> descriptor;
        std::optional<castrelay::MulticastSourceInfo> source;
        std::int32_t micCounter = 0;
    };
    using Access = win::Guarded<State>::Access;

    bool Load(State& s);
    static void CloseChannel(State& s, castrelay::MulticastHandle& channel) noexcept;

    Parts p_;
    win::Guarded<State> state_;
    std::atomic<DWORD> codec_{0};
    DWORD lastAnnounce_ = 0;  // the timer's alone
    bool sendChecked_ = false, receiveChecked_ = false, testChecked_ = false;
};

}  // namespace media
