// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stored form of ORBIX2: the window, the stage and the three sprites, with
// the values the form reader applies in this order.
//
// Values equal to a property's stored default are left out: the stage's
// Visible, BgrRespondToMouse and BgrSearchSprts (all True) and its mouse
// events (it keeps its own handlers); the sprites' SprHideAfter and
// SprDragable (False). AutoSize True and SprGuessBgr True differ from their
// stored default False and so are stored; the sprites' Visible False differs
// from True.
//
// The window is stored with its outer size, 423 x 440, as the form has it;
// the desktop layer takes its classic frame off that, which leaves a client
// area of 415 x 413 around the 400 x 400 stage at (8, 8).
#include "Untdemo2.h"

#include "orbix2_pictures.h"

namespace Untdemo2 {

namespace {

using desk::TIdent;
using desk::TPictureData;
using desk::TStoredComponent;
using desk::TStoredProp;

// The sprites' common stored values around their own: design bounds, hidden,
// picture and transparent colour, unit scales, reference point, collision
// flag and ellipse, and the stage found automatically.
TStoredComponent Sprite(std::string_view name, std::int64_t left, std::int64_t top, std::int64_t width,
                        std::int64_t height, std::span<const std::uint8_t> picture, std::string_view trColor,
                        std::int64_t refX, std::int64_t refY, bool colliding, std::int64_t radiusX,
                        std::int64_t radiusY) {
    return {&zyn::TZynSprite::StaticClassInfo,
            name,
            {
                {"Left", left},
                {"Top", top},
                {"Width", width},
                {"Height", height},
                {"Visible", false},
                {"SprSpriteBitmap", TPictureData{picture}},
                {"SprTrColor", TIdent{trColor}},
                {"SprScaleX", 1.0},
                {"SprScaleY", 1.0},
                {"SprRefX", refX},
                {"SprRefY", refY},
                {"SprColliding", colliding},
                {"SprRadiusX", radiusX},
                {"SprRadiusY", radiusY},
                {"SprGuessBgr", true},
            }};
}

}  // namespace

const desk::TStoredForm Form1Data{
    "Form1",
    {
        {"Left", std::int64_t{7}},
        {"Top", std::int64_t{103}},
        {"Width", std::int64_t{423}},
        {"Height", std::int64_t{440}},
        {"Caption", std::string_view{"Orbix2"}},
        {"Font.Color", TIdent{"clWindowText"}},
        {"Font.Height", std::int64_t{-13}},
        {"Font.Name", std::string_view{"System"}},
        {"Font.Style", std::int64_t{0}},
        {"PixelsPerInch", std::int64_t{96}},
        {"TextHeight", std::int64_t{16}},
        {"OnCreate", TIdent{"FormCreate"}},
    },
    {
        {&zyn::TZynSpriteBgr::StaticClassInfo,
         "ZynSpriteBgr1",
         {
             {"Height", std::int64_t{400}},
             {"Width", std::int64_t{400}},
             {"Left", std::int64_t{8}},
             {"Top", std::int64_t{8}},
             {"AutoSize", true},
             {"Picture", TPictureData{orbix2_pictures_stars}},
         }},
        Sprite("ZynSprite1", 183, 168, 32, 32, orbix2_pictures_sun, "clBlack", 16, 16, false, 16, 16),
        Sprite("ZynSprite2", 207, 232, 64, 64, orbix2_pictures_comet, "clBlack", 16, 48, true, 16, 16),
        Sprite("ZynSprite3", 79, 64, 240, 180, orbix2_pictures_earth, "clGreen", 120, 90, true, 120, 90),
    }};

}  // namespace Untdemo2
