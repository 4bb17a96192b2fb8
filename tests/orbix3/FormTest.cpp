// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stored form of ORBIX3: the window, its components in creation order and
// the values each keeps once the form is read.
#include "Orbix3Support.h"

#include <string>
#include <vector>

namespace orbix3test {
namespace {

using FormTest = Orbix3Test;

// The inner size is checked against the form's own frame constants, so a change of the frame's
// thickness does not touch these numbers, while the outer 423 by 521 is fixed by the stored form.
TEST_F(FormTest, WindowHasItsCaptionBoundsAndFont) {
    const Untdemo3::TForm1& form = Form();
    EXPECT_EQ(form.Caption(), "Orbix3");
    EXPECT_EQ(form.Left(), 7);
    EXPECT_EQ(form.Top(), 103);
    EXPECT_EQ(form.Width(), 423);
    EXPECT_EQ(form.Height(), 521);
    EXPECT_EQ(form.ClientWidth(), 423 - desk::TForm::FrameWidth);
    EXPECT_EQ(form.ClientHeight(), 521 - desk::TForm::FrameHeight);
    EXPECT_EQ(form.Font.Name, "System");
    EXPECT_EQ(form.Font.Height, -13);
    EXPECT_EQ(form.Font.Color, desk::clWindowText);
    EXPECT_EQ(form.Font.Style, 0);
    EXPECT_EQ(form.PixelsPerInch, 96);
    EXPECT_EQ(form.TextHeight, 16);
}

TEST_F(FormTest, ComponentsComeInStoredOrderAndFitTheClientArea) {
    const Untdemo3::TForm1& form = Form();
    const std::vector<std::string> names{"ZynSpriteBgr1", "ZynSprite1", "ZynSprite2", "ZynSprite3",
                                         "ZynSprite4",    "ZynSprite5", "ZynSprite6", "Label1",
                                         "Label2",        "Button1",    "Button2",    "Button3"};
    // Fatal on purpose: the loop indexes names by component number, so a longer component list
    // would read past the end of the vector.
    ASSERT_EQ(form.ComponentCount(), static_cast<int>(names.size()));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        // A component that is not a control gives null here, and the fatal check on the next line
        // ends the test before the pointer is used.
        const auto* c = dynamic_cast<const desk::TControl*>(form.Components(i));
        ASSERT_NE(c, nullptr) << names[i];
        EXPECT_EQ(c->Name, names[i]);
        EXPECT_EQ(c->Parent(), &form) << names[i];
        // The skip stands after the name and parent checks, so sprites still have to pass those
        // and miss only the bounds.
        if (c->Is<zyn::TZynSprite>()) continue;  // design-time bounds only
        EXPECT_GE(c->Left(), 0) << names[i];
        EXPECT_GE(c->Top(), 0) << names[i];
        EXPECT_LE(c->Left() + c->Width(), form.ClientWidth()) << names[i];
        // For the buttons the bottom edge is 416 + 33 = 449, which must not exceed 521 less the
        // frame height.
        EXPECT_LE(c->Top() + c->Height(), form.ClientHeight()) << names[i];
    }
}

TEST_F(FormTest, StageShowsTheStarField) {
    zyn::TZynSpriteBgr& stage = Stage();
    EXPECT_EQ(stage.Left(), 8);
    EXPECT_EQ(stage.Top(), 8);
    EXPECT_EQ(stage.ClientWidth(), 400);
    EXPECT_EQ(stage.ClientHeight(), 400);
    EXPECT_TRUE(stage.AutoSize());
    EXPECT_TRUE(stage.Visible());
    EXPECT_TRUE(stage.BgrRespondToMouse);
    EXPECT_TRUE(stage.BgrSearchSprts);
    // Fatal, so that the size checks below run only with a bitmap loaded. With AutoSize on,
    // picture and client area are both expected to be 400 by 400.
    ASSERT_NE(stage.Picture().Bitmap(), nullptr);
    EXPECT_EQ(stage.Picture().Width(), 400);
    EXPECT_EQ(stage.Picture().Height(), 400);
}

// One row of expected values for a sprite; SpritesKeepTheirStoredValues compares them field by
// field.
struct StoredSprite {
    const char* Role;
    // A pointer to member, because the table is static and each test has its own form; the test
    // applies it to the current one.
    zyn::TZynSprite* Untdemo3::TForm1::*Field;
    int Width, Height;
    desk::TColor TrColor;
    // Pixels inside the image. The Earth's (120, 90) is the middle of 240 by 180, but the comet's
    // (16, 48) lies in the lower left of its 64 by 64.
    int RefX, RefY;
    bool Colliding;
    // Not always half the image: the supernova has 6 for a picture 32 wide.
    int RadiusX, RadiusY;
    bool Dragable;
};

// The values after the form is read (before FormCreate changes anything, the
// picture's size is the sprite's size; scales 1).
const StoredSprite kStoredSprites[] = {
    {"red dot", &Untdemo3::TForm1::ZynSprite1, 8, 8, desk::clBlack, 4, 4, false, 4, 4, false},
    {"sun", &Untdemo3::TForm1::ZynSprite2, 32, 32, desk::clBlack, 16, 16, false, 16, 16, false},
    {"comet", &Untdemo3::TForm1::ZynSprite3, 64, 64, desk::clBlack, 16, 48, true, 16, 16, true},
    {"earth", &Untdemo3::TForm1::ZynSprite4, 240, 180, desk::clGreen, 120, 90, true, 120, 90, false},
    {"rocket", &Untdemo3::TForm1::ZynSprite5, 32, 32, desk::clBlack, 16, 16, false, 16, 16, true},
    {"supernova", &Untdemo3::TForm1::ZynSprite6, 32, 32, desk::clBlack, 16, 16, false, 6, 6, false},
};

TEST_F(FormTest, SpritesKeepTheirStoredValues) {
    for (const StoredSprite& row : kStoredSprites) {
        // The same checks run for each row, so the role in the trace tells which sprite failed.
        SCOPED_TRACE(row.Role);
        const zyn::TZynSprite& s = *(Form().*row.Field);
        EXPECT_FALSE(s.Visible());
        // The image is dereferenced next, so a sprite without ready images ends the whole test,
        // later rows included.
        ASSERT_TRUE(s.SprImagesReady);
        EXPECT_EQ(s.SprImage->Width(), row.Width);
        EXPECT_EQ(s.SprImage->Height(), row.Height);
        EXPECT_EQ(s.SprTrColor, row.TrColor);
        EXPECT_EQ(s.SprRefX, row.RefX);
        EXPECT_EQ(s.SprRefY, row.RefY);
        EXPECT_EQ(s.SprColliding, row.Colliding);
        EXPECT_EQ(s.SprRadiusX, row.RadiusX);
        EXPECT_EQ(s.SprRadiusY, row.RadiusY);
        EXPECT_EQ(s.SprDragable, row.Dragable);
        EXPECT_TRUE(s.SprGuessBgr);
        EXPECT_EQ(s.SprBgr, &Stage());
        // Only FormCreate gives the supernova its hide-after.
        EXPECT_EQ(s.SprHideAfter, &s == &Nova());
    }
}

TEST_F(FormTest, ButtonsReadRestartSuperNovaRocketFromLeftToRight) {
    const Untdemo3::TForm1& form = Form();
    // Listed by expected place on the screen, not by number: Button3 is the leftmost. The captions
    // below follow the same order.
    const desk::TButton* byLeft[] = {form.Button3, form.Button1, form.Button2};
    const char* captions[] = {"Restart", "Super Nova", "Rocket"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(byLeft[i]->Caption(), captions[i]);
        EXPECT_EQ(byLeft[i]->Top(), 416);
        EXPECT_EQ(byLeft[i]->Width(), 89);
        EXPECT_EQ(byLeft[i]->Height(), 33);
        if (i > 0) {
            // Strictly greater, so neighbours may not even touch: with a width of 89, each button
            // starts at least 90 pixels after the one before.
            EXPECT_GT(byLeft[i]->Left(), byLeft[i - 1]->Left() + byLeft[i - 1]->Width());
        }
    }
    // Tab order: "Super Nova", "Rocket", "Restart".
    EXPECT_EQ(form.Button1->TabOrder, 0);
    EXPECT_EQ(form.Button2->TabOrder, 1);
    EXPECT_EQ(form.Button3->TabOrder, 2);
    // Shows only that a handler is attached, not which one.
    for (const desk::TButton* b : byLeft) EXPECT_TRUE(b->OnClick) << b->Caption();
}

// The texts are compared exactly, spelling included, and Orbix3QtTest expects the same two
// strings, so a changed caption must be changed in both places.
TEST_F(FormTest, LabelsShowTheTwoHints) {
    EXPECT_EQ(Form().Label1->Caption(), "Tray Drag Comet or Rocket with Mouse (Left Button)");
    EXPECT_EQ(Form().Label2->Caption(), "Check that comet tail is not making Colision sound");
    // Just below the buttons, which end at 449; the second label follows 16 pixels lower, the
    // form's TextHeight.
    EXPECT_EQ(Form().Label1->Top(), 456);
    EXPECT_EQ(Form().Label2->Top(), 472);
}

}  // namespace
}  // namespace orbix3test
