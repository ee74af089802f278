// The I/O enable/disable settings: which of the server's pins are in use. The I/O control dialog
// builds a name table of the modules and pins it knows and opens the settings dialog over it; the
// user checks and unchecks pins (a module's inputs or outputs at once, or one pin), and Apply hands
// the working state back through a callback, which sends it to the server. An output pin can also
// be reset from the tree's popup menu, where the dialog offers it.
//
// Everything runs on the user-interface thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_images.h"
#include "io/io_model.h"
#include "platform/io_records.h"
#include "win/dialog.h"
#include "win/window.h"

namespace io {

// The name table: what the settings dialog shows. Texts are cut to what their entries hold.
inline constexpr size_t kServerTextChars = 33;
inline constexpr size_t kConfigPinNameChars = 16;

struct IONamePin {
    uint8_t index = 0;
    wchar_t name[kConfigPinNameChars + 1] = {};
};

struct IONameModule {
    uint16_t inputCount = 0;  // at most kMaxPins
    uint16_t outputCount = 0;
    uint16_t moduleIndex = 0;  // 0-based, below kMaxModules
    uint32_t inputsEnabled = 0;
    uint32_t outputsEnabled = 0;
    std::array<IONamePin, kMaxPins> inputs{};
    std::array<IONamePin, kMaxPins> outputs{};
};

struct IONameTable {
    std::array<uint8_t, 16> head{};  // handed on to the working state as it is
    wchar_t serverText[kServerTextChars + 1] = {};
    uint16_t format = 1;
    std::vector<IONameModule> modules;  // one per module of the server, at most kMaxModules
};

// Built afresh for each opening from the server's current description: a later server with more
// modules gets a table of its own size.
IONameTable BuildNameTable(std::wstring_view serverText, IOModel& model, const streamclient::IOActiveMaskBlock& masks);

// What the settings dialog hands back.
enum class ConfigMode : int32_t { None = 0, Apply = 1, ResetOutputPin = 2 };

struct IOConfigState {
    std::array<uint8_t, 16> head{};
    uint16_t module = 0;  // of the last output reset
    uint16_t pin = 0;
    ConfigMode mode = ConfigMode::None;
    std::array<uint32_t, kMaxModules> inputsEnabled{};
    std::array<uint32_t, kMaxModules> inputsDisabled{};
    std::array<uint32_t, kMaxModules> outputsEnabled{};
    std::array<uint32_t, kMaxModules> outputsDisabled{};
};

// A pin's bit moves into the enabled or the disabled word of its module; out-of-range pins are
// ignored.
void MovePin(IOConfigState& state, bool output, int module, int pin, bool enable) noexcept;

// The check states of the tree (the state images).
enum class Check : int { None = 0, Unchecked = 1, Checked = 2, Partly = 3 };
// A group of pins: checked when none is disabled, unchecked when all are, partly otherwise.
Check GroupCheck(int enabled, int disabled) noexcept;

class IOConfigCallBack {
  public:
    // 0 when the state was taken; non-zero shows the dialog's failure text.
    virtual int Apply(const IOConfigState& state) = 0;

  protected:
    ~IOConfigCallBack() = default;
};

// The view's flags.
inline constexpr uint32_t kConfigResetMenu = 0x80;  // output pins offer the reset menu
inline constexpr uint32_t kConfigEditable = 0x200;
inline constexpr uint16_t kConfigMinSide = 200;
// Wide enough for the three buttons with their longest translations.
inline constexpr uint16_t kConfigMinWidth = 250;

struct IOConfigView {
    uint16_t width = kConfigMinSide;
    uint16_t height = 600;
    uint32_t flags = kConfigEditable;
    HWND owner = nullptr;
    const IONameTable* names = nullptr;
    IOConfigCallBack* callback = nullptr;
};

// The pictures of the settings tree, drawn here: the items, and the check states by Check.
enum ConfigImage : int {
    kConfigImageServer = 0,
    kConfigImageModule = 1,
    kConfigImageInputs = 2,
    kConfigImageOutputs = 3,
    kConfigImageInput = 4,
    kConfigImageOutput = 5,
    kConfigImageCount = 6,
};
UniqueImageList MakeConfigImages();
UniqueImageList MakeCheckImages();

class IOConfigDialog final : public win::Dialog {
  public:
    IOConfigDialog();

    // The view stays the caller's while the dialog runs.
    void SetConfig(const IOConfigView& view);

    const IOConfigState& State() const noexcept { return state_; }

  private:
    // The tree: a click on a check box is handled before the tree sees it, and the space key
    // never reaches it (a check box is not toggled from the keyboard).
    class Tree final : public win::Window {
      public:
        explicit Tree(IOConfigDialog& owner) : owner_(owner) {}

      private:
        bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
        IOConfigDialog& owner_;
    };

    enum class NodeKind { Root, Module, Inputs, Outputs, Input, Output };
    struct Node {
        HTREEITEM item;
        NodeKind kind;
        int module;
        int pin;
        HTREEITEM parent;
    };

    void BindControls() override;
    bool OnInitDialog() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    void FillTree();
    void LayOut(int width, int height);
    const Node* NodeOf(HTREEITEM item) const;
    Check CheckOf(HTREEITEM item) const;
    void SetCheck(const Node& node, Check check);
    void RecomputeGroup(HTREEITEM group);
    bool OnCheckClick(POINT at);
    void OnItemClick();
    void Apply();
    void ResetPin(const Node& node);
    void Fail(const std::wstring& text);
    bool Editable() const noexcept { return !hasView_ || (view_.flags & kConfigEditable) != 0; }

    IOConfigView view_;
    bool hasView_ = false;
    IOConfigState state_;
    Tree tree_{*this};
    std::wstring moduleWord_ = L"Module", inputsWord_ = L"Inputs", outputsWord_ = L"Outputs";
    std::wstring applyFailed_, resetFailed_, caption_;
    std::vector<Node> nodes_;
    UniqueImageList images_, checks_;
};

}  // namespace io
