#include "SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QtGui/QSurfaceFormat>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <vector>

namespace stereon {

void RenderTarget::DeleteTextures() {
  for (unsigned& handle : textures) {
    if (handle != 0) glDeleteTextures(1, &handle);
    handle = 0;
  }
}

void ApplyBackColor(unsigned long color) {
  glClearColor(static_cast<GLfloat>(color & 0xFF) / 255.0f,
               static_cast<GLfloat>((color >> 8) & 0xFF) / 255.0f,
               static_cast<GLfloat>((color >> 16) & 0xFF) / 255.0f, 0.0f);
}

void SetupOpenGLProperties(const DisplayProperties& props, const CStereonLog& log) {
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  log(6, "SetupOpenGLProperties() - Smooth shading enabled");
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  log(6, "SetupOpenGLProperties() - Antialiasing enabled");
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  log(6, "SetupOpenGLProperties() - Blending enabled");
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  glPolygonMode(GL_FRONT, GL_FILL);
  glPolygonMode(GL_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DITHER);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  log(6, "SetupOpenGLProperties() - Texture quality high");
  glEnable(GL_POLYGON_OFFSET_FILL);
  glLineWidth(1.0f);
  glPointSize(1.0f);
  ApplyBackColor(props.BackColor);
}

void SetProjection(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, Aspect(width, height), kNearPlane, kFarPlane);
  glMatrixMode(GL_MODELVIEW);
}

namespace {
std::atomic<long> g_textureFileReads{0};
}  // namespace

long TextureFileReads() { return g_textureFileReads.load(); }

std::optional<RgbImage> LoadBMP(const std::string& fileName, const CStereonLog& log) {
  ++g_textureFileReads;
  if (!std::ifstream(fileName, std::ios::binary)) {
    log(3, "LoadBMP(): no read access to file '%s'", fileName.c_str());
    return std::nullopt;
  }
  std::optional<RgbImage> image = CBmpReader::ReadFile(fileName);
  if (!image) log(3, "LoadBMP(): loading of file '%s' failed", fileName.c_str());
  return image;
}

namespace {

// A texture from the file of its id, with repeat and mipmaps.
void LoadTexture(long id, const std::string& fileName, RenderTarget& target,
                 const CStereonLog& log) {
  std::optional<RgbImage> image = LoadBMP(fileName, log);
  if (!image) return;
  GLuint handle = 0;
  glGenTextures(1, &handle);
  if (handle == 0) return;
  target.textures[static_cast<std::size_t>(id)] = handle;
  glBindTexture(GL_TEXTURE_2D, handle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The reader's rows have no padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE,
                    image->rgb.data());
}

// Tiles of about half a scene unit: a count of 0 becomes 1.
double Repeats(double extent) {
  const double n = std::round(extent * 2);
  return n == 0 ? 1 : n;
}

// How a frame is sent. Mesa's software renderer, which users without a
// graphics driver get, pays for every draw call, every state change and
// every pixel it rasterizes, so a frame
//  - leaves out the faces that turn away from the eye and the parts of
//    faces that lie against another box (a layer's side against the next
//    layer's side),
//  - sends the remaining faces nearest box first (covered pixels then fail
//    the depth test before they are textured), one draw call per texture,
//  - sends each edge that can be seen once (edges on one straight line as
//    one line), in one draw call.
// The picture is the same as drawing every face and edge of every box:
// the faces are opaque and the edges all black.

// A corner of a face: position and texture coordinates.
struct FaceCorner {
  double x, y, z, s, t;
};

// A planar convex face. Faces on a plane x, y or z = coord have that axis
// (0, 1, 2), the chamfer has none (-1); outward is the sign of the face's
// normal along its axis.
struct BoxFace {
  int axis = -1;
  double coord = 0;
  int outward = 0;
  std::array<FaceCorner, 5> corners{};
  int count = 0;

  void Add(const FaceCorner& c) { corners[static_cast<std::size_t>(count++)] = c; }
  const FaceCorner& operator[](int i) const { return corners[static_cast<std::size_t>(i % count)]; }
};

double Along(const FaceCorner& c, int axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; }

constexpr double kSlack = 1e-9;  // scene units: far below a pixel

// Whether the corners of inner lie in the convex polygon outer, both on
// the same axis plane (compared in the two other coordinates).
bool FaceWithin(const BoxFace& inner, const BoxFace& outer) {
  const int u = (outer.axis + 1) % 3, v = (outer.axis + 2) % 3;
  double area = 0;
  for (int i = 0; i < outer.count; ++i)
    area += Along(outer[i], u) * Along(outer[i + 1], v) - Along(outer[i + 1], u) * Along(outer[i], v);
  if (area == 0) return false;
  const double turn = area > 0 ? 1 : -1;
  for (int k = 0; k < inner.count; ++k)
    for (int i = 0; i < outer.count; ++i) {
      const FaceCorner &a = outer[i], &b = outer[i + 1], &p = inner[k];
      const double cross = (Along(b, u) - Along(a, u)) * (Along(p, v) - Along(a, v)) -
                           (Along(b, v) - Along(a, v)) * (Along(p, u) - Along(a, u));
      if (cross * turn < -kSlack) return false;
    }
  return true;
}

// The bounds of a face on an axis plane in the two other coordinates.
void Bounds(const BoxFace& face, double low[2], double high[2]) {
  for (int k = 0; k < 2; ++k) {
    const int along = (face.axis + 1 + k) % 3;
    low[k] = high[k] = Along(face[0], along);
    for (int i = 1; i < face.count; ++i) {
      low[k] = std::min(low[k], Along(face[i], along));
      high[k] = std::max(high[k], Along(face[i], along));
    }
  }
}

// Whether the face through point with the outward normal n turns towards
// the eye (all in model coordinates); an edge-on face counts as turned
// towards it.
bool FacesEye(const Point3D& eye, const FaceCorner& point, const Point3D& n) {
  return n.x * (eye.x - point.x) + n.y * (eye.y - point.y) + n.z * (eye.z - point.z) >= 0;
}

// The eye in model coordinates: the origin of eye space taken back through
// the current model-view matrix (rotations and translations only).
Point3D EyeInModel() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // Column-major: the rotation R in m[0..2], m[4..6], m[8..10], the
  // translation t in m[12..14]; the eye is -R^T t.
  return {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]), -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
          -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
}

// A box is a convex prism when its extents are positive and the chamfer
// fits; only then do its faces cover one another.
bool IsConvex(const CLayerDispInfo& box) {
  const Point3D& D = box.size;
  return D.x > 0 && D.y > 0 && D.z > 0 && box.chamfer >= 0 && box.chamfer <= D.y && box.chamfer <= D.z;
}

// Whether two boxes have the same section across x (height and depth).
bool SameSection(const CLayerDispInfo& a, const CLayerDispInfo& b) {
  return std::fabs(a.position.y - b.position.y) < kSlack && std::fabs(a.size.y - b.size.y) < kSlack &&
         std::fabs(a.position.z - b.position.z) < kSlack && std::fabs(a.size.z - b.size.z) < kSlack;
}

// The point (y, z) on the left or right side of a box with its texture
// coordinates: tiles of about half a scene unit, s across the depth (from
// the back on the left, from the front on the right), t up the height.
FaceCorner SidePoint(const CLayerDispInfo& box, bool right, double y, double z) {
  const Point3D& P = box.position;
  const Point3D& D = box.size;
  const double s = D.z != 0 ? (right ? P.z - z : z - (P.z - D.z)) / D.z * Repeats(D.z) : 0;
  const double t = D.y != 0 ? (y - P.y) / D.y * Repeats(D.y) : 0;
  return {right ? P.x + D.x : P.x, y, z, s, t};
}

// The seven faces of a box, each with its texture coordinates, and the
// fifteen edges, each with the two faces that meet there.
enum FaceIndex { kBack, kFront, kTop, kBottom, kLeft, kRight, kChamfer, kFaceCount };
constexpr Point3D kOutward[kFaceCount] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0},
                                          {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}};
struct BoxEdge {
  Point3D a, b;
  FaceIndex one, other;
};
struct BoxShape {
  std::array<BoxFace, kFaceCount> faces;
  std::array<BoxEdge, 15> edges;
};

BoxShape ShapeOf(const CLayerDispInfo& box) {
  const Point3D& P = box.position;
  const Point3D& D = box.size;
  const double f = box.chamfer;
  const double x0 = P.x, x1 = P.x + D.x, y0 = P.y, y1 = P.y + D.y, zf = P.z, zb = P.z - D.z;
  const double Nx = Repeats(D.x), Ny = Repeats(D.y), Nz = Repeats(D.z), Nf = Repeats(f);
  const double e = D.y != 0 ? (D.y - f) / D.y : 0;
  const double h = D.z != 0 ? (D.z - f) / D.z : 0;
  BoxShape shape;
  auto face = [&shape](FaceIndex i, int axis, double coord, std::initializer_list<FaceCorner> corners) {
    BoxFace& out = shape.faces[i];
    out.axis = axis;
    out.coord = coord;
    out.outward = static_cast<int>(axis == 0 ? kOutward[i].x : axis == 1 ? kOutward[i].y : kOutward[i].z);
    for (const FaceCorner& c : corners) out.Add(c);
  };
  face(kBack, 2, zb, {{x1, y0, zb, 0, 0}, {x0, y0, zb, Nx, 0}, {x0, y1, zb, Nx, Ny}, {x1, y1, zb, 0, Ny}});
  face(kFront, 2, zf,
       {{x0, y0 + f, zf, 0, -e * Ny}, {x1, y0 + f, zf, Nx, -e * Ny}, {x1, y1, zf, Nx, 0}, {x0, y1, zf, 0, 0}});
  face(kTop, 1, y1, {{x0, y1, zf, 0, 0}, {x1, y1, zf, Nx, 0}, {x1, y1, zb, Nx, Nz}, {x0, y1, zb, 0, Nz}});
  face(kBottom, 1, y0,
       {{x0, y0, zb, 0, 0}, {x1, y0, zb, Nx, 0}, {x1, y0, zf - f, Nx, h * Nz}, {x0, y0, zf - f, 0, h * Nz}});
  face(kChamfer, -1, 0,
       {{x0, y0, zf - f, 0, 0}, {x1, y0, zf - f, Nx, 0}, {x1, y0 + f, zf, Nx, Nf}, {x0, y0 + f, zf, 0, Nf}});
  // Round each side from (y0, zb) the faces met are bottom, chamfer,
  // front, top and back; along x through each corner of the round run
  // the edges between two of them.
  const double round[5][2] = {{y0, zb}, {y0, zf - f}, {y0 + f, zf}, {y1, zf}, {y1, zb}};
  const FaceIndex between[5] = {kBottom, kChamfer, kFront, kTop, kBack};
  face(kLeft, 0, x0, {});
  face(kRight, 0, x1, {});
  for (int i = 0; i < 5; ++i) {
    const double* a = round[i];
    const double* b = round[(i + 1) % 5];
    shape.faces[kLeft].Add(SidePoint(box, false, a[0], a[1]));
    shape.faces[kRight].Add(SidePoint(box, true, round[(7 - i) % 5][0], round[(7 - i) % 5][1]));
    shape.edges[static_cast<std::size_t>(3 * i)] = {{x0, a[0], a[1]}, {x0, b[0], b[1]}, kLeft, between[i]};
    shape.edges[static_cast<std::size_t>(3 * i + 1)] = {{x1, a[0], a[1]}, {x1, b[0], b[1]}, kRight, between[i]};
    shape.edges[static_cast<std::size_t>(3 * i + 2)] = {
        {x0, a[0], a[1]}, {x1, a[0], a[1]}, between[(i + 4) % 5], between[i]};
  }
  return shape;
}

// What a frame sends: the faces grouped by texture and the edge lines.
struct FrameBatch {
  struct TexturedVertex {
    GLfloat s, t, x, y, z;  // the layout of GL_T2F_V3F
  };
  struct Group {
    GLuint texture = 0;
    std::vector<TexturedVertex> triangles;
  };
  std::vector<Group> groups;
  std::vector<GLfloat> lines;  // x, y, z per vertex

  void AddFace(GLuint texture, const BoxFace& face) {
    std::vector<TexturedVertex>* out = nullptr;
    for (Group& g : groups)
      if (g.texture == texture) out = &g.triangles;
    if (out == nullptr) out = &groups.emplace_back(Group{texture, {}}).triangles;
    auto put = [out](const FaceCorner& c) {
      out->push_back({static_cast<GLfloat>(c.s), static_cast<GLfloat>(c.t), static_cast<GLfloat>(c.x),
                      static_cast<GLfloat>(c.y), static_cast<GLfloat>(c.z)});
    };
    // A fan from the first corner.
    for (int i = 1; i + 1 < face.count; ++i) {
      put(face[0]);
      put(face[i]);
      put(face[i + 1]);
    }
  }
  void AddLine(const Point3D& a, const Point3D& b) {
    for (double c : {a.x, a.y, a.z, b.x, b.y, b.z}) lines.push_back(static_cast<GLfloat>(c));
  }
};

// The edges to draw, each once. Edges on one straight line along an axis
// (where neighbouring layers meet, each box has its own piece of it) are
// drawn as one line over their union. Positions are compared on a grid far
// finer than a pixel.
class EdgeSet {
  static long long OnGrid(double c) {
    const double scaled = c * 1e7;
    // Far beyond any wall (or not a number): one value at either end.
    if (!(std::fabs(scaled) < 9e18)) return scaled > 0 ? LLONG_MAX : LLONG_MIN;
    return static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  }

 public:
  void Add(const Point3D& a, const Point3D& b) {
    const std::array<double, 3> pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
    std::array<long long, 3> qa{}, qb{};
    int differ = 0;
    std::size_t axis = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      qa[c] = OnGrid(pa[c]);
      qb[c] = OnGrid(pb[c]);
      if (qa[c] != qb[c]) ++differ, axis = c;
    }
    if (differ == 0) return;  // the chamfer's edges of a box without one
    if (differ == 1) {
      const std::size_t u = (axis + 1) % 3, v = (axis + 2) % 3;
      spans_.push_back({{static_cast<long long>(axis), qa[u], qa[v]},
                        std::min(pa[axis], pb[axis]),
                        std::max(pa[axis], pb[axis]),
                        pa[u],
                        pa[v]});
      return;
    }
    Slanted line{{qa[0], qa[1], qa[2], qb[0], qb[1], qb[2]}, a, b};
    if (qb < qa) std::rotate(line.key.begin(), line.key.begin() + 3, line.key.end());
    slanted_.push_back(line);
  }

  void SendTo(FrameBatch& batch) {
    std::sort(slanted_.begin(), slanted_.end(), [](const Slanted& l, const Slanted& r) { return l.key < r.key; });
    for (std::size_t i = 0; i < slanted_.size(); ++i)
      if (i == 0 || slanted_[i].key != slanted_[i - 1].key) batch.AddLine(slanted_[i].a, slanted_[i].b);
    std::sort(spans_.begin(), spans_.end(), [](const Span& l, const Span& r) {
      return l.line != r.line ? l.line < r.line : l.from < r.from;
    });
    for (std::size_t i = 0; i < spans_.size();) {
      Span run = spans_[i];
      for (++i; i < spans_.size() && spans_[i].line == run.line && spans_[i].from <= run.to + kSlack; ++i)
        run.to = std::max(run.to, spans_[i].to);
      batch.AddLine(run.At(run.from), run.At(run.to));
    }
  }

 private:
  struct Span {
    std::array<long long, 3> line;  // axis, then the two other coordinates on the grid
    double from, to, u, v;
    Point3D At(double along) const {
      std::array<double, 3> p{};
      const auto axis = static_cast<std::size_t>(line[0]);
      p[axis] = along;
      p[(axis + 1) % 3] = u;
      p[(axis + 2) % 3] = v;
      return {p[0], p[1], p[2]};
    }
  };
  struct Slanted {
    std::array<long long, 6> key;
    Point3D a, b;
  };
  std::vector<Span> spans_;
  std::vector<Slanted> slanted_;
};

// The faces of all boxes that can be seen, nearest box first, and (with
// edges) the edges that can be seen. textures[i] is box i's texture
// handle (0 for none).
FrameBatch BatchOf(const BoxList& boxes, const std::vector<GLuint>& textures, bool edges, const Point3D& eye) {
  std::vector<std::size_t> order(boxes.size());
  std::vector<double> distance(boxes.size());
  std::vector<BoxShape> shapes;
  shapes.reserve(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const CLayerDispInfo& b = boxes[i];
    const double dx = b.position.x + b.size.x / 2 - eye.x, dy = b.position.y + b.size.y / 2 - eye.y,
                 dz = b.position.z - b.size.z / 2 - eye.z;
    order[i] = i;
    distance[i] = dx * dx + dy * dy + dz * dz;
    shapes.push_back(ShapeOf(b));
  }
  std::stable_sort(order.begin(), order.end(),
                   [&distance](std::size_t a, std::size_t b) { return distance[a] < distance[b]; });

  // The faces of convex boxes on the axis planes, by plane and side.
  struct PlaneFace {
    int axis, outward;
    double coord;
    std::size_t box;
    FaceIndex face;
    double low[2], high[2];  // the bounds in the plane's two other coordinates
  };
  std::vector<PlaneFace> planes;
  planes.reserve(boxes.size() * 6);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!IsConvex(boxes[i])) continue;
    for (int f = 0; f < kChamfer; ++f) {
      const BoxFace& face = shapes[i].faces[static_cast<std::size_t>(f)];
      PlaneFace& entry = planes.emplace_back(PlaneFace{face.axis, face.outward, face.coord, i, static_cast<FaceIndex>(f), {}, {}});
      Bounds(face, entry.low, entry.high);
    }
  }
  auto before = [](const PlaneFace& a, const PlaneFace& b) {
    return a.axis != b.axis ? a.axis < b.axis : a.outward != b.outward ? a.outward < b.outward : a.coord < b.coord;
  };
  std::sort(planes.begin(), planes.end(), before);

  // What other boxes leave open of face f of box i: nothing when it lies
  // within a face of a convex box that touches it from outside (every ray
  // to it passes through that box first); the strip between the two
  // chamfers when the box lying against a side has the same section and a
  // larger chamfer; else the whole face.
  auto openPart = [&](std::size_t i, FaceIndex f, BoxFace& part) {
    const BoxFace& face = shapes[i].faces[f];
    part = face;
    if (face.axis < 0 || !IsConvex(boxes[i])) return true;
    const CLayerDispInfo* stepped = nullptr;
    double low[2], high[2];
    Bounds(face, low, high);
    for (auto it = std::lower_bound(planes.begin(), planes.end(),
                                    PlaneFace{face.axis, -face.outward, face.coord - kSlack, 0, kBack, {}, {}},
                                    before);
         it != planes.end() && it->axis == face.axis && it->outward == -face.outward &&
         it->coord <= face.coord + kSlack;
         ++it) {
      if (it->box == i || low[0] < it->low[0] - kSlack || low[1] < it->low[1] - kSlack ||
          high[0] > it->high[0] + kSlack || high[1] > it->high[1] + kSlack)
        continue;
      if (FaceWithin(face, shapes[it->box].faces[it->face])) return false;
      const CLayerDispInfo& other = boxes[it->box];
      if (face.axis == 0 && SameSection(boxes[i], other) && other.chamfer > boxes[i].chamfer) stepped = &other;
    }
    if (stepped != nullptr) {
      const CLayerDispInfo& box = boxes[i];
      const double y0 = box.position.y, zf = box.position.z, mine = box.chamfer, theirs = stepped->chamfer;
      const bool right = f == kRight;
      part.count = 0;
      part.Add(SidePoint(box, right, y0, zf - theirs));
      part.Add(SidePoint(box, right, y0, zf - mine));
      if (mine > 0) part.Add(SidePoint(box, right, y0 + mine, zf));
      part.Add(SidePoint(box, right, y0 + theirs, zf));
    }
    return true;
  };

  FrameBatch batch;
  EdgeSet lines;
  for (const std::size_t i : order) {
    const BoxShape& shape = shapes[i];
    // A face turned away from the eye lies behind the box's own faces
    // that turn towards it (when the box is a convex prism).
    const bool convex = IsConvex(boxes[i]);
    std::array<bool, kFaceCount> seen{};
    for (std::size_t f = 0; f < kFaceCount; ++f) {
      if (convex && !FacesEye(eye, shape.faces[f][0], kOutward[f])) continue;
      BoxFace part;
      seen[f] = openPart(i, static_cast<FaceIndex>(f), part);
      if (seen[f]) batch.AddFace(textures[i], part);
    }
    // An edge between two faces that cannot be seen is covered: by the
    // box itself, or by the box its face lies against.
    if (edges)
      for (const BoxEdge& edge : shape.edges)
        if (seen[edge.one] || seen[edge.other]) lines.Add(edge.a, edge.b);
  }
  lines.SendTo(batch);
  return batch;
}

// The faces, offset behind the edges, one call per texture; then the
// edges in black. Leaves texturing off, no offset and the colour white.
void DrawBatch(const FrameBatch& batch) {
  glPolygonOffset(1.0f, 2.0f);
  glEnable(GL_TEXTURE_2D);

  for (const FrameBatch::Group& g : batch.groups) {
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glInterleavedArrays(GL_T2F_V3F, 0, g.triangles.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.triangles.size()));
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glPolygonOffset(0.0f, 0.0f);
  if (!batch.lines.empty()) {
    glColor3f(0, 0, 0);
    glLineWidth(1.0f);
    glVertexPointer(3, GL_FLOAT, 0, batch.lines.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(batch.lines.size() / 3));
    glColor3f(1, 1, 1);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Three axes with arrow heads from start to 0.5: x red, y green, z blue.
void DrawAxes(double s) {
  glBegin(GL_LINES);
  glColor3f(1, 0, 0);
  glVertex3d(s, 0, 0), glVertex3d(0.5, 0, 0);
  glVertex3d(0.5, 0, 0), glVertex3d(0.4, 0.02, 0);
  glVertex3d(0.5, 0, 0), glVertex3d(0.4, -0.02, 0);
  glColor3f(0, 1, 0);
  glVertex3d(0, s, 0), glVertex3d(0, 0.5, 0);
  glVertex3d(0, 0.5, 0), glVertex3d(-0.02, 0.4, 0);
  glVertex3d(0, 0.5, 0), glVertex3d(0.02, 0.4, 0);
  glColor3f(0, 0, 1);
  glVertex3d(0, 0, s), glVertex3d(0, 0, 0.5);
  glVertex3d(0, 0, 0.5), glVertex3d(-0.02, 0, 0.4);
  glVertex3d(0, 0, 0.5), glVertex3d(0.02, 0, 0.4);
  glEnd();
}

}  // namespace

void ApplyCamera(const ViewState& v) {
  glRotated(v.CameraAngles.z, 0, 0, 1);
  glRotated(v.CameraAngles.y, 0, 1, 0);
  glRotated(v.CameraAngles.x, 1, 0, 0);
  glTranslated(-v.CameraPosition.x, -v.CameraPosition.y, -v.CameraPosition.z);
}

void ApplyModelTransform(const ViewState& v) {
  glTranslated(v.ModelTranslation.x, v.ModelTranslation.y, v.ModelTranslation.z);
  glRotated(v.ModelRotation.x, 1, 0, 0);
  glRotated(v.ModelRotation.y, 0, 1, 0);
  glRotated(v.ModelRotation.z, 0, 0, 1);
}

void DrawScene(const StereonScene& scene, RenderTarget& target, const CStereonLog& log) {
  const BoxList boxes = BuildDisplayList(scene.tables, scene.props);
  const ViewState& v = scene.view;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  ApplyCamera(v);
  if (scene.props.GlobalCoordinateSystem) {
    glLineWidth(0.25f);
    DrawAxes(0);
  }
  ApplyModelTransform(v);
  if (scene.props.LocalCoordinateSystem) {
    glLineWidth(0.25f);
    DrawAxes(-0.5);
  }
  glColor3f(1, 1, 1);
  glLineWidth(1.0f);
  const Point3D eye = EyeInModel();
  std::vector<GLuint> textures(boxes.size(), 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const long id = boxes[i].layer.TextureID;
    // An id outside the table has no texture; it never indexes the table.
    // A texture is made on its first use in this context.
    if (!IsTextureId(id) || scene.tables.textures[static_cast<std::size_t>(id)].empty()) {
      log(4, "DrawScene() - Missing texture definition ID=%ld", id);
      continue;
    }
    if (target.textures[static_cast<std::size_t>(id)] == 0)
      LoadTexture(id, scene.tables.textures[static_cast<std::size_t>(id)], target, log);
    textures[i] = target.textures[static_cast<std::size_t>(id)];
  }
  DrawBatch(BatchOf(boxes, textures, scene.props.HighlightLayerEdges, eye));
  glPopMatrix();
  glFlush();
}

void DumpFormat(const QSurfaceFormat& format, bool window, const CStereonLog& log) {
  auto bits = [](int n) { return n < 0 ? 0 : n; };
  log(6, "       nSize = %d", 40);
  log(6, "    nVersion = %d", 1);
  std::string flags;
  flags += window ? " PFD_DRAW_TO_WINDOW" : " PFD_DRAW_TO_BITMAP";
  flags += " PFD_SUPPORT_OPENGL";
  if (format.swapBehavior() == QSurfaceFormat::DoubleBuffer) flags += " PFD_DOUBLEBUFFER";
  if (format.stereo()) flags += " PFD_STEREO";
  log(6, "     dwFlags =%s", flags.c_str());
  log(6, "  iPixelType = PFD_TYPE_RGBA");
  const int r = bits(format.redBufferSize()), g = bits(format.greenBufferSize()),
            b = bits(format.blueBufferSize()), a = bits(format.alphaBufferSize());
  log(6, "  cColorBits = %d", r + g + b + a);
  log(6, "  color bits = %d %d %d %d %d %d", r, 0, g, 0, b, 0);
  log(6, "  alpha bits = %d %d", a, 0);
  log(6, "  accum bits = %d %d %d %d %d", 0, 0, 0, 0, 0);
  log(6, "  depth bits = %d", bits(format.depthBufferSize()));
  log(6, "stencil bits = %d", bits(format.stencilBufferSize()));
  log(6, " aux buffers = %d", 0);
  log(6, "  layer type = %d", 0);
}

}  // namespace stereon
