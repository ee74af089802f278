// The library's two exports.
#include "platform/viewalter.h"
#include "viewalter/detector.h"

namespace viewalter {

extern "C" {

SceneChangeDetector* __cdecl CreateSceneChange(SceneChangeCallback* callback) noexcept {
    if (!callback) return nullptr;
    try {
        return new Detector(callback);  // owned by the caller until DestroySceneChange
    } catch (...) {
        return nullptr;
    }
}

void __cdecl DestroySceneChange(SceneChangeDetector* detector) noexcept {
    delete static_cast<Detector*>(detector);
}

}  // extern "C"

}  // namespace viewalter
