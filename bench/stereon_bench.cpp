// The 3D view's frame: DrawScene and glFinish into a 640 x 480 off-screen
// framebuffer with Mesa's software renderer.
//
// BM_Frame/N: a wall of two components with N textured layers each (1, 10,
// 50). Counter "ratio" = frame time / the frame time of an empty scene
// measured alongside (target for 10 layers: at most 4); counter
// "reads_after_first" = texture files read after the first frame (target
// 0: textures are made once per context).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QtGui/QImage>

#include <chrono>
#include <filesystem>

#include "CStereonView.h"
#include "SceneRenderer.h"
#include "hmqt/Bmp.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

const std::string& TextureFolder() {
  static const std::string folder = [] {
    const std::string dir = (std::filesystem::temp_directory_path() / "stereon-bench").string();
    std::filesystem::create_directories(dir);
    for (int t = 0; t < 2; ++t) {
      QImage image(64, 64, QImage::Format_RGB32);
      image.fill(t == 0 ? 0xFFC08040 : 0xFF4080C0);
      hmqt::WriteBmp(image, dir + "/t" + std::to_string(t) + ".bmp");
    }
    return dir;
  }();
  return folder;
}

stereon::StereonScene Wall(int layers) {
  stereon::StereonScene scene;
  for (int t = 0; t < 2; ++t)
    scene.tables.textures[static_cast<std::size_t>(t)] = TextureFolder() + "/t" + std::to_string(t) + ".bmp";
  for (long c = 0; c < 2 && layers > 0; ++c) {
    stereon::CComponent component(0.5);
    for (long l = 0; l < layers; ++l)
      component.SetLayer(l, stereon::CLayer{l == layers / 2, 0.4 / layers, (l + c) % 2});
    scene.tables.components.emplace(c, component);
  }
  stereon::SetFixedView(scene.view, stereon::kInclinedView, scene.tables, scene.props);
  return scene;
}

double FrameSeconds(const stereon::StereonScene& scene, stereon::RenderTarget& target,
                    const stereon::CStereonLog& log, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    stereon::DrawScene(scene, target, log);
    glFinish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_Frame(benchmark::State& state) {
  stereon::OffscreenFrame surface(kWidth, kHeight);
  if (!surface.ok()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const stereon::CStereonLog log(&surface);
  stereon::SetupOpenGLProperties({}, log);
  stereon::SetProjection(kWidth, kHeight);
  const stereon::StereonScene wall = Wall(static_cast<int>(state.range(0)));
  const stereon::StereonScene empty = Wall(0);
  stereon::RenderTarget target;
  stereon::DrawScene(wall, target, log);  // the first frame reads the textures
  glFinish();
  const long readsBefore = stereon::TextureFileReads();
  double wallTime = 0, emptyTime = 0;
  for (auto _ : state) {
    wallTime += FrameSeconds(wall, target, log, 10);
    emptyTime += FrameSeconds(empty, target, log, 10);
  }
  state.counters["ratio"] = emptyTime > 0 ? wallTime / emptyTime : 0;
  state.counters["reads_after_first"] = static_cast<double>(stereon::TextureFileReads() - readsBefore);
  target.DeleteTextures();
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
