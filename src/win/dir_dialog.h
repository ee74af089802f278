// CDirDialog: the shell's folder browser over a window, with a caption, an initial selection and a
// check of each folder the user selects. OK is offered only for a folder below a drive's root.
#pragma once

#include <windows.h>

#include <string>

namespace win {

// The initial selection as the browser takes it: trailing blanks and one trailing "\" cut.
std::wstring TrimmedSelection(std::wstring path);
// Whether a selected path can be offered at all: a drive root ("C:\") or anything as short is not.
bool OffersFolder(const std::wstring& path) noexcept;
// The browser's flags: file-system folders only, with their ancestors, and the status line when asked.
UINT BrowseFlags(bool statusText) noexcept;

class CDirDialog {
  public:
    static constexpr wchar_t kDefaultPrompt[] = L"Select a folder to save the download file";

    // The prompt is the default one; the path and the initial selection the current directory.
    CDirDialog();
    CDirDialog(const CDirDialog&) = delete;
    CDirDialog& operator=(const CDirDialog&) = delete;
    virtual ~CDirDialog() = default;

    std::wstring caption;           // the browser window's title; empty: the system's
    std::wstring rootFolder;        // the folder the tree starts at; empty: the desktop
    std::wstring initialSelection;  // selected when the browser opens; empty: none
    std::wstring prompt;            // above the tree; empty: the caption
    bool statusText = false;        // a status line under the prompt shows the selection check's text

    // Runs the browser modally over `owner`. True with Path() set when a file-system folder was
    // chosen; false when cancelled, when the root folder is not one the shell knows, or when the
    // chosen item has no path.
    bool DoBrowse(HWND owner);
    const std::wstring& Path() const noexcept { return path_; }

  protected:
    // Asked for each selected path that OffersFolder takes: true offers OK. `status` is shown when
    // the status line is on. By default every such folder is taken and the status names it.
    virtual bool SelectionAccepted(const std::wstring& path, std::wstring& status);

  private:
    static int CALLBACK Callback(HWND browser, UINT msg, LPARAM lp, LPARAM data);
    // OK offered or not for the selected path (empty: an item without one).
    void OnSelection(HWND browser, const std::wstring& path);

    std::wstring path_;
};

}  // namespace win
