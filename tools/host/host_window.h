// The sample host's window: the control on the left, a column of buttons for its main methods,
// a few property edits, and a list of what happened (events with their arguments, and the
// results of calls).
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "container.h"
#include "win/handle.h"
#include "win/window.h"

namespace host {

class HostWindow;

// A literal argument of a button's call, typed as the control's method declares it.
struct Argument {
    VARTYPE type;
    const wchar_t* text;
};

// One button: its action, and for calls the control's member with the arguments to pass.
struct Button {
    const wchar_t* label;
    void (HostWindow::*action)(const Button&);
    const wchar_t* member = nullptr;
    std::span<const Argument> args = {};
};

// One property edit.
struct PropertyField {
    enum class Kind { Text, Number, Secret, Check };
    const wchar_t* name;
    Kind kind;
};

class HostWindow final : public win::Window, private ContainerListener {
  public:
    HostWindow();
    ~HostWindow() override;

    // Creates the window and shows it; false when the window can't be made.
    bool Create(int show);
    // Creates the control and embeds it; the result is also written to the list.
    HRESULT Embed(std::wstring_view progId);
    ControlContainer& Container() noexcept { return container_; }

    // Gives keystrokes to the control and to the host's own keyboard navigation.
    bool PreTranslate(MSG& msg);

    // Closes the window after `seconds`, saving a picture of it first when `file` is not empty. A
    // menu of the control that is open then is ended first.
    void CloseAfter(double seconds, std::wstring file);
    // Calls a method of the control after `seconds`, as the command line asks; each call adds one.
    void CallAfter(double seconds, std::wstring method);
    // Presses the button `id` after `seconds`, as a user's click does: a button of this thread's
    // window titled `caption` (a dialog of the control, say; a caption ending in '*' is matched as
    // a prefix), or of the control's own window when `caption` is empty, found among the window's
    // descendants when it is none of its children.
    void ClickAfter(double seconds, std::wstring caption, int id);
    // Every event is also handed here (the self-test listens).
    void SetEventObserver(std::function<void(const EventCall&)> observer) { observer_ = std::move(observer); }

    void Log(std::wstring line);
    std::vector<std::wstring> LogLines() const;

    // What the command line asks for once the control is embedded: properties to put (the control
    // coerces the texts), then a method to call, "METHOD ARG ..." (whole numbers are passed as
    // integers, other words as texts); each result goes to the list.
    void PutFromCommandLine(const std::wstring& name, const std::wstring& value);
    void CallFromCommandLine(const std::wstring& call);

    // Button actions.
    void CallMethod(const Button& button);
    void ShowProperties(const Button& button);

    // The table of buttons and property edits.
    static std::span<const Button> Buttons();
    static std::span<const PropertyField> Fields();

  private:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnCreate();
    void OnCommand(UINT id, UINT code);
    void OnPaint();
    void Layout();
    SIZE MinimumClientSize() const;
    void GrowToFit();
    void ReadProperties();
    void ApplyProperties();
    void SaveWindowPicture(const std::wstring& file);
    RECT ControlRect() const;

    // ContainerListener
    void OnControlEvent(const EventCall& call) override;
    void OnControlSizeRequest(ControlContainer& container, const RECT& wanted) override;
    void OnControlStatusText(std::wstring_view text) override;
    void OnControlModal(bool running) override;

    // Runs a call into the control; a close asked for meanwhile waits until the outermost returns.
    template <typename Body>
    void IntoControl(Body&& body);

    ControlContainer container_;
    win::UniqueFont font_;
    int textHeight_ = 13;
    int buttonWidth_ = 100;
    int labelWidth_ = 80;
    SIZE controlSize_{360, 300};  // what the control's default layout fills
    std::wstring embedError_;
    std::vector<HWND> buttons_;
    std::vector<HWND> labels_;
    std::vector<HWND> edits_;
    HWND apply_ = nullptr;
    HWND list_ = nullptr;
    int listExtent_ = 0;
    std::wstring lastStatus_;
    int callDepth_ = 0;
    bool closePending_ = false;
    double closeAfter_ = 0;
    std::wstring pictureFile_;
    std::vector<std::wstring> laterMethods_;
    std::wstring clickCaption_;
    int clickId_ = 0;

    void Click();
    std::function<void(const EventCall&)> observer_;
};

}  // namespace host
