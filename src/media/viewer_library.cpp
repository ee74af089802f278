#include "media/viewer_library.h"

namespace media {

namespace {

template <typename... Fn>
bool AllSet(Fn... fn) noexcept {
    return ((fn != nullptr) && ...);
}

// Finds each entry of a class; when one is missing, the class is left all null.
template <typename Table, typename Fill>
Table Resolve(const win::Library& library, Fill fill) {
    Table table;
    fill(table, [&library](auto& slot, const char* name) {
        slot = library.Find<std::remove_reference_t<decltype(slot)>>(name);
    });
    return table.Complete() ? table : Table{};
}

}  // namespace

bool ViewerEntries::Complete() const noexcept {
    return AllSet(create, init, regCallBack, setInfo, showDlg, sendVideoData, sendCompressVideoData,
                  sendCompressAudioData, close, destroy);
}

bool MultiViewerEntries::Complete() const noexcept {
    return AllSet(create, init, regCallBack, setInfo, showDlg, sendVideoData, close, destroy);
}

bool TextOverlayEntries::Complete() const noexcept {
    return AllSet(create, init, regCallBack, setInfo, showDlg, sendVideoData, close, destroy);
}

bool OsdConfigEntries::Complete() const noexcept {
    return AllSet(create, init, regCallBack, setInfo, showDlg, sendVideoData, showOSDDlg, close, destroy);
}

bool PaintDetectEntries::Complete() const noexcept {
    return AllSet(create, init, regCallBack, showDlg, showPDetectDlg, sendVideoData, close, destroy);
}

ViewerLibrary::ViewerLibrary(std::wstring_view folder)
    : library_(win::Library::LoadFrom(folder, viewpane::kLibraryFile)) {
    if (!library_) return;
    library_.Keep();  // every control loads it
    api_.viewer = Resolve<ViewerEntries>(library_, [](ViewerEntries& t, auto find) {
        find(t.create, "CViewPaneViewer_Create");
        find(t.init, "CViewPaneViewer_Init");
        find(t.regCallBack, "CViewPaneViewer_RegCallBack");
        find(t.setInfo, "CViewPaneViewer_SetInfo");
        find(t.showDlg, "CViewPaneViewer_ShowDlg");
        find(t.sendVideoData, "CViewPaneViewer_SendVideoData");
        find(t.sendCompressVideoData, "CViewPaneViewer_SendCompressVideoData");
        find(t.sendCompressAudioData, "CViewPaneViewer_SendCompressAudioData");
        find(t.close, "CViewPaneViewer_Close");
        find(t.destroy, "CViewPaneViewer_Destroy");
    });
    api_.multiViewer = Resolve<MultiViewerEntries>(library_, [](MultiViewerEntries& t, auto find) {
        find(t.create, "CMultiViewer_Create");
        find(t.init, "CMultiViewer_Init");
        find(t.regCallBack, "CMultiViewer_RegCallBack");
        find(t.setInfo, "CMultiViewer_SetInfo");
        find(t.showDlg, "CMultiViewer_ShowDlg");
        find(t.sendVideoData, "CMultiViewer_SendVideoData");
        find(t.close, "CMultiViewer_Close");
        find(t.destroy, "CMultiViewer_Destroy");
    });
    api_.textOverlay = Resolve<TextOverlayEntries>(library_, [](TextOverlayEntries& t, auto find) {
        find(t.create, "CKrTextOverlay_Create");
        find(t.init, "CKrTextOverlay_Init");
        find(t.regCallBack, "CKrTextOverlay_RegCallBack");
        find(t.setInfo, "CKrTextOverlay_SetInfo");
        find(t.showDlg, "CKrTextOverlay_ShowDlg");
        find(t.sendVideoData, "CKrTextOverlay_SendVideoData");
        find(t.close, "CKrTextOverlay_Close");
        find(t.destroy, "CKrTextOverlay_Destroy");
    });
    api_.osdConfig = Resolve<OsdConfigEntries>(library_, [](OsdConfigEntries& t, auto find) {
        find(t.create, "CKrOSDConfig_Create");
        find(t.init, "CKrOSDConfig_Init");
        find(t.regCallBack, "CKrOSDConfig_RegCallBack");
        find(t.setInfo, "CKrOSDConfig_SetInfo");
        find(t.showDlg, "CKrOSDConfig_ShowDlg");
        find(t.sendVideoData, "CKrOSDConfig_SendVideoData");
        find(t.showOSDDlg, "CKrOSDConfig_ShowOSDDlg");
        find(t.close, "CKrOSDConfig_Close");
        find(t.destroy, "CKrOSDConfig_Destroy");
    });
    api_.paintDetect = Resolve<PaintDetectEntries>(library_, [](PaintDetectEntries& t, auto find) {
        find(t.create, "CPaintDetect_Create");
        find(t.init, "CPaintDetect_Init");
        find(t.regCallBack, "CPaintDetect_RegCallBack");
        find(t.showDlg, "CPaintDetect_ShowDlg");
        find(t.showPDetectDlg, "CPaintDetect_Show_PDetectDlg");
        find(t.sendVideoData, "CPaintDetect_SendVideoData");
        find(t.close, "CPaintDetect_Close");
        find(t.destroy, "CPaintDetect_Destroy");
    });
}

}  // namespace media
