// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Controls: bounds, parents, styles and what the host is told; the image
// control's canvas, AutoSize and repaint areas.
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace desk;

// Records every change a host is told about.
class TRecordingHost : public THost {
public:
    // The defaulted comparison lets a test check a whole sequence of reports at once; controls are
    // compared by address.
    struct Change {
        TControl* control;
        TControlChange what;
        TRect area;
        friend bool operator==(const Change&, const Change&) = default;
    };
    std::vector<Change> changes;
    std::vector<TControl*> destroyed;
    TManualClock clock;

    // There is no message loop here: the tests call the controls directly, so this returns at
    // once.
    int Run(TApplication& app) override { return app.ExitCode(); }
    void ControlChanged(TControl& c, TControlChange what, const TRect& area) override {
        changes.push_back({&c, what, area});
    }
    void ControlDestroyed(TControl& c) override { destroyed.push_back(&c); }
    void ShowError(const std::string&) override {}
    void Beep(unsigned) override {}
    IClock& Clock() override { return clock; }
};

class Controls : public ::testing::Test {
protected:
    // The order of these members matters: app is built with host and, being declared later, is
    // destroyed before it, so controls that go down with app still have a host to report to. The
    // form is owned by app and needs no delete.
    TRecordingHost host;
    TApplication app{host};
    TForm* form = new TForm(&app);
};

TEST_F(Controls, SetBoundsChecksRangeAndReportsOnlyChanges) {
    auto* c = new TGraphicControl(form);
    // Reports made while the control was being set up are dropped, so only the calls under test
    // are compared.
    host.changes.clear();
    c->SetBounds(1, 2, 3, 4);
    // The same bounds again report nothing, which is why three calls leave two entries.
    c->SetBounds(1, 2, 3, 4);
    c->SetWidth(5);
    EXPECT_EQ(host.changes,
              (std::vector<TRecordingHost::Change>{{c, TControlChange::Bounds, {}}, {c, TControlChange::Bounds, {}}}));
    // The two refused values lie just outside the signed 16-bit range, -32768 to 32767.
    EXPECT_THROW(c->SetLeft(32768), ERangeError);
    EXPECT_THROW(c->SetBounds(0, 0, 0, -32769), ERangeError);
    // A refused call leaves the bounds as they were: left 1 from the first SetBounds, width 5 from
    // SetWidth.
    EXPECT_EQ(c->Left(), 1);
    EXPECT_EQ(c->Width(), 5);
}

TEST_F(Controls, VisibleStyleAndCaptionReportChanges) {
    auto* label = new TLabel(form);
    host.changes.clear();
    label->SetVisible(false);
    label->SetVisible(false);
    label->SetControlStyle(csOpaque);
    label->SetCaption("a");
    label->SetCaption("a");
    // Five calls leave three entries, because repeating a value that is already set is not a
    // change.
    EXPECT_EQ(host.changes, (std::vector<TRecordingHost::Change>{{label, TControlChange::Visible, {}},
                                                                 {label, TControlChange::Style, {}},
                                                                 {label, TControlChange::Text, {}}}));
}

TEST_F(Controls, ParentAndChildListsStayConsistent) {
    auto* a = new TGraphicControl(form);
    auto* b = new TGraphicControl(form);
    a->SetParent(form);
    b->SetParent(form);
    ASSERT_EQ(form->ControlCount(), 2);
    // Deleting a control must also take it out of its parent's list, or the form would keep a
    // dangling pointer; b then moves down to index 0.
    delete a;
    ASSERT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(form->Controls(0), b);
    EXPECT_THROW(static_cast<void>(form->Controls(1)), ERangeError);
    EXPECT_EQ(host.destroyed, (std::vector<TControl*>{a}));

    // A child owned elsewhere outlives its parent and is left without one.
    auto* panel = new TButton(form);
    // Owner and parent are separate links: app frees this child, while panel only contains it.
    // Deleting panel must therefore clear the child's parent instead of destroying the child.
    auto* child = new TGraphicControl(&app);
    child->SetParent(panel);
    delete panel;
    EXPECT_EQ(child->Parent(), nullptr);
    // Clearing the parent takes b off the form's control list but does not free it; form still
    // owns it.
    b->SetParent(nullptr);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(Controls, FormClientSizeFollowsItsOuterSize) {
    form->SetBounds(7, 103, 423, 440);
    EXPECT_EQ(form->ClientWidth(), 423 - TForm::FrameWidth);
    EXPECT_EQ(form->ClientHeight(), 440 - TForm::FrameHeight);
    // The client size is not set on its own: the outer height is changed to the wanted height plus
    // the frame.
    form->SetClientHeight(400);
    EXPECT_EQ(form->Height(), 400 + TForm::FrameHeight);
    EXPECT_EQ(form->ClientHeight(), 400);
    form->SetBounds(0, 0, 3, 3);
    // When the frame leaves no room the client width stops at 0 instead of going negative.
    EXPECT_EQ(form->ClientWidth(), 0);
}

TEST_F(Controls, ImageCanvasOnAnEmptyPictureMakesABlankBitmap) {
    auto* image = new TImage(form);
    image->SetBounds(0, 0, 7, 5);
    // Asking for the canvas is what creates the bitmap, in the control's size at that moment.
    TCanvas& canvas = image->Canvas();
    ASSERT_NE(image->Picture().Bitmap(), nullptr);
    EXPECT_EQ(&canvas.Bitmap(), image->Picture().Bitmap());
    EXPECT_EQ(canvas.Bitmap().Width(), 7);
    EXPECT_EQ(canvas.Bitmap().Height(), 5);
    // The last pixel of a 7 by 5 bitmap is at (6, 4), so this checks the far corner of the white
    // fill.
    EXPECT_EQ(canvas.Pixel(6, 4), clWhite);
}

TEST_F(Controls, ImageCanvasOnAnIconIsRefused) {
    auto* image = new TImage(form);
    image->Picture().SetGraphic(std::make_unique<TIcon>(32, 32));
    try {
        static_cast<void>(image->Canvas());
        // Reached only when Canvas did not throw, which would otherwise let the test pass.
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
    }
}

TEST_F(Controls, ImageForwardsDrawnAreasAsRepaints) {
    auto* image = new TImage(form);
    image->SetBounds(10, 10, 20, 20);
    TCanvas& canvas = image->Canvas();
    // Creating the blank bitmap may itself be reported, so the list is emptied before drawing.
    host.changes.clear();
    const TBitmap stamp(4, 4);
    // Areas are reported in the picture's coordinates, so the control's position at (10, 10) is
    // not added. Right and bottom are exclusive.
    canvas.CopyRect(TRect{2, 3, 6, 7}, stamp.Canvas(), TRect{0, 0, 4, 4});
    // The 4 by 4 stamp would reach 22 both ways; the report is cut at the picture's edge, giving
    // 18 to 20.
    canvas.Draw(18, 18, stamp);        // partly outside the picture
    canvas.SetPixel(40, 40, clBlack);  // outside: nothing changed
    EXPECT_EQ(host.changes, (std::vector<TRecordingHost::Change>{{image, TControlChange::Repaint, {2, 3, 6, 7}},
                                                                 {image, TControlChange::Repaint, {18, 18, 20, 20}}}));
    // A replaced bitmap is listened to instead of the old one.
    image->Picture().SetGraphic(std::make_unique<TBitmap>(20, 20));
    // Only the pixel drawn on the new bitmap should remain in the list, not the replacement
    // itself.
    host.changes.clear();
    image->Canvas().SetPixel(1, 1, clRed);
    EXPECT_EQ(host.changes, (std::vector<TRecordingHost::Change>{{image, TControlChange::Repaint, {1, 1, 2, 2}}}));
}

// The one layout of an image's picture that both hosts draw by.
TEST_F(Controls, ImagePictureRectForEachLayout) {
    struct Case {
        const char* name;
        int width, height;  // of the control; the picture is 7 by 4
        bool center, stretch;
        TRect expected;
    };
    // Centring halves the difference in size. For a 20 by 11 control and a 7 by 4 picture that is
    // 13 / 2 = 6 and 7 / 2 = 3. In a 4 by 2 control the differences are -3 and -2, and both halves
    // come to -1, as integer division truncates toward zero; the picture then sticks out on every
    // side.
    const Case cases[] = {
        {"top-left", 20, 10, false, false, {0, 0, 7, 4}},
        {"centred, odd difference rounds down", 20, 11, true, false, {6, 3, 13, 7}},
        {"centred in a smaller control", 4, 2, true, false, {-1, -1, 6, 3}},
        {"stretched", 20, 10, false, true, {0, 0, 20, 10}},
        {"stretch wins over centre", 20, 10, true, true, {0, 0, 20, 10}},
    };
    auto* image = new TImage(form);
    EXPECT_EQ(image->PictureRect(), TRect{}) << "no picture";
    image->Picture().SetGraphic(std::make_unique<TIcon>(7, 4));
    EXPECT_EQ(image->PictureRect(), TRect{}) << "not a bitmap";
    image->Picture().SetGraphic(std::make_unique<TBitmap>(7, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position (5, 5) must not show up in the results, since the rectangle is relative to
        // the control.
        image->SetBounds(5, 5, c.width, c.height);
        image->Center = c.center;
        image->Stretch = c.stretch;
        EXPECT_EQ(image->PictureRect(), c.expected);
    }
}

TEST_F(Controls, AutoSizeFollowsThePicture) {
    auto* image = new TImage(form);
    image->SetBounds(3, 4, 1, 1);
    image->Picture().SetGraphic(std::make_unique<TBitmap>(40, 30));
    EXPECT_EQ(image->Width(), 1);  // AutoSize is off
    // Switching AutoSize on takes over the size of the picture already loaded, without waiting for
    // the next one; the position stays.
    image->SetAutoSize(true);
    EXPECT_EQ(image->Width(), 40);
    EXPECT_EQ(image->Height(), 30);
    EXPECT_EQ(image->Left(), 3);
    image->Picture().SetGraphic(std::make_unique<TBitmap>(12, 8));
    EXPECT_EQ(image->Width(), 12);
    // Resizing the bitmap in place, without another SetGraphic, has to reach the control too.
    image->Picture().Bitmap()->SetSize(20, 9);
    EXPECT_EQ(image->Width(), 20);
    image->Picture().SetGraphic(std::make_unique<TBitmap>());  // an empty picture keeps the size
    EXPECT_EQ(image->Width(), 20);
    image->Picture().SetGraphic(std::make_unique<TIcon>(16, 16));
    EXPECT_EQ(image->Width(), 16);
}

TEST_F(Controls, InputCallsTheBoundHandlers) {
    auto* button = new TButton(form);
    std::vector<int> log;
    button->OnClick = [&](TObject* s) { log.push_back(s == button ? 1 : -1); };
    button->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, Integer x, Integer y) {
        // Button, x and y are packed into one number so that a single entry checks all three: the
        // right button at (4, 5) gives 1000 + 40 + 5 = 1045.
        log.push_back(static_cast<int>(b) * 1000 + x * 10 + y);
    };
    button->Click();
    button->DoMouseDown(TMouseButton::mbRight, 0, 4, 5);
    button->DoMouseMove(0, 1, 1);  // no handler: nothing
    EXPECT_EQ(log, (std::vector<int>{1, 1045}));
    // Coordinates are range checked even though x, at 70000, would fit an int.
    EXPECT_THROW(button->DoMouseDown(TMouseButton::mbLeft, 0, 70000, 0), ERangeError);
}

TEST_F(Controls, ClosingTheMainFormEndsTheApplicationAnotherOnlyHides) {
    TForm* main = nullptr;
    app.CreateForm(main);
    TForm* second = nullptr;
    app.CreateForm(second);
    // The first form made through CreateForm becomes the main form; the fixture's form, built
    // directly with new, does not count although it exists already.
    EXPECT_EQ(app.MainForm(), main);
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(app.Terminated());
    main->Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.ExitCode(), 0);
}

TEST_F(Controls, DestroyedMainFormIsForgotten) {
    TForm* main = nullptr;
    app.CreateForm(main);
    delete main;
    // The application must drop its pointer when the main form is deleted, or it would be left
    // dangling.
    EXPECT_EQ(app.MainForm(), nullptr);
}

}  // namespace
