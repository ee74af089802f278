/*
 * Holds the table of picture buttons and works out every item's rectangle from the font's measures
 * alone, without touching a window. ComputeLayout goes from top to bottom: the power switch and
 * count-down, the direction pad with the lens rows beside it, then the speed, preset and tour
 * rows. Each part is placed from the edges found before it, so the order of the steps matters.
 * Several loops reach items by adding to an id, which ties them to the order of ItemId.
 */
#include "domectl/layout.h"

#include <algorithm>

#include "platform/domectl.h"

namespace domectl {

namespace {

using enum ButtonKind;

// A Hold button names the event that ends its move: kPanelStop for pan and tilt, kPanelStopLens
// for zoom, focus and iris. Click buttons have 0 there, as they send one event. Aux sends the same
// event for on and off.
constexpr ButtonDef kButtons[] = {
    {kItemPower, Toggle, kPanelPowerOn, kPanelPowerOff, L"PTZPower.bmp", L"On", L"Power: take PTZ control", -1},
    {kItemLeftUp, Hold, kPanelLeftUp, kPanelStop, L"PTZLeftUp.bmp", L"\u2196", L"Left and up", kCapPanTilt},
    {kItemUp, Hold, kPanelUp, kPanelStop, L"PTZUp.bmp", L"\u2191", L"Up", kCapPanTilt},
    {kItemRightUp, Hold, kPanelRightUp, kPanelStop, L"PTZRightUp.bmp", L"\u2197", L"Right and up", kCapPanTilt},
    {kItemLeft, Hold, kPanelLeft, kPanelStop, L"PTZLeft.bmp", L"\u2190", L"Left", kCapPanTilt},
    {kItemHome, Click, kPanelHome, 0, L"PTZHome.bmp", L"H", L"Home position", kCapHome},
    {kItemRight, Hold, kPanelRight, kPanelStop, L"PTZRight.bmp", L"\u2192", L"Right", kCapPanTilt},
    {kItemLeftDown, Hold, kPanelLeftDown, kPanelStop, L"PTZLeftDown.bmp", L"\u2199", L"Left and down", kCapPanTilt},
    {kItemDown, Hold, kPanelDown, kPanelStop, L"PTZDown.bmp", L"\u2193", L"Down", kCapPanTilt},
    {kItemRightDown, Hold, kPanelRightDown, kPanelStop, L"PTZRightDown.bmp", L"\u2198", L"Right and down", kCapPanTilt},
    {kItemZoomOut, Hold, kPanelZoomOut, kPanelStopLens, L"PTZZoomOut.bmp", L"\u2212", L"Zoom out (wide)", kCapZoom},
    {kItemZoomIn, Hold, kPanelZoomIn, kPanelStopLens, L"PTZZoomIn.bmp", L"+", L"Zoom in (tele)", kCapZoom},
    {kItemFocusNear, Hold, kPanelFocusNear, kPanelStopLens, L"PTZFocusNear.bmp", L"N", L"Focus near", kCapFocus},
    {kItemFocusFar, Hold, kPanelFocusFar, kPanelStopLens, L"PTZFocusFar.bmp", L"F", L"Focus far", kCapFocus},
    {kItemIrisClose, Hold, kPanelIrisClose, kPanelStopLens, L"PTZIrisClose.bmp", L"C", L"Close the iris (darker)",
     kCapIris},
    {kItemIrisOpen, Hold, kPanelIrisOpen, kPanelStopLens, L"PTZIrisOpen.bmp", L"O", L"Open the iris (brighter)",
     kCapIris},
    {kItemAutoFocus, Click, kPanelAutoFocus, 0, L"PTZAutoFocus.bmp", L"AF", L"Auto focus", kCapAutoFocus},
    {kItemAux, Toggle, kPanelAux, kPanelAux, L"PTZAux.bmp", L"Aux", L"Auxiliary output on or off", kCapAux},
};

constexpr int kMargin = 8;
constexpr int kPadGap = 2;

// Takes a width and height; right and bottom lie one pixel past the item, as usual in a RECT.
RECT At(int x, int y, int w, int h) noexcept {
    return {x, y, x + w, y + h};
}

}  // namespace

std::span<const ButtonDef> Buttons() noexcept {
    return kButtons;
}

// Null for ids without a picture button, such as the labels, lists and the count-down.
const ButtonDef* FindButton(int id) noexcept {
    for (const ButtonDef& b : kButtons)
        if (b.id == id) return &b;
    return nullptr;
}

Layout ComputeLayout(const Metrics& m) noexcept {
    Layout l;
    // A text height of 16 gives 30; a smaller font stays at 30.
    const int b = std::max(30, m.textHeight + 14);  // a picture button: 20-pixel pictures and a frame
    const int rowGap = 6;
    const int labelW = m.labelWidth + 4;
    const int wordW = m.wordWidth + 18;
    const int fieldH = m.textHeight + 10;  // a closed drop-down list, a text button

    // The direction pad, under the power switch; zoom, focus and iris beside it, a row each.
    const int padTop = kMargin + b + 8;
    const int padW = 3 * b + 2 * kPadGap;
    l[kItemPower] = At(kMargin, kMargin, b, b);
    // Column is i % 3 and row i / 3, so the nine ids from kItemLeftUp to kItemRightDown must stay
    // consecutive and in reading order. For i = 5 that is column 2, row 1: kItemRight.
    for (int i = 0; i < 9; ++i)
        l[kItemLeftUp + i] = At(kMargin + (i % 3) * (b + kPadGap), padTop + (i / 3) * (b + kPadGap), b, b);

    const int lensX = kMargin + padW + 14;
    const int lensButtonsX = lensX + labelW + 4;
    const int extraX = lensButtonsX + 2 * b + kPadGap + 8;
    const int labels[] = {kItemZoomLabel, kItemFocusLabel, kItemIrisLabel};
    for (int row = 0; row < 3; ++row) {
        const int y = padTop + row * (b + kPadGap);
        l[labels[row]] = At(lensX, y + (b - m.textHeight) / 2, labelW, m.textHeight);
        // Each row takes the next two ids from kItemZoomOut on: row 1 gives kItemFocusNear and
        // kItemFocusFar.
        l[kItemZoomOut + 2 * row] = At(lensButtonsX, y, b, b);
        l[kItemZoomOut + 2 * row + 1] = At(lensButtonsX + b + kPadGap, y, b, b);
    }
    l[kItemAutoFocus] = At(extraX, padTop + (b + kPadGap), b, b);
    l[kItemAux] = At(extraX, padTop + 2 * (b + kPadGap), b, b);

    // The second term keeps the drop-down lists at least 80 pixels wide once the label and two
    // text buttons have their room.
    const int right = std::max(extraX + b, kMargin + labelW + 4 + 2 * wordW + 2 * rowGap + 80);
    const int timeW = m.digitsWidth + 16;
    const int timeH = std::max(b, m.digitsHeight + 6);
    l[kItemTime] = At(right - timeW, kMargin + (b - timeH) / 2, timeW, timeH);
    // With b = 30 and digits 40 high, timeH is 46 and the top comes to 0, so everything moves down
    // by 8.
    if (l[kItemTime].top < kMargin) {
        // A count-down taller than a button: everything else moves down with it.
        const int shift = kMargin - l[kItemTime].top;
        // Items not placed yet are moved too, which does no harm: they are assigned in full below.
        for (RECT& r : l.items)
            OffsetRect(&r, 0, shift);
    }

    // Speed, presets and tours under the pad, a row each.
    int y = l[kItemLeftDown].bottom + 12;
    const int fieldX = kMargin + labelW + 4;
    const int speedH = std::max(26, fieldH);
    const int valueW = m.textHeight + 6;
    l[kItemSpeedLabel] = At(kMargin, y + (speedH - m.textHeight) / 2, labelW, m.textHeight);
    l[kItemSpeed] = At(fieldX, y, right - fieldX - valueW - 4, speedH);
    l[kItemSpeedValue] = At(right - valueW, y + (speedH - m.textHeight) / 2, valueW, m.textHeight);
    y += speedH + rowGap;

    // What two text buttons and their gaps leave over; the Set button then ends exactly at right.
    // The tour list uses the same width, so the two lists line up though its row has one button.
    const int comboW = right - fieldX - 2 * (wordW + rowGap);
    l[kItemPresetLabel] = At(kMargin, y + (fieldH - m.textHeight) / 2, labelW, m.textHeight);
    l[kItemPresets] = At(fieldX, y, comboW, fieldH);
    l[kItemPresetGo] = At(fieldX + comboW + rowGap, y, wordW, fieldH);
    l[kItemPresetSet] = At(fieldX + comboW + wordW + 2 * rowGap, y, wordW, fieldH);
    y += fieldH + rowGap;

    l[kItemTourLabel] = At(kMargin, y + (fieldH - m.textHeight) / 2, labelW, m.textHeight);
    l[kItemTours] = At(fieldX, y, comboW, fieldH);
    l[kItemTourRun] = At(fieldX + comboW + rowGap, y, wordW, fieldH);
    y += fieldH;

    // The last row adds no rowGap, so the margin below it is kMargin, as on the right.
    l.client = {right + kMargin, y + kMargin};
    return l;
}

}  // namespace domectl
