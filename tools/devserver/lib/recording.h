// The development server's own recording per camera, its I/O monitoring and its recording
// schedule: what it keeps, which right each change needs, and the status reports it sends the
// links that subscribed to I/O status. Free of windows.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_records.h"
#include "wire/commands.h"
#include "wire/messages.h"

namespace devserver {

struct RecordingState {
    std::uint32_t cameras = 0;  // bit n: camera n records
    bool monitoring = false;
    bool schedule = false;
};

// A status report: its type and payload, made into a frame by the server.
struct StatusReport {
    streamclient::IOStatusType type;
    wire::Bytes payload;
};

// What a change did: the reply, and when it was taken, the line printed and the reports to send.
struct RecordingChange {
    wire::ReplyStatus status = wire::ReplyStatus::Ok;
    std::string saved;
    std::vector<StatusReport> reports;
};

// The replies of the status queries: the recording block (u8 on, three zero bytes, u32 cameras),
// and a 32-bit word, 1 while monitoring or the schedule runs.
wire::Bytes RecordStatusReply(const RecordingState& state);
wire::Bytes SwitchStatusReply(bool on);

// The recording block of a client: the cameras it turns on need the start right, those it turns
// off the stop right; only the server's `cameras` cameras are kept.
RecordingChange SetRecording(RecordingState& state, const wire::Bytes& block, std::uint32_t rights, int cameras);
// The monitoring or schedule byte: 1 starts, 2 (the page's) or 0 (the control's method) stops, each
// with its right; any other value is refused.
RecordingChange SetSwitch(RecordingState& state, wire::CommandId command, std::uint8_t value, std::uint32_t rights);

// The three reports of the whole state, for a link that has just subscribed.
std::vector<StatusReport> RecordingReports(const RecordingState& state);

}  // namespace devserver
