// The library's exports: each object is a handle to a pane of its kind, and each operation a
// plain function that takes the handle first.
#include <memory>
#include <new>

#include "platform/viewpane.h"
#include "viewpane/pane.h"

namespace viewpane {

// Every handle is one of these, whatever its declared type.
struct PaneHandle {
    std::shared_ptr<Pane> pane;
};

namespace {

template <typename Object>
Object* Make(PaneKind kind) noexcept {
    try {
        auto handle = std::make_unique<PaneHandle>();
        handle->pane = std::make_shared<Pane>(kind);
        return reinterpret_cast<Object*>(handle.release());  // owned by the caller until Destroy
    } catch (...) {
        return nullptr;
    }
}

template <typename Object>
Pane* PaneOf(Object* object) noexcept {
    return object ? reinterpret_cast<PaneHandle*>(object)->pane.get() : nullptr;
}

template <typename Object>
void Free(Object* object) noexcept {
    if (!object) return;
    std::unique_ptr<PaneHandle> handle(reinterpret_cast<PaneHandle*>(object));
    if (!handle->pane->CloseAndWait()) {
        // The window's thread did not let its window go: the pane stays alive for it, since the
        // window still points at it.
        static_cast<void>(std::make_unique<std::shared_ptr<Pane>>(handle->pane).release());
    }
}

BOOL Result(bool ok) noexcept {
    return ok ? TRUE : FALSE;
}

}  // namespace

extern "C" {

// The viewer.
ViewerObject* __cdecl CViewPaneViewer_Create() noexcept {
    return Make<ViewerObject>(PaneKind::Viewer);
}
BOOL __cdecl CViewPaneViewer_Init(ViewerObject* viewer, int) noexcept {
    return Result(PaneOf(viewer));
}
BOOL __cdecl CViewPaneViewer_RegCallBack(ViewerObject* viewer, CViewPaneCallBack* callback) noexcept {
    Pane* pane = PaneOf(viewer);
    if (!pane) return FALSE;
    pane->RegisterCallback(callback);
    return TRUE;
}
BOOL __cdecl CViewPaneViewer_SetInfo(ViewerObject* viewer, int id, int value, const void* data) noexcept {
    Pane* pane = PaneOf(viewer);
    return Result(pane && pane->ViewerInfo(id, value, data));
}
HWND __cdecl CViewPaneViewer_ShowDlg(ViewerObject* viewer, HWND parent, BOOL show) noexcept {
    Pane* pane = PaneOf(viewer);
    return pane ? pane->Show(parent, show != FALSE) : nullptr;
}
BOOL __cdecl CViewPaneViewer_SendVideoData(ViewerObject* viewer, int, const BITMAPINFOHEADER* header,
                                           const void* pixels, const SYSTEMTIME* time, int) noexcept {
    Pane* pane = PaneOf(viewer);
    return Result(pane && pane->SendVideo(0, header, pixels, time, nullptr, 0));
}
BOOL __cdecl CViewPaneViewer_SendCompressVideoData(ViewerObject* viewer, int, int length, BOOL, const BITMAPINFOHEADER*,
                                                   const void* data, const SYSTEMTIME*, const void*) noexcept {
    return Result(PaneOf(viewer) && data && length > 0);
}
BOOL __cdecl CViewPaneViewer_SendCompressAudioData(ViewerObject* viewer, int, int length, const void*, const void* data,
                                                   const SYSTEMTIME*, const void*) noexcept {
    return Result(PaneOf(viewer) && data && length > 0);
}
void __cdecl CViewPaneViewer_Close(ViewerObject* viewer) noexcept {
    if (Pane* pane = PaneOf(viewer)) pane->Close();
}
void __cdecl CViewPaneViewer_Destroy(ViewerObject* viewer) noexcept {
    Free(viewer);
}

// The multi-viewer.
MultiViewerObject* __cdecl CMultiViewer_Create() noexcept {
    return Make<MultiViewerObject>(PaneKind::MultiViewer);
}
BOOL __cdecl CMultiViewer_Init(MultiViewerObject* viewer) noexcept {
    return Result(PaneOf(viewer));
}
BOOL __cdecl CMultiViewer_RegCallBack(MultiViewerObject* viewer, CViewPaneCallBack* callback) noexcept {
    Pane* pane = PaneOf(viewer);
    if (!pane) return FALSE;
    pane->RegisterCallback(callback);
    return TRUE;
}
BOOL __cdecl CMultiViewer_SetInfo(MultiViewerObject* viewer, int id, int value, int value2, const void* data,
                                  const char* name) noexcept {
    Pane* pane = PaneOf(viewer);
    return Result(pane && pane->MultiViewerInfo(id, value, value2, data, name));
}
HWND __cdecl CMultiViewer_ShowDlg(MultiViewerObject* viewer, HWND parent, BOOL show) noexcept {
    Pane* pane = PaneOf(viewer);
    return pane ? pane->Show(parent, show != FALSE) : nullptr;
}
BOOL __cdecl CMultiViewer_SendVideoData(MultiViewerObject* viewer, int channel, const BITMAPINFOHEADER* header,
                                        const void* pixels, const SYSTEMTIME* time, int, const char* name,
                                        int nameLength, int) noexcept {
    Pane* pane = PaneOf(viewer);
    return Result(pane && pane->SendVideo(channel, header, pixels, time, name, nameLength));
}
BOOL __cdecl CMultiViewer_SendCompressVideoData(MultiViewerObject* viewer, int, int length, BOOL,
                                                const BITMAPINFOHEADER*, const void* data, const SYSTEMTIME*,
                                                const void*) noexcept {
    return Result(PaneOf(viewer) && data && length > 0);
}
BOOL __cdecl CMultiViewer_SendCompressAudioData(MultiViewerObject* viewer, int, int length, const void*,
                                                const void* data, const SYSTEMTIME*, const void*) noexcept {
    return Result(PaneOf(viewer) && data && length > 0);
}
void __cdecl CMultiViewer_Close(MultiViewerObject* viewer) noexcept {
    if (Pane* pane = PaneOf(viewer)) pane->Close();
}
void __cdecl CMultiViewer_Destroy(MultiViewerObject* viewer) noexcept {
    Free(viewer);
}

// The text overlay.
TextOverlayObject* __cdecl CKrTextOverlay_Create() noexcept {
    return Make<TextOverlayObject>(PaneKind::TextOverlay);
}
BOOL __cdecl CKrTextOverlay_Init(TextOverlayObject* overlay) noexcept {
    return Result(PaneOf(overlay));
}
BOOL __cdecl CKrTextOverlay_RegCallBack(TextOverlayObject* overlay, CViewPaneCallBack* callback) noexcept {
    Pane* pane = PaneOf(overlay);
    if (!pane) return FALSE;
    pane->RegisterCallback(callback);
    return TRUE;
}
BOOL __cdecl CKrTextOverlay_SetInfo(TextOverlayObject* overlay, int id, int value, int, const void* data) noexcept {
    Pane* pane = PaneOf(overlay);
    return Result(pane && pane->OverlayInfo(id, value, data));
}
HWND __cdecl CKrTextOverlay_ShowDlg(TextOverlayObject* overlay, HWND parent) noexcept {
    Pane* pane = PaneOf(overlay);
    return pane ? pane->Show(parent, true) : nullptr;
}
BOOL __cdecl CKrTextOverlay_SendVideoData(TextOverlayObject* overlay, int, const BITMAPINFOHEADER* header,
                                          const void* pixels, const SYSTEMTIME* time, int) noexcept {
    Pane* pane = PaneOf(overlay);
    return Result(pane && pane->SendVideo(0, header, pixels, time, nullptr, 0));
}
void __cdecl CKrTextOverlay_Close(TextOverlayObject* overlay) noexcept {
    if (Pane* pane = PaneOf(overlay)) pane->Close();
}
void __cdecl CKrTextOverlay_Destroy(TextOverlayObject* overlay) noexcept {
    Free(overlay);
}

// The OSD editor.
OsdConfigObject* __cdecl CKrOSDConfig_Create() noexcept {
    return Make<OsdConfigObject>(PaneKind::OsdConfig);
}
BOOL __cdecl CKrOSDConfig_Init(OsdConfigObject* osd) noexcept {
    return Result(PaneOf(osd));
}
BOOL __cdecl CKrOSDConfig_RegCallBack(OsdConfigObject* osd, CViewPaneCallBack* callback) noexcept {
    Pane* pane = PaneOf(osd);
    if (!pane) return FALSE;
    pane->RegisterCallback(callback);
    return TRUE;
}
BOOL __cdecl CKrOSDConfig_SetInfo(OsdConfigObject* osd, int id, int value, const void* data) noexcept {
    Pane* pane = PaneOf(osd);
    return Result(pane && pane->OverlayInfo(id, value, data));
}
HWND __cdecl CKrOSDConfig_ShowDlg(OsdConfigObject* osd, HWND parent) noexcept {
    Pane* pane = PaneOf(osd);
    return pane ? pane->Show(parent, true) : nullptr;
}
BOOL __cdecl CKrOSDConfig_SendVideoData(OsdConfigObject* osd, int, const BITMAPINFOHEADER* header, const void* pixels,
                                        const SYSTEMTIME* time, int) noexcept {
    Pane* pane = PaneOf(osd);
    return Result(pane && pane->SendVideo(0, header, pixels, time, nullptr, 0));
}
BOOL __cdecl CKrOSDConfig_ShowOSDDlg(OsdConfigObject* osd, HWND dialog) noexcept {
    Pane* pane = PaneOf(osd);
    return Result(pane && pane->HostWindow(dialog));
}
void __cdecl CKrOSDConfig_Close(OsdConfigObject* osd) noexcept {
    if (Pane* pane = PaneOf(osd)) pane->Close();
}
void __cdecl CKrOSDConfig_Destroy(OsdConfigObject* osd) noexcept {
    Free(osd);
}

// The paint detector's area editor.
PaintDetectObject* __cdecl CPaintDetect_Create() noexcept {
    return Make<PaintDetectObject>(PaneKind::PaintDetect);
}
BOOL __cdecl CPaintDetect_Init(PaintDetectObject* detect) noexcept {
    return Result(PaneOf(detect));
}
BOOL __cdecl CPaintDetect_RegCallBack(PaintDetectObject* detect, CViewPaneCallBack* callback) noexcept {
    Pane* pane = PaneOf(detect);
    if (!pane) return FALSE;
    pane->RegisterCallback(callback);
    return TRUE;
}
HWND __cdecl CPaintDetect_ShowDlg(PaintDetectObject* detect, HWND parent) noexcept {
    Pane* pane = PaneOf(detect);
    return pane ? pane->Show(parent, true) : nullptr;
}
BOOL __cdecl CPaintDetect_Show_PDetectDlg(PaintDetectObject* detect, HWND editor) noexcept {
    Pane* pane = PaneOf(detect);
    return Result(pane && pane->HostWindow(editor));
}
void __cdecl CPaintDetect_Close(PaintDetectObject* detect) noexcept {
    if (Pane* pane = PaneOf(detect)) pane->Close();
}
void __cdecl CPaintDetect_Destroy(PaintDetectObject* detect) noexcept {
    Free(detect);
}
BOOL __cdecl CPaintDetect_SendVideoData(PaintDetectObject* detect, int, const BITMAPINFOHEADER* header,
                                        const void* pixels, const SYSTEMTIME* time, int) noexcept {
    Pane* pane = PaneOf(detect);
    return Result(pane && pane->SendVideo(0, header, pixels, time, nullptr, 0));
}
}

}  // namespace viewpane
