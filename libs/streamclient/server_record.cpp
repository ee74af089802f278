/*
 * Converts a decoded server description into a tree of plain structs, counts and pointers that can
 * be read without knowing the wire types. The constructor does all the work: it walks cameras,
 * codecs and I/O modules from the top down, and the Build functions take every array from
 * Allocate. The arrays belong to the record and are freed with it, so pointers reached through
 * Info() are valid only as long as the record lives. An empty list becomes a count of 0 with a
 * null pointer.
 */
#include "server_record.h"

#include <cstring>
#include <span>

#include "win/text.h"

namespace streamclient {

namespace {

// A text of our wire (UTF-8) into a byte array of a record (ANSI), cut to fit.
void CopyName(const std::string& text, std::span<char> out) {
    win::CopyAnsi(win::FromUtf8(text), out);
}

}  // namespace

// Makes an array that lives as long as the record. The shared_ptr<void> shares ownership with the
// typed one, so the right array deleter still runs although the type is gone. Growth of `storage_`
// moves the owners, not the arrays, so pointers handed out earlier stay valid. For n = 0 the
// result is null and must not be dereferenced.
template <typename T>
T* ServerRecord::Allocate(std::size_t n) {
    if (n == 0) return nullptr;
    std::shared_ptr<T[]> array = std::make_shared<T[]>(n);  // value-initialised: every field zero
    T* raw = array.get();
    storage_.push_back(std::shared_ptr<void>(array, raw));
    return raw;
}

// If an allocation throws halfway, the members already built are destroyed, `storage_` among them,
// so the arrays made so far are freed.
ServerRecord::ServerRecord(const wire::Description& description) : description_(description) {
    info_.serverWord = static_cast<std::int32_t>(description.serverWord);
    info_.serverType = description.serverType;
    info_.version = static_cast<std::int32_t>(description.version);
    info_.cameraCount = static_cast<std::uint32_t>(description.cameras.size());
    info_.cameras = BuildCameras(description.cameras);
    info_.subCameraCount = static_cast<std::uint32_t>(description.subCameras.size());
    info_.subCameras = BuildCameras(description.subCameras);
    info_.io = BuildIO(description.modules);
    info_.inputDevice = description.inputDevice ? 1 : 0;
    info_.outputDevice = description.outputDevice ? 1 : 0;
    std::memcpy(info_.hardwareAddress, description.hardwareAddress.data(), sizeof info_.hardwareAddress);
}

// Without cameras `entries` is null, but the loop then doesn't run, so nothing is written through
// it.
const CameraEntry* ServerRecord::BuildCameras(const std::vector<wire::Camera>& cameras) {
    CameraEntry* entries = Allocate<CameraEntry>(cameras.size());
    for (std::size_t i = 0; i < cameras.size(); ++i)
        FillCamera(cameras[i], entries[i]);
    return entries;
}

void ServerRecord::FillCamera(const wire::Camera& camera, CameraEntry& entry) {
    CopyName(camera.name, entry.name);
    entry.guestTimeLimit = camera.guestLimit;
    entry.deviceType = camera.deviceType;
    entry.valid = camera.valid ? 1 : 0;

    entry.videoCodecCount = static_cast<std::int32_t>(camera.codecs.size());
    // Two levels of arrays: a camera with two codecs of 3 and 0 resolutions gets one array of 2
    // codec entries and one of 3 sizes, while the second codec keeps a count of 0 and a null
    // pointer.
    VideoCodecEntry* codecs = Allocate<VideoCodecEntry>(camera.codecs.size());
    for (std::size_t c = 0; c < camera.codecs.size(); ++c) {
        const wire::VideoCodec& codec = camera.codecs[c];
        codecs[c].codecId = codec.id;
        codecs[c].resolutionCount = static_cast<std::int32_t>(codec.resolutions.size());
        ResolutionEntry* sizes = Allocate<ResolutionEntry>(codec.resolutions.size());
        for (std::size_t r = 0; r < codec.resolutions.size(); ++r) {
            sizes[r].width = codec.resolutions[r].width;
            sizes[r].height = codec.resolutions[r].height;
        }
        codecs[c].resolutions = sizes;
    }
    entry.videoCodecs = codecs;
    entry.codecChoice = camera.codecChoice ? 1 : 0;

    entry.audioPresent = camera.audio ? 1 : 0;
    entry.speakerCodecChoice = camera.speakerCodecChoice ? 1 : 0;
    entry.audioCodecCount = static_cast<std::int32_t>(camera.audioCodecs.size());
    entry.audioCodecs = BuildAudioCodecs(camera.audioCodecs);
    entry.microphonePresent = camera.microphone ? 1 : 0;
    entry.microphoneCodecChoice = camera.microphoneCodecChoice ? 1 : 0;
    entry.microphoneCodecCount = static_cast<std::int32_t>(camera.microphoneCodecs.size());
    entry.microphoneCodecs = BuildAudioCodecs(camera.microphoneCodecs);

    entry.ptzPresent = camera.ptz ? 1 : 0;
    // Without PTZ `entry.ptz` stays null from the zero-fill. With it, the capability words, tour
    // list and preset list exist even when there are no presets; the first two stay zero here, for
    // the control to write.
    if (camera.ptz) {
        CameraPTZInfo* ptz = Allocate<CameraPTZInfo>(1);
        ptz->capabilities = Allocate<PTZCapabilityWords>(1);
        ptz->tours = Allocate<PTZTourList>(1);
        PTZPresetList* presets = Allocate<PTZPresetList>(1);
        presets->count = static_cast<std::uint32_t>(camera.presets.size());
        // The names share one flat block in slots of fixed width, so preset 3 starts at 3 *
        // kPresetNameBytes. Without presets the block is null.
        char* names = Allocate<char>(camera.presets.size() * kPresetNameBytes);
        for (std::size_t p = 0; p < camera.presets.size(); ++p)
            CopyName(camera.presets[p], std::span<char>(names + p * kPresetNameBytes, kPresetNameBytes));
        presets->names = names;
        ptz->presets = presets;
        entry.ptz = ptz;
    }
    entry.imageProcessing = static_cast<std::int32_t>(camera.imageProcessing);
    entry.flags = static_cast<std::int32_t>(camera.flags);
}

const AudioCodecEntry* ServerRecord::BuildAudioCodecs(const std::vector<wire::AudioCodec>& codecs) {
    AudioCodecEntry* entries = Allocate<AudioCodecEntry>(codecs.size());
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        entries[i].codecId = codecs[i].id;
        entries[i].valueCount = static_cast<std::int32_t>(codecs[i].values.size());
        std::int32_t* values = Allocate<std::int32_t>(codecs[i].values.size());
        for (std::size_t v = 0; v < codecs[i].values.size(); ++v)
            values[v] = codecs[i].values[v];
        entries[i].values = values;
    }
    return entries;
}

// Here the whole structure is null when there are no modules, so a non-null result has at least
// one. A module without inputs or outputs still gets its entry, with a count of 0 and null pins.
const ServerIOInfo* ServerRecord::BuildIO(const std::vector<wire::IOModule>& modules) {
    if (modules.empty()) return nullptr;
    ServerIOInfo* io = Allocate<ServerIOInfo>(1);
    ServerIOModule* entries = Allocate<ServerIOModule>(modules.size());
    const auto pins = [this](const std::vector<std::string>& names) {
        ServerIOPinEntry* pinEntries = Allocate<ServerIOPinEntry>(names.size());
        for (std::size_t p = 0; p < names.size(); ++p)
            CopyName(names[p], pinEntries[p].name);
        return pinEntries;
    };
    for (std::size_t m = 0; m < modules.size(); ++m) {
        entries[m].inputCount = static_cast<std::int32_t>(modules[m].inputs.size());
        entries[m].inputs = pins(modules[m].inputs);
        entries[m].outputCount = static_cast<std::int32_t>(modules[m].outputs.size());
        entries[m].outputs = pins(modules[m].outputs);
    }
    io->moduleCount = static_cast<std::int32_t>(modules.size());
    io->modules = entries;
    return io;
}

}  // namespace streamclient
