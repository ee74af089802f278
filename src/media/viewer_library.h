// The viewer library's entry points, one table per class, found by name when the library is
// loaded. A class whose every entry point was found is usable; a missing library or entry point
// leaves that class, and the display modes that need it, off. Tests fill the tables with fakes.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/viewpane.h"
#include "win/library.h"

namespace media {

struct ViewerEntries {
    decltype(&viewpane::CViewPaneViewer_Create) create = nullptr;
    decltype(&viewpane::CViewPaneViewer_Init) init = nullptr;
    decltype(&viewpane::CViewPaneViewer_RegCallBack) regCallBack = nullptr;
    decltype(&viewpane::CViewPaneViewer_SetInfo) setInfo = nullptr;
    decltype(&viewpane::CViewPaneViewer_ShowDlg) showDlg = nullptr;
    decltype(&viewpane::CViewPaneViewer_SendVideoData) sendVideoData = nullptr;
    decltype(&viewpane::CViewPaneViewer_SendCompressVideoData) sendCompressVideoData = nullptr;
    decltype(&viewpane::CViewPaneViewer_SendCompressAudioData) sendCompressAudioData = nullptr;
    decltype(&viewpane::CViewPaneViewer_Close) close = nullptr;
    decltype(&viewpane::CViewPaneViewer_Destroy) destroy = nullptr;
    bool Complete() const noexcept;
};

struct MultiViewerEntries {
    decltype(&viewpane::CMultiViewer_Create) create = nullptr;
    decltype(&viewpane::CMultiViewer_Init) init = nullptr;
    decltype(&viewpane::CMultiViewer_RegCallBack) regCallBack = nullptr;
    decltype(&viewpane::CMultiViewer_SetInfo) setInfo = nullptr;
    decltype(&viewpane::CMultiViewer_ShowDlg) showDlg = nullptr;
    decltype(&viewpane::CMultiViewer_SendVideoData) sendVideoData = nullptr;
    decltype(&viewpane::CMultiViewer_Close) close = nullptr;
    decltype(&viewpane::CMultiViewer_Destroy) destroy = nullptr;
    bool Complete() const noexcept;
};

struct TextOverlayEntries {
    decltype(&viewpane::CKrTextOverlay_Create) create = nullptr;
    decltype(&viewpane::CKrTextOverlay_Init) init = nullptr;
    decltype(&viewpane::CKrTextOverlay_RegCallBack) regCallBack = nullptr;
    decltype(&viewpane::CKrTextOverlay_SetInfo) setInfo = nullptr;
    decltype(&viewpane::CKrTextOverlay_ShowDlg) showDlg = nullptr;
    decltype(&viewpane::CKrTextOverlay_SendVideoData) sendVideoData = nullptr;
    decltype(&viewpane::CKrTextOverlay_Close) close = nullptr;
    decltype(&viewpane::CKrTextOverlay_Destroy) destroy = nullptr;
    bool Complete() const noexcept;
};

struct OsdConfigEntries {
    decltype(&viewpane::CKrOSDConfig_Create) create = nullptr;
    decltype(&viewpane::CKrOSDConfig_Init) init = nullptr;
    decltype(&viewpane::CKrOSDConfig_RegCallBack) regCallBack = nullptr;
    decltype(&viewpane::CKrOSDConfig_SetInfo) setInfo = nullptr;
    decltype(&viewpane::CKrOSDConfig_ShowDlg) showDlg = nullptr;
    decltype(&viewpane::CKrOSDConfig_SendVideoData) sendVideoData = nullptr;
    decltype(&viewpane::CKrOSDConfig_ShowOSDDlg) showOSDDlg = nullptr;
    decltype(&viewpane::CKrOSDConfig_Close) close = nullptr;
    decltype(&viewpane::CKrOSDConfig_Destroy) destroy = nullptr;
    bool Complete() const noexcept;
};

struct PaintDetectEntries {
    decltype(&viewpane::CPaintDetect_Create) create = nullptr;
    decltype(&viewpane::CPaintDetect_Init) init = nullptr;
    decltype(&viewpane::CPaintDetect_RegCallBack) regCallBack = nullptr;
    decltype(&viewpane::CPaintDetect_ShowDlg) showDlg = nullptr;
    decltype(&viewpane::CPaintDetect_Show_PDetectDlg) showPDetectDlg = nullptr;
    decltype(&viewpane::CPaintDetect_SendVideoData) sendVideoData = nullptr;
    decltype(&viewpane::CPaintDetect_Close) close = nullptr;
    decltype(&viewpane::CPaintDetect_Destroy) destroy = nullptr;
    bool Complete() const noexcept;
};

// The operations the control calls, by class; a class with a missing entry is all null.
struct ViewerApi {
    ViewerEntries viewer;
    MultiViewerEntries multiViewer;
    TextOverlayEntries textOverlay;
    OsdConfigEntries osdConfig;
    PaintDetectEntries paintDetect;
};

// ViewPane.dll from the install folder, loaded for as long as its owner lives.
class ViewerLibrary {
  public:
    ViewerLibrary() noexcept = default;
    // Nothing is loaded when the folder is empty or the file is missing.
    explicit ViewerLibrary(std::wstring_view folder);
    ViewerLibrary(const ViewerLibrary&) = delete;
    ViewerLibrary& operator=(const ViewerLibrary&) = delete;

    const ViewerApi& Api() const noexcept { return api_; }

  private:
    win::Library library_;
    ViewerApi api_;
};

}  // namespace media
