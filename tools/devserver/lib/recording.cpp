/*
 * Turns requests about recording, monitoring and the schedule into changes of the RecordingState
 * passed in. SetRecording and SetSwitch check the request, then the rights, and write the state
 * last; what they return holds the status, the line to print and the reports that describe the new
 * state. Nothing here locks or sends, so the caller guards the state and carries out what comes
 * back.
 */
#include "recording.h"

#include <algorithm>
#include <cstring>

namespace devserver {

namespace {

using streamclient::IOStatusType;

// What the reports give the configuration pages' rows: recording, monitoring and the schedule may
// always be switched here.
constexpr std::int32_t kRowEnabled = 1;
// The monitoring type of the recording report: recording by the cameras' own choice.
constexpr std::uint8_t kMonitoringType = 0;

// Appends the low byte first whatever the host's order: 0x00000102 goes out as 02 01 00 00.
void PutU32(wire::Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Has(std::uint32_t rights, std::uint32_t right) {
    return (rights & right) != 0;
}

StatusReport RecordReport(const RecordingState& state) {
    wire::Bytes payload{kMonitoringType, 0, 0, 0};
    PutU32(payload, state.cameras);
    PutU32(payload, kRowEnabled);
    PutU32(payload, 0);  // cameras 32 to 63
    return {IOStatusType::CameraRecordStatus, std::move(payload)};
}

StatusReport MonitoringReport(const RecordingState& state) {
    wire::Bytes payload;
    PutU32(payload, 0);
    PutU32(payload, state.monitoring ? 1 : 0);
    PutU32(payload, kRowEnabled);
    return {IOStatusType::IOMonitoring, std::move(payload)};
}

StatusReport ScheduleReport(const RecordingState& state) {
    wire::Bytes payload;
    PutU32(payload, state.schedule ? 1 : 0);
    PutU32(payload, kRowEnabled);
    return {IOStatusType::Schedule, std::move(payload)};
}

}  // namespace

wire::Bytes RecordStatusReply(const RecordingState& state) {
    wire::Bytes out{1, 0, 0, 0};
    PutU32(out, state.cameras);
    return out;
}

wire::Bytes SwitchStatusReply(bool on) {
    wire::Bytes out;
    PutU32(out, on ? 1 : 0);
    return out;
}

RecordingChange SetRecording(RecordingState& state, const wire::Bytes& block, std::uint32_t rights, int cameras) {
    // The camera word is read at offset 4, so anything under 8 bytes would be read past its end;
    // the first four bytes are not looked at.
    if (block.size() < 8) return {wire::ReplyStatus::Failed};
    // The block carries cameras 0 to 31: a count outside that range is held to it.
    const int count = std::clamp(cameras, 0, 32);
    // Shifting a 32-bit value by 32 is undefined, hence the separate full mask. Four cameras give
    // (1 << 4) - 1 = 0xF, and none give 0.
    const std::uint32_t known = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1;
    const std::uint32_t wanted = U32(block.data() + 4) & known;
    // Only differences need a right. With 0b0011 recording and 0b0110 wanted, started is 0b0100
    // and stopped 0b0001, so both rights are needed; camera 1 goes on untouched.
    const std::uint32_t started = wanted & ~state.cameras;
    const std::uint32_t stopped = state.cameras & ~wanted;
    if ((started && !Has(rights, wire::right::kRecordStart)) || (stopped && !Has(rights, wire::right::kRecordStop)))
        return {wire::ReplyStatus::Denied};
    // Written only once both rights have passed, so a denied request changes no camera at all.
    state.cameras = wanted;
    return {wire::ReplyStatus::Ok, "saved recording cameras " + std::to_string(wanted), {RecordReport(state)}};
}

RecordingChange SetSwitch(RecordingState& state, wire::CommandId command, std::uint8_t value, std::uint32_t rights) {
    const bool schedule = command == wire::CommandId::SetSchedule;
    if (value != 0 && value != 1 && value != 2) return {wire::ReplyStatus::Failed};
    const bool start = value == 1;
    // Unlike SetRecording, this asks for the right even when the switch already stands where the
    // client wants it.
    const std::uint32_t right = schedule ? (start ? wire::right::kScheduleStart : wire::right::kScheduleStop)
                                         : (start ? wire::right::kRecordStart : wire::right::kRecordStop);
    if (!Has(rights, right)) return {wire::ReplyStatus::Denied};
    (schedule ? state.schedule : state.monitoring) = start;
    const std::string what = schedule ? "schedule" : "monitoring";
    return {wire::ReplyStatus::Ok,
            "saved " + what + (start ? " on" : " off"),
            {schedule ? ScheduleReport(state) : MonitoringReport(state)}};
}

std::vector<StatusReport> RecordingReports(const RecordingState& state) {
    return {RecordReport(state), MonitoringReport(state), ScheduleReport(state)};
}

}  // namespace devserver
