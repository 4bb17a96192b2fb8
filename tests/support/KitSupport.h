// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Test support for the sprite kit: a form class with a stage and sprites read
// from form data, pictures, a fixture with the headless host, and the full
// recomposite that every frame's visible picture must equal.
#pragma once

#include "SceneCheck.h"
#include "desk/HeadlessHost.h"
#include "desk/Testing.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kittest {

/// The test form: a stage and any number of sprites. Its OnMouseDown handler
/// calls the stage's own and notes the sprite picked right after.
class TKitForm : public desk::TForm {
public:
    explicit TKitForm(desk::TComponent* owner) : desk::TForm(owner) {}

    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;
    zyn::TZynSprite* PickedAfterDown = nullptr;

    void FormMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                       desk::Integer Y);

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

// --- pictures

/// A stage background: a pattern without black, different in every pixel.
[[nodiscard]] desk::TBitmap Background(int width, int height);
/// A sprite picture: an opaque disc of colours distinct per pixel (none black
/// or white) on the transparent colour `transparent`.
[[nodiscard]] desk::TBitmap Figure(int width, int height, desk::TColor transparent = desk::clBlack);
/// The same picture as stored in form data.
[[nodiscard]] std::vector<std::uint8_t> Png(const desk::TBitmap& bitmap);

/// Form data under construction; keeps names and picture bytes alive.
class TFormData {
public:
    /// The stage "ZynSpriteBgr1" at (0, 0) with a background of this size.
    TFormData& Stage(int width, int height, std::vector<desk::TStoredProp> extra = {});
    /// A sprite with a stored picture and transparent colour, then `extra`.
    TFormData& Sprite(const std::string& name, const desk::TBitmap& picture,
                      desk::TPropValue trColor = desk::TIdent{"clBlack"}, std::vector<desk::TStoredProp> extra = {});
    /// Any stored component.
    TFormData& Component(const desk::TClassInfo* cls, const std::string& name, std::vector<desk::TStoredProp> props);
    /// A stored picture value (its bytes live as long as this object).
    [[nodiscard]] desk::TPictureData Picture(const desk::TBitmap& bitmap);

    [[nodiscard]] const desk::TStoredForm& Data() const { return form_; }

private:
    std::deque<std::vector<std::uint8_t>> bytes_;
    std::deque<std::string> names_;
    desk::TStoredForm form_{"Form1", {}, {}};
};

/// Host, application and the form read from form data.
class KitTest : public ::testing::Test {
protected:
    desk::THeadlessHost host;
    desk::TApplication app{host};
    std::unique_ptr<TKitForm> form;

    /// Creates the form (owned by the test) and reads `data` into it.
    void Load(const TFormData& data);
    /// A stage of this size and sprites of these names with size x size discs.
    void LoadNamed(int width, int height, std::initializer_list<const char*> names, int size,
                   std::vector<desk::TStoredProp> stageProps = {});
    [[nodiscard]] zyn::TZynSpriteBgr& Stage() const;
    [[nodiscard]] zyn::TZynSprite& Spr(std::string_view name) const;
    /// Advances the clock, then one idle pass; returns the done flag.
    bool Frame(double seconds = 0.02);
    /// The list of the stage by sprite names, position 1 first.
    [[nodiscard]] std::string Order() const;
};

/// The full recomposite of a stage (zyncheck::TRecomposite::Draw).
[[nodiscard]] desk::TBitmap Recomposite(const zyn::TZynSpriteBgr& stage);
/// The stage shows a bitmap and it equals the recomposite in every pixel
/// (zyncheck::TRecomposite::PictureFault, the frame check).
[[nodiscard]] ::testing::AssertionResult MatchesRecomposite(zyn::TZynSpriteBgr& stage);
/// Two bitmaps hold the same stored values in their common area.
[[nodiscard]] ::testing::AssertionResult SamePixels(const desk::TBitmap& a, const desk::TBitmap& b);

/// A stored integer value.
[[nodiscard]] inline desk::TPropValue Int(std::int64_t v) { return v; }

}  // namespace kittest
