// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stored form of ORBIX3: the window, then its components in creation
// order, each with the values form data keeps for it (a value equal to its
// property's stored default is left out). The pictures are compiled in.
//
// The window keeps its outer size, 423 by 521; its client area is that size
// less the classic frame (415 by 494), which holds the stage, the buttons and
// the labels with a margin of at least 6 pixels on every side.
#include "Untdemo3.h"

#include "orbix3_pictures.h"

#include "desk/Graphics.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace Untdemo3 {

namespace {

using desk::TIdent;
using desk::TPictureData;
using desk::TPropValue;
using desk::TStoredComponent;
using desk::TStoredProp;

TPropValue Int(std::int64_t v) { return v; }
TPropValue Text(std::string_view v) { return v; }

/// One row of the sprite table: the values that differ between the sprites.
struct TSpriteRow {
    std::string_view Name;
    int Left, Top, Width, Height;
    std::span<const std::uint8_t> Picture;
    std::string_view TrColor;
    int RefX, RefY;
    bool Colliding;
    int RadiusX, RadiusY;
    bool Dragable;
};

// Every sprite is stored invisible, at scale 1 and with SprGuessBgr True
// (stored, since that property's stored default is False). SprHideAfter
// False and SprDragable False are the stored defaults and left out; no
// Width or Height here is the stored default 1.
TStoredComponent StoredSprite(const TSpriteRow& s) {
    std::vector<TStoredProp> props{
        {"Left", Int(s.Left)},
        {"Top", Int(s.Top)},
        {"Width", Int(s.Width)},
        {"Height", Int(s.Height)},
        {"Visible", false},
        {"SprSpriteBitmap", TPictureData{s.Picture}},
        {"SprTrColor", TIdent{s.TrColor}},
        {"SprScaleX", 1.0},
        {"SprScaleY", 1.0},
        {"SprRefX", Int(s.RefX)},
        {"SprRefY", Int(s.RefY)},
        {"SprColliding", s.Colliding},
        {"SprRadiusX", Int(s.RadiusX)},
        {"SprRadiusY", Int(s.RadiusY)},
        {"SprGuessBgr", true},
    };
    if (s.Dragable) props.push_back({"SprDragable", true});
    return {&zyn::TZynSprite::StaticClassInfo, s.Name, std::move(props)};
}

TStoredComponent StoredLabel(std::string_view name, int left, int top, int width, int height,
                             std::string_view caption) {
    return {&desk::TLabel::StaticClassInfo,
            name,
            {{"Left", Int(left)},
             {"Top", Int(top)},
             {"Width", Int(width)},
             {"Height", Int(height)},
             {"Caption", Text(caption)}}};
}

TStoredComponent StoredButton(std::string_view name, int left, int tabOrder, std::string_view caption,
                              std::string_view onClick) {
    return {&desk::TButton::StaticClassInfo,
            name,
            {{"Left", Int(left)},
             {"Top", Int(416)},
             {"Width", Int(89)},
             {"Height", Int(33)},
             {"Caption", Text(caption)},
             {"TabOrder", Int(tabOrder)},
             {"OnClick", TIdent{onClick}}}};
}

desk::TStoredForm BuildForm1Data() {
    const TSpriteRow sprites[] = {
        // name, bounds, picture, transparent colour, reference point, colliding, radii, draggable
        {"ZynSprite1", 207, 261, 8, 8, orbix3_pictures_reddot, "clBlack", 4, 4, false, 4, 4, false},
        {"ZynSprite2", 183, 181, 32, 32, orbix3_pictures_sun, "clBlack", 16, 16, false, 16, 16, false},
        {"ZynSprite3", 207, 261, 64, 64, orbix3_pictures_comet, "clBlack", 16, 48, true, 16, 16, true},
        {"ZynSprite4", 63, 85, 240, 180, orbix3_pictures_earth, "clGreen", 120, 90, true, 120, 90, false},
        {"ZynSprite5", 207, 261, 32, 32, orbix3_pictures_rocket, "clBlack", 16, 16, false, 16, 16, true},
        {"ZynSprite6", 207, 261, 32, 32, orbix3_pictures_supernova, "clBlack", 16, 16, false, 6, 6, false},
    };

    desk::TStoredForm form{"Form1",
                           {
                               {"Left", Int(7)},
                               {"Top", Int(103)},
                               {"Width", Int(423)},
                               {"Height", Int(521)},
                               {"Caption", Text("Orbix3")},
                               {"Font.Color", TIdent{"clWindowText"}},
                               {"Font.Height", Int(-13)},
                               {"Font.Name", Text("System")},
                               {"Font.Style", Int(0)},
                               {"PixelsPerInch", Int(96)},
                               {"TextHeight", Int(16)},
                               {"OnCreate", TIdent{"FormCreate"}},
                           },
                           {}};

    // The stage: Visible, BgrRespondToMouse and BgrSearchSprts keep their
    // stored defaults (True); AutoSize True differs from its stored default.
    // Only the press handler is the form's: the stage keeps its own move and
    // release handlers.
    form.Components.push_back({&zyn::TZynSpriteBgr::StaticClassInfo,
                               "ZynSpriteBgr1",
                               {{"Height", Int(400)},
                                {"Width", Int(400)},
                                {"Left", Int(8)},
                                {"Top", Int(8)},
                                {"AutoSize", true},
                                {"OnMouseDown", TIdent{"FormMouseDown"}},
                                {"Picture", TPictureData{orbix3_pictures_stars}}}});
    for (const TSpriteRow& s : sprites) form.Components.push_back(StoredSprite(s));
    form.Components.push_back(
        StoredLabel("Label1", 32, 456, 334, 20, "Tray Drag Comet or Rocket with Mouse (Left Button)"));
    form.Components.push_back(
        StoredLabel("Label2", 32, 472, 326, 16, "Check that comet tail is not making Colision sound"));
    // Left to right: "Restart", "Super Nova", "Rocket"; tab order "Super Nova",
    // "Rocket", "Restart".
    form.Components.push_back(StoredButton("Button1", 144, 0, "Super Nova", "Button1Click"));
    form.Components.push_back(StoredButton("Button2", 240, 1, "Rocket", "Button2Click"));
    form.Components.push_back(StoredButton("Button3", 48, 2, "Restart", "Button3Click"));
    return form;
}

}  // namespace

const desk::TStoredForm Form1Data = BuildForm1Data();

}  // namespace Untdemo3
