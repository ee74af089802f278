#include "delivery.h"

#include "jpeg_decoder.h"

#include <algorithm>
#include <chrono>

namespace streamclient {

namespace {

// Server events waiting beyond this are dropped (the link's own reports are not).
constexpr std::size_t kMaxWaitingReports = 1024;
// Audio packets waiting beyond this make room by dropping the oldest: at 50 ms a packet, a second.
constexpr std::size_t kMaxWaitingAudio = 20;

// The four characters "MJPG" as the compression of a BITMAPINFOHEADER.
constexpr DWORD kMotionJpeg = 'M' | ('J' << 8) | ('P' << 16) | (static_cast<DWORD>('G') << 24);

SYSTEMTIME ToSystemTime(const wire::Time& t) noexcept {
    return SYSTEMTIME{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

BITMAPINFOHEADER PictureHeader(int width, int height, DWORD compression, DWORD bytes) noexcept {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;  // positive: rows bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = compression;
    h.biSizeImage = bytes;
    return h;
}

// What carries the life of a link is never dropped; what a server's notices cause may be.
bool Essential(const Report& report) noexcept {
    if (const auto* status = std::get_if<StatusReport>(&report)) return !status->fromServer;
    return !std::holds_alternative<RemoteEventReport>(report) && !std::holds_alternative<ExtendedEventReport>(report) &&
           !std::holds_alternative<AudioReport>(report);
}

}  // namespace

struct Delivery::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t nextOrder = 0;  // reports and pictures are delivered in the order handed over
    struct Waiting {
        std::uint64_t first;  // the order
        Report second;
        std::size_t dataBytes = 0;  // what it counts in dataBytesWaiting (PostData's only)
    };
    std::deque<Waiting> reports;
    std::size_t audioWaiting = 0;                                     // AudioReports in `reports`
    std::size_t dataBytesWaiting = 0;                                 // of the reports PostData queued
    std::condition_variable room;                                     // dataBytesWaiting went down
    std::optional<std::pair<std::uint64_t, wire::VideoFrame>> frame;  // the newest picture only
    bool stopping = false;
    CClientCallBack* sink = nullptr;
    CClientCallBack* calling = nullptr;  // the sink of the call under way, if any
    std::condition_variable callEnded;
    std::thread::id thread;
    HMODULE pinned = nullptr;  // held while the thread outlives the client (Stop from a sink call)

    std::atomic<bool> decoding{true};
    std::atomic<std::uint16_t> frameSkip{0};
    std::uint32_t framesSeen = 0;  // under `mutex`

    mutable std::mutex recordMutex;
    std::shared_ptr<const ServerRecord> record;
    bool hasFormat = false;
    BITMAPINFOHEADER format{};

    Picture picture;  // the delivery thread's own
    int lastWidth = 0, lastHeight = 0;
};

Delivery::Delivery() : state_(std::make_shared<State>()) {}

Delivery::~Delivery() {
    Stop();
}

bool Delivery::Start() noexcept {
    try {
        thread_ = std::thread(Run, state_);
        return true;
    } catch (...) {
        return false;
    }
}

void Delivery::Stop() noexcept {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->sink = nullptr;
    }
    state_->wake.notify_all();
    if (!thread_.joinable()) return;
    if (std::this_thread::get_id() == thread_.get_id()) {
        // Called from a sink call: the thread cannot wait for itself. It ends when the call
        // returns, running only code of this module, which it keeps loaded until then.
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&Delivery::Run), &self);
        {
            std::lock_guard lock(state_->mutex);
            state_->pinned = self;
        }
        thread_.detach();
        return;
    }
    thread_.join();
}

void Delivery::SetSink(CClientCallBack* sink) noexcept {
    std::unique_lock lock(state_->mutex);
    if (state_->stopping) return;
    state_->sink = sink;
    // The caller may destroy the sink it replaced as soon as this returns: a call to it that is under
    // way ends first. From inside a sink call there is nothing to wait for but the caller itself.
    if (std::this_thread::get_id() == state_->thread) return;
    state_->callEnded.wait(lock, [&] { return !state_->calling || state_->calling == sink; });
}

void Delivery::SetDecoding(bool on) noexcept {
    state_->decoding = on;
}

void Delivery::SetFrameSkip(std::uint16_t frames) noexcept {
    state_->frameSkip = frames;
}

void Delivery::Post(Report report) noexcept {
    try {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        const bool audio = std::holds_alternative<AudioReport>(report);
        if (audio && state_->audioWaiting >= kMaxWaitingAudio) {
            const auto oldest = std::find_if(state_->reports.begin(), state_->reports.end(), [](const auto& r) {
                return std::holds_alternative<AudioReport>(r.second);
            });
            if (oldest != state_->reports.end()) {
                state_->reports.erase(oldest);
                --state_->audioWaiting;
            }
        }
        if (state_->reports.size() >= kMaxWaitingReports && !Essential(report)) return;
        state_->reports.push_back(State::Waiting{state_->nextOrder++, std::move(report)});
        if (audio) ++state_->audioWaiting;
    } catch (const std::bad_alloc&) {
        return;
    }
    state_->wake.notify_one();
}

namespace {

// What a data report costs while it waits.
std::size_t DataBytes(const Report& report) noexcept {
    std::size_t bytes = sizeof(Report);
    if (const auto* aux = std::get_if<AuxiliaryReport>(&report)) bytes += aux->payload.size();
    if (const auto* log = std::get_if<LogReport>(&report)) bytes += log->payload.size();
    if (const auto* remote = std::get_if<RemoteEventReport>(&report))
        bytes += (remote->text2.size() + remote->text3.size() + remote->text4.size()) * sizeof(wchar_t);
    return bytes;
}

}  // namespace

void Delivery::PostData(Report report, HANDLE stop) noexcept {
    constexpr auto kSlice = std::chrono::milliseconds(50);  // how soon `stop` is noticed while waiting
    const std::size_t bytes = DataBytes(report);
    try {
        std::unique_lock lock(state_->mutex);
        for (;;) {
            if (state_->stopping) return;
            if (state_->dataBytesWaiting == 0 || state_->dataBytesWaiting + bytes <= kMaxWaitingDataBytes) break;
            // The delivery thread itself never waits here (its sink may call back into a link, but
            // links post only from their own threads).
            state_->room.wait_for(lock, kSlice);
            if (stop && ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return;
        }
        state_->reports.push_back(State::Waiting{state_->nextOrder++, std::move(report), bytes});
        state_->dataBytesWaiting += bytes;
    } catch (const std::bad_alloc&) {
        return;
    }
    state_->wake.notify_one();
}

void Delivery::PostFrame(wire::VideoFrame frame) noexcept {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        const std::uint32_t every = state_->frameSkip + 1u;
        if (state_->framesSeen++ % every != 0) return;
        state_->frame.emplace(state_->nextOrder++, std::move(frame));  // an older picture still waiting is lost
    }
    state_->wake.notify_one();
}

std::shared_ptr<const ServerRecord> Delivery::CurrentRecord() const noexcept {
    std::lock_guard lock(state_->recordMutex);
    return state_->record;
}

bool Delivery::VideoFormat(BITMAPINFOHEADER& header) const noexcept {
    std::lock_guard lock(state_->recordMutex);
    if (!state_->hasFormat) return false;
    header = state_->format;
    return true;
}

void Delivery::DeliverReport(State& state, CClientCallBack* sink, const Report& report) noexcept {
    if (const auto* login = std::get_if<LoginReport>(&report)) {
        {
            std::lock_guard lock(state.recordMutex);
            state.record = login->record;
        }
        if (sink) sink->OnStatus(static_cast<int>(ClientStatus::LoggedIn));
    } else if (const auto* stop = std::get_if<StopReport>(&report)) {
        if (sink) sink->OnStatus(static_cast<int>(ClientStatus::StreamStopped));
        std::lock_guard lock(state.recordMutex);
        if (stop->record && state.record == stop->record) state.record.reset();  // the control has let go of it
        state.hasFormat = false;
        state.lastWidth = state.lastHeight = 0;  // the next stream reports its format afresh
    } else if (const auto* status = std::get_if<StatusReport>(&report)) {
        if (sink) sink->OnStatus(static_cast<int>(status->code));
    } else if (const auto* remote = std::get_if<RemoteEventReport>(&report)) {
        if (sink)
            sink->OnRemoteEvent(remote->code, remote->value, L"", remote->text2.c_str(), remote->text3.c_str(),
                                remote->text4.c_str(), remote->module, remote->pin);
    } else if (const auto* io = std::get_if<IOStatusReport>(&report)) {
        if (sink) sink->OnServerData(io->index, ServerDataKind::IOStatus, &io->record, 0);
    } else if (const auto* log = std::get_if<LogReport>(&report)) {
        const LogQueryRecord record{static_cast<std::uint32_t>(log->payload.size()), log->payload.data()};
        if (sink) sink->OnServerData(log->index, ServerDataKind::LogQueryReply, &record, 0);
    } else if (const auto* config = std::get_if<ConfigReport>(&report)) {
        if (!sink) return;
        RemoteConfigReply reply{};
        reply.kind = config->kind;
        reply.payload = config->payload.data();
        sink->OnServerData(config->index, ServerDataKind::RemoteConfigReply, &reply, 0);
    } else if (const auto* aux = std::get_if<AuxiliaryReport>(&report)) {
        if (!sink) return;
        if (aux->code == kExtendedPeopleCount) {
            sink->OnExtendedEvent(aux->code, aux->index, aux->value, aux->payload.data());
            return;
        }
        AuxiliaryEvent event{};
        event.payload = aux->payload.data();
        event.time = aux->time;
        sink->OnExtendedEvent(aux->code, aux->index, aux->value, &event);
    } else if (const auto* extended = std::get_if<ExtendedEventReport>(&report)) {
        if (sink) sink->OnExtendedEvent(extended->code, extended->p1, extended->p2, nullptr);
    } else if (const auto* audio = std::get_if<AudioReport>(&report)) {
        if (!sink) return;
        AudioPacket packet{};
        packet.samples = audio->samples.data();
        packet.length = static_cast<std::uint32_t>(audio->samples.size());
        packet.time = ToSystemTime(audio->time);
        packet.level = audio->level;
        if (audio->direction == wire::AudioDirection::Listen) {
            sink->OnCompressedAudio(audio->camera, 0, &packet, 0);  // PCM is what travels and what plays
            sink->OnAudioData(audio->camera, 0, &packet, 0);
        } else {
            sink->OnMicData(audio->camera, 0, &packet, 0);
        }
    }
}

// A picture is decoded first, so that a size change is reported before the picture it comes with.
void Delivery::DeliverFrame(State& state, CClientCallBack* sink, const wire::VideoFrame& frame) noexcept {
    const bool decode = state.decoding;
    int width = frame.width, height = frame.height;
    if (decode) {
        if (!DecodeJpeg(frame.data, state.picture)) return;  // a damaged picture is dropped
        width = state.picture.width;
        height = state.picture.height;
    }
    if (!sink) return;
    if (width != state.lastWidth || height != state.lastHeight) {
        state.lastWidth = width;
        state.lastHeight = height;
        {
            std::lock_guard lock(state.recordMutex);
            state.format = PictureHeader(width, height, BI_RGB, static_cast<DWORD>(width) * height * 3);
            state.hasFormat = true;
        }
        sink->OnStatus(static_cast<int>(ClientStatus::VideoFormat));
    }
    const SYSTEMTIME time = ToSystemTime(frame.time);
    const DWORD length = static_cast<DWORD>(frame.data.size());
    BITMAPINFO compressed{};
    compressed.bmiHeader = PictureHeader(frame.width, frame.height, kMotionJpeg, length);
    sink->OnCompressedVideo(frame.camera, static_cast<int>(length), frame.keyFrame ? TRUE : FALSE, &compressed,
                            frame.data.data(), time);
    if (decode) {
        const BITMAPINFOHEADER header =
            PictureHeader(width, height, BI_RGB, static_cast<DWORD>(state.picture.pixels.size()));
        sink->OnVideoFrame(frame.camera, &header, state.picture.pixels.data(), time, 0);
    }
}

void Delivery::Run(std::shared_ptr<State> state) noexcept {
    {
        std::lock_guard lock(state->mutex);
        state->thread = std::this_thread::get_id();
    }
    for (;;) {
        Report report{StatusReport{}};
        wire::VideoFrame frame;
        bool isFrame = false;
        CClientCallBack* sink = nullptr;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->reports.empty() || state->frame; });
            if (state->stopping) break;
            isFrame = state->frame && (state->reports.empty() || state->frame->first < state->reports.front().first);
            if (isFrame) {
                frame = std::move(state->frame->second);
                state->frame.reset();
            } else {
                const std::size_t dataBytes = state->reports.front().dataBytes;
                report = std::move(state->reports.front().second);
                state->reports.pop_front();
                if (std::holds_alternative<AudioReport>(report)) --state->audioWaiting;
                if (dataBytes > 0) {
                    state->dataBytesWaiting -= dataBytes;
                    state->room.notify_all();
                }
            }
            sink = state->sink;
            state->calling = sink;
        }
        if (isFrame)
            DeliverFrame(*state, sink, frame);
        else
            DeliverReport(*state, sink, report);
        {
            std::lock_guard lock(state->mutex);
            state->calling = nullptr;
        }
        state->callEnded.notify_all();
    }
    HMODULE pinned = nullptr;
    {
        std::lock_guard lock(state->mutex);
        pinned = state->pinned;
    }
    if (pinned) {
        state.reset();
        ::FreeLibraryAndExitThread(pinned, 0);
    }
}

}  // namespace streamclient
