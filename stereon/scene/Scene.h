// The 3D view's scene without any drawing: the tables of components, layers
// and texture file names the host fills, the display properties, the
// drawable boxes laid out from the tables (with their chamfers, merged
// across components), the camera and the mouse navigation, the projection
// aspect and the fit of a print page. Everything here is plain arithmetic,
// so it is tested without a display.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stereon {

struct Point3D {
  double x = 0, y = 0, z = 0;
  bool operator==(const Point3D&) const = default;
};

// One layer of a component: its extent through the thickness, its texture
// id (not checked when stored) and the main-layer flag.
struct CLayer {
  bool Main = false;
  double Width = 0;
  long TextureID = 0;
};

// A component: its share of the model's depth and its layers by id, always
// visited in increasing id.
class CComponent {
 public:
  explicit CComponent(double percentage = 0) : Percentage(percentage) {}

  double Percentage;

  // Stores a layer under id; false when the id is taken.
  bool SetLayer(long id, const CLayer& layer);
  void DeleteLayers() { layers_.clear(); }
  int GetLayerCount() const { return static_cast<int>(layers_.size()); }
  // The n-th present layer in id order, or null.
  const CLayer* GetLayerAt(int n) const;
  // Id of the lowest-id main layer, or -1.
  long GetMainLayerIndex() const;
  // Position of that layer among the present ones, or -1.
  int GetMainLayerOrdinal() const;
  double GetTotalWidth() const;
  const std::map<long, CLayer>& layers() const { return layers_; }

 private:
  std::map<long, CLayer> layers_;
};

// The texture table: ids 0 to 999, each a file name ("" = no texture).
constexpr int kTextureCount = 1000;
inline bool IsTextureId(long id) { return id >= 0 && id < kTextureCount; }

// The display properties with their defaults.
struct DisplayProperties {
  bool GlobalCoordinateSystem = false;
  bool LocalCoordinateSystem = false;
  double ComponentHeight = 2.0;
  double ComponentDepth = 1.0;
  unsigned long BackColor = 0x00FFFFFF;  // 0x00BBGGRR
  bool LeftsideFlat = true;
  bool HighlightLayerEdges = true;
};

// One drawable box.
struct CLayerDispInfo {
  bool visited = false;
  bool valid = true;
  double chamfer = 0;
  CLayer layer;
  Point3D position;
  Point3D size;
  long componentId = -1;
};
using BoxList = std::vector<CLayerDispInfo>;

// The tables the host fills through the control.
struct SceneTables {
  std::map<long, CComponent> components;
  std::array<std::string, kTextureCount> textures;

  // The largest total width of all components (0 without components).
  double GetMaxComponentWidth() const;
  // The main-layer id of the first component, in increasing id, that has
  // one; -1 when none has.
  long GetFirstMainLayerIndex() const;
};

// Appends the boxes of one component whose front lies at origin (x is the
// start of its first layer). firstMain is GetFirstMainLayerIndex().
void BuildLayerBoxes(const CComponent& component, long componentId, const Point3D& origin,
                     long firstMain, double componentHeight, double componentDepth,
                     BoxList& list);
// Joins each box with the box of the next component id that continues it
// (same x, width and texture): one box through both depths.
void MergeLayerBoxes(BoxList& list);
// The boxes of the whole scene, merged, as a frame draws them.
BoxList BuildDisplayList(const SceneTables& tables, const DisplayProperties& props);

// The camera and the model's placement.
struct ViewState {
  Point3D CameraPosition{0, 0, 1.5};
  Point3D CameraAngles;
  Point3D ModelTranslation;
  Point3D ModelRotation;
};
constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 20.0;

// The camera distance that shows the whole model.
void ResetCamera(ViewState& view, const SceneTables& tables, const DisplayProperties& props);
// A fixed view: the model at the origin turned by rotation, the camera reset.
void SetFixedView(ViewState& view, const Point3D& rotation, const SceneTables& tables,
                  const DisplayProperties& props);
// The rotations of the fixed views.
constexpr Point3D kFrontView{0, 0, 0};
constexpr Point3D kBackView{0, 180, 0};
constexpr Point3D kBottomView{270, 0, 0};
constexpr Point3D kInclinedView{25, 335, 0};
// Moves each angle once into 0..360.
Point3D Wrap(Point3D angles);
// The projection's aspect: width / height, width / 1 for a height of 0.
double Aspect(int width, int height);

// Mouse navigation. A state is the set of pressed buttons and keys that
// comes with a mouse message; a mode starts only on exactly one of four.
enum MouseFlags : unsigned {
  kLeftButton = 1,
  kRightButton = 2,
  kMiddleButton = 4,
  kShiftKey = 8,
  kControlKey = 16,
};
enum class MouseMode { None, Move, MoveDepth, TurnModel, TurnCamera };

class CNavigator {
 public:
  // A button went down with state; true when a mode started (the control
  // captures the mouse).
  bool ButtonDown(unsigned state, int x, int y);
  // The mouse moved with state; true when the view changed (repaint).
  bool Move(unsigned state, int x, int y, ViewState& view);
  // A button came up (kLeftButton or kRightButton); true when it ended the
  // mode (the capture is released).
  bool ButtonUp(unsigned button, int x, int y);
  MouseMode mode() const { return mode_; }

 private:
  MouseMode mode_ = MouseMode::None;
  unsigned modeState_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

// Everything a frame draws from: the tables, the display properties, the
// camera and the model's placement.
struct StereonScene {
  SceneTables tables;
  DisplayProperties props;
  ViewState view;
};

// The image of a print page: the control's aspect fitted into the page,
// halved until it takes at most 20 MiB at 24 bits.
struct PrintFit {
  int width = 0;     // after halving
  int height = 0;
  int dibWidth = 0;  // width rounded down to a multiple of 4
  double scale = 1.0;
};
constexpr long long kMaxPrintBytes = 20971520;
PrintFit FitPrintImage(int pageWidth, int pageHeight, int controlWidth, int controlHeight);
// Where the image goes on the page (from its top left corner): width, height.
std::pair<int, int> PrintDestination(int pageWidth, int pageHeight, int imageWidth, int imageHeight);

}  // namespace stereon
