#include "win/mac_slider.h"

#include <algorithm>
#include <utility>

#include "win/gdi.h"

namespace win {

namespace {

int Channel(COLORREF c, int shift) noexcept {
    return static_cast<int>((c >> shift) & 0xFF);
}

COLORREF Shifted(COLORREF colour, int delta, bool keep(int channel, int delta)) noexcept {
    COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        int value = Channel(colour, shift);
        if (keep(value, delta)) value += delta;
        out |= static_cast<COLORREF>(value) << shift;
    }
    return out;
}

// The thumb's outline in its own frame: `across` wide, `along` long, pointing to growing y.
// Mapped onto the thumb rectangle by the side it points to.
enum class Points { Down, Up, Right, Left };

struct ThumbFrame {
    RECT rect;
    Points points;
    int across() const noexcept {
        return points == Points::Down || points == Points::Up ? rect.right - rect.left : rect.bottom - rect.top;
    }
    int along() const noexcept {
        return points == Points::Down || points == Points::Up ? rect.bottom - rect.top : rect.right - rect.left;
    }
    POINT Map(int x, int y) const noexcept {
        switch (points) {
            case Points::Down:
                return {rect.left + x, rect.top + y};
            case Points::Up:
                return {rect.left + x, rect.bottom - 1 - y};
            case Points::Right:
                return {rect.left + y, rect.top + x};
            case Points::Left:
                return {rect.right - 1 - y, rect.top + x};
        }
        return {};
    }
};

void Line(HDC dc, HPEN pen, std::initializer_list<POINT> points) noexcept {
    SelectedObject selected(dc, pen);
    auto it = points.begin();
    ::MoveToEx(dc, it->x, it->y, nullptr);
    for (++it; it != points.end(); ++it)
        ::LineTo(dc, it->x, it->y);
}

}  // namespace

COLORREF LightenColor(COLORREF colour, int amount) noexcept {
    return Shifted(colour, amount, [](int value, int delta) { return value + delta <= 255; });
}

COLORREF DarkenColor(COLORREF colour, int amount) noexcept {
    return Shifted(colour, -amount, [](int value, int delta) { return value >= -delta; });
}

COLORREF MidColor(COLORREF a, COLORREF b) noexcept {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

SliderSystemColours SliderSystemColours::Current() noexcept {
    return {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_3DDKSHADOW),
            ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_WINDOWFRAME)};
}

SliderPalette MakeSliderPalette(COLORREF face, COLORREF window, COLORREF highlight,
                                const SliderSystemColours& system) noexcept {
    SliderPalette p{};
    p.face = face;
    p.window = window;
    p.highlight = highlight;
    p.light1 = LightenColor(face, kSliderShadeStep);
    p.light2 = LightenColor(p.light1, kSliderShadeStep);
    p.dark1 = DarkenColor(face, kSliderShadeStep);
    p.dark2 = DarkenColor(p.dark1, kSliderShadeStep);
    p.faceShadow = MidColor(system.buttonFace, system.buttonShadow);
    p.shadowDark = MidColor(system.buttonShadow, system.darkShadow);
    p.buttonLight = system.buttonHighlight;
    p.windowFrame = system.windowFrame;
    p.disabledFace = system.buttonFace;
    return p;
}

bool ReflectNotify(LPARAM lp, LRESULT& result) noexcept {
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    if (!header || !header->hwndFrom) return false;
    result = ::SendMessageW(header->hwndFrom, WM_REFLECTED_NOTIFY, header->idFrom, lp);
    return result != 0;
}

CMacSliderCtrl::CMacSliderCtrl()
    : face_(::GetSysColor(COLOR_BTNFACE)),
      window_(::GetSysColor(COLOR_WINDOW)),
      highlight_(::GetSysColor(COLOR_HIGHLIGHT)) {
    Derive();
}

bool CMacSliderCtrl::Attach(HWND trackbar) {
    return Subclass(trackbar);
}

void CMacSliderCtrl::SetFaceColor(COLORREF colour) {
    face_ = colour;
    Derive();
    if (IsWindow()) ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

void CMacSliderCtrl::SetHighlightColor(COLORREF colour) {
    highlight_ = colour;
    Derive();
    if (IsWindow()) ::InvalidateRect(Hwnd(), nullptr, TRUE);
}

void CMacSliderCtrl::SetWindowColor(COLORREF colour) {
    window_ = colour;
    Derive();
}

void CMacSliderCtrl::Derive() {
    palette_ = MakeSliderPalette(face_, window_, highlight_, SliderSystemColours::Current());
    const COLORREF colours[] = {palette_.face,        palette_.light1,
                                palette_.light2,      palette_.dark1,
                                palette_.dark2,       palette_.faceShadow,
                                palette_.shadowDark,  palette_.buttonLight,
                                palette_.windowFrame, DarkenColor(palette_.face, kSliderShadeStep)};
    static_assert(std::size(colours) == std::tuple_size_v<decltype(pens_)>);
    for (size_t i = 0; i < pens_.size(); ++i) {
        pens_[i].colour = colours[i];
        pens_[i].pen.Reset(::CreatePen(PS_SOLID, 1, colours[i]));
    }
}

HPEN CMacSliderCtrl::Pen(COLORREF colour) const noexcept {
    for (const ColourPen& p : pens_)
        if (p.colour == colour && p.pen) return p.pen.Get();
    return static_cast<HPEN>(::GetStockObject(BLACK_PEN));
}

bool CMacSliderCtrl::HandleMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != WM_REFLECTED_NOTIFY) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    result = header->code == static_cast<UINT>(NM_CUSTOMDRAW) ? OnCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lp))
                                                              : CDRF_DODEFAULT;
    return true;
}

LRESULT CMacSliderCtrl::OnCustomDraw(const NMCUSTOMDRAW& draw) {
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    switch (draw.dwItemSpec) {
        case TBCD_THUMB:
            DrawThumb(draw.hdc, draw.rc, (draw.uItemState & CDIS_SELECTED) != 0);
            return CDRF_SKIPDEFAULT;
        case TBCD_CHANNEL:
            DrawChannel(draw.hdc, draw.rc);
            return CDRF_SKIPDEFAULT;
        default:  // the tick marks
            return CDRF_DODEFAULT;
    }
}

void CMacSliderCtrl::DrawThumb(HDC dc, const RECT& rect, bool pressed) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_STYLE));
    const COLORREF face = pressed ? DarkenColor(palette_.face, kSliderShadeStep) : palette_.face;
    UniqueBrush fill = SolidBrush(face);
    SelectedObject brush(dc, fill.Get());
    SelectedObject outline(dc, Pen(palette_.windowFrame));
    const bool upright = rect.bottom - rect.top > rect.right - rect.left;

    if (style & TBS_BOTH) {
        ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2, 2);
        const int l = rect.left + 1, t = rect.top + 1, r = rect.right - 2, b = rect.bottom - 2;
        Line(dc, Pen(palette_.light1), {{l, b}, {l, t}, {r, t}});
        Line(dc, Pen(palette_.light2), {{l + 1, b - 1}, {l + 1, t + 1}, {r - 1, t + 1}});
        Line(dc, Pen(palette_.dark2), {{r, t}, {r, b}, {l, b}});
        Line(dc, Pen(palette_.dark1), {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}});
        return;
    }

    // A pointed thumb: the point towards the tick marks (below or right unless the style says
    // above or left).
    Points points =
        upright ? ((style & TBS_LEFT) ? Points::Left : Points::Right) : ((style & TBS_TOP) ? Points::Up : Points::Down);
    const ThumbFrame frame{rect, points};
    const int w = frame.across(), h = frame.along();
    if (w < 4 || h < 4) return;
    const int mid = (w - 1) / 2;
    const int shoulder = std::max(1, h - 1 - mid);  // where the sides turn to the point
    const POINT outlinePoints[] = {frame.Map(0, 0), frame.Map(w - 1, 0), frame.Map(w - 1, shoulder),
                                   frame.Map(mid, h - 1), frame.Map(0, shoulder)};
    ::Polygon(dc, outlinePoints, static_cast<int>(std::size(outlinePoints)));
    // Lit: the near side and the back; shaded: the far side and the point's far edge.
    Line(dc, Pen(palette_.light1), {frame.Map(1, shoulder), frame.Map(1, 1), frame.Map(w - 2, 1)});
    Line(dc, Pen(palette_.light2), {frame.Map(2, shoulder - 1), frame.Map(2, 2), frame.Map(w - 3, 2)});
    Line(dc, Pen(palette_.light1), {frame.Map(1, shoulder), frame.Map(mid, h - 2)});
    Line(dc, Pen(palette_.dark2), {frame.Map(w - 2, 1), frame.Map(w - 2, shoulder), frame.Map(mid, h - 2)});
    Line(dc, Pen(palette_.dark1), {frame.Map(w - 3, 2), frame.Map(w - 3, shoulder - 1), frame.Map(mid, h - 3)});
}

void CMacSliderCtrl::DrawChannel(HDC dc, const RECT& rect) {
    const bool enabled = ::IsWindowEnabled(Hwnd()) != FALSE;
    const bool upright = rect.bottom - rect.top > rect.right - rect.left;
    const int across = upright ? rect.right - rect.left : rect.bottom - rect.top;
    UniqueBrush fill = SolidBrush(enabled ? palette_.window : palette_.disabledFace);
    {
        SelectedObject brush(dc, fill.Get());
        SelectedObject outline(dc, Pen(palette_.shadowDark));
        if (across > 3)
            ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2, 2);
        else
            ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    if (across > 3) {
        // Inner edges: shadowed along the top and left, lit along the bottom and right.
        const int l = rect.left + 1, t = rect.top + 1, r = rect.right - 2, b = rect.bottom - 2;
        Line(dc, Pen(palette_.faceShadow), {{l, b}, {l, t}, {r + 1, t}});
        Line(dc, Pen(palette_.buttonLight), {{l + 1, b}, {r, b}, {r, t}});
    }

    // The selection range over its share of the channel.
    const auto start = static_cast<LONG>(::SendMessageW(Hwnd(), TBM_GETSELSTART, 0, 0));
    const auto end = static_cast<LONG>(::SendMessageW(Hwnd(), TBM_GETSELEND, 0, 0));
    const auto low = static_cast<LONG>(::SendMessageW(Hwnd(), TBM_GETRANGEMIN, 0, 0));
    const auto high = static_cast<LONG>(::SendMessageW(Hwnd(), TBM_GETRANGEMAX, 0, 0));
    if (end <= start || high <= low) return;
    RECT part = rect;
    InflateRect(&part, -2, -2);
    const LONG length = upright ? part.bottom - part.top : part.right - part.left;
    const LONG from = MulDiv(std::clamp(start, low, high) - low, length, high - low);
    const LONG to = MulDiv(std::clamp(end, low, high) - low, length, high - low);
    if (upright) {
        part.bottom = part.top + to;
        part.top += from;
    } else {
        part.right = part.left + to;
        part.left += from;
    }
    if (part.right > part.left && part.bottom > part.top) FillSolid(dc, part, palette_.highlight);
}

}  // namespace win
