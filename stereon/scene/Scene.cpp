/*
 * Computes the geometry and navigation of the scene without drawing. BuildDisplayList walks the
 * components from front to back, lets BuildLayerBoxes append one box per layer and finally has
 * MergeLayerBoxes join boxes that continue each other. The camera functions take their distance
 * from the same tables and properties, so they have to be called again when those change.
 * CNavigator turns mouse messages into changes of a ViewState that the caller owns, and keeps only
 * the running mode and the last mouse position.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stereon {

// ------------------------------------------------------------ tables

bool CComponent::SetLayer(long id, const CLayer& layer) {
  // emplace leaves an existing entry as it was, so a second layer under the same id is refused and
  // the first one kept.
  return layers_.emplace(id, layer).second;
}

const CLayer* CComponent::GetLayerAt(int n) const {
  if (n < 0 || n >= GetLayerCount()) return nullptr;
  // Points into the map and is valid only until that layer is deleted. n counts the layers
  // present, so gaps in the ids do not matter.
  return &std::next(layers_.begin(), n)->second;
}

long CComponent::GetMainLayerIndex() const {
  for (const auto& [id, layer] : layers_)
    if (layer.Main) return id;
  return -1;
}

// Differs from the id when ids have gaps: with layers 2 and 5, of which 5 is main, the id is 5 and
// the ordinal 1.
int CComponent::GetMainLayerOrdinal() const {
  int ordinal = 0;
  for (const auto& entry : layers_) {
    if (entry.second.Main) return ordinal;
    ++ordinal;
  }
  return -1;
}

double CComponent::GetTotalWidth() const {
  double total = 0;
  for (const auto& entry : layers_) total += entry.second.Width;
  return total;
}

double SceneTables::GetMaxComponentWidth() const {
  double widest = 0;
  for (const auto& entry : components) widest = std::max(widest, entry.second.GetTotalWidth());
  return widest;
}

long SceneTables::GetFirstMainLayerIndex() const {
  for (const auto& entry : components) {
    const long main = entry.second.GetMainLayerIndex();
    if (main >= 0) return main;
  }
  return -1;
}

// ------------------------------------------------------------ boxes

// The main layer has no chamfer; each layer further from it steps back by
// one share g of 90 % of the depth, counted to the farther end.
void BuildLayerBoxes(const CComponent& component, long componentId, const Point3D& origin,
                     long firstMain, double componentHeight, double componentDepth,
                     BoxList& list) {
  // With 3 layers, m = 1 and d = 1, count is 2 and g is 0.45. The offsets run -0.45, 0, 0.45 and
  // give the chamfers 0.45, 0, 0.45. Without a main layer the middle position takes its place.
  const long n = component.GetLayerCount();
  const double d = componentDepth * component.Percentage;
  const long m = firstMain >= 0 ? firstMain : n / 2;
  const long q = n / 2;
  // At least 1 in either branch, also for a component without layers, so the division below is
  // defined.
  const long count = m >= q ? m + 1 : n - m;
  const double g = 0.9 * d / static_cast<double>(count);
  double offset = -static_cast<double>(m) * g;
  double x = origin.x;
  for (const auto& entry : component.layers()) {
    CLayerDispInfo box;
    box.chamfer = std::fabs(offset);
    box.position = {x, origin.y, origin.z};
    box.size = {entry.second.Width, componentHeight, d};
    box.layer = entry.second;
    box.componentId = componentId;
    list.push_back(box);
    x += entry.second.Width;
    offset += g;
  }
}

namespace {
// Just under the spacing of doubles at 1.0, so two values of magnitude 1 or more match only when
// they are equal.
constexpr double kMergeEpsilon = 2.220446e-16;

// The first valid box after index that continues box in the next component.
CLayerDispInfo* FindMergePartner(BoxList& list, std::size_t index, const CLayerDispInfo& box) {
  // Looking only forward is enough because BuildDisplayList appends the components in increasing
  // id. The ids must be consecutive: components 0 and 2 are never joined.
  for (std::size_t i = index + 1; i < list.size(); ++i) {
    CLayerDispInfo& other = list[i];
    if (other.valid && other.componentId == box.componentId + 1 &&
        std::fabs(other.position.x - box.position.x) < kMergeEpsilon &&
        std::fabs(other.size.x - box.size.x) < kMergeEpsilon &&
        other.layer.TextureID == box.layer.TextureID)
      return &other;
  }
  return nullptr;
}
}  // namespace

// Works on a copy and refills list at the end. A box taken into another is marked visited, so it
// starts no chain of its own, and invalid, so it is neither matched again nor written back.
void MergeLayerBoxes(BoxList& list) {
  BoxList work = list;
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (work[i].visited) continue;
    work[i].visited = true;
    while (CLayerDispInfo* partner = FindMergePartner(work, i, work[i])) {
      work[i].size.z += partner->size.z;
      // Taking over the partner's id makes the next search look one component further, so one box
      // can run through components 0, 1 and 2. Position and chamfer stay those of the first box.
      work[i].componentId = partner->componentId;
      partner->visited = true;
      partner->valid = false;
    }
  }
  list.clear();
  for (const CLayerDispInfo& box : work)
    if (box.valid) list.push_back(box);
}

BoxList BuildDisplayList(const SceneTables& tables, const DisplayProperties& props) {
  BoxList list;
  const double widest = tables.GetMaxComponentWidth();
  const long firstMain = tables.GetFirstMainLayerIndex();
  // Centres the model on the origin: a height of 2 runs from -1 to 1 and a depth of 1 starts at z
  // = 0.5, going back from there.
  Point3D origin{0, -props.ComponentHeight / 2, props.ComponentDepth / 2};
  for (const auto& [id, component] : tables.components) {
    // Either all left edges line up or all right edges. With a widest component of 0.4, one of 0.3
    // starts at -0.2 when flat on the left and at -0.1 otherwise.
    origin.x = props.LeftsideFlat ? -widest / 2 : widest / 2 - component.GetTotalWidth();
    BuildLayerBoxes(component, id, origin, firstMain, props.ComponentHeight,
                    props.ComponentDepth, list);
    // The next component's front is this one's back: shares of 0.25 and 0.75 of a depth of 1 start
    // at 0.5 and 0.25.
    origin.z -= component.Percentage * props.ComponentDepth;
  }
  if (!list.empty()) MergeLayerBoxes(list);
  return list;
}

// ------------------------------------------------------------ camera

void ResetCamera(ViewState& view, const SceneTables& tables, const DisplayProperties& props) {
  const double widest = tables.GetMaxComponentWidth();
  // Without any width there is nothing to fit, so the camera takes its default place.
  if (widest == 0) {
    view.CameraPosition = {0, 0, 1.5};
    return;
  }
  // Half the diagonal of the box around the model. Width 2, height 2 and depth 1 give r = 1.5;
  // with the tangent of 67.5 degrees, about 2.414, and the 10 % margin the distance is about 3.98.
  const double r = std::sqrt(std::pow(widest / 2, 2) + std::pow(props.ComponentHeight / 2, 2) +
                             std::pow(props.ComponentDepth / 2, 2));
  const double halfOpening = (90.0 - kFieldOfView / 2) * std::numbers::pi / 180.0;
  view.CameraPosition = {0, 0, 1.1 * r * std::tan(halfOpening)};
}

void SetFixedView(ViewState& view, const Point3D& rotation, const SceneTables& tables,
                  const DisplayProperties& props) {
  // ResetCamera sets only the position, so the camera angles are cleared here as well.
  view.ModelTranslation = {};
  view.ModelRotation = rotation;
  ResetCamera(view, tables, props);
  view.CameraAngles = {};
}

// Corrects by a single turn, which is enough for the small steps of a mouse move: -10 becomes 350
// and 365 becomes 5, while exactly 360 stays.
Point3D Wrap(Point3D angles) {
  for (double* a : {&angles.x, &angles.y, &angles.z}) {
    if (*a < 0)
      *a += 360;
    else if (*a > 360)
      *a -= 360;
  }
  return angles;
}

double Aspect(int width, int height) {
  return static_cast<double>(width) / static_cast<double>(height == 0 ? 1 : height);
}

// ------------------------------------------------------------ mouse

namespace {
// Per pixel of mouse travel: a drag of 100 pixels shifts the model by 0.5 units, turns it by 70
// degrees or turns the camera by 10.
constexpr double kTranslationSpeed = 0.005;
constexpr double kModelTurnSpeed = 0.7;
constexpr double kCameraTurnSpeed = 0.1;

struct ModeStart {
  unsigned state;
  MouseMode mode;
};
constexpr ModeStart kModeStarts[] = {
    {kLeftButton, MouseMode::Move},
    {kLeftButton | kControlKey, MouseMode::MoveDepth},
    {kRightButton, MouseMode::TurnModel},
    {kRightButton | kControlKey, MouseMode::TurnCamera},
};
}  // namespace

// The state must equal a table entry exactly, so left button plus Shift starts nothing. A mode
// already running goes on when another button's state matches no entry.
bool CNavigator::ButtonDown(unsigned state, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  for (const ModeStart& start : kModeStarts) {
    if (start.state != state) continue;
    mode_ = start.mode;
    modeState_ = state;
    return true;
  }
  return false;
}

bool CNavigator::Move(unsigned state, int x, int y, ViewState& view) {
  // The position is taken over even when the move is then ignored; otherwise the next accepted
  // move would jump by the whole ignored distance.
  const double dx = x - lastX_, dy = y - lastY_;
  lastX_ = x;
  lastY_ = y;
  // Releasing or pressing Control during a drag suspends the mode, and returning to the starting
  // state resumes it.
  if (mode_ == MouseMode::None || state != modeState_) return false;
  switch (mode_) {
    case MouseMode::Move:
      view.ModelTranslation.x += dx * kTranslationSpeed;
      // Mouse y grows downwards and model y upwards, hence the minus.
      view.ModelTranslation.y -= dy * kTranslationSpeed;
      break;
    case MouseMode::MoveDepth:
      view.ModelTranslation.z += dy * kTranslationSpeed;
      break;
    case MouseMode::TurnModel:
      view.ModelRotation.x += dy * kModelTurnSpeed;
      view.ModelRotation.y += dx * kModelTurnSpeed;
      view.ModelRotation = Wrap(view.ModelRotation);
      break;
    case MouseMode::TurnCamera:
      // Signs opposite to those of the model's turn, since here the viewer is turned.
      view.CameraAngles.x -= dy * kCameraTurnSpeed;
      view.CameraAngles.y -= dx * kCameraTurnSpeed;
      view.CameraAngles = Wrap(view.CameraAngles);
      break;
    case MouseMode::None:
      break;
  }
  return true;
}

bool CNavigator::ButtonUp(unsigned button, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  const bool moving = mode_ == MouseMode::Move || mode_ == MouseMode::MoveDepth;
  const bool turning = mode_ == MouseMode::TurnModel || mode_ == MouseMode::TurnCamera;
  // Only the button counts, not the keys, so a drag begun with Control also ends after Control was
  // released.
  if ((button == kLeftButton && moving) || (button == kRightButton && turning)) {
    mode_ = MouseMode::None;
    modeState_ = 0;
    return true;
  }
  return false;
}

// ------------------------------------------------------------ print fit

PrintFit FitPrintImage(int pageWidth, int pageHeight, int controlWidth, int controlHeight) {
  PrintFit fit;
  // A control without area has no aspect to fit: no image.
  if (controlWidth <= 0 || controlHeight <= 0 || pageWidth <= 0 || pageHeight <= 0) return fit;
  const long long w = controlWidth, h = controlHeight, horz = pageWidth, vert = pageHeight;
  long long width, height;
  // Compares the two aspects by cross-multiplying, without fractions. For a page of 4000 x 6000
  // and a control of 400 x 300, 2400000 > 1200000, so the width limits and the image is 4000 x
  // 3000.
  if (vert * w > horz * h) {
    width = horz;
    height = horz * h / w;
  } else {
    height = vert;
    width = vert * w / h;
  }
  // 4000 x 3000 needs 36000000 bytes and is halved once to 2000 x 1500 with a scale of 0.5. Both
  // sides are halved together to keep the aspect.
  while (width * height * 3 > kMaxPrintBytes) {
    width /= 2;
    height /= 2;
    fit.scale /= 2;
  }
  fit.width = static_cast<int>(width);
  fit.height = static_cast<int>(height);
  fit.dibWidth = fit.width / 4 * 4;
  return fit;
}

std::pair<int, int> PrintDestination(int pageWidth, int pageHeight, int imageWidth,
                                     int imageHeight) {
  if (imageWidth <= 0 || imageHeight <= 0) return {0, 0};
  const long long horz = pageWidth, vert = pageHeight, w = imageWidth, h = imageHeight;
  // Tries the full page width first. On a page of 2000 x 1000 an image of 400 x 300 would be 1500
  // high, so the full height is used and the width becomes 1333.
  long long destW = horz, destH = h * horz / w;
  if (destH > vert) {
    destW = w * vert / h;
    destH = vert;
  }
  return {static_cast<int>(destW), static_cast<int>(destH)};
}

}  // namespace stereon
