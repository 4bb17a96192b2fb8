// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The Qt host at device-pixel ratio 2 (run with QT_SCALE_FACTOR=2): image
// pixels stay crisp and the mouse maps back to image pixels.
#include "QtTestSupport.h"

namespace {

using namespace desk;
using qttest::WidgetOf;

class QtHiDpiTest : public qttest::QtHostFixture {};

TEST_F(QtHiDpiTest, EveryImagePixelIsAnExactTwoByTwoBlockAndTheMouseMapsBack) {
    if (qgetenv("QT_SCALE_FACTOR") != "2") GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    std::vector<TPoint> presses;
    form->Image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
        presses.push_back(TPoint{x, y});
    };
    RunScript([&] {
        QWidget* w = WidgetOf(*form->Image);
        const TBitmap& bitmap = *form->Image->Picture().Bitmap();
        ASSERT_EQ(w->devicePixelRatio(), 2.0);
        ASSERT_EQ(qttest::Grab(*w).size(), QSize(126, 94));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qttest::CountMismatches(qttest::Grab(*w), bitmap, 2) == 0; }))
            << "pixels are not exact 2 x 2 blocks";

        // The partial repaint path too: single pixels and a small area.
        TCanvas& canvas = form->Image->Canvas();
        canvas.SetPixel(7, 3, clWhite);
        canvas.SetPixel(8, 3, clBlack);
        canvas.Brush.Color = clFuchsia;
        canvas.FillRect(Rect(30, 20, 33, 21));
        EXPECT_TRUE(QTest::qWaitFor([&] { return qttest::CountMismatches(qttest::Grab(*w), bitmap, 2) == 0; }));

        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, QPoint(18, 20));
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0], (TPoint{10, 12}));
    });
}

}  // namespace
