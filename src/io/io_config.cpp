#include "io/io_config.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "core/message_box.h"
#include "io_config_ids.h"
#include "win/gdi.h"
#include "win/handle.h"

namespace io {

namespace {

constexpr win::DialogText kTexts[] = {
    {win::Dialog::kCaption, L"IDS_EN_DI_IO"},
    {IDOK, L"IDS_BUTTON_OK"},
    {IDCANCEL, L"IDS_BUTTON_CANCEL"},
    {IDC_IO_CONFIG_APPLY, L"IDS_VS_APPLY"},
};

// The space under the tree that the buttons take, and where they sit from the right edge.
constexpr int kButtonBand = 36;
constexpr int kButtonTop = 30;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kButtonStep = 80;
constexpr int kFirstButtonFromRight = 82;
// The popup menu opens this far from the cursor.
constexpr POINT kMenuOffset{8, 12};

template <size_t N>
void Copy(wchar_t (&out)[N], std::wstring_view text) noexcept {
    const size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, out);
    out[n] = L'\0';
}

std::wstring Formatted(const wchar_t* format, const std::wstring& word, int number) {
    wchar_t out[96];
    std::swprintf(out, std::size(out), format, word.c_str(), number);
    return out;
}

std::wstring Named(const wchar_t* name, const std::wstring& word, int number) {
    return name[0] ? std::wstring(name) : Formatted(L"%ls%d", word, number);
}

// ---- The pictures ----

constexpr int kSize = 16;
constexpr COLORREF kMask = RGB(255, 0, 255);

void Box(HDC dc, RECT r, COLORREF fill, COLORREF edge) {
    win::UniqueBrush brush(::CreateSolidBrush(fill));
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, edge));
    win::SelectedObject b(dc, brush.Get());
    win::SelectedObject p(dc, pen.Get());
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void Round(HDC dc, RECT r, COLORREF fill, COLORREF edge) {
    win::UniqueBrush brush(::CreateSolidBrush(fill));
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, edge));
    win::SelectedObject b(dc, brush.Get());
    win::SelectedObject p(dc, pen.Get());
    ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void Stroke(HDC dc, std::initializer_list<POINT> points, COLORREF colour, int width) {
    win::UniquePen pen(::CreatePen(PS_SOLID, width, colour));
    win::SelectedObject p(dc, pen.Get());
    const POINT* first = points.begin();
    ::MoveToEx(dc, first->x, first->y, nullptr);
    for (const POINT* pt = first + 1; pt != points.end(); ++pt)
        ::LineTo(dc, pt->x, pt->y);
}

template <typename Draw>
UniqueImageList Make(int count, Draw&& draw) {
    UniqueImageList list(::ImageList_Create(kSize, kSize, ILC_COLOR24 | ILC_MASK, count, 1));
    if (!list) return list;
    win::UniqueDc dc(::CreateCompatibleDC(nullptr));
    win::ClientDc screen(nullptr);
    for (int i = 0; i < count; ++i) {
        win::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), kSize, kSize));
        {
            win::SelectedObject selected(dc.Get(), bitmap.Get());
            RECT all{0, 0, kSize, kSize};
            win::UniqueBrush mask(::CreateSolidBrush(kMask));
            ::FillRect(dc.Get(), &all, mask.Get());
            draw(dc.Get(), i);
        }
        ::ImageList_AddMasked(list.Get(), bitmap.Get(), kMask);
    }
    return list;
}

}  // namespace

UniqueImageList MakeConfigImages() {
    return Make(kConfigImageCount, [](HDC dc, int image) {
        switch (image) {
            case kConfigImageServer:
                Box(dc, {2, 1, 14, 15}, RGB(200, 200, 200), RGB(60, 60, 60));
                for (int y = 4; y < 13; y += 4)
                    Stroke(dc, {{4, y}, {12, y}}, RGB(40, 90, 200), 1);
                break;
            case kConfigImageModule:
                Box(dc, {2, 3, 14, 13}, RGB(70, 70, 70), RGB(0, 0, 0));
                for (int x = 4; x < 13; x += 3) {
                    Stroke(dc, {{x, 1}, {x, 3}}, RGB(0, 0, 0), 1);
                    Stroke(dc, {{x, 13}, {x, 15}}, RGB(0, 0, 0), 1);
                }
                break;
            case kConfigImageInputs:  // a pin with the signal coming in
                Stroke(dc, {{1, 8}, {9, 8}}, RGB(0, 120, 0), 2);
                Stroke(dc, {{6, 5}, {9, 8}, {6, 11}}, RGB(0, 120, 0), 2);
                Round(dc, {9, 4, 15, 12}, RGB(0, 170, 0), RGB(0, 80, 0));
                break;
            case kConfigImageOutputs:  // and going out
                Box(dc, {1, 4, 7, 12}, RGB(255, 200, 0), RGB(140, 90, 0));
                Stroke(dc, {{7, 8}, {15, 8}}, RGB(140, 90, 0), 2);
                Stroke(dc, {{12, 5}, {15, 8}, {12, 11}}, RGB(140, 90, 0), 2);
                break;
            case kConfigImageInput:
                Round(dc, {4, 4, 12, 12}, RGB(0, 170, 0), RGB(0, 80, 0));
                break;
            case kConfigImageOutput:
                Box(dc, {4, 4, 12, 12}, RGB(255, 200, 0), RGB(140, 90, 0));
                break;
            default:
                break;
        }
    });
}

UniqueImageList MakeCheckImages() {
    return Make(4, [](HDC dc, int image) {
        if (image == static_cast<int>(Check::None)) return;
        Box(dc, {2, 2, 15, 15}, RGB(255, 255, 255), RGB(90, 90, 90));
        if (image == static_cast<int>(Check::Checked)) Stroke(dc, {{4, 8}, {7, 11}, {12, 5}}, RGB(0, 0, 0), 2);
        if (image == static_cast<int>(Check::Partly)) {
            win::UniqueBrush grey(::CreateSolidBrush(RGB(128, 128, 128)));
            RECT inner{5, 5, 12, 12};
            ::FillRect(dc, &inner, grey.Get());
        }
    });
}

// ---- The name table and the working state ----

IONameTable BuildNameTable(std::wstring_view serverText, IOModel& model, const streamclient::IOActiveMaskBlock& masks) {
    IONameTable table;
    Copy(table.serverText, serverText);
    const int modules = std::clamp(model.ModuleCount(), 0, kMaxModules);
    table.modules.resize(static_cast<size_t>(modules));
    for (int m = 0; m < modules; ++m) {
        IONameModule& module = table.modules[static_cast<size_t>(m)];
        module.moduleIndex = static_cast<uint16_t>(m);
        module.inputCount = static_cast<uint16_t>(std::clamp(model.InputPinCount(m), 0, kMaxPins));
        module.outputCount = static_cast<uint16_t>(std::clamp(model.OutputPinCount(m), 0, kMaxPins));
        module.inputsEnabled = masks.inputsEnabled[m];
        module.outputsEnabled = masks.outputsEnabled[m];
        for (int pin = 0; pin < module.inputCount; ++pin) {
            module.inputs[static_cast<size_t>(pin)].index = static_cast<uint8_t>(pin);
            Copy(module.inputs[static_cast<size_t>(pin)].name, model.InputPinName(m, pin));
        }
        for (int pin = 0; pin < module.outputCount; ++pin) {
            module.outputs[static_cast<size_t>(pin)].index = static_cast<uint8_t>(pin);
            Copy(module.outputs[static_cast<size_t>(pin)].name, model.OutputPinName(m, pin));
        }
    }
    return table;
}

void MovePin(IOConfigState& state, bool output, int module, int pin, bool enable) noexcept {
    if (module < 0 || module >= kMaxModules || pin < 0 || pin >= kMaxPins) return;
    const bool input = !output;
    uint32_t& on = (input ? state.inputsEnabled : state.outputsEnabled)[static_cast<size_t>(module)];
    uint32_t& off = (input ? state.inputsDisabled : state.outputsDisabled)[static_cast<size_t>(module)];
    const uint32_t bit = 1u << pin;
    (enable ? on : off) |= bit;
    (enable ? off : on) &= ~bit;
}

Check GroupCheck(int enabled, int disabled) noexcept {
    if (disabled <= 0) return Check::Checked;
    return enabled > 0 ? Check::Partly : Check::Unchecked;
}

// ---- The tree ----

bool IOConfigDialog::Tree::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            if (wp != VK_SPACE && wp != L' ') return false;
            result = 0;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!owner_.OnCheckClick({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return false;
            ::SetFocus(Hwnd());
            result = 0;
            return true;
        default:
            return false;
    }
}

// ---- The dialog ----

IOConfigDialog::IOConfigDialog() : win::Dialog(IDD_IO_CONFIG, kTexts) {}

void IOConfigDialog::SetConfig(const IOConfigView& view) {
    view_ = view;
    view_.width = std::max(view_.width, kConfigMinWidth);
    view_.height = std::max(view_.height, kConfigMinSide);
    hasView_ = true;
    state_ = {};
    if (view_.names) state_.head = view_.names->head;
}

void IOConfigDialog::BindControls() {
    tree_.Subclass(Item(IDC_IO_CONFIG_TREE));
}

bool IOConfigDialog::OnInitDialog() {
    applyFailed_ = L"Failed to change I/O status";
    resetFailed_ = L"Failed to reset this output pin";
    if (Look().text) {
        moduleWord_ = Look().text(L"IDS_MODULEN");
        inputsWord_ = Look().text(L"IDS_INPUT_CAPTION");
        outputsWord_ = Look().text(L"IDS_OUTPUT_CAPTION");
    }
    if (!images_) images_ = MakeConfigImages();
    if (!checks_) checks_ = MakeCheckImages();
    FillTree();
    if (hasView_) {
        ::SetWindowPos(Hwnd(), nullptr, 0, 0, view_.width, view_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!Editable()) ::EnableWindow(Item(IDOK), FALSE);
    }
    ::EnableWindow(Item(IDC_IO_CONFIG_APPLY), FALSE);
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    LayOut(client.right, client.bottom);
    wchar_t caption[128] = {};
    ::GetWindowTextW(Hwnd(), caption, static_cast<int>(std::size(caption)));
    caption_ = caption;
    ::SetFocus(Item(IDC_IO_CONFIG_TREE));
    return false;
}

void IOConfigDialog::FillTree() {
    HWND tree = Item(IDC_IO_CONFIG_TREE);
    TreeView_SetImageList(tree, images_.Get(), TVSIL_NORMAL);
    TreeView_SetImageList(tree, checks_.Get(), TVSIL_STATE);
    TreeView_DeleteAllItems(tree);
    nodes_.clear();
    const IONameTable* names = hasView_ ? view_.names : nullptr;
    if (!names) return;

    // An item has its check box from the start: the tree makes room for it only then.
    const auto insert = [&](HTREEITEM parent, const std::wstring& text, int image, LPARAM data, NodeKind kind,
                            int module, int pin, Check check = Check::None) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent ? parent : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        insert.item.iImage = insert.item.iSelectedImage = image;
        insert.item.lParam = data;
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        insert.item.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(check));
        HTREEITEM item = TreeView_InsertItem(tree, &insert);
        if (item) nodes_.push_back({item, kind, module, pin, parent});
        return item;
    };

    HTREEITEM root = insert(nullptr, names->serverText, kConfigImageServer, 0, NodeKind::Root, -1, -1);
    for (const IONameModule& module : names->modules) {
        const int m = module.moduleIndex;
        if (m >= kMaxModules) continue;
        HTREEITEM moduleItem =
            insert(root, Formatted(L"%ls %d", moduleWord_, m + 1), kConfigImageModule, 0, NodeKind::Module, m, -1);
        const auto group = [&](bool outputs) {
            const int count = std::min<int>(outputs ? module.outputCount : module.inputCount, kMaxPins);
            const uint32_t enabled = outputs ? module.outputsEnabled : module.inputsEnabled;
            const std::wstring& word = outputs ? outputsWord_ : inputsWord_;
            HTREEITEM groupItem = insert(moduleItem, Formatted(L"%ls (%d)", word, count),
                                         outputs ? kConfigImageOutputs : kConfigImageInputs, m,
                                         outputs ? NodeKind::Outputs : NodeKind::Inputs, m, -1, Check::Checked);
            for (int pin = 0; pin < count; ++pin) {
                const IONamePin& entry = (outputs ? module.outputs : module.inputs)[static_cast<size_t>(pin)];
                const Check check = ((enabled >> pin) & 1) != 0 ? Check::Checked : Check::Unchecked;
                HTREEITEM item = insert(
                    groupItem, Named(entry.name, word, pin + 1), outputs ? kConfigImageOutput : kConfigImageInput,
                    static_cast<LPARAM>(m << 16 | pin), outputs ? NodeKind::Output : NodeKind::Input, m, pin, check);
                if (const Node* node = NodeOf(item)) SetCheck(*node, check);
            }
            RecomputeGroup(groupItem);
        };
        group(false);
        if (module.outputCount > 0) group(true);
        TreeView_Expand(tree, moduleItem, TVE_EXPAND);
    }
    TreeView_Expand(tree, root, TVE_EXPAND);
}

const IOConfigDialog::Node* IOConfigDialog::NodeOf(HTREEITEM item) const {
    if (!item) return nullptr;
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [item](const Node& n) { return n.item == item; });
    return it == nodes_.end() ? nullptr : &*it;
}

Check IOConfigDialog::CheckOf(HTREEITEM item) const {
    const UINT state = TreeView_GetItemState(Item(IDC_IO_CONFIG_TREE), item, TVIS_STATEIMAGEMASK);
    return static_cast<Check>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void IOConfigDialog::SetCheck(const Node& node, Check check) {
    HWND tree = Item(IDC_IO_CONFIG_TREE);
    const bool pin = node.kind == NodeKind::Input || node.kind == NodeKind::Output;
    UINT state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(check));
    UINT mask = TVIS_STATEIMAGEMASK;
    if (pin) {
        // A disabled pin is dimmed, and its bit is in the disabled word.
        state |= check == Check::Unchecked ? TVIS_CUT : 0;
        mask |= TVIS_CUT;
        MovePin(state_, node.kind == NodeKind::Output, node.module, node.pin, check != Check::Unchecked);
    }
    TreeView_SetItemState(tree, node.item, state, mask);
}

void IOConfigDialog::RecomputeGroup(HTREEITEM group) {
    const Node* node = NodeOf(group);
    if (!node || (node->kind != NodeKind::Inputs && node->kind != NodeKind::Outputs)) return;
    HWND tree = Item(IDC_IO_CONFIG_TREE);
    int enabled = 0, disabled = 0;
    for (HTREEITEM child = TreeView_GetChild(tree, group); child; child = TreeView_GetNextSibling(tree, child))
        (CheckOf(child) == Check::Unchecked ? disabled : enabled) += 1;
    TreeView_SetItemState(tree, group, INDEXTOSTATEIMAGEMASK(static_cast<UINT>(GroupCheck(enabled, disabled))),
                          TVIS_STATEIMAGEMASK);
}

bool IOConfigDialog::OnCheckClick(POINT at) {
    HWND tree = Item(IDC_IO_CONFIG_TREE);
    TVHITTESTINFO hit{};
    hit.pt = at;
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    if (!item || !(hit.flags & TVHT_ONITEMSTATEICON)) return false;
    const Node* node = NodeOf(item);
    if (!node || node->kind == NodeKind::Root || node->kind == NodeKind::Module) return false;
    if (!Editable()) return true;  // seen, and ignored
    const Check check = CheckOf(item) == Check::Checked ? Check::Unchecked : Check::Checked;
    if (node->kind == NodeKind::Inputs || node->kind == NodeKind::Outputs) {
        SetCheck(*node, check);
        for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
            if (const Node* pin = NodeOf(child)) SetCheck(*pin, check);
    } else {
        SetCheck(*node, check);
        RecomputeGroup(node->parent);
    }
    ::EnableWindow(Item(IDC_IO_CONFIG_APPLY), TRUE);
    return true;
}

void IOConfigDialog::OnItemClick() {
    HWND tree = Item(IDC_IO_CONFIG_TREE);
    const DWORD pos = ::GetMessagePos();
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ::ScreenToClient(tree, &hit.pt);
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    if (!item || !(hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON))) return;
    const Node* node = NodeOf(item);
    if (!node || node->kind != NodeKind::Output || CheckOf(item) != Check::Checked) return;
    if (hasView_ && !(view_.flags & kConfigResetMenu)) return;
    win::UniqueMenu menu(::LoadMenuW(win::ThisModule(), MAKEINTRESOURCEW(IDM_IO_CONFIG_PIN)));
    HMENU popup = menu ? ::GetSubMenu(menu.Get(), 0) : nullptr;
    if (!popup) return;
    if (Look().text) {
        const std::wstring text = Look().text(L"IDS_ALARM_RESET2");
        ::ModifyMenuW(popup, ID_IO_CONFIG_RESET_PIN, MF_BYCOMMAND | MF_STRING, ID_IO_CONFIG_RESET_PIN, text.c_str());
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const Node target = *node;  // the tree may change while the menu runs
    const UINT command = ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                          cursor.x + kMenuOffset.x, cursor.y + kMenuOffset.y, 0, Hwnd(), nullptr);
    if (command == ID_IO_CONFIG_RESET_PIN) ResetPin(target);
}

void IOConfigDialog::ResetPin(const Node& node) {
    state_.module = static_cast<uint16_t>(node.module);
    state_.pin = static_cast<uint16_t>(node.pin);
    state_.mode = ConfigMode::ResetOutputPin;
    IOConfigCallBack* callback = hasView_ ? view_.callback : nullptr;
    if (!callback || callback->Apply(state_) != 0) Fail(resetFailed_);
}

void IOConfigDialog::Apply() {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ::EnableWindow(Item(IDC_IO_CONFIG_APPLY), FALSE);
    state_.mode = ConfigMode::Apply;
    IOConfigCallBack* callback = hasView_ ? view_.callback : nullptr;
    const bool taken = callback && callback->Apply(state_) == 0;
    ::SetCursor(previous);
    if (!taken) Fail(applyFailed_);
}

void IOConfigDialog::Fail(const std::wstring& text) {
    core::ShowMessageBox(Hwnd(), text, caption_, MB_OK | MB_ICONERROR, Look().rightToLeft);
}

void IOConfigDialog::LayOut(int width, int height) {
    const auto move = [this](int id, int x, int y, int w, int h) {
        if (HWND item = Item(id)) ::MoveWindow(item, x, y, w, h, TRUE);
    };
    move(IDC_IO_CONFIG_TREE, 0, 0, width, std::max(0, height - kButtonBand));
    const int top = height - kButtonTop;
    int x = width - kFirstButtonFromRight;
    for (int id : {IDC_IO_CONFIG_APPLY, IDCANCEL, IDOK}) {
        move(id, x, top, kButtonWidth, kButtonHeight);
        x -= kButtonStep;
    }
}

bool IOConfigDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) != BN_CLICKED) return false;
            switch (LOWORD(wp)) {
                case IDC_IO_CONFIG_APPLY:
                    Apply();
                    return true;
                case IDOK:
                    if (::IsWindowEnabled(Item(IDC_IO_CONFIG_APPLY))) Apply();
                    End(IDOK);
                    return true;
                default:
                    return false;
            }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (header->idFrom != IDC_IO_CONFIG_TREE || header->code != NM_CLICK) return false;
            OnItemClick();
            return true;
        }
        case WM_SETFOCUS:
            ::SetFocus(Item(IDC_IO_CONFIG_TREE));
            return true;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize = {kConfigMinWidth, kConfigMinSide};
            result = 0;
            return true;
        }
        case WM_SIZE:
            LayOut(LOWORD(lp), HIWORD(lp));
            return true;
        case WM_DESTROY:
            nodes_.clear();
            hasView_ = false;
            view_ = {};
            return false;
        default:
            return false;
    }
}

}  // namespace io
