#include "detect/mask_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace detect {

using streamclient::ConfigBlockSizes;
using streamclient::InfoCode;
using streamclient::MaskRegionRecord;

void MaskStore::OnLoggedIn(bool deviceMode) {
    if (deviceMode && maskMode_)
        Fetch();
    else
        Forget();
}

void MaskStore::Forget() {
    Replace(std::nullopt);
}

void MaskStore::Replace(const std::optional<MaskRegionRecord>& record) {
    auto held = record_.Lock();
    *held = record;
    ++generation_;
}

bool MaskStore::DeviceKeepsRecord() {
    ConfigBlockSizes sizes{};
    return p_.sendBlock(InfoCode::ConfigBlockSizes, &sizes) && sizes.maskRecordBytes >= sizeof(MaskRegionRecord);
}

bool MaskStore::Fetch() {
    // The library reads the record at its own size whatever size the device reports, so no buffer
    // is sized by the device's word.
    MaskRegionRecord read{};
    const bool ok = DeviceKeepsRecord() && p_.sendBlock(InfoCode::MaskRegionRecord, &read);
    // Either way what the dialog shows is no longer the record's.
    Replace(ok ? std::optional(read) : std::nullopt);
    return ok;
}

std::optional<MaskRegionRecord> MaskStore::Record() {
    return *record_.Lock();
}

bool MaskStore::Store(int camera, const MaskEntry& entry, std::uint32_t generation) {
    if (!HasMaskSlot(camera)) return false;
    const std::vector<std::uint8_t> data = entry.region ? RegionDataBytes(*entry.region) : std::vector<std::uint8_t>{};
    if (data.size() > streamclient::kMaskSlotBytes) return false;
    auto access = record_.Lock();
    if (!*access || generation != generation_) return false;
    MaskRegionRecord& record = **access;
    record.magic = streamclient::kRecordMagic;
    record.version = streamclient::kRecordVersion;
    const std::uint32_t bit = 1u << camera;
    record.cameraMask = entry.enabled ? record.cameraMask | bit : record.cameraMask & ~bit;
    record.regionBytes[camera] = static_cast<std::uint16_t>(data.size());
    auto& slot = record.slots[camera];
    if (data.empty())
        std::fill(std::begin(slot), std::end(slot), std::uint8_t{0});
    else
        std::copy(data.begin(), data.end(), std::begin(slot));  // the bytes behind the block stay
    record.videoSize[camera] = {entry.videoWidth, entry.videoHeight};
    return true;
}

bool MaskStore::Upload() {
    std::optional<MaskRegionRecord> record = Record();
    if (!record || !DeviceKeepsRecord()) return false;
    if (p_.showSending) p_.showSending();
    const bool ok = p_.sendBlock(InfoCode::SetMaskRegionRecord, &*record);
    if (p_.sendingDone) p_.sendingDone();
    return ok;
}

}  // namespace detect
