// Centring, fitting, the view box and panel layout, and the logo buffers of the scanner's preview.
#include <gtest/gtest.h>

#include "scanner/acquisition/compute/msrTriangulationPM.h"
#include "scanner/preview/msrPreviewModelPM.h"

using namespace geometry;

using namespace scanner;

namespace {

PreviewTriangle Triangle(PreviewVector a, PreviewVector b, PreviewVector c)
{
    PreviewTriangle t;
    t.Normal = {0, 0, 1};
    t.Vertex1 = a;
    t.Vertex2 = b;
    t.Vertex3 = c;
    t.Frame = 3;
    return t;
}

// A list of `triangles` followed by one end entry, as the sweep leaves it.
ScannerStore ListOf(std::vector<PreviewTriangle> triangles)
{
    ScannerStore s;
    triangles.push_back(PreviewTriangle{});
    s.PreviewTriangles = std::move(triangles);
    s.ModelAllocated = true;
    return s;
}

TEST(PreviewCenterModel, XFromMinus150To250GivesOffsetMinus50AndSize400)
{
    ScannerStore s = ListOf({Triangle({-150, 10, -20}, {250, 30, 40}, {0, 20, 0})});
    const PreviewMeasures m = CenterModel(s, 1);
    EXPECT_EQ(m.ModelOffsetX, -50);
    EXPECT_EQ(m.ModelSizeX, 400); // a sum of magnitudes, not doubled as in the builder
    EXPECT_EQ(m.ModelOffsetY, -20);
    EXPECT_EQ(m.ModelSizeY, 40); // |30| + |10|
    EXPECT_EQ(m.ModelOffsetZ, -10);
}

TEST(PreviewCenterModel, MovesNegatesYAndSwapsFirstAndThirdCorners)
{
    ScannerStore s = ListOf({Triangle({-150, 10, -20}, {250, 30, 40}, {0, 20, 0})});
    (void)CenterModel(s, 1);
    const PreviewTriangle& t = s.PreviewTriangles[0];
    // New first corner: the old third one moved, (0 - 50, -(20 - 20), 0 - 10).
    EXPECT_DOUBLE_EQ(t.Vertex1.X, -50);
    EXPECT_DOUBLE_EQ(t.Vertex1.Y, 0);
    EXPECT_DOUBLE_EQ(t.Vertex1.Z, -10);
    EXPECT_DOUBLE_EQ(t.Vertex2.X, 200);
    EXPECT_DOUBLE_EQ(t.Vertex2.Y, -10);
    EXPECT_DOUBLE_EQ(t.Vertex2.Z, 30);
    EXPECT_DOUBLE_EQ(t.Vertex3.X, -200);
    EXPECT_DOUBLE_EQ(t.Vertex3.Y, 10);
    EXPECT_DOUBLE_EQ(t.Vertex3.Z, -30);
    EXPECT_DOUBLE_EQ(t.Normal.Z, 1);
    EXPECT_DOUBLE_EQ(t.Frame, 3);
    // The end entry is not moved.
    EXPECT_TRUE(IsPreviewEnd(s.PreviewTriangles[1]));
    EXPECT_EQ(s.PreviewTriangles[1].Vertex3.X, kNothingValue);
}

TEST(PreviewCenterModel, EmptyListAndListWithoutEndAreSafe)
{
    ScannerStore none;
    EXPECT_EQ(CenterModel(none, 1).ModelSizeX, 0);
    ScannerStore onlyEnd = ListOf({});
    const PreviewMeasures m = CenterModel(onlyEnd, 1);
    EXPECT_EQ(m.ModelSizeX, 0);
    EXPECT_EQ(m.ModelSizeY, 0);
    EXPECT_TRUE(IsPreviewEnd(onlyEnd.PreviewTriangles[0]));
    // A list that no end entry closes stops at its own end.
    ScannerStore open;
    open.PreviewTriangles = {Triangle({-1, 0, 0}, {1, 2, 0}, {0, 1, 0})};
    EXPECT_EQ(CenterModel(open, 1).ModelSizeX, 2);
}

TEST(PreviewCenterModel, EndIsTheFirstCornerOnlyAsEveryWalkReadsIt)
{
    // An entry whose Frame is kNothingValue but whose corners are set is a triangle like any
    // other; only the first corner's x ends the list, as the sweep and the normals read it.
    PreviewTriangle t = Triangle({-10, 0, 0}, {10, 4, 0}, {0, 2, 0});
    t.Frame = kNothingValue;
    ScannerStore s = ListOf({t, Triangle({-30, 0, 0}, {30, 4, 0}, {0, 2, 0})});
    EXPECT_EQ(CenterModel(s, 1).ModelSizeX, 60);
    EXPECT_EQ(CountPreviewTriangles(s), 2);
}

TEST(PreviewCenterModel, ThreadsGiveTheResultOfOne)
{
    std::vector<PreviewTriangle> list;
    for (int k = 0; k < 1000; ++k)
        list.push_back(Triangle({k * 0.5 - 100, k * 0.25, -k * 0.125}, {k * 0.75, 3.0 * k, 1},
                                {-k * 1.5, 7, k * 0.375}));
    ScannerStore one = ListOf(list);
    ScannerStore many = ListOf(list);
    const PreviewMeasures a = CenterModel(one, 1);
    const PreviewMeasures b = CenterModel(many, 7);
    EXPECT_EQ(a.ModelSizeX, b.ModelSizeX);
    EXPECT_EQ(a.ModelSizeY, b.ModelSizeY);
    EXPECT_EQ(a.ModelOffsetZ, b.ModelOffsetZ);
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(one.PreviewTriangles[k].Vertex1.Y, many.PreviewTriangles[k].Vertex1.Y);
        EXPECT_EQ(one.PreviewTriangles[k].Vertex3.X, many.PreviewTriangles[k].Vertex3.X);
    }
}

TEST(PreviewFitView, LeftSideEndsAtLargerSizeOver1Point5)
{
    ViewBox box = PreviewPanelBox(800, 600);
    PreviewMeasures m;
    m.ModelSizeX = 300;
    m.ModelSizeY = 240;
    ASSERT_TRUE(FitView(m, box));
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -200);
    EXPECT_DOUBLE_EQ(box.OrthoRight, 200);
    EXPECT_DOUBLE_EQ(box.OrthoBottom, -150);
    EXPECT_DOUBLE_EQ(box.OrthoTop, 150);
    m.ModelSizeY = 450; // the larger size decides
    ASSERT_TRUE(FitView(m, box));
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -300);
}

TEST(PreviewFitView, ZeroSizeOrFlatBoxLeavesTheBoxAlone)
{
    ViewBox box = PreviewPanelBox(800, 600);
    EXPECT_FALSE(FitView(PreviewMeasures{}, box));
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -400);
    ViewBox flat; // a box of zero width has no scale
    PreviewMeasures m;
    m.ModelSizeX = 100;
    EXPECT_FALSE(FitView(m, flat));
    EXPECT_DOUBLE_EQ(flat.OrthoLeft, 0);
    EXPECT_DOUBLE_EQ(flat.OrthoTop, 0);
}

TEST(PreviewPanelBox, DepthPlanesAreReversedAgainstTheBuilders)
{
    const ViewBox box = PreviewPanelBox(801, 601);
    EXPECT_DOUBLE_EQ(box.OrthoLeft, -400); // truncated halves
    EXPECT_DOUBLE_EQ(box.OrthoRight, 400);
    EXPECT_DOUBLE_EQ(box.OrthoBottom, -300);
    EXPECT_DOUBLE_EQ(box.OrthoTop, 300);
    EXPECT_DOUBLE_EQ(box.OrthoNear, 801);
    EXPECT_DOUBLE_EQ(box.OrthoFar, -801);
    const ViewBox builders = PanelViewBox(801, 601);
    EXPECT_DOUBLE_EQ(builders.OrthoNear, -box.OrthoNear);
}

TEST(PreviewLayout, PanelKeepsFourToThreeInTheScrollBox)
{
    const PanelLayout l = LayoutGraphicsPanel(1600, 1000, 800.0 / 600.0);
    EXPECT_EQ(l.boxWidth, 1588);
    EXPECT_EQ(l.boxHeight, 952);
    EXPECT_EQ(l.panelHeight, 928);
    EXPECT_EQ(l.panelWidth, 1269); // RoundHalfUp(952 x 4 / 3)
    EXPECT_EQ(l.panelTop, 12);
    EXPECT_EQ(l.panelLeft, 160); // RoundHalfUp((1588 - 1269) / 2)
}

TEST(PreviewLayout, TinyOrNarrowWindowsStayUsable)
{
    const PanelLayout tiny = LayoutGraphicsPanel(5, 5, 4.0 / 3.0);
    EXPECT_GE(tiny.panelWidth, 1);
    EXPECT_GE(tiny.panelHeight, 1);
    EXPECT_GE(tiny.panelLeft, 0);
    const PanelLayout narrow = LayoutGraphicsPanel(300, 1000, 4.0 / 3.0);
    EXPECT_EQ(narrow.panelLeft, 0); // wider than the box: starts at its left edge
    const PanelLayout video = LayoutGraphicsPanel(1600, 1000, 0.0); // no frame size yet
    EXPECT_EQ(video.panelWidth, 1269);
}

TEST(PreviewLogoBuffers, GreenFillAndPictureCopy)
{
    const std::vector<uint8_t> green = GreenLogoBuffer();
    ASSERT_EQ(green.size(), 1024u * 1024u * 3u);
    for (std::size_t p = 0; p < green.size(); p += 3) {
        ASSERT_EQ(green[p], 0);
        ASSERT_EQ(green[p + 1], 255);
        ASSERT_EQ(green[p + 2], 0);
    }
    // A 2 x 2 picture lands in the top-left corner, rows 1024 x 3 bytes apart.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(CopyLogoPicture(rgb, 2, 2, buffer));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[5], 6);
    EXPECT_EQ(buffer[1024 * 3], 7);
    EXPECT_EQ(buffer[1024 * 3 + 5], 12);
    EXPECT_EQ(buffer[6], 0);
    EXPECT_EQ(buffer[7], 255);
}

TEST(PreviewLogoBuffers, LargerOrBrokenPicturesAreRefusedAndLeaveGreen)
{
    const std::vector<uint8_t> green = GreenLogoBuffer();
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> wide(1025u * 4u * 3u, 7);
    EXPECT_FALSE(CopyLogoPicture(wide, 1025, 4, buffer));
    EXPECT_EQ(buffer, green);
    std::vector<uint8_t> tall(4u * 2048u * 3u, 7);
    EXPECT_FALSE(CopyLogoPicture(tall, 4, 2048, buffer));
    EXPECT_EQ(buffer, green);
    EXPECT_FALSE(CopyLogoPicture({1, 2, 3}, 2, 2, buffer)); // fewer bytes than its size
    EXPECT_EQ(buffer, green);
    EXPECT_FALSE(CopyLogoPicture({}, 0, 0, buffer));
    EXPECT_EQ(buffer, green);
}

} // namespace
