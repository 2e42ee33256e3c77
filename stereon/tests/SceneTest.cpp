// The scene arithmetic without a display: layer boxes with their chamfers,
// merging across components, flush ends, the camera distance, the fixed
// views, the mouse modes, the aspect and the fit of a print page.
#include <gtest/gtest.h>

#include "Scene.h"

namespace {

using namespace stereon;

// Gives every layer the same width and texture, with ids from 0. The default main of -1 matches no
// id, so the component then has no main layer.
CComponent Component(double percentage, int layers, long main = -1, double width = 0.1,
                     long texture = 0) {
  CComponent c(percentage);
  for (long id = 0; id < layers; ++id) c.SetLayer(id, CLayer{id == main, width, texture});
  return c;
}

std::vector<double> Chamfers(const BoxList& list) {
  std::vector<double> out;
  for (const auto& box : list) out.push_back(box.chamfer);
  return out;
}

// ASSERT_EQ leaves only this helper, not the calling test, but it does so before the loop could
// index past the shorter vector.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

TEST(StereonLayout, ChamferStepsBackFromTheMainLayer) {
  struct Case {
    int layers;
    long main;
    std::vector<double> steps;  // chamfer / g
  } cases[] = {
      {5, 2, {2, 1, 0, 1, 2}},   // count 3
      {4, -1, {2, 1, 0, 1}},     // no main layer: m = 2, count 3
      {3, 0, {0, 1, 2}},         // main at the front: count 3
      {1, -1, {0}},
  };
  for (const Case& c : cases) {
    SceneTables tables;
    tables.components.emplace(0, Component(0.5, c.layers, c.main));
    DisplayProperties props;
    const BoxList boxes = BuildDisplayList(tables, props);
    const double d = props.ComponentDepth * 0.5;
    const long m = c.main >= 0 ? c.main : c.layers / 2;
    // The layers on the longer side of m, m itself included, share the 0.9 d. For 3 layers with
    // main 0, m lies before 3 / 2 = 1, so count = 3 - 0 = 3; for 4 layers without a main one, m =
    // 2 and count = 2 + 1 = 3.
    const long count = m >= c.layers / 2 ? m + 1 : c.layers - m;
    const double g = 0.9 * d / static_cast<double>(count);
    std::vector<double> expected;
    for (double s : c.steps) expected.push_back(s * g);
    ExpectNear(Chamfers(boxes), expected);
  }
  // The two cases of the layout: 0.3 d steps.
  SceneTables five;
  five.components.emplace(0, Component(1.0, 5, 2));
  // Absolute numbers, while the loop above scales its expectation with ComponentDepth. They hold
  // only while the default depth is 1, which makes g = 0.9 / 3 = 0.3.
  ExpectNear(Chamfers(BuildDisplayList(five, {})), {0.6, 0.3, 0, 0.3, 0.6});
}

// The wall is centred on the origin: two layers of 0.2 run from x = -0.2 to 0.2, the height 2
// starts at y = -1, and the front lies at z = 0.5. Each component starts where the one before
// ends, so the second lies at 0.5 - 0.25 = 0.25. Their textures differ, which keeps them from
// merging.
TEST(StereonLayout, BoxesSitSideBySideAndComponentsBehindEachOther) {
  SceneTables tables;
  tables.components.emplace(0, Component(0.25, 2, 0, 0.2, 1));
  tables.components.emplace(1, Component(0.75, 2, 0, 0.2, 2));
  DisplayProperties props;
  const BoxList boxes = BuildDisplayList(tables, props);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_DOUBLE_EQ(boxes[0].position.x, -0.2);
  EXPECT_DOUBLE_EQ(boxes[1].position.x, 0.0);
  EXPECT_DOUBLE_EQ(boxes[0].position.y, -1.0);
  EXPECT_DOUBLE_EQ(boxes[0].position.z, 0.5);
  EXPECT_DOUBLE_EQ(boxes[0].size.z, 0.25);
  EXPECT_DOUBLE_EQ(boxes[2].position.z, 0.25);
  EXPECT_DOUBLE_EQ(boxes[2].size.z, 0.75);
  EXPECT_DOUBLE_EQ(boxes[2].size.y, 2.0);
}

// Consecutive means neighbouring ids, not neighbours in the map: after component 0, id 1 merges
// and id 2 does not, though nothing lies between them. A merged box adds up the depths and keeps
// the first position, but carries the later component's id.
TEST(StereonLayout, EqualLayersOfConsecutiveComponentsMerge) {
  struct Case {
    long secondId;
    std::size_t boxes;
  } cases[] = {{1, 2}, {2, 4}};
  for (const Case& c : cases) {
    SceneTables tables;
    tables.components.emplace(0, Component(0.5, 2, 0, 0.2, 7));
    tables.components.emplace(c.secondId, Component(0.5, 2, 0, 0.2, 7));
    const BoxList boxes = BuildDisplayList(tables, {});
    ASSERT_EQ(boxes.size(), c.boxes) << c.secondId;
    if (c.boxes == 2) {
      EXPECT_DOUBLE_EQ(boxes[0].size.z, 1.0);  // both depths
      EXPECT_EQ(boxes[0].componentId, 1);
      EXPECT_DOUBLE_EQ(boxes[0].position.z, 0.5);  // the first box's place
      EXPECT_DOUBLE_EQ(boxes[1].position.x, 0.0);
    }
  }
  // A different texture keeps the boxes apart.
  SceneTables textures;
  textures.components.emplace(0, Component(0.5, 1, 0, 0.2, 1));
  textures.components.emplace(1, Component(0.5, 1, 0, 0.2, 2));
  EXPECT_EQ(BuildDisplayList(textures, {}).size(), 2u);
}

// The widest component sets the edges, here 0.6 wide from -0.3 to 0.3. Component 2 is 0.2 wide, so
// it starts at 0.1 when flush right and at -0.3 when flush left. Boxes 0 to 2 belong to component
// 0 and boxes 3 and 4 to component 2, as component 1 adds none.
TEST(StereonLayout, FlushEndsAndEmptyComponents) {
  SceneTables tables;
  tables.components.emplace(0, Component(0.3, 3, 1, 0.2));  // 0.6 wide
  tables.components.emplace(1, Component(0.3, 0));          // no layers
  tables.components.emplace(2, Component(0.4, 2, 0, 0.1));  // 0.2 wide
  DisplayProperties props;
  props.LeftsideFlat = false;
  BoxList boxes = BuildDisplayList(tables, props);
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_DOUBLE_EQ(boxes[2].position.x + boxes[2].size.x, 0.3);
  EXPECT_DOUBLE_EQ(boxes[4].position.x + boxes[4].size.x, 0.3);
  EXPECT_DOUBLE_EQ(boxes[3].position.x, 0.1);
  // The empty component still takes its depth: component 2 starts at
  // 0.5 - 0.3 - 0.3.
  EXPECT_NEAR(boxes[3].position.z, -0.1, 1e-12);
  props.LeftsideFlat = true;
  boxes = BuildDisplayList(tables, props);
  EXPECT_DOUBLE_EQ(boxes[0].position.x, -0.3);
  EXPECT_DOUBLE_EQ(boxes[3].position.x, -0.3);
}

// The view starts with values other than zero everywhere but in its rotation, so the checks prove
// that a fixed view resets position, angles and translation and sets the rotation. An empty scene
// has a distance of its own, 1.5.
TEST(StereonCamera, FixedViewsAndDistance) {
  SceneTables empty;
  DisplayProperties props;
  for (const Point3D& rotation : {kFrontView, kBackView, kBottomView, kInclinedView}) {
    ViewState view;
    view.CameraPosition = {1, 2, 3};
    view.CameraAngles = {4, 5, 6};
    view.ModelTranslation = {7, 8, 9};
    SetFixedView(view, rotation, empty, props);
    EXPECT_EQ(view.CameraPosition, (Point3D{0, 0, 1.5}));
    EXPECT_EQ(view.CameraAngles, Point3D{});
    EXPECT_EQ(view.ModelTranslation, Point3D{});
    EXPECT_EQ(view.ModelRotation, rotation);
  }
  SceneTables wall;
  wall.components.emplace(0, Component(1.0, 2, 0, 0.2));  // W = 0.4
  ViewState view;
  ResetCamera(view, wall, props);
  EXPECT_NEAR(view.CameraPosition.z, 3.016, 0.001);
  EXPECT_EQ(view.CameraPosition.x, 0);
}

// One turn at most is added or taken off, and 360 itself stays. So -10 becomes 350 and 420 becomes
// 60, but 800 ends at 440 and -400 at -40, still outside the circle.
TEST(StereonCamera, WrapMovesEachAngleOnce) {
  EXPECT_EQ(Wrap({-10, 420, 360}), (Point3D{350, 60, 360}));
  EXPECT_EQ(Wrap({0, 800, -400}), (Point3D{0, 440, -40}));
}

// A height of 0 counts as 1, so a collapsed window gives 300 / 1 and no division by zero.
TEST(StereonCamera, Aspect) {
  EXPECT_DOUBLE_EQ(Aspect(300, 0), 300.0);
  EXPECT_DOUBLE_EQ(Aspect(400, 300), 400.0 / 300.0);
}

// Each move counts from the position of the last one, at 0.7 degrees a pixel: 100 pixels give 70,
// the next 500 add 350, and 420 wraps to 60. Releasing the other button returns false and leaves
// the drag running; after the right one is released, moves change nothing.
TEST(StereonMouse, RightDragTurnsTheModel) {
  CNavigator nav;
  ViewState view;
  ASSERT_TRUE(nav.ButtonDown(kRightButton, 10, 10));
  EXPECT_TRUE(nav.Move(kRightButton, 110, 10, view));
  EXPECT_DOUBLE_EQ(view.ModelRotation.y, 70.0);
  EXPECT_TRUE(nav.Move(kRightButton, 610, 10, view));
  EXPECT_DOUBLE_EQ(view.ModelRotation.y, 60.0);  // 420 wrapped
  EXPECT_FALSE(nav.ButtonUp(kLeftButton, 610, 10));
  EXPECT_TRUE(nav.ButtonUp(kRightButton, 610, 10));
  EXPECT_FALSE(nav.Move(kRightButton, 700, 10, view));
  EXPECT_DOUBLE_EQ(view.ModelRotation.y, 60.0);
}

// The whole state must match, so an extra button or key gives no mode at all instead of the
// nearest one. ButtonDown and Move then both return false.
TEST(StereonMouse, ModesStartOnlyOnTheirExactState) {
  struct Case {
    unsigned state;
    MouseMode mode;
  } cases[] = {
      {kLeftButton, MouseMode::Move},
      {kLeftButton | kControlKey, MouseMode::MoveDepth},
      {kRightButton, MouseMode::TurnModel},
      {kRightButton | kControlKey, MouseMode::TurnCamera},
      {kLeftButton | kShiftKey, MouseMode::None},
      {kLeftButton | kRightButton, MouseMode::None},
      {kMiddleButton, MouseMode::None},
      {kRightButton | kControlKey | kShiftKey, MouseMode::None},
  };
  for (const Case& c : cases) {
    CNavigator nav;
    ViewState view;
    EXPECT_EQ(nav.ButtonDown(c.state, 0, 0), c.mode != MouseMode::None) << c.state;
    EXPECT_EQ(nav.mode(), c.mode) << c.state;
    const bool moved = nav.Move(c.state, 20, 40, view);
    EXPECT_EQ(moved, c.mode != MouseMode::None) << c.state;
    if (c.mode == MouseMode::None) {
      EXPECT_EQ(view.ModelTranslation, Point3D{});
    }
  }
}

TEST(StereonMouse, EachModeMovesItsValues) {
  // A new navigator and view for each drag, so no mode or value carries over to the next.
  auto drag = [](unsigned state) {
    CNavigator nav;
    ViewState view;
    nav.ButtonDown(state, 100, 100);
    nav.Move(state, 120, 60, view);  // 20 right, 40 up
    return view;
  };
  ViewState v = drag(kLeftButton);
  EXPECT_DOUBLE_EQ(v.ModelTranslation.x, 0.1);
  EXPECT_DOUBLE_EQ(v.ModelTranslation.y, 0.2);
  v = drag(kLeftButton | kControlKey);
  EXPECT_DOUBLE_EQ(v.ModelTranslation.z, -0.2);
  v = drag(kRightButton);
  EXPECT_DOUBLE_EQ(v.ModelRotation.x, 360 - 28.0);
  EXPECT_DOUBLE_EQ(v.ModelRotation.y, 14.0);
  v = drag(kRightButton | kControlKey);
  EXPECT_DOUBLE_EQ(v.CameraAngles.x, 4.0);
  EXPECT_DOUBLE_EQ(v.CameraAngles.y, 358.0);
}

// Without Ctrl the drag must not turn into a plain move: the last step of 30 pixels would
// otherwise shift x by 0.15. The button's release is still accepted and clears the mode.
TEST(StereonMouse, ReleasingCtrlStopsTheDepthMove) {
  CNavigator nav;
  ViewState view;
  ASSERT_TRUE(nav.ButtonDown(kLeftButton | kControlKey, 0, 0));
  EXPECT_TRUE(nav.Move(kLeftButton | kControlKey, 0, 10, view));
  EXPECT_DOUBLE_EQ(view.ModelTranslation.z, 0.05);
  EXPECT_FALSE(nav.Move(kLeftButton, 0, 50, view));
  EXPECT_FALSE(nav.Move(kLeftButton, 30, 90, view));
  EXPECT_EQ(view.ModelTranslation, (Point3D{0, 0, 0.05}));
  EXPECT_TRUE(nav.ButtonUp(kLeftButton, 30, 90));
  EXPECT_EQ(nav.mode(), MouseMode::None);
}

// The image fills the page in one direction, the other follows in whole numbers rounded down, and
// a large result is halved, with scale as the factor. For 9917 x 14033, 9917 * 300 / 400 = 7437;
// halved twice this is 2479 x 1859 at scale 0.25. dibWidth is the width rounded down to a multiple
// of 4, here 2476.
TEST(StereonPrint, FitInIntegers) {
  struct Case {
    int pageW, pageH, w, h;
    int width, height, dibWidth;
    double scale;
  } cases[] = {
      {4800, 6600, 400, 300, 2400, 1800, 2400, 0.5},  // 4800 x 3600, halved once
      {2400, 3300, 400, 300, 2400, 1800, 2400, 1.0},  // fits as it is
      {1000, 500, 301, 100, 1000, 332, 1000, 1.0},    // page wider: full width
      {1000, 500, 100, 300, 166, 500, 164, 1.0},      // height-bound, width to a multiple of 4
      {9917, 14033, 400, 300, 2479, 1859, 2476, 0.25},
      {4800, 6600, 0, 300, 0, 0, 0, 1.0},             // a control without area: no image
  };
  for (const Case& c : cases) {
    const PrintFit fit = FitPrintImage(c.pageW, c.pageH, c.w, c.h);
    EXPECT_EQ(fit.width, c.width) << c.pageW << "x" << c.pageH;
    EXPECT_EQ(fit.height, c.height) << c.pageW << "x" << c.pageH;
    EXPECT_EQ(fit.dibWidth, c.dibWidth) << c.pageW << "x" << c.pageH;
    EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.pageW << "x" << c.pageH;
  }
  // The image is enlarged to the page's width if the height allows: 4800 * 1800 / 2400 = 3600 fits
  // into 6600. On a page 2000 high it does not, so the height decides and the width is 2000 * 2400
  // / 1800, cut to 2666.
  EXPECT_EQ(PrintDestination(4800, 6600, 2400, 1800), std::make_pair(4800, 3600));
  EXPECT_EQ(PrintDestination(4800, 2000, 2400, 1800), std::make_pair(2666, 2000));
}

}  // namespace
