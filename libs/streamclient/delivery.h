// The one thread that calls a client's sink. Links hand it what they have to report; it calls the
// sink in the order things were handed over, decoding each picture on the way. Nothing waits for
// the sink: reports queue up, of the pictures only the newest waits and of the audio packets a
// second's worth, so a slow sink loses pictures and the oldest sound instead of falling behind,
// and the memory held stays bounded.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/io_records.h"
#include "platform/streamclient.h"
#include "server_record.h"
#include "wire/messages.h"

namespace streamclient {

struct StatusReport {
    ClientStatus code;
    bool fromServer = false;  // caused by a server notice: dropped, like the notices, while too many wait
};
// The login's server description becomes the one GetServerInfo gives, then LoggedIn is reported.
struct LoginReport {
    std::shared_ptr<const ServerRecord> record;
};
// StreamStopped is reported; after that the description, when it is still the current one, goes.
struct StopReport {
    std::shared_ptr<const ServerRecord> record;
};
struct RemoteEventReport {
    int code = 0;
    int value = 0;
    int module = 0;
    int pin = 0;
    std::wstring text2, text3, text4;  // the second to fourth texts; the first is always empty
};
// An I/O status record (OnServerData, kind IOStatus) of the link `index`, checked against its table.
struct IOStatusReport {
    int index = 0;
    IOStatusRecord record{};
};
// A report for the remote configuration (OnServerData, kind RemoteConfigReply) of the link
// `index`: its kind and its payload, zero-filled to the full size so that a reader of a kind's
// known size never reads past what the server sent.
struct ConfigReport {
    int index = 0;
    std::int32_t kind = 0;
    std::array<std::uint8_t, wire::kMaxConfigReportBytes> payload{};
};
// Auxiliary data (OnExtendedEvent) of the link `index`: `payload` holds the code's payload record
// (for kExtendedPeopleCount the event itself), checked against its table.
struct AuxiliaryReport {
    int code = 0;
    int index = 0;
    int value = 0;
    SYSTEMTIME time{};
    std::vector<std::uint8_t> payload;
};
// The server's event log entries (OnServerData, kind LogQueryReply) of the link `index`: an
// EventLog payload that decodes.
struct LogReport {
    int index = 0;
    wire::Bytes payload;
};
struct ExtendedEventReport {
    int code = 0;
    int p1 = 0;
    int p2 = 0;
};
// A packet heard (OnCompressedAudio, then OnAudioData) or sent (OnMicData).
struct AudioReport {
    wire::AudioDirection direction = wire::AudioDirection::Listen;
    std::int32_t camera = 0;
    wire::Time time;
    std::int32_t level = 0;
    wire::Bytes samples;
};
using Report = std::variant<StatusReport, LoginReport, StopReport, RemoteEventReport, ExtendedEventReport, AudioReport,
                            IOStatusReport, AuxiliaryReport, LogReport, ConfigReport>;

class Delivery {
  public:
    Delivery();
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // False when the thread could not be started.
    bool Start() noexcept;
    // Ends the thread once the call under way, if any, has returned; after Stop no sink call starts.
    // From inside a sink call, the thread ends as soon as that call returns.
    void Stop() noexcept;

    // Once it returns, the sink it replaced is not called again: a call to it under way has returned
    // (unless this is called from inside that call).
    void SetSink(CClientCallBack* sink) noexcept;
    void SetDecoding(bool on) noexcept;
    void SetFrameSkip(std::uint16_t frames) noexcept;

    // Reports that carry the life of a link are never dropped; events from the server are
    // dropped while too many wait.
    void Post(Report report) noexcept;
    // What a server reports that must arrive whole and in order (I/O status records, auxiliary
    // data, alarms): never dropped. While more than kMaxWaitingDataBytes of it wait, the caller (a
    // link's reading thread) waits for room, and so the server is slowed down; the wait ends early
    // when `stop` is set or the delivery stops, and the report is then dropped.
    void PostData(Report report, HANDLE stop) noexcept;
    static constexpr std::size_t kMaxWaitingDataBytes = 8 * 1024 * 1024;
    void PostFrame(wire::VideoFrame frame) noexcept;

    // The description of the current login, or null.
    std::shared_ptr<const ServerRecord> CurrentRecord() const noexcept;
    // The format of the pictures last delivered; false before the first one.
    bool VideoFormat(BITMAPINFOHEADER& header) const noexcept;

  private:
    struct State;
    static void Run(std::shared_ptr<State> state) noexcept;
    static void DeliverReport(State& state, CClientCallBack* sink, const Report& report) noexcept;
    static void DeliverFrame(State& state, CClientCallBack* sink, const wire::VideoFrame& frame) noexcept;

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace streamclient
