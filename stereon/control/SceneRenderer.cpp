#include "SceneRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QtGui/QSurfaceFormat>

#include <atomic>
#include <cmath>
#include <utility>
#include <fstream>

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

void Vertex(double x, double y, double z, double s, double t) {
  glTexCoord2d(s, t);
  glVertex3d(x, y, z);
}

// Whether the face through point with the outward normal n turns towards
// the eye (all in model coordinates); an edge-on face counts as turned
// towards it.
bool FacesEye(const Point3D& eye, const Point3D& point, double nx, double ny, double nz) {
  return nx * (eye.x - point.x) + ny * (eye.y - point.y) + nz * (eye.z - point.z) >= 0;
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
// fits; then a face turned away from the eye lies behind the box's own
// faces that turn towards it, always covered by them in the depth test,
// and is not sent at all. Software rasterizers pay for every covered
// pixel, and the faces turned away are about half of a wall's area.
void DrawLayerBox(const CLayerDispInfo& box, GLuint texture, bool highlightEdges, const Point3D& eye) {
  const Point3D& P = box.position;
  const Point3D& D = box.size;
  const double f = box.chamfer;
  const double x0 = P.x, x1 = P.x + D.x, y0 = P.y, y1 = P.y + D.y, zf = P.z, zb = P.z - D.z;
  const double Nx = Repeats(D.x), Ny = Repeats(D.y), Nz = Repeats(D.z), Nf = Repeats(f);
  const double e = D.y != 0 ? (D.y - f) / D.y : 0;
  const double h = D.z != 0 ? (D.z - f) / D.z : 0;
  const double fy = D.y != 0 ? f / D.y : 0;
  const double fz = D.z != 0 ? f / D.z : 0;
  const bool convex = D.x > 0 && D.y > 0 && D.z > 0 && f >= 0 && f <= D.y && f <= D.z;
  auto shown = [&](double px, double py, double pz, double nx, double ny, double nz) {
    return !convex || FacesEye(eye, {px, py, pz}, nx, ny, nz);
  };

  glPolygonOffset(1.0f, 2.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);

  if (shown(x0, y0, zb, 0, 0, -1)) {
    glBegin(GL_QUADS);  // back
    Vertex(x1, y0, zb, 0, 0);
    Vertex(x0, y0, zb, Nx, 0);
    Vertex(x0, y1, zb, Nx, Ny);
    Vertex(x1, y1, zb, 0, Ny);
    glEnd();
  }
  if (shown(x0, y1, zf, 0, 0, 1)) {
    glBegin(GL_QUADS);  // front
    Vertex(x0, y0 + f, zf, 0, -e * Ny);
    Vertex(x1, y0 + f, zf, Nx, -e * Ny);
    Vertex(x1, y1, zf, Nx, 0);
    Vertex(x0, y1, zf, 0, 0);
    glEnd();
  }
  if (shown(x0, y1, zf, 0, 1, 0)) {
    glBegin(GL_QUADS);  // top
    Vertex(x0, y1, zf, 0, 0);
    Vertex(x1, y1, zf, Nx, 0);
    Vertex(x1, y1, zb, Nx, Nz);
    Vertex(x0, y1, zb, 0, Nz);
    glEnd();
  }
  if (shown(x0, y0, zb, 0, -1, 0)) {
    glBegin(GL_QUADS);  // bottom
    Vertex(x0, y0, zb, 0, 0);
    Vertex(x1, y0, zb, Nx, 0);
    Vertex(x1, y0, zf - f, Nx, h * Nz);
    Vertex(x0, y0, zf - f, 0, h * Nz);
    glEnd();
  }
  // The side faces' corners (y, z) with their texture coordinates; the
  // edge loops run through the same corners.
  struct Corner {
    double y, z, s, t;
  };
  const Corner left[5] = {{y0, zb, 0, 0},
                          {y0, zf - f, Nz - fz * Nz, 0},
                          {y0 + f, zf, Nz, fy * Ny},
                          {y1, zf, Nz, Ny},
                          {y1, zb, 0, Ny}};
  const Corner right[5] = {{y0 + f, zf, 0, fy * Ny},
                           {y0, zf - f, fz * Nz, 0},
                           {y0, zb, Nz, 0},
                           {y1, zb, Nz, Ny},
                           {y1, zf, 0, Ny}};
  const std::pair<double, const Corner*> sides[] = {{x0, left}, {x1, right}};
  for (const auto& [x, corners] : sides) {
    if (!shown(x, y0, zb, x == x0 ? -1 : 1, 0, 0)) continue;
    glBegin(GL_POLYGON);
    for (int i = 0; i < 5; ++i) Vertex(x, corners[i].y, corners[i].z, corners[i].s, corners[i].t);
    glEnd();
  }
  if (shown(x0, y0, zf - f, 0, -1, 1)) {
    glBegin(GL_QUADS);  // chamfer
    Vertex(x0, y0, zf - f, 0, 0);
    Vertex(x1, y0, zf - f, Nx, 0);
    Vertex(x1, y0 + f, zf, Nx, Nf);
    Vertex(x0, y0 + f, zf, 0, Nf);
    glEnd();
  }

  glDisable(GL_TEXTURE_2D);
  glPolygonOffset(0.0f, 0.0f);

  if (!highlightEdges) return;
  glColor3f(0, 0, 0);
  glLineWidth(1.0f);
  for (const auto& [x, corners] : sides) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 5; ++i) glVertex3d(x, corners[i].y, corners[i].z);
    glEnd();
  }
  const double joins[][2] = {{y0, zf - f}, {y0 + f, zf}, {y1, zf}, {y1, zb}, {y0, zb}};
  glBegin(GL_LINES);
  for (const auto& j : joins) {
    glVertex3d(x0, j[0], j[1]);
    glVertex3d(x1, j[0], j[1]);
  }
  glEnd();
  glColor3f(1, 1, 1);
  glLineWidth(1.0f);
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

void DrawScene(const StereonScene& scene, RenderTarget& target, const CStereonLog& log) {
  const BoxList boxes = BuildDisplayList(scene.tables, scene.props);
  const ViewState& v = scene.view;

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotated(v.CameraAngles.z, 0, 0, 1);
  glRotated(v.CameraAngles.y, 0, 1, 0);
  glRotated(v.CameraAngles.x, 1, 0, 0);
  glTranslated(-v.CameraPosition.x, -v.CameraPosition.y, -v.CameraPosition.z);
  if (scene.props.GlobalCoordinateSystem) {
    glLineWidth(0.25f);
    DrawAxes(0);
  }
  glTranslated(v.ModelTranslation.x, v.ModelTranslation.y, v.ModelTranslation.z);
  glRotated(v.ModelRotation.x, 1, 0, 0);
  glRotated(v.ModelRotation.y, 0, 1, 0);
  glRotated(v.ModelRotation.z, 0, 0, 1);
  if (scene.props.LocalCoordinateSystem) {
    glLineWidth(0.25f);
    DrawAxes(-0.5);
  }
  glColor3f(1, 1, 1);
  glLineWidth(1.0f);
  const Point3D eye = EyeInModel();
  for (const CLayerDispInfo& box : boxes) {
    const long id = box.layer.TextureID;
    // An id outside the table has no texture; it never indexes the table.
    // A texture is made on its first use in this context.
    GLuint handle = 0;
    if (!IsTextureId(id) || scene.tables.textures[static_cast<std::size_t>(id)].empty()) {
      log(4, "DrawScene() - Missing texture definition ID=%ld", id);
    } else {
      if (target.textures[static_cast<std::size_t>(id)] == 0)
        LoadTexture(id, scene.tables.textures[static_cast<std::size_t>(id)], target, log);
      handle = target.textures[static_cast<std::size_t>(id)];
    }
    DrawLayerBox(box, handle, scene.props.HighlightLayerEdges, eye);
  }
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
