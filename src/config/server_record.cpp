#include "config/server_record.h"

#include "platform/info_blocks.h"

namespace config {

namespace {

using streamclient::InfoCode;

// What a refused start is reported as: the server records and monitors onto its disks.
constexpr wchar_t kStartRefused[] = L"IDS_VS_HDD_FULL";

}  // namespace

bool ServerRecording::StartSVRRecord(int16_t camera, bool enable) {
    if (p_.serverVersion() < kRecordSwitchVersion) return false;
    return SwitchCamera(p_.serverIndex(), camera, enable);
}

bool ServerRecording::IOStartSVRRecord(int32_t index, int16_t camera, bool enable, int32_t) {
    return SwitchCamera(index, camera, enable);
}

bool ServerRecording::SwitchCamera(int32_t index, int16_t camera, bool enable) {
    // Only cameras 0 to 31 have a bit in the block: another number would switch one of them.
    if (index < 0 || camera < 0 || camera >= kRecordBlockCameras) return false;
    if (!p_.hasRight(index, enable ? streamclient::kRightStartRecording : streamclient::kRightStopRecording))
        return false;
    // The block goes back whole, so the other cameras keep what the server has: one that could
    // not be read is not written.
    streamclient::RecordMaskBlock block{};
    if (!p_.query(index, InfoCode::RecordMask, &block)) return false;
    const uint32_t bit = 1u << camera;
    block.cameras = enable ? block.cameras | bit : block.cameras & ~bit;
    block.flag = 1;
    block.reserved[0] = block.reserved[1] = block.reserved[2] = 0;
    const bool sent = p_.send(index, InfoCode::SetRecordMask, &block);
    if (!sent && enable) p_.showMessage(kStartRefused);
    return sent;
}

bool ServerRecording::StartSVRSchedule(bool enable) {
    const int32_t index = p_.serverIndex();
    if (index < 0 || p_.serverVersion() < kServerSwitchVersion) return false;
    if (!p_.hasRight(index, enable ? streamclient::kRightStartSchedule : streamclient::kRightStopSchedule))
        return false;
    uint8_t value = enable ? kSwitchStart : kSwitchStop;
    return p_.send(index, InfoCode::SetSchedule, &value);
}

bool ServerRecording::StartSVRIOMonitor(bool enable) {
    const int32_t index = p_.serverIndex();
    if (index < 0 || p_.serverVersion() < kServerSwitchVersion) return false;
    if (!p_.hasRight(index, enable ? streamclient::kRightStartRecording : streamclient::kRightStopRecording))
        return false;
    uint8_t value = enable ? kSwitchStart : kMonitorStopByMethod;
    const bool sent = p_.send(index, InfoCode::SetMonitor, &value);
    if (!sent && enable) p_.showMessage(kStartRefused);
    return sent;
}

}  // namespace config
