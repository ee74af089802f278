// The device's privacy masks: the one record that holds every camera's, read at login and written
// back whole when the user saves a mask. The record is only ever written back as it was read, with
// the saved camera's entries changed: a record that could not be read is never sent, since it
// would erase the masks of every camera, and neither is one read from another server: each login
// reads the record or forgets it, and each disconnect forgets it.
//
// Threads: the read at login runs on the client library's thread; the dialog's load and store and
// the upload run on the user-interface thread. The record is shared behind its lock.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "detect/mask_region.h"
#include "platform/info_code.h"
#include "platform/io_records.h"
#include "win/guarded.h"

namespace detect {

// The cameras whose masks have a slot in the record.
inline bool HasMaskSlot(int camera) noexcept {
    return camera >= 0 && camera < streamclient::kMaskSlots;
}

// What a store call writes for one camera.
struct MaskEntry {
    bool enabled = false;
    std::optional<MaskShape> region;  // stored coordinates; none for no region
    std::uint16_t videoWidth = 0, videoHeight = 0;
};

class MaskStore {
  public:
    struct Parts {
        // A generic command with its block to the control link for the current camera; false when
        // it was not sent or the server refused it.
        std::function<bool(streamclient::InfoCode, void*)> sendBlock;
        // The busy notice around the upload; either may be empty.
        std::function<void()> showSending;
        std::function<void()> sendingDone;
    };

    explicit MaskStore(Parts parts) : p_(std::move(parts)) {}
    MaskStore(const MaskStore&) = delete;
    MaskStore& operator=(const MaskStore&) = delete;

    // The editing mode is the mask's (SetVSMotionMode): the record is read at each login.
    void SetMaskMode(bool on) noexcept { maskMode_ = on; }

    // At each login, on the library's thread: in device mode with the mask mode on the record is
    // read; otherwise the one held is forgotten, since it belongs to the server logged in before.
    void OnLoggedIn(bool deviceMode);
    // At each disconnect: the record held is forgotten, so nothing of it reaches the next server.
    void Forget();
    // Reads the record: true when the device reported a record of our size and sent it. A read
    // that fails leaves no record, so nothing can be saved until the next one succeeds.
    bool Fetch();

    // A copy of the record as last read and stored since; none until a read has succeeded.
    std::optional<streamclient::MaskRegionRecord> Record();
    // Counts the reads and the records forgotten: a new value means a new record, or none, to show.
    std::uint32_t Generation() const noexcept { return generation_; }

    // The camera's entries changed in the record (magic and version set). False, with the record
    // unchanged, when none has been read, the record is no longer that of `generation` (read or
    // forgotten since), the camera has no slot or the region does not fit it.
    bool Store(int camera, const MaskEntry& entry, std::uint32_t generation);

    // WM_OCX_UPLOAD_DEVICE_BLOCK: the record sent back.
    LRESULT OnMsgUpload(WPARAM, LPARAM) {
        Upload();
        return 0;
    }
    // True when the device took the record; false when none has been read, the device reports no
    // record of our size, or it refused.
    bool Upload();

  private:
    // The record size the device reports is at least ours.
    bool DeviceKeepsRecord();
    // The record replaced (none: forgotten) and the generation counted, under the record's lock.
    void Replace(const std::optional<streamclient::MaskRegionRecord>& record);

    Parts p_;
    std::atomic<bool> maskMode_{false};
    std::atomic<std::uint32_t> generation_{0};  // changed only under the record's lock
    win::Guarded<std::optional<streamclient::MaskRegionRecord>> record_;
};

}  // namespace detect
