// The frame leaves out what cannot be seen (faces turned away, faces and
// parts of faces lying against another layer, hidden edges) and draws the
// rest in batches. The picture must stay what drawing every face and every
// edge of every box shows: each case draws a wall both ways into an
// off-screen framebuffer under Xvfb with Mesa and compares the pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QtGui/QImage>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CStereonView.h"
#include "SceneRenderer.h"
#include "hmqt/Bmp.h"
#include "testsupport/Environment.h"

namespace {

using stereon::CLayerDispInfo;
using stereon::Point3D;

constexpr int kWidth = 320, kHeight = 240;

// Every face and every edge of a box, as the view drew them before it
// left anything out: the faces with their texture tiles of about half a
// scene unit, then the black edges.
double Repeats(double extent) {
  const double n = std::round(extent * 2);
  return n == 0 ? 1 : n;
}

void EveryFaceAndEdge(const CLayerDispInfo& box, GLuint texture, bool edges) {
  const Point3D& P = box.position;
  const Point3D& D = box.size;
  const double f = box.chamfer;
  const double x0 = P.x, x1 = P.x + D.x, y0 = P.y, y1 = P.y + D.y, zf = P.z, zb = P.z - D.z;
  const double Nx = Repeats(D.x), Ny = Repeats(D.y), Nz = Repeats(D.z), Nf = Repeats(f);
  const double e = D.y != 0 ? (D.y - f) / D.y : 0, h = D.z != 0 ? (D.z - f) / D.z : 0;
  const double fy = D.y != 0 ? f / D.y : 0, fz = D.z != 0 ? f / D.z : 0;
  struct V {
    double x, y, z, s, t;
  };
  const std::vector<std::vector<V>> faces = {
      {{x1, y0, zb, 0, 0}, {x0, y0, zb, Nx, 0}, {x0, y1, zb, Nx, Ny}, {x1, y1, zb, 0, Ny}},
      {{x0, y0 + f, zf, 0, -e * Ny}, {x1, y0 + f, zf, Nx, -e * Ny}, {x1, y1, zf, Nx, 0}, {x0, y1, zf, 0, 0}},
      {{x0, y1, zf, 0, 0}, {x1, y1, zf, Nx, 0}, {x1, y1, zb, Nx, Nz}, {x0, y1, zb, 0, Nz}},
      {{x0, y0, zb, 0, 0}, {x1, y0, zb, Nx, 0}, {x1, y0, zf - f, Nx, h * Nz}, {x0, y0, zf - f, 0, h * Nz}},
      {{x0, y0, zb, 0, 0},
       {x0, y0, zf - f, Nz - fz * Nz, 0},
       {x0, y0 + f, zf, Nz, fy * Ny},
       {x0, y1, zf, Nz, Ny},
       {x0, y1, zb, 0, Ny}},
      {{x1, y0 + f, zf, 0, fy * Ny},
       {x1, y0, zf - f, fz * Nz, 0},
       {x1, y0, zb, Nz, 0},
       {x1, y1, zb, Nz, Ny},
       {x1, y1, zf, 0, Ny}},
      {{x0, y0, zf - f, 0, 0}, {x1, y0, zf - f, Nx, 0}, {x1, y0 + f, zf, Nx, Nf}, {x0, y0 + f, zf, 0, Nf}},
  };
  glPolygonOffset(1.0f, 2.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (const auto& face : faces) {
    glBegin(GL_POLYGON);
    for (const V& v : face) {
      glTexCoord2d(v.s, v.t);
      glVertex3d(v.x, v.y, v.z);
    }
    glEnd();
  }
  glDisable(GL_TEXTURE_2D);
  glPolygonOffset(0.0f, 0.0f);
  if (!edges) return;
  glColor3f(0, 0, 0);
  for (double x : {x0, x1}) {
    glBegin(GL_LINE_LOOP);
    const double round[5][2] = {{y0, zb}, {y0, zf - f}, {y0 + f, zf}, {y1, zf}, {y1, zb}};
    for (const auto& c : round) glVertex3d(x, c[0], c[1]);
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
}

// The scene the slow way: the camera and model transform of a frame
// without coordinate axes, then every box.
void DrawEverything(const stereon::StereonScene& scene, const stereon::RenderTarget& target) {
  const stereon::ViewState& v = scene.view;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  stereon::ApplyCamera(v);
  stereon::ApplyModelTransform(v);
  glColor3f(1, 1, 1);
  for (const CLayerDispInfo& box : stereon::BuildDisplayList(scene.tables, scene.props)) {
    const long id = box.layer.TextureID;
    const GLuint texture = stereon::IsTextureId(id) ? target.textures[static_cast<std::size_t>(id)] : 0;
    EveryFaceAndEdge(box, texture, scene.props.HighlightLayerEdges);
  }
  glPopMatrix();
  glFinish();
}

// A wall of components; each layer (main, width, texture id).
struct LayerSpec {
  bool main;
  double width;
  long texture;
};
stereon::StereonScene Wall(const std::vector<std::vector<LayerSpec>>& components, const std::string& dir) {
  stereon::StereonScene scene;
  for (long t = 1; t <= 3; ++t) scene.tables.textures[static_cast<std::size_t>(t)] = dir + "/t" + std::to_string(t) + ".bmp";
  long id = 0;
  for (const auto& layers : components) {
    stereon::CComponent component(1.0 / static_cast<double>(components.size()));
    long l = 0;
    for (const LayerSpec& layer : layers) component.SetLayer(l++, stereon::CLayer{layer.main, layer.width, layer.texture});
    scene.tables.components.emplace(id++, component);
  }
  return scene;
}

// A checkered texture per id, so a wrong texture coordinate shows too.
void WriteTextures(const std::string& dir) {
  const unsigned colours[3][2] = {{0xFFC08040, 0xFF603010}, {0xFF4080C0, 0xFF102060}, {0xFF40C060, 0xFF105020}};
  for (int t = 0; t < 3; ++t) {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) image.setPixel(x, y, colours[t][(x / 4 + y / 4) % 2]);
    ASSERT_TRUE(hmqt::WriteBmp(image, dir + "/t" + std::to_string(t + 1) + ".bmp"));
  }
}

bool Near(const QColor& p, const QColor& q) {
  return std::abs(p.red() - q.red()) <= 48 && std::abs(p.green() - q.green()) <= 48 &&
         std::abs(p.blue() - q.blue()) <= 48;
}
bool Dark(const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }

// Which pixels of a match pixels of b nowhere within one pixel of them.
template <typename Match>
std::vector<bool> Unmatched(const QImage& a, const QImage& b, Match match) {
  std::vector<bool> unmatched(static_cast<std::size_t>(a.width() * a.height()));
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && match(p, b.pixelColor(u, v));
        }
      unmatched[static_cast<std::size_t>(y * a.width() + x)] = !found;
    }
  return unmatched;
}

// How two pictures differ: pixels in all, and pixels inside an area that
// differs (their four neighbours differ too). Where two faces meet at the
// same depth, which of them owns the pixels on the seam depends on the
// order they come in; a face left out that should show, or one drawn that
// should not, differs over an area.
struct Difference {
  int pixels = 0, inside = 0;
};
template <typename Match>
Difference Compare(const QImage& a, const QImage& b, Match match) {
  std::vector<bool> differs = Unmatched(a, b, match);
  const std::vector<bool> other = Unmatched(b, a, match);
  for (std::size_t i = 0; i < differs.size(); ++i) differs[i] = differs[i] || other[i];
  Difference d;
  const int w = a.width(), h = a.height();
  auto at = [&](int x, int y) { return differs[static_cast<std::size_t>(y * w + x)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!at(x, y)) continue;
      ++d.pixels;
      d.inside += x > 0 && y > 0 && x + 1 < w && y + 1 < h && at(x - 1, y) && at(x + 1, y) && at(x, y - 1) &&
                  at(x, y + 1);
    }
  return d;
}

int Count(const QImage& image, bool (*which)(const QColor&)) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += which(image.pixelColor(x, y));
  return count;
}

TEST(StereonFrame, ShowsWhatDrawingEveryFaceAndEdgeShows) {
  const std::string dir = testsupport::CurrentTestDir();
  WriteTextures(dir);
  stereon::OffscreenFrame surface(kWidth, kHeight);
  ASSERT_TRUE(surface.ok());
  const stereon::CStereonLog log(&surface);
  stereon::SetupOpenGLProperties({}, log);
  stereon::SetProjection(kWidth, kHeight);

  std::vector<LayerSpec> ten;
  for (int l = 0; l < 10; ++l) ten.push_back({l == 5, 0.04, 1 + l % 2});
  std::vector<LayerSpec> tenOther;
  for (int l = 0; l < 10; ++l) tenOther.push_back({l == 5, 0.04, 1 + (l + 1) % 2});
  const struct {
    const char* name;
    std::vector<std::vector<LayerSpec>> components;
  } walls[] = {
      {"ten layers in two components", {ten, tenOther}},
      // The main layer has one texture in all three components: one box
      // through the whole depth beside the separate boxes of the others.
      {"main layer through three components",
       {{{false, 0.05, 1}, {true, 0.25, 3}, {false, 0.02, 2}},
        {{false, 0.05, 2}, {true, 0.25, 3}, {false, 0.02, 1}},
        {{false, 0.1, 1}, {true, 0.25, 3}}}},
      // Components of different widths; a texture id without a file.
      {"uneven components", {{{false, 0.1, 1}, {true, 0.2, 2}, {false, 0.03, 1}}, {{true, 0.15, 7}, {false, 0.05, 2}}}},
  };
  const Point3D views[] = {stereon::kInclinedView, stereon::kFrontView, stereon::kBackView, stereon::kBottomView,
                           {-30, 40, 0}, {200, 30, 0}, {25, 150, 0}, {60, 80, 10}, {10, 270, 0}};
  for (const auto& wall : walls)
    for (const Point3D& view : views) {
      char what[120];
      std::snprintf(what, sizeof what, "%s, view %g/%g/%g", wall.name, view.x, view.y, view.z);
      // Both ways, without and with edges.
      QImage batched[2], everything[2];
      for (const bool edges : {false, true}) {
        // Edges without antialiasing: a line drawn twice (each layer draws
        // its own edges the slow way) then looks as one drawn once.
        if (edges) glDisable(GL_LINE_SMOOTH);
        stereon::StereonScene scene = Wall(wall.components, dir);
        scene.props.HighlightLayerEdges = edges;
        stereon::SetFixedView(scene.view, view, scene.tables, scene.props);
        stereon::RenderTarget target;
        stereon::DrawScene(scene, target, log);  // makes the textures
        glFinish();
        batched[edges] = surface.image();
        DrawEverything(scene, target);
        everything[edges] = surface.image();
        target.DeleteTextures();
        glEnable(GL_LINE_SMOOTH);
      }
      // The wall fills a good part of the picture (the background is white).
      const int drawn = kWidth * kHeight - Count(everything[0], [](const QColor& c) { return c == QColor(Qt::white); });
      EXPECT_GT(drawn, kWidth * kHeight / 50) << what;
      // The faces: the same picture but for seams.
      const Difference faces = Compare(everything[0], batched[0], Near);
      EXPECT_LE(faces.pixels, kWidth * kHeight / 400) << what << ": " << faces.pixels << " pixels differ";
      EXPECT_EQ(faces.inside, 0) << what;
      // The edges: the same dark pixels, give or take one.
      auto line = [](const QColor& p, const QColor& q) { return Dark(p) == Dark(q); };
      const Difference edges = Compare(everything[1], batched[1], line);
      EXPECT_GT(Count(everything[1], Dark), 500) << what;
      EXPECT_LE(edges.pixels, 4) << what << ": " << edges.pixels << " pixels differ";
    }
}

}  // namespace
