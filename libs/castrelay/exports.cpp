// The multicast object behind the library's table of operations, and the three exports. Handles
// are numbers the object hands out, never addresses, so a stale or made-up one finds nothing.
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "channel.h"
#include "platform/castrelay.h"
#include "reception.h"
#include "win/socket.h"

namespace castrelay {

namespace {

// Receptions and channels draw their handles from one counter, and mutex_ guards both maps and
// that counter. The methods are noexcept, so an exception that got out would end the process;
// those that allocate catch it and return FALSE. Work that may take long or call back is done
// after the lock is released.
class MultiCast final : public CMultiCast {
  public:
    MultiCast() = default;
    ~MultiCast() { CloseAll(); }

    BOOL RegisterCallBack(MulticastHandle handle, CMultiCastCallBack* callback) noexcept override {
        std::lock_guard lock(mutex_);
        if (auto it = receptions_.find(handle); it != receptions_.end()) {
            // Takes effect without waiting for a report under way, which may still use the
            // callback set before; that one must live until the report returns.
            it->second->SetCallBack(callback);
            return TRUE;
        }
        return channels_.count(handle) ? TRUE : FALSE;  // a channel has nothing to report
    }

    BOOL OpenReception(MulticastHandle* reception, const void*) noexcept override {
        if (!reception) return FALSE;
        *reception = 0;
        try {
            std::unique_ptr<Reception> opened = Reception::Open(switches_);
            if (!opened) return FALSE;
            // The lock is taken only once the reception is running. The caller gets the handle
            // after the entry is in the map, so a failure on the way leaves it at 0.
            std::lock_guard lock(mutex_);
            const MulticastHandle handle = NextHandle();
            receptions_.emplace(handle, std::move(opened));
            *reception = handle;
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }

    BOOL CloseReception(MulticastHandle reception) noexcept override {
        std::unique_ptr<Reception> closing;
        {
            std::lock_guard lock(mutex_);
            auto it = receptions_.find(reception);
            if (it == receptions_.end()) return FALSE;
            // Taken out of the map under the lock, so of two calls with the same handle only one
            // gets to close it.
            closing = std::move(it->second);
            receptions_.erase(it);
        }
        closing->Close();  // outside the lock: a report under way may call the object
        return TRUE;
    }

    BOOL OpenChannel(MulticastHandle* channel, const MulticastEndpoint* endpoint) noexcept override {
        if (!channel) return FALSE;
        *channel = 0;
        if (!endpoint || !winsock_) return FALSE;
        try {
            std::shared_ptr<Channel> opened = Channel::Open(*endpoint);
            if (!opened) return FALSE;
            std::lock_guard lock(mutex_);
            const MulticastHandle handle = NextHandle();
            channels_.emplace(handle, std::move(opened));
            *channel = handle;
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }

    BOOL CloseChannel(MulticastHandle channel) noexcept override {
        std::lock_guard lock(mutex_);
        return channels_.erase(channel) ? TRUE : FALSE;  // a send under way holds the channel until it ends
    }

    BOOL Send(MulticastHandle channel, SendType type, const void* record) noexcept override {
        if (!record) return FALSE;
        // A share of its own keeps the channel alive if CloseChannel comes during the send, and
        // lets the send run without blocking the other methods.
        std::shared_ptr<Channel> target;
        {
            std::lock_guard lock(mutex_);
            auto it = channels_.find(channel);
            if (it == channels_.end()) return FALSE;
            target = it->second;
        }
        try {
            // The type alone decides how the record is read, so the caller must pass the structure
            // that belongs to it. An unknown type ends in FALSE.
            switch (type) {
                case SendType::Descriptor:
                    return target->SendDescriptor(*static_cast<const MulticastDescriptor*>(record));
                case SendType::Video:
                    return target->SendVideo(*static_cast<const MulticastFramePacket*>(record));
                case SendType::Audio:
                    return target->SendAudio(*static_cast<const MulticastAudioPacket*>(record));
            }
        } catch (...) {
        }
        return FALSE;
    }

    BOOL Command(CommandCode code, int, const void*) noexcept override {
        switch (code) {
            case CommandCode::AudioOn:
            case CommandCode::AudioOff:
                // One pair of switches serves all receptions of this object, those opened later
                // too. They stop the reports, while the joins and their sockets stay as they are.
                switches_->audio.store(code == CommandCode::AudioOn);
                return TRUE;
            case CommandCode::VideoOn:
            case CommandCode::VideoOff:
                switches_->video.store(code == CommandCode::VideoOn);
                return TRUE;
        }
        return FALSE;
    }

    BOOL JoinGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor* data, int value,
                   int) noexcept override {
        if (!data) return FALSE;
        // Held through Join, so the reception cannot be closed meanwhile. A callback may call this
        // from a report, since the reporting thread holds no lock at that point.
        std::lock_guard lock(mutex_);
        auto it = receptions_.find(reception);
        try {
            return it != receptions_.end() && it->second->Join(kind, *data, value) ? TRUE : FALSE;
        } catch (...) {
            return FALSE;
        }
    }

    BOOL LeaveGroup(MulticastHandle reception, JoinKind kind, const MulticastDescriptor* data, int,
                    int) noexcept override {
        if (!data) return FALSE;
        std::lock_guard lock(mutex_);
        auto it = receptions_.find(reception);
        return it != receptions_.end() && it->second->Leave(kind, *data) ? TRUE : FALSE;
    }

  private:
    MulticastHandle NextHandle() noexcept {
        // Skips 0 when the counter wraps, as 0 is what a failed open hands back. The caller holds
        // mutex_.
        if (++lastHandle_ == 0) ++lastHandle_;
        return lastHandle_;
    }

    void CloseAll() noexcept {
        std::map<MulticastHandle, std::unique_ptr<Reception>> receptions;
        {
            std::lock_guard lock(mutex_);
            // Moved out first and closed after the lock is released, as in CloseReception, because
            // Close may wait for a callback that needs mutex_.
            receptions.swap(receptions_);
            channels_.clear();
        }
        for (auto& [handle, reception] : receptions)
            reception->Close();
    }

    // Declared first and so destroyed last, after the maps with their sockets.
    win::Winsock winsock_;
    // Shared because a reception's thread can outlive this object when the object is released from
    // inside a report.
    const std::shared_ptr<Switches> switches_ = std::make_shared<Switches>();
    std::mutex mutex_;
    std::map<MulticastHandle, std::unique_ptr<Reception>> receptions_;
    std::map<MulticastHandle, std::shared_ptr<Channel>> channels_;
    MulticastHandle lastHandle_ = 0;
};

}  // namespace

extern "C" CMultiCast* __cdecl CreateKorObject(const MulticastCreateBlock*) noexcept {
    // Null when memory for the object runs out; the create block is not read.
    return new (std::nothrow) MultiCast();  // owned by the caller until ReleaseKorObject
}

extern "C" void __cdecl ReleaseKorObject(CMultiCast* object) noexcept {
    // Deletes through the concrete type, so the object must come from CreateKorObject. Null does
    // nothing.
    std::unique_ptr<MultiCast> owned(static_cast<MultiCast*>(object));
}

extern "C" BOOL __cdecl KorSetInfo(CMultiCast*, int, int, void*) noexcept {
    // No setting is accepted, whatever the arguments.
    return FALSE;
}

}  // namespace castrelay
