// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Sprite pictures: image and mask per pixel in both display formats, the
// reset of reference point and radii, the setters, and failures.
#include "KitSupport.h"

#include "desk/Testing.h"

namespace kittest {
namespace {

using desk::TBitmap;
using desk::TColor;
using desk::TPixelFormat;
using zyn::TZynSprite;

// Builds sprites from small pictures and compares the resulting mask and image bitmaps, geometry
// and flags with values worked out by hand. A new picture or transparent colour triggers a build
// that splits the picture into mask and image and resets reference point, radii and scale, so the
// order of setters matters throughout. Some tests use a lone sprite without a stage, others load
// one and run frames to see what reaches the screen. Display format and system colours are shared
// between tests and are restored after each.
constexpr TColor kSystemRgb = 0xC88040;      // what clBtnFace is set to
// 0xC8 and 0xC9 agree in their top five bits, 0x80 and 0x81 in their top six, and 0x40 and 0x41 in
// their top five. The two colours are therefore distinct in 32 bits but equal in 16.
constexpr TColor kNearSystemRgb = 0xC98141;  // one step off in every channel
// System colours are negative numbers, and this turns one back into its index: -1 gives 0, -2
// gives 1. SetSysColor takes the index.
constexpr int kBtnFace = -1 - desk::clBtnFace;

class PicturesTest : public KitTest {
protected:
    // Both settings are changed through free functions and outlive the fixture object. Without the
    // reset, a 16 bit case would affect the tests that run after it.
    void TearDown() override {
        desk::SetDisplayFormat(TPixelFormat::pf32bit);
        desk::ResetSysColors();
    }
    /// A 100 x 100 stage and sprite S with a 16 x 16 picture.
    void LoadOne(std::vector<desk::TStoredProp> extra = {}, desk::TPropValue color = desk::TIdent{"clBlack"}) {
        TFormData data;
        data.Stage(100, 100).Sprite("S", Figure(16, 16), color, std::move(extra));
        Load(data);
        host.Idle();
    }
};

// --- image and mask per pixel

struct MaskCase {
    const char* name;
    TPixelFormat format;
    TColor trColor;
    // This is the count for one row of eight pixels. The test multiplies it by the three rows.
    int transparentPixels;  // pixels of the test picture that match
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class ImageMaskTest : public PicturesTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(ImageMaskTest, MaskIsWhiteExactlyWhereThePictureHasTheTransparentColour) {
    const MaskCase& c = GetParam();
    // The expected pixels are computed in this format, so it is switched before any bitmap is
    // made.
    desk::SetDisplayFormat(c.format);
    desk::SetSysColor(kBtnFace, kSystemRgb);
    // Guards the table: the case that expects two matches means something only if both colours
    // really become one 16 bit pixel.
    ASSERT_EQ(desk::NearestPixel(TPixelFormat::pf16bit, kSystemRgb),
              desk::NearestPixel(TPixelFormat::pf16bit, kNearSystemRgb));
    const TColor colours[] = {desk::clBlack,  desk::clWhite, desk::clRed, kSystemRgb,
                              kNearSystemRgb, desk::clGray,  0x123456,    desk::clBlue};
    // Each row starts one colour later than the row above. Every row therefore holds each of the
    // eight colours once, in shifting columns.
    TBitmap picture(8, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) picture.Canvas().SetPixel(x, y, colours[(x + y) % 8]);
    TZynSprite s(nullptr);
    // Written through the testing hook because SetSprTrColor would start a build of its own. The
    // only build is then the one in SetSprSpriteBitmap.
    desk::TReadOnlyTesting::Set(s.SprTrColor, c.trColor);
    s.SetSprSpriteBitmap(picture);
    ASSERT_TRUE(s.SprImagesReady);

    // ColorToRGB first resolves a system colour to the value set above. The comparison then
    // happens on raw pixels in the display format, as in the SystemColour16MatchesAsStored case.
    const auto t = desk::NearestPixel(c.format, desk::ColorToRGB(c.trColor));
    const auto white = desk::AllBits(c.format);
    int transparent = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Read from the sprite's stored bitmap and not from the colour table, because 16 bit
            // storage may already have changed the value.
            const auto p = s.SprSpriteBitmap->RawPixelChecked(x, y);
            const bool isT = p == t;
            transparent += isT ? 1 : 0;
            // The mask is all ones where the background shows through and zero elsewhere. It alone
            // separates an opaque black pixel from a transparent one, since the image holds 0 for
            // both.
            ASSERT_EQ(s.SprMask->RawPixelChecked(x, y), isT ? white : 0u) << x << "," << y;
            ASSERT_EQ(s.SprImage->RawPixelChecked(x, y), isT ? 0u : p) << x << "," << y;
        }
    }
    EXPECT_EQ(transparent, c.transparentPixels * 3);
}

// Seven of the eight cases expect the same count in a row whatever the depth would suggest. Only
// the system colour in 16 bits gains a second match, from its near neighbour, making 2 x 3 = 6
// pixels in all.
INSTANTIATE_TEST_SUITE_P(Table, ImageMaskTest,
                         ::testing::Values(MaskCase{"Black32", TPixelFormat::pf32bit, desk::clBlack, 1},
                                           MaskCase{"Black16", TPixelFormat::pf16bit, desk::clBlack, 1},
                                           MaskCase{"White32", TPixelFormat::pf32bit, desk::clWhite, 1},
                                           MaskCase{"White16", TPixelFormat::pf16bit, desk::clWhite, 1},
                                           MaskCase{"SystemColour32", TPixelFormat::pf32bit, desk::clBtnFace, 1},
                                           MaskCase{"SystemColour16MatchesAsStored", TPixelFormat::pf16bit,
                                                    desk::clBtnFace, 2},
                                           MaskCase{"AbsentColour32", TPixelFormat::pf32bit, desk::clLime, 0},
                                           MaskCase{"AbsentColour16", TPixelFormat::pf16bit, desk::clLime, 0}),
                         [](const ::testing::TestParamInfo<MaskCase>& c) { return std::string(c.param.name); });

TEST_F(PicturesTest, PictureAllInTheTransparentColourDrawsNothing) {
    LoadOne();
    TZynSprite& s = Spr("S");
    TBitmap red(8, 8);
    red.Canvas().Brush.Color = desk::clRed;
    red.Canvas().FillRect(desk::Rect(0, 0, 8, 8));
    s.SetSprTrColor(desk::clRed);
    s.SetSprSpriteBitmap(red);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(s.SprMask->RawPixelChecked(x, y), desk::AllBits(s.SprMask->PixelFormat()));
            ASSERT_EQ(s.SprImage->RawPixelChecked(x, y), 0u);
        }
    }
    s.ShowAt({50, 50});
    Frame();
    // The sprite is shown and a frame has run, yet the visible picture must equal the bare
    // background pixel for pixel.
    EXPECT_TRUE(SamePixels(*Stage().Picture().Bitmap(), *Stage().BgrBackBitmap));
}

TEST_F(PicturesTest, BuildResetsReferencePointAndRadiiToThePicturesCentre) {
    struct Case {
        int w, h;
        int halfW, halfH;
    };
    // Halves are rounded down: 9 x 5 gives 4 and 2, and a single pixel gives 0 and 0. With the
    // corner at (10, 20), the 9 x 5 picture covers (10, 20) to (19, 25) and its position is (14,
    // 22).
    for (const Case c : {Case{8, 8, 4, 4}, Case{9, 5, 4, 2}, Case{1, 1, 0, 0}}) {
        TZynSprite s(nullptr);
        s.SetBounds(10, 20, 0, 0);
        // Set before the build so that the later value of 1.0 proves a reset and not just a
        // default.
        s.SetSprScale(3.0);
        s.SetSprSpriteBitmap(Figure(c.w, c.h));
        EXPECT_EQ(s.SprRefX, c.halfW);
        EXPECT_EQ(s.SprRefY, c.halfH);
        EXPECT_EQ(s.SprRadiusX, c.halfW);
        EXPECT_EQ(s.SprRadiusY, c.halfH);
        EXPECT_EQ(s.SprScaleX, 1.0);
        EXPECT_EQ(s.SprScaleY, 1.0);
        EXPECT_EQ(s.Width(), c.w);
        EXPECT_EQ(s.SprDrawRect, desk::Rect(10, 20, 10 + c.w, 20 + c.h));
        EXPECT_EQ(s.SprPos, desk::Point(10 + c.halfW, 20 + c.halfH));
    }
}

TEST_F(PicturesTest, EmptyPictureLeavesNoImageAndKeepsTheGeometry) {
    TZynSprite s(nullptr);
    // Scale and reference point get values that a normal build would overwrite. Their survival
    // shows that an empty picture skips the geometry reset.
    s.SetSprScaleX(2.0);
    s.SetSprRefX(3);
    desk::TReadOnlyTesting::Set(s.SprTrColor, desk::clWhite);
    s.SetSprSpriteBitmap(TBitmap());
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_FALSE(s.SprImagesReady);
    EXPECT_FALSE(s.SprImage || s.SprMask);
    EXPECT_EQ(s.SprTrColor, desk::clWhite);
    EXPECT_EQ(s.SprScaleX, 2.0);
    EXPECT_EQ(s.SprRefX, 3);
}

TEST_F(PicturesTest, SpriteKeepsItsOwnCopyOfThePicture) {
    TZynSprite s(nullptr);
    TBitmap picture = Figure(8, 8);
    s.SetSprSpriteBitmap(picture);
    const TBitmap copy(*s.SprImage);
    picture.Canvas().Brush.Color = desk::clRed;
    picture.Canvas().FillRect(desk::Rect(0, 0, 8, 8));
    EXPECT_TRUE(SamePixels(*s.SprSpriteBitmap, Figure(8, 8)));
    // Builds again from the sprite's own bitmap. If that shared pixels with the caller's picture,
    // the red fill would show up in the new image.
    s.RebuildPictures();
    EXPECT_TRUE(SamePixels(*s.SprImage, copy));
}

TEST_F(PicturesTest, StoredGeometryIsAppliedAfterTheBuild) {
    TFormData data;
    // A build of this 64 x 64 picture sets reference point and radii to 32 and both scales to 1.
    // The stored values can only survive if they are applied afterwards.
    data.Stage(100, 100).Sprite("S", Figure(64, 64), desk::TIdent{"clBlack"},
                                {{"SprScaleX", 0.5},
                                 {"SprScaleY", Int(2)},
                                 {"SprRefX", Int(16)},
                                 {"SprRefY", Int(48)},
                                 {"SprRadiusX", Int(10)},
                                 {"SprRadiusY", Int(12)}});
    Load(data);
    const TZynSprite& s = Spr("S");
    EXPECT_EQ(s.SprRefX, 16);
    EXPECT_EQ(s.SprRefY, 48);
    EXPECT_EQ(s.SprScaleX, 0.5);
    EXPECT_EQ(s.SprScaleY, 2.0);
    EXPECT_EQ(s.SprRadiusX, 10);
    EXPECT_EQ(s.SprRadiusY, 12);
    EXPECT_TRUE(s.SprMoved);
    EXPECT_TRUE(s.SprGeometryChanged);
}

TEST_F(PicturesTest, StoredColourAsNumberOrName) {
    LoadOne({}, Int(0xFFFFFF));
    EXPECT_EQ(Spr("S").SprTrColor, desk::clWhite);
    TFormData bad;
    bad.Sprite("S", Figure(8, 8), desk::TIdent{"clNoSuchColour"});
    // The bad data is read into a separate form by a direct call, so the exception reaches the
    // test.
    TKitForm other(nullptr);
    EXPECT_THROW(desk::ReadComponents(other, TKitForm::StaticClassInfo, bad.Data()), desk::EInvalidOperation);
}

TEST_F(PicturesTest, AssigningTheColourToASpriteOnTheStageRebuildsAndTakesItOff) {
    LoadOne();
    TZynSprite& s = Spr("S");
    s.MoveLinear({20, 20}, {80, 80}, 10);
    Frame(1.0);
    s.SetSprScale(2.0);
    s.SetSprRefX(1);
    Frame(1.0);
    ASSERT_TRUE(s.SprOnStage);
    // Assigning the value it already has still rebuilds; there is no shortcut for an equal colour.
    // The reference point goes from 1 back to 16 / 2 = 8.
    s.SetSprTrColor(s.SprTrColor);
    EXPECT_EQ(s.SprRefX, 8);
    EXPECT_EQ(s.SprScaleX, 1.0);
    EXPECT_FALSE(s.SprMoving) << "a running motion stops";
    EXPECT_FALSE(s.SprShowing);
    Frame(1.0);
    EXPECT_FALSE(s.SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(PicturesTest, SetSprScaleSetsBothAndDrawsNothingUntilTheNextFrame) {
    LoadOne();
    TZynSprite& s = Spr("S");
    s.ShowAt({50, 50});
    Frame();
    // Cleared by hand so that the check below shows SetSprScale setting the flag.
    desk::TReadOnlyTesting::Set(s.SprMoved, false);
    const TBitmap before(*Stage().Picture().Bitmap());
    s.SetSprScale(0.5);
    EXPECT_EQ(s.SprScaleX, 0.5);
    EXPECT_EQ(s.SprScaleY, 0.5);
    EXPECT_TRUE(s.SprMoved && s.SprGeometryChanged);
    // Still the full-size rectangle, 50 - 8 = 42 to 50 + 8 = 58. The next frame shrinks it to 50 -
    // 4 = 46 to 50 + 4 = 54.
    EXPECT_EQ(s.SprDrawRect, desk::Rect(42, 42, 58, 58));
    EXPECT_TRUE(SamePixels(*Stage().Picture().Bitmap(), before));
    Frame();
    EXPECT_EQ(s.SprDrawRect, desk::Rect(46, 46, 54, 54));
    EXPECT_FALSE(s.SprGeometryChanged);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(PicturesTest, ColourOutsideTheRangeFailsBeforeAnythingChanges) {
    LoadOne();
    TZynSprite& s = Spr("S");
    // A rebuild would set this back to 8, so finding 3 afterwards shows that the range check comes
    // before any change.
    s.SetSprRefX(3);
    EXPECT_THROW(s.SetSprTrColor(0x03000000), desk::ERangeError);
    EXPECT_THROW(s.SetSprTrColor(-22), desk::ERangeError);
    EXPECT_EQ(s.SprTrColor, desk::clBlack);
    EXPECT_TRUE(s.SprImagesReady);
    EXPECT_EQ(s.SprRefX, 3);
}

TEST_F(PicturesTest, FailedBuildLeavesNoPicturesAndKeepsWhatWasWritten) {
    LoadOne({{"Left", Int(32760)}});  // stored after the colour: the build succeeded
    TZynSprite& s = Spr("S");
    s.SetSprRefX(2);
    // 32760 + 16 = 32776 is above the 16 bit maximum of 32767. The setter does not throw; the
    // failure shows only in SprImagesReady and the missing bitmaps.
    s.SetSprTrColor(desk::clWhite);  // Left + Width leaves 16 bits: caught
    EXPECT_FALSE(s.SprImagesReady);
    EXPECT_FALSE(s.SprImage || s.SprMask);
    EXPECT_EQ(s.SprTrColor, desk::clWhite);
    EXPECT_EQ(s.Width(), 16);
    EXPECT_EQ(s.SprScaleX, 1.0);
    EXPECT_EQ(s.SprRefX, 8) << "written before the failing step";
    // These are the values from the first build, made while Left was still 0.
    EXPECT_EQ(s.SprDrawRect, desk::Rect(0, 0, 16, 16)) << "not written";
    s.ShowAt({50, 50});  // a sprite without pictures shows nothing
    // Frame() returns false as there is nothing to draw, and the host must not have collected an
    // error either.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

}  // namespace
}  // namespace kittest
