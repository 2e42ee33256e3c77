// Reading a generated 50 MB document through CXmlHandler objects against a
// bare expat parse of the same file with empty callbacks, and writing it
// through the tree builder against writing the same bytes with one
// ofstream. Ratios are reported as counters (target: at most 2, except
// write_ratio):
//   read_ratio        building the whole object tree / bare expat
//   read_ratio_reuse  the same handlers and values, one wall object reused
//                     for every wall (the reader's own cost without the
//                     model's allocations) / bare expat
//   write_ratio_sync  WriteDataFile (temporary file, fsync, rename) / one
//                     ofstream writing the same bytes, followed by an fsync
//                     of the file
//   write_ratio       the same / the ofstream alone (reported only: the
//                     save's fsync waits for the disk, which the baseline
//                     never does, so the figure follows the disk's flush
//                     time, not the writer; as save_ratio_nosync in
//                     quadrel_project_bench)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BareExpat.h"
#include "corelet/CXmlBool.h"
#include "corelet/CXmlDateTime.h"
#include "corelet/CXmlDouble.h"
#include "corelet/CXmlInteger.h"
#include "corelet/CXmlString.h"
#include "corelet/CXmlTreeBuilder.h"

namespace {

using namespace zel;
using Clock = std::chrono::steady_clock;

// The literal holds eight tabs and write takes the first depth of them, so depth must stay between
// 0 and 8. A layer is written two levels below its project, and its values one level deeper still.
void indent(std::ostream& out, int depth) { out.write("\t\t\t\t\t\t\t\t", depth); }

// Id has no element of its own: Wall fills it from the ID attribute before handing the layer to
// the parser. The other fields are handlers themselves and take their own element's content.
struct Layer : CXmlHandler {
  CXmlString Id;
  CXmlString Name;
  CXmlDouble Thickness{0.0};
  CXmlDouble Conductivity{0.0};
  CXmlInteger Position{0};

  // Returns the handler that takes over the child element. An unmatched tag gets the shared
  // gSwallowTagSet, so an unknown element touches none of the fields.
  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "THICKNESS") return &Thickness;
    if (tag == "CONDUCTIVITY") return &Conductivity;
    if (tag == "POSITION") return &Position;
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    indent(out, depth);
    out << '<' << tag << " ID=\"" << escape(Id.get()) << "\">\n";
    // The chain stops at the first value that cannot be written, and the closing tag is then left
    // out.
    if (!Name.streamElement(out, "NAME", depth + 1) || !Thickness.streamElement(out, "THICKNESS", depth + 1) ||
        !Conductivity.streamElement(out, "CONDUCTIVITY", depth + 1) ||
        !Position.streamElement(out, "POSITION", depth + 1))
      return false;
    indent(out, depth);
    out << "</" << tag << ">\n";
    // The << and write calls above report nothing themselves; the stream keeps their failure
    // state, which is turned into the result here.
    return bool(out);
  }
};

struct Wall : CXmlHandler {
  CXmlString Id;
  CXmlString Name;
  CXmlString Description;
  CXmlDouble Area{0.0};
  CXmlInteger Orientation{0};
  CXmlBool External{false};
  CXmlDateTime Changed;
  // Held by pointer, so the Layer address handed out by startElement stays valid when the vector
  // grows.
  std::vector<std::unique_ptr<Layer>> Layers;
  // Reuse mode: layers already held are taken again, in order.
  bool reuse = false;
  // Index of the next layer to take. Project sets it to 0 at each wall read into its scratch
  // object.
  std::size_t cursor = 0;

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    if (tag == "DESCRIPTION") return &Description;
    if (tag == "AREA") return &Area;
    if (tag == "ORIENTATION") return &Orientation;
    if (tag == "EXTERNAL") return &External;
    if (tag == "CHANGED") return &Changed;
    if (tag == "LAYER") {
      // The first wall read in reuse mode finds no layers and allocates them below. With four
      // layers per wall, later walls take indices 0 to 3 again and allocate none. A reused layer
      // keeps its old values until its elements overwrite them, which works because every
      // generated layer carries the same four.
      if (reuse && cursor < Layers.size()) {
        Layer* layer = Layers[cursor++].get();
        layer->Id = getAttribute("ID", e);
        return layer;
      }
      Layers.push_back(std::make_unique<Layer>());
      // Keeps the cursor past the layer just added; otherwise the next LAYER of the same wall
      // would take that one again in reuse mode.
      ++cursor;
      Layers.back()->Id = getAttribute("ID", e);
      return Layers.back().get();
    }
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    indent(out, depth);
    out << '<' << tag << " ID=\"" << escape(Id.get()) << "\">\n";
    if (!Name.streamElement(out, "NAME", depth + 1) || !Description.streamElement(out, "DESCRIPTION", depth + 1) ||
        !Area.streamElement(out, "AREA", depth + 1) || !Orientation.streamElement(out, "ORIENTATION", depth + 1) ||
        !External.streamElement(out, "EXTERNAL", depth + 1) || !Changed.streamElement(out, "CHANGED", depth + 1))
      return false;
    for (auto& layer : Layers)
      if (!layer->streamElement(out, "LAYER", depth + 1)) return false;
    indent(out, depth);
    out << "</" << tag << ">\n";
    return bool(out);
  }
};

struct Project : CXmlHandler {
  CXmlString Name;
  std::vector<std::unique_ptr<Wall>> Walls;
  // Reuse mode: every wall is read into this one object.
  std::unique_ptr<Wall> scratch;
  // Counts walls in both modes, since Walls stays empty when scratch is set and its size could not
  // show a lost wall.
  std::size_t wallsRead = 0;

  CXmlHandler* startElement(const StartElementEvent& e) override {
    const std::string& tag = getString(e);
    if (tag == "NAME") return &Name;
    // A non-null scratch selects reuse mode, so this test has to come before the plain WALL case.
    if (tag == "WALL" && scratch) {
      ++wallsRead;
      scratch->cursor = 0;
      scratch->Id = getAttribute("ID", e);
      return scratch.get();
    }
    if (tag == "WALL") {
      ++wallsRead;
      Walls.push_back(std::make_unique<Wall>());
      Walls.back()->Id = getAttribute("ID", e);
      return Walls.back().get();
    }
    return gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    indent(out, depth);
    out << '<' << tag << ">\n";
    if (!Name.streamElement(out, "NAME", depth + 1)) return false;
    for (auto& wall : Walls)
      if (!wall->streamElement(out, "WALL", depth + 1)) return false;
    indent(out, depth);
    out << "</" << tag << ">\n";
    return bool(out);
  }
};

// Values derive from i, so walls differ yet each run generates the same model. The texts contain
// &, < and > as well as UTF-8 letters, so escaping is part of the measured work.
void addWall(Project& p, int i) {
  auto wall = std::make_unique<Wall>();
  wall->Id = "{3F2504E0-4F89-11D3-9A0C-" + std::to_string(1000000000 + i) + "}";
  // The literals are split because a hex escape takes every hex digit that follows: unsplit, the e
  // of "enwand" and the d after \xBC would be read into the escape.
  wall->Name = "Au\xC3\x9F" "enwand " + std::to_string(i) + " S\xC3\xBC" "d & West";
  wall->Description = "Mauerwerk <24 cm> mit W\xC3\xA4rmed\xC3\xA4mmverbundsystem";
  wall->Area = 12.5 + i / 7.0;
  wall->Orientation = i % 360;
  wall->External = i % 2 == 0;
  wall->Changed = CDateTime(39413.5 + i / 1000.0);
  for (int l = 0; l < 4; ++l) {
    auto layer = std::make_unique<Layer>();
    layer->Id = "L" + std::to_string(i) + "-" + std::to_string(l);
    layer->Name = l % 2 ? "Kalkzementputz" : "Polystyrol-Hartschaum";
    // For example, i = 1000 and l = 1 give 0.02 + 0.0001 = 0.0201.
    layer->Thickness = 0.01 * (l + 1) + i * 1e-7;
    layer->Conductivity = 0.035 + l / 3.0;
    layer->Position = l;
    wall->Layers.push_back(std::move(layer));
  }
  p.Walls.push_back(std::move(wall));
}

// The generated document: the model, its file and its bytes.
struct Fixture {
  std::string dir;
  std::string path;
  std::string bytes;
  Project project;

  // Runs outside any benchmark loop and has no state to report through, so a failed step aborts
  // the process.
  Fixture() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corelet_xml_bench.XXXXXX";
    // mkdtemp replaces the X characters in place, which is why pattern is a mutable string;
    // afterwards it holds the real directory name.
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    path = dir + "/project.vep";
    project.Name = "Benchmark";
    constexpr std::size_t kTarget = 50u << 20;
    int i = 0;
    // Grow the model until its document holds 50 MB.
    for (int batch = 1000;; batch *= 2) {
      for (int k = 0; k < batch; ++k) addWall(project, i++);
      if (!CXmlTreeBuilder(&project, "2.1").WriteDataString(bytes, "PROJECT")) std::abort();
      if (bytes.size() >= kTarget) break;
      const std::size_t perWall = bytes.size() / static_cast<std::size_t>(i);
      // Stops doubling when the next batch would overshoot. At 1500 bytes a wall, totals of 1000,
      // 3000, 7000 and 15000 walls pass; at 31000 the next batch would make 63000, about 94
      // million bytes against 52,428,800, so the rest is topped up by estimate.
      if (perWall * (i + 2 * batch) > kTarget) {
        while (bytes.size() < kTarget) {
          // At 31000 walls of 1500 bytes, 5,928,800 bytes are missing: 3952 walls after
          // truncation, plus one. The added one guarantees progress on every pass; the loop
          // repeats if the average proves too high.
          const int more = static_cast<int>((kTarget - bytes.size()) / perWall) + 1;
          for (int k = 0; k < more; ++k) addWall(project, i++);
          if (!CXmlTreeBuilder(&project, "2.1").WriteDataString(bytes, "PROJECT")) std::abort();
        }
        break;
      }
    }
    if (!CXmlTreeBuilder(&project, "2.1").WriteDataFile(path, "PROJECT")) std::abort();
  }
  // Also removes the files that the write benchmark puts into the same directory.
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// Built on the first call and shared by both benchmarks. Each calls it before its timing loop, so
// generating the document is not measured.
Fixture& fixture() {
  static Fixture f;
  return f;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_ReadHandlersVsBareExpat(benchmark::State& state) {
  Fixture& f = fixture();
  Project reused;
  // Lives outside the loop, so only the first iteration pays for allocating the scratch wall's
  // layers.
  reused.scratch = std::make_unique<Wall>();
  reused.scratch->reuse = true;
  double tree = 0, reuse = 0, base = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bench::BareExpatParse(f.path)) state.SkipWithError("bare expat failed");
    const auto t1 = Clock::now();
    {
      Project read;
      if (!CXmlTreeBuilder(&read, "1.0").ReadDataFile(f.path)) state.SkipWithError("read failed");
      if (read.Walls.size() != f.project.Walls.size()) state.SkipWithError("walls lost");
      // The clock is read before read goes out of scope, and t2 is taken after it, so freeing the
      // tree counts towards neither figure.
      tree += seconds(t1, Clock::now());
    }
    const auto t2 = Clock::now();
    // reused survives from one iteration to the next, so its count must restart or the comparison
    // below would fail on the second pass.
    reused.wallsRead = 0;
    if (!CXmlTreeBuilder(&reused, "1.0").ReadDataFile(f.path)) state.SkipWithError("read failed");
    if (reused.wallsRead != f.project.Walls.size()) state.SkipWithError("walls lost");
    reuse += seconds(t2, Clock::now());
    base += seconds(t0, t1);
  }
  state.counters["read_ratio"] = tree / base;
  state.counters["read_ratio_reuse"] = reuse / base;
  state.counters["MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
}

void BM_WriteBuilderVsOfstream(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string target = f.dir + "/written.vep";
  const std::string plain = f.dir + "/plain.vep";
  double ours = 0, base = 0, sync = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::ofstream out(plain, std::ios::binary | std::ios::trunc);
      out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
      // Closing pushes out the stream's buffer within the timed span, and lets the check below see
      // a failure of that last write.
      out.close();
      if (!out) state.SkipWithError("ofstream failed");
    }
    const auto t1 = Clock::now();
    {
      // ofstream offers no portable access to its descriptor, so the file is opened again for the
      // fsync. The step is timed apart from the write, giving one baseline with it and one
      // without.
      const int fd = ::open(plain.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("fsync failed");
      if (fd >= 0) ::close(fd);
    }
    const auto t2 = Clock::now();
    if (!CXmlTreeBuilder(&f.project, "2.1").WriteDataFile(target, "PROJECT")) state.SkipWithError("write failed");
    const auto t3 = Clock::now();
    base += seconds(t0, t1);
    sync += seconds(t1, t2);
    ours += seconds(t2, t3);
  }
  state.counters["write_ratio"] = ours / base;
  state.counters["write_ratio_sync"] = ours / (base + sync);
  state.counters["MB"] = static_cast<double>(f.bytes.size()) / (1 << 20);
}

}  // namespace

// The fixed count keeps the library from choosing the number of passes itself; the ratios come
// from times summed over all five.
BENCHMARK(BM_ReadHandlersVsBareExpat)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteBuilderVsOfstream)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
