#include "pages/ElementReport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "app/CVokDoc.h"
#include "layers/Usages.h"
#include "com/Bstr.h"
#include "com/Variant.h"
#include "hmqt/ControlHost.h"
#include "lamello.h"
#include "lamello/CDIN4108.h"
#include "lamello/CornerConditions.h"
#include "layers/CUValuesDlg.h"
#include "layers/DialogSupport.h"
#include "layers/DiffusionSettings.h"
#include "layers/LayerValues.h"
#include "layers/UValueCheck.h"
#include "layers/WallDiagram.h"
#include "pages/ElementView.h"
#include "pages/LayerPages.h"
#include "physics/CCalc6946.h"
#include "quadrel.h"
#include "reports/DispatchCall.h"
#include "guikit/CResizeDialog.h"

using guikit::CResizeDialog;
using physics::CCalc6946;
using physics::CCalc6946Item;

namespace merulin {

namespace {

double Real(const com::Variant& value) {
  com::Variant real;
  return SUCCEEDED(real.ChangeType(VT_R8, &value)) ? real.dblVal : 0.0;
}

double RealOf(IDispatch* object, const char* name) { return Real(disp::Get(object, name)); }
std::string TextOf(IDispatch* object, const char* name) { return disp::Text(disp::Get(object, name)); }

// The kind text of the configuration's interface: "wall", "roof",
// "ceiling", "" for any other.
std::string KindOf(IDispatch* element) {
  com::ComPtr<IDispatch> keep(element);
  com::ComPtr<IZelWallCfg> wall;
  com::ComPtr<IZelRoofCfg> roof;
  com::ComPtr<IZelSlabFloorCfg> slab;
  if (keep.As(wall) == S_OK) return "wall";
  if (keep.As(roof) == S_OK) return "roof";
  if (keep.As(slab) == S_OK) return "ceiling";
  return {};
}

// One row of a layer page as the page reads it from the model.
struct Row {
  std::string group, material;
  double d = 0, lambda = 0, sd = 0;
  long mue1 = 0, mue2 = 0, density = 0;
  int displayType = 0;
};
struct Section {
  std::string name;
  double share = 0;
  std::vector<Row> rows;
};

std::vector<Row> RowsOf(IDispatch* layers) {
  std::vector<Row> rows;
  const long count = disp::Int(disp::Get(layers, "Count"));
  for (long i = 0; i < count; ++i) {
    const auto layer = disp::GetObject(layers, "GetAt", {com::Variant(static_cast<LONG>(i))});
    const auto material = disp::GetObject(layer.get(), "Material");
    Row r;
    r.displayType = static_cast<int>(disp::Int(disp::Get(material.get(), "DisplayType")));
    r.group = TextOf(material.get(), "Type");
    if (r.group.empty()) r.group = CResizeDialog::GetDisplayTypeText(r.displayType).toStdString();
    r.material = TextOf(material.get(), "Name");
    r.d = RealOf(layer.get(), "Thickness");
    r.lambda = RealOf(material.get(), "ThermalConductivityCoefficient");
    const double mue1 = RealOf(material.get(), "LowerMoistureResistenceValue");
    r.mue1 = RoundedWhole(mue1);
    r.mue2 = RoundedWhole(RealOf(material.get(), "UpperMoistureResistenceValue"));
    r.density = RoundedWhole(RealOf(material.get(), "MassDensity"));
    r.sd = ShownSd(RealOf(material.get(), "Sd"), mue1, r.d);
    rows.push_back(r);
  }
  return rows;
}

QString PictureOf(IDispatch* lamello, int kind, const merulin::Usage* usage, const QString& folder,
                  const QString& stem) {
  PutDrawFlags(lamello, kind, usage);
  const QString bmp = folder + "/" + stem + ".bmp";
  const QString png = folder + "/" + stem + ".png";
  BOOL saved = FALSE;
  _DLamelloClient(lamello).SaveToBitmap(com::Bstr(bmp.toStdString()).get(), &saved);
  if (!saved) return {};
  // The control writes bitmaps; the report keeps them as PNG, which every
  // word processor embeds.
  const QImage image(bmp);
  QFile::remove(bmp);
  return !image.isNull() && image.save(png, "PNG") ? png : QString();
}

double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

std::string ElementReportJson(CVokDoc& document, IDispatch* element, const ElementReportInput& input) {
  QJsonObject out;
  if (!element) {
    out["error"] = QString::fromUtf8("Es ist kein Bauteil gewählt.");
    return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
  }
  try {
    const std::string kind = KindOf(element);
    const std::string code = TextOf(element, "ConfigType");
    out["code"] = QString::fromStdString(code);
    // The element is judged by the usage it was made with.
    const merulin::Usage* usage = ConfigurationUsage(element, input.country);
    // Inside the heated envelope: no usage, no temperature factor, no heat
    // loss; the plant block says why.
    if (merulin::BothSidesHeated(usage)) out["bothHeated"] = QString::fromUtf8(merulin::kBothSidesHeated);
    out["kind"] = QString::fromStdString(kind);
    out["description"] = QString::fromStdString(TextOf(element, "Description"));
    if (kind.empty()) {
      out["error"] = QString::fromUtf8("Für diese Bauteilart gibt es keinen Bauteilbericht.");
      return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
    }
    const std::string diffusion = TextOf(element, "DiffusionSettings");
    const double du = RealOf(element, "ThermalRatingFacade");
    const auto set = disp::GetObject(element, "MaterialLayerSet");
    const double rsi = RealOf(set.get(), "InternalThermalResistance");
    const double rse = RealOf(set.get(), "ExternalThermalResistance");
    const double ru = RealOf(set.get(), "UnheatedThermalResistance");
    const int insideFlat = disp::Int(disp::Get(set.get(), "IsInsideFlat")) != 0 ? 1 : 0;

    // The sections in page order: the main layer, then each part; the
    // main layer's share is what the parts leave (as the pages set it).
    // Shares, thicknesses and λ count as the pages keep them, so that the
    // report's U-value and resistances agree with each other and with the
    // U-value the pages and the element list show.
    std::vector<Section> sections;
    sections.push_back({TextOf(set.get(), "LayerName"), 1.0, RowsOf(disp::GetObject(set.get(), "MaterialLayers").get())});
    const auto subs = disp::GetObject(set.get(), "MaterialSublayers");
    const long subCount = disp::Int(disp::Get(subs.get(), "Count"));
    std::vector<double> shares;
    for (long i = 0; i < subCount; ++i) {
      const auto sub = disp::GetObject(subs.get(), "GetAt", {com::Variant(static_cast<LONG>(i))});
      Section s{TextOf(sub.get(), "Name"), KeptShare(RealOf(sub.get(), "SublayerPart")),
                RowsOf(disp::GetObject(sub.get(), "MaterialLayers").get())};
      shares.push_back(s.share);
      sections.push_back(std::move(s));
    }
    sections[0].share = KeptShare(MainShare(shares));

    // Whether the layers allow a U-value, decided as for the element list
    // and the pages; without one the report names the reason and gives no
    // U-value, resistance or verdict.
    const std::optional<ElementU> decided = ElementUValue(element);
    const bool computable = !decided || decided->check.Computable();

    // EN ISO 6946 with the pages' calculator: the one calculation the
    // report's U-value, resistances and explanation come from.
    const ThicknessUnit unit = PageThicknessUnit();
    CCalc6946 calc(HeatFlowOf(usage), rsi, rse, insideFlat);
    QJsonArray sectionsJson;
    int number = 0;
    bool haveLayers = false;
    for (const Section& s : sections) {
      CCalc6946Item* item = calc.addItem(s.share);
      QJsonArray rows;
      for (const Row& r : s.rows) {
        QJsonObject row;
        row["nr"] = ++number;
        row["group"] = QString::fromStdString(r.group);
        row["material"] = QString::fromStdString(r.material);
        row["d"] = r.d;
        row["lambda"] = r.lambda;
        row["mue1"] = static_cast<double>(r.mue1);
        row["mue2"] = static_cast<double>(r.mue2);
        row["density"] = static_cast<double>(r.density);
        row["sd"] = r.sd;
        const KeptLayer kept = KeptLayerValues(r.d, r.lambda, r.displayType, unit);
        const std::string defect = LayerDefect(kept.d, kept.lambda);
        if (!defect.empty()) row["defect"] = QString::fromStdString(defect);
        if (defect.empty()) {
          item->addLayer(kept.d, kept.lambda, kept.type);
          row["r"] = calc.calcLayerResistance(kept.d, kept.lambda, kept.type);
          // An unventilated air layer's R comes from the standard's
          // convection and radiation terms, not from d/λ.
          if (kept.type == 6) row["rSource"] = QStringLiteral("air");
        }
        rows.append(row);
        haveLayers = true;
      }
      QJsonObject section;
      section["name"] = QString::fromStdString(s.name);
      section["share"] = s.share;
      section["layers"] = rows;
      sectionsJson.append(section);
    }
    out["sections"] = sectionsJson;
    if (!haveLayers) {
      // An element without layers is reported, and compared, as any other
      // without a U-value: no figure worked out from the layers, and why
      // ("keine Schichten").
      if (computable) {
        out["error"] = QString::fromUtf8("Für dieses Bauteil sind keine Schichten gespeichert.");
      } else {
        QJsonObject noFigure;
        noFigure["noU"] = QString::fromStdString(decided->check.Reason());
        for (const char* part : {"thermal", "glaser", "corner"}) out[part] = noFigure;
      }
      return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
    }
    const double u = computable ? calc.calcUValue(ru) + du : 0.0;
    std::string explanation;
    if (computable) calc.getDescription(explanation);
    QJsonObject thermal;
    thermal["rsi"] = rsi;
    thermal["rse"] = rse;
    thermal["ru"] = ru;
    thermal["du"] = du;
    thermal["homogeneous"] = sections.size() == 1;
    if (!computable) thermal["noU"] = QString::fromStdString(decided->check.Reason());
    if (computable && calc.getU() > 0) {
      thermal["rt"] = 1.0 / calc.getU();
      thermal["rn"] = calc.getR();
      if (sections.size() > 1) {
        thermal["rUpper"] = calc.getRUpper();
        thermal["rLower"] = calc.getRLower();
        thermal["error"] = static_cast<double>(calc.getRoundedError());
      }
      thermal["u"] = Rounded(u, 3);
      thermal["explanation"] = QString::fromStdString(explanation).replace("\r\n", "\n");
    }
    out["thermal"] = thermal;

    // An element inside the heated envelope: no moisture or corner
    // verdict, and no requirement unless its usage has one (Austria's
    // elements between units keep their 0,90); each section says why.
    const bool bothHeated = merulin::BothSidesHeated(usage);
    // Both sides heated or against the ground: moisture and corner are
    // not judged against outside air, and each section says why.
    const bool notJudged = merulin::MoistureNotJudged(usage) != nullptr;
    // The requirement as the U-value field judges it.
    const std::string useCode = [&] {
      std::string c;
      return document.GetCodeUseType(c) ? c : std::string("FGT82");
    }();
    // The building state decides the basis (one rule for the field, the
    // dialog and the report); the build the rule for light and framed
    // elements.
    const bool newBuilding = merulin::NewBuildingBasis(useCode);
    merulin::ElementBuild build;
    int layerNumber = 0;
    for (const Section& s : sections) {
      merulin::BuildSection b;
      b.name = s.name;
      b.share = s.share;
      for (const Row& r : s.rows) {
        // A layer without a density leaves the area mass unknown.
        ++layerNumber;
        if (r.density <= 0 && b.layerWithoutDensity == 0) b.layerWithoutDensity = layerNumber;
        const KeptLayer kept = KeptLayerValues(r.d, r.lambda, r.displayType, unit);
        if (LayerDefect(kept.d, kept.lambda).empty()) b.r += calc.calcLayerResistance(kept.d, kept.lambda, kept.type);
        b.mass += static_cast<double>(r.density) * r.d;
      }
      build.sections.push_back(b);
    }
    if (computable && sections.size() > 1) {
      // The element's own R as a whole, without Ru and dU; then the
      // calculation with Ru again for the figures below.
      if (calc.calcUValue(0.0) > 0) build.meanR = calc.getR() - rsi - rse;
      calc.calcUValue(ru);
    }
    if (std::unique_ptr<CUValuesDlg> requirement =
            CUValuesDlg::ForCountry(input.country, newBuilding ? 0 : 1, newBuilding ? 1 : 0, code,
                                    usage != nullptr ? usage->name : "", rsi, rse)) {
      requirement->SetBuild(build);
      if (newBuilding)
        requirement->OnRadioNeubau();
      else
        requirement->OnRadioBestand();
      QJsonObject r;
      r["heading"] = requirement->m_strHeading;
      const bool held = merulin::HasRequirement(usage, newBuilding);
      // The basis the requirement is judged on, where one holds: in
      // Germany the building state decides between the new-building and
      // the existing-building values.
      if (held) r["basis"] = QString::fromStdString(merulin::BasisText(input.country, newBuilding));
      // The rule of DIN 4108-2 that applied, with the area mass.
      if (held && newBuilding && input.country == "GERMANY") {
        const std::string rule = merulin::NewBuildingRuleText(usage, build);
        if (!rule.empty()) r["rule"] = QString::fromStdString(rule);
        const std::string unknownMass = merulin::UnknownAreaMassText(build);
        if (unknownMass.empty())
          r["areaMass"] = Rounded(build.AreaMass(), merulin::AreaMassDecimals(build.AreaMass()));
        else
          r["areaMassUnknown"] = QString::fromStdString(unknownMass);
        // DIN 4108-2 judges R: the element's own R judged (its layers',
        // without Ru and dU), as the verdict rounds it (a framed
        // element's bay with it).
        if (u > 0) r["resistance"] = QString::fromStdString(merulin::JudgedResistanceText(usage, build, u, rsi, rse));
      }
      // Where the element stores no usage: the one its short name chose.
      const std::string note = merulin::AssumedUsageNote(input.country, TextOf(set.get(), "UsageType"), code);
      if (!note.empty()) r["usageNote"] = QString::fromStdString(note);
      r["limit"] = requirement->m_strLimit;
      // The check rounds once what it judges (U as printed, or R).
      const int verdict = u > 0 ? requirement->CheckUValue(u) : CUValuesDlg::kNoRequirement;
      static const char* const kVerdicts[] = {"met", "band", "exceeded"};
      r["verdict"] = QString::fromLatin1(verdict >= 0 && verdict <= 2 ? kVerdicts[verdict] : "none");
      const std::string noCounterpart = merulin::NoCounterpartReason(usage);
      if (!held && (bothHeated || !noCounterpart.empty())) {
        // The dialog's limit field names the reason; the report gives it
        // as the reason, with no limit: the other country's usage without
        // a counterpart here, or both sides heated.
        r["limit"] = QString();
        r["verdict"] = QStringLiteral("none");
        r["reason"] = QString::fromStdString(!noCounterpart.empty() ? noCounterpart : merulin::kBothSidesHeated);
      }
      out["requirement"] = r;
    }

    // The wall diagram control with the main layer's rows, as the main
    // page draws its first page.
    const DiffusionSettings climate = DiffusionSettings::read(diffusion);
    QJsonObject climateJson;
    climateJson["insideTemperatureWinter"] = climate.insideTemperatureWinter;
    climateJson["outsideTemperatureWinter"] = climate.outsideTemperatureWinter;
    climateJson["insideHumidityWinter"] = climate.insideRelativeHumidityWinter;
    climateJson["outsideHumidityWinter"] = climate.outsideRelativeHumidityWinter;
    climateJson["durationWinter"] = climate.durationWinter;
    climateJson["insideTemperatureSummer"] = climate.insideTemperatureSummer;
    climateJson["outsideTemperatureSummer"] = climate.outsideTemperatureSummer;
    climateJson["insideHumiditySummer"] = climate.insideRelativeHumiditySummer;
    climateJson["outsideHumiditySummer"] = climate.outsideRelativeHumiditySummer;
    climateJson["durationSummer"] = climate.durationSummer;
    // The report judges under the climate the element stores, whatever the
    // main page may assume for a look; it says which one that is.
    climateJson["standard"] = climate.isStandard();
    // The method with its edition, and the surface resistances the Glaser
    // check runs under (the U-value keeps the element's).
    climateJson["method"] = QString::fromUtf8(lamello::CDIN4108::kMethod);
    climateJson["rsi"] = lamello::CDIN4108::kDewRsi;
    climateJson["rse"] = lamello::CDIN4108::kDewRse;
    const bool roof = RoofAgainstOutsideAir(usage, kind);
    if (roof) climateJson["roofNote"] = QString::fromUtf8(kRoofEvaporationNote);
    out["climate"] = climateJson;

    // Without a U-value no figure worked out from the layers is given: the
    // moisture and corner sections name the reason instead.
    if (!computable) {
      QJsonObject noFigure;
      noFigure["noU"] = QString::fromStdString(decided->check.Reason());
      out["glaser"] = noFigure;
      out["corner"] = noFigure;
    } else if (bothHeated) {
      QJsonObject none;
      none["bothHeated"] = QString::fromUtf8(merulin::kBothSidesHeated);
      out["glaser"] = none;
      out["corner"] = none;
    } else if (notJudged) {
      QJsonObject none;
      none["notJudged"] = QString::fromUtf8(merulin::MoistureNotJudged(usage));
      none["reason"] = QString::fromStdString(NotJudgedSentence(usage));
      out["glaser"] = none;
      out["corner"] = none;
    }
    // Every section is judged, the moisture and the corner; the report
    // gives each section's figures and the least favourable section's
    // verdict, named. The diagrams and the Glaser check's details are
    // those of the section least favourable for moisture.
    std::vector<JudgedSection> judged;
    for (const Section& s : sections) {
      JudgedSection j;
      j.name = s.name;
      for (const Row& r : s.rows) {
        DiagramLayer l;
        l.name = r.material;
        l.thicknessMm = r.d * 1000.0;
        l.lambda = r.lambda;
        l.mue = static_cast<double>(r.mue1);
        l.mue2 = r.mue2 != 0 ? r.mue2 : r.mue1;
        l.sd = r.sd;
        l.putSd = r.sd > 0;
        l.kind = static_cast<short>(
            CResizeDialog::GetDisplayTypeIndex(CResizeDialog::GetDisplayTypeText(r.displayType)));
        l.group = r.group;
        l.density = static_cast<double>(r.density);
        j.layers.push_back(l);
      }
      judged.push_back(std::move(j));
    }
    const JudgeInput judgeInput{rsi, rse, usage, diffusion, roof};
    const ElementVerdicts verdicts =
        computable && !notJudged ? JudgeSections(judged, judgeInput, true) : ElementVerdicts{};
    // The section that decides the moisture verdict, and the one that
    // decides the corner verdict: the Glaser figures and pictures are the
    // first's, the temperature picture and corner figures the second's.
    const std::size_t drawn = verdicts.moisture >= 0 ? static_cast<std::size_t>(verdicts.moisture) : 0;
    const std::size_t cornerDrawn = verdicts.corner >= 0 ? static_cast<std::size_t>(verdicts.corner) : drawn;
    // The μ and sd each section's own check used for each of its layers (of
    // a pair the less favourable factor): every section's layer table
    // prints them, so its figures give that section's amounts.
    if (!notJudged) {
      QJsonArray sectionsOut = out["sections"].toArray();
      for (std::size_t k = 0; k < verdicts.sections.size() && k < sections.size(); ++k) {
        const std::vector<GlaserLayerUse>& used = verdicts.sections[k].layers;
        QJsonObject sectionJson = sectionsOut[static_cast<qsizetype>(k)].toObject();
        QJsonArray rowsJson = sectionJson["layers"].toArray();
        for (std::size_t i = 0; i < used.size() && static_cast<qsizetype>(i) < rowsJson.size(); ++i) {
          const Row& r = sections[k].rows[i];
          QJsonObject row = rowsJson[static_cast<qsizetype>(i)].toObject();
          row["sd"] = used[i].sd;
          if (used[i].mue > 0) {
            row["glaserMueValue"] = used[i].mue;
            if (r.mue2 != 0 && r.mue2 != r.mue1)
              row["glaserMue"] = used[i].mue == static_cast<double>(std::max(r.mue1, r.mue2)) ? QStringLiteral("upper")
                                                                                               : QStringLiteral("lower");
          }
          // A section with a plane prints which factor of a pair it took.
          if (used[i].condensate > 0) sectionJson["withPlane"] = true;
          rowsJson[static_cast<qsizetype>(i)] = row;
        }
        sectionJson["layers"] = rowsJson;
        sectionsOut[static_cast<qsizetype>(k)] = sectionJson;
      }
      out["sections"] = sectionsOut;
    }
    // The condensation planes of a section: the layers whose outside faces
    // collect water, as its check found them.
    const auto planesOf = [&](std::size_t k) {
      QJsonArray planes;
      if (k >= verdicts.sections.size()) return planes;
      const std::vector<GlaserLayerUse>& used = verdicts.sections[k].layers;
      for (std::size_t i = 0; i < used.size() && i < sections[k].rows.size(); ++i)
        if (used[i].condensate > 0) {
          QJsonObject plane;
          plane["layer"] = static_cast<int>(i) + 1;
          plane["material"] = QString::fromStdString(sections[k].rows[i].material);
          plane["condensate"] = used[i].condensate;
          planes.append(plane);
        }
      return planes;
    };
    const std::vector<Row>& main = sections[drawn].rows;
    if (!main.empty() && computable) {
      hmqt::ControlHost host;
      host.resize(760, 460);
      if (SUCCEEDED(host.Create(kLamelloClsid)) && host.dispatch()) {
        IDispatch* lamello = host.dispatch();
        _DLamelloClient c(lamello);
        PutSection(lamello, judged[drawn], judgeInput, sections.size() >= 2);
        PutDrawFlags(lamello, 1, usage);
        if (!notJudged) {
          QJsonObject glaser;
          if (drawn < verdicts.sections.size()) {
            // The section's one verdict, as every page prints it.
            const SectionVerdict& v = verdicts.sections[drawn];
            glaser["condensate"] = v.condensate;
            glaser["evaporation"] = v.evaporated;
            glaser["state"] = v.moistureState;
            glaser["verdict"] = QString::fromStdString(v.moistureText);
            if (v.surface) {
              glaser["surface"] = true;
              glaser["surfaceTemperature"] = v.surfaceT;
              glaser["dewPointTemperature"] = v.dewPointT;
            }
          } else {
            double dew = 0, evaporated = 0;
            short state = 0;
            c.get_DewInWall(&dew);
            c.get_Evaporated(&evaporated);
            c.get_State(&state);
            glaser["condensate"] = dew;
            glaser["evaporation"] = evaporated;
            glaser["state"] = state;
            lamello->AddRef();  // the verdict releases the reference it is given
            glaser["verdict"] = QString::fromStdString(document.GetAnalyseText(lamello));
          }
          glaser["planes"] = planesOf(drawn);
          if (verdicts.Named()) {
            // Each section's figures; the verdict above is the named one's.
            glaser["section"] = QString::fromStdString(verdicts.sections[drawn].name);
            QJsonArray each;
            for (std::size_t k = 0; k < verdicts.sections.size(); ++k) {
              const SectionVerdict& v = verdicts.sections[k];
              QJsonObject one;
              one["name"] = QString::fromStdString(v.name);
              one["condensate"] = v.condensate;
              one["evaporation"] = v.evaporated;
              one["state"] = v.moistureState;
              if (v.surface) one["surface"] = true;
              one["planes"] = planesOf(k);
              each.append(one);
            }
            glaser["sections"] = each;
          }
          out["glaser"] = glaser;
        }

        // Each picture shows the section whose figures stand beside it and
        // names it: the proportional view and the Glaser diagram the
        // moisture verdict's section, the temperature profile the corner
        // verdict's.
        QJsonObject pictures;
        const QString folder = QString::fromStdString(input.pictureFolder);
        const QString stem = QString::fromStdString(code).replace(QRegularExpression("[^A-Za-z0-9_-]"), "_");
        if (!input.pictureFolder.empty()) QDir().mkpath(folder);
        const char* const names[] = {"proportional", "glaser", "temperature"};
        // With both sides heated or against the ground the section alone:
        // the Glaser diagram and the temperature profile hold the moisture
        // and corner figures.
        for (int k = 1; k <= (notJudged ? 1 : 3); ++k) {
          const std::size_t shown = k == 3 ? cornerDrawn : drawn;
          if (k == 3 && shown != drawn) PutSection(lamello, judged[shown], judgeInput, sections.size() >= 2);
          if (verdicts.Named() && shown < verdicts.sections.size())
            pictures[QString::fromLatin1(names[k - 1]) + "Section"] = QString::fromStdString(verdicts.sections[shown].name);
          if (input.pictureFolder.empty()) continue;
          const QString file = PictureOf(lamello, k, usage, folder, stem + "-" + names[k - 1]);
          if (!file.isEmpty()) pictures[QString::fromLatin1(names[k - 1])] = file;
        }
        out["pictures"] = pictures;

        // The corner check (drawing kind 3): its temperature replaces the
        // Glaser verdict in the control, so it is read last.
        double corner = -999;
        if (!notJudged) {
          PutDrawFlags(lamello, 3, usage);
          c.get_CornerTemperatureValue(&corner);
        }
        // The least favourable section's corner where every section was
        // judged.
        const SectionVerdict* coldest = verdicts.Corner();
        if (coldest) corner = coldest->corner.temperature;
        if (corner > -100) {
          // The control works the corner out under the conditions of DIN
          // 4108-2, whatever the element's Rsi and the page's climate; the
          // report names the same conditions and gives the factor as the
          // verdict judges and shows it.
          using lamello::CornerConditions;
          QJsonObject cornerJson;
          cornerJson["rsi"] = CornerConditions::kRsi;
          cornerJson["leastFactor"] = CornerConditions::kLeastFactor;
          cornerJson["insideTemperature"] = CornerConditions::kInsideT;
          cornerJson["outsideTemperature"] = CornerConditions::kOutsideT;
          cornerJson["conditions"] = QString::fromStdString(CornerConditions::TextWithCriterion());
          cornerJson["fRsi"] = CornerConditions::Shown(CornerConditions::Factor(corner));
          // The factor as the page shows it: two decimals, three where two
          // would read as the least factor of a corner that fails.
          cornerJson["fRsiText"] = QString::fromStdString(CornerConditions::ShownText(CornerConditions::Factor(corner)));
          cornerJson["temperature"] = corner;
          if (coldest) {
            cornerJson["verdict"] = QString::fromStdString(coldest->corner.text);
            cornerJson["state"] = coldest->corner.state;
          } else {
            BSTR text = nullptr;
            c.get_AnalyseText(&text);
            cornerJson["verdict"] = QString::fromStdString(com::BstrToUtf8(text));
            SysFreeString(text);
            short cornerState = 0;
            c.get_State(&cornerState);
            cornerJson["state"] = cornerState;
          }
          if (coldest && verdicts.Named()) {
            // θsi and fRsi of each section; the verdict is the named one's.
            cornerJson["section"] = QString::fromStdString(coldest->name);
            QJsonArray each;
            for (const SectionVerdict& v : verdicts.sections) {
              if (!v.corner.valid) continue;
              QJsonObject one;
              one["name"] = QString::fromStdString(v.name);
              one["temperature"] = v.corner.temperature;
              one["fRsi"] = CornerConditions::Shown(CornerConditions::Factor(v.corner.temperature));
              one["fRsiText"] =
                  QString::fromStdString(CornerConditions::ShownText(CornerConditions::Factor(v.corner.temperature)));
              one["state"] = v.corner.state;
              each.append(one);
            }
            cornerJson["sections"] = each;
          }
          out["corner"] = cornerJson;
        }
      }
    }
  } catch (const std::exception&) {
    Log(3, "ElementReportJson - unexpected error");
    out["error"] = QString::fromUtf8("Die Werte dieses Bauteils konnten nicht gelesen werden.");
  }
  return QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace merulin
