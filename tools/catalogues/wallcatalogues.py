#!/usr/bin/env python3
"""Writes the shipped wall catalogues of Germany (D) and Austria (A):
data/system/config/<country>/WallMaterials.cfg and WallStructures.cfg.

The tables below are the one place where the shipped values live; run this
script after changing them and commit its output:

    python3 tools/catalogues/wallcatalogues.py

Every value is a published design value; SOURCE names the table it comes
from. Conventions:
- LAMBDA is the design value of the thermal conductivity in W/(m K).
- MUE is the smaller and MUE2 the larger of the two water-vapour diffusion
  resistance factors the source gives (for EN ISO 10456 the wet-cup and the
  dry-cup value); the less favourable one is chosen by the check.
- For thin sheets the source gives sd for a stated thickness; SD holds it and
  MUE = MUE2 = sd / d.
- RO in kg/m3, SPECIFICHEATCAPACITY in J/(kg K).
- Insulation products have a range of densities; RO is a typical density
  within the range EN ISO 10456 gives for the product (the U-value does not
  depend on it); the DESCRIPTION names the range.
- Layer THICKNESS in the structures is in centimetres.
The U-values printed at the end are calculated as the catalogue server does
(EN ISO 6946, Rsi 0.13, Rse 0.04, code by group type), for a quick check.
"""

import math
import os
import sys
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
HEADER = "<?xml version='1.0' encoding='UTF-8'?><?halvemark version=\"1.0\"?>\n"

# Sources, by country (D: German editions, A: Austrian editions of the same
# European standards; DIN 4108-4 has no Austrian counterpart in this
# catalogue and is named as it is).
SRC = {
    "D": {
        "DIN1": "DIN 4108-4:2020-11, Tabelle 1",
        "DIN2": "DIN 4108-4:2020-11, Tabelle 2 (Kategorie II, Bemessungswert = Wärmeleitfähigkeitsstufe)",
        "ISO3": "DIN EN ISO 10456:2010-05, Tabelle 3",
        "ISO4": "DIN EN ISO 10456:2010-05, Tabelle 4",
        "ISO5": "DIN EN ISO 10456:2010-05, Tabelle 5",
        "EN1745": "DIN EN 1745 (Mauerwerk: c = 1000 J/(kg·K))",
        "DH": "dataholz.eu, Baustoffkennwerte",
    },
    "A": {
        "DIN1": "DIN 4108-4:2020-11, Tabelle 1",
        "DIN2": "DIN 4108-4:2020-11, Tabelle 2 (Kategorie II, Bemessungswert = Wärmeleitfähigkeitsstufe)",
        "ISO3": "ÖNORM EN ISO 10456:2010, Tabelle 3",
        "ISO4": "ÖNORM EN ISO 10456:2010, Tabelle 4",
        "ISO5": "ÖNORM EN ISO 10456:2010, Tabelle 5",
        "EN1745": "ÖNORM EN 1745 (Mauerwerk: c = 1000 J/(kg·K))",
        "DH": "dataholz.eu, Baustoffkennwerte",
    },
}

# Display types of the layer editor.
SONST, PUTZ, DAEMM, ZIEGEL, BETON, HOLZ, LUFT, KUNST, GIPS, DAEMM_NAWARO, HWS, DACH, SCHINDEL, BODEN = range(14)


class M:
    """One material: key (used by the structures), German and Austrian names,
    type (group), display type, density, lambda, mu (small, large), c, sd,
    the source keys of (lambda and mu) and of (density and c), description."""

    def __init__(self, key, name_d, name_a, typ, display, ro, lam, mue, mue2, c, src_values, src_ro_c,
                 sd=0.0, desc="", number="", source=None):
        self.key, self.name_d, self.name_a, self.typ = key, name_d, name_a or name_d, typ
        self.display, self.ro, self.lam, self.mue, self.mue2, self.c, self.sd = display, ro, lam, mue, mue2, c, sd
        self.src_values, self.src_ro_c, self.desc, self.number = src_values, src_ro_c, desc, number
        self.source_text = source

    def name(self, country):
        return self.name_d if country == "D" else self.name_a

    def source(self, country):
        s = SRC[country]
        if self.source_text:
            return self.source_text % s
        values = s[self.src_values]
        if self.src_ro_c == self.src_values:
            return values
        return "λ, µ: " + values + "; ρ, c: " + s[self.src_ro_c]


def foil(key, name_d, name_a, d_mm, sd, lam, ro, c, src_lam, desc):
    mu = round(sd / (d_mm / 1000.0))
    return M(key, name_d, name_a, "Folien und Bahnen", KUNST, ro, lam, mu, mu, c, "ISO5", src_lam, sd=sd,
             desc=desc)


MATERIALS = [
    # Plasters and mortars.
    M("KZP", "Kalkputz, Kalkzementputz", "Kalkzementputz", "Putze und Mörtel", PUTZ, 1800, 1.0, 15, 35, 1000,
      "DIN1", "ISO3", desc="Kalkmörtel, Kalkzementmörtel, Mörtel aus hydraulischem Kalk"),
    M("ZP", "Zementputz", "Zementputz", "Putze und Mörtel", PUTZ, 2000, 1.6, 15, 35, 1000, "DIN1", "ISO3",
      desc="Zementmörtel"),
    M("KGP", "Kalkgipsputz, Gipsputz", "Kalkgipsputz", "Putze und Mörtel", PUTZ, 1400, 0.70, 10, 10, 1000,
      "DIN1", "ISO3", desc="Kalkgipsmörtel, Gipsmörtel, Anhydritmörtel, Kalkanhydritmörtel"),
    M("GP", "Gipsputz ohne Zuschlag", "Gipsputz ohne Zuschlag", "Putze und Mörtel", PUTZ, 1200, 0.51, 10, 10,
      1000, "DIN1", "ISO3"),
    M("LP", "Leichtputz ≤ 1000 kg/m³", "Leichtputz ≤ 1000 kg/m³", "Putze und Mörtel", PUTZ, 1000, 0.38, 15, 20,
      1000, "DIN1", "ISO3"),
    M("KHP", "Kunstharzputz", "Kunstharzputz", "Putze und Mörtel", PUTZ, 1100, 0.70, 50, 200, 1000, "DIN1",
      "ISO3"),
    M("NM", "Normalmauermörtel NM", "Normalmauermörtel", "Putze und Mörtel", PUTZ, 1800, 1.2, 15, 35, 1000,
      "DIN1", "ISO3"),
    M("DM", "Dünnbettmörtel DM", "Dünnbettmörtel", "Putze und Mörtel", PUTZ, 1600, 1.0, 15, 35, 1000, "DIN1",
      "ISO3"),
    # Screeds.
    M("ZE", "Zementestrich", "Zementestrich", "Estriche", BETON, 2000, 1.4, 15, 35, 1000, "DIN1", "ISO3"),
    M("AE", "Calciumsulfat-Fließestrich (Anhydritestrich)", "Anhydritestrich", "Estriche", SONST, 2100, 1.2,
      15, 35, 1000, "DIN1", "ISO3"),
    M("ASP", "Asphalt (Gussasphalt)", "Gussasphalt", "Estriche", SONST, 2100, 0.70, 50000, 50000, 1000, "ISO3",
      "ISO3"),
    # Clay masonry (solid and vertically perforated bricks, normal or thin-bed mortar).
] + [
    M("MZ%d" % ro, "Mauerwerk aus Vollziegeln, Hochlochziegeln %d kg/m³" % ro,
      "Ziegelmauerwerk (Vollziegel, Hochlochziegel) %d kg/m³" % ro, "Mauerwerk", ZIEGEL, ro, lam, 5, 10, 1000,
      "DIN1", "EN1745", desc="Vollziegel, Hochlochziegel, Füllziegel; Normal- oder Dünnbettmörtel")
    for ro, lam in [(1200, 0.50), (1400, 0.58), (1600, 0.68), (1800, 0.81), (2000, 0.96), (2200, 1.2)]
] + [
    M("KS%d" % ro, "Kalksandsteinmauerwerk %d kg/m³" % ro, "Kalksandsteinmauerwerk %d kg/m³" % ro, "Mauerwerk",
      ZIEGEL, ro, lam, mu, mu2, 1000, "DIN1", "EN1745", desc="Kalksandsteine; Normal- oder Dünnbettmörtel")
    for ro, lam, mu, mu2 in [(1000, 0.50, 5, 10), (1200, 0.56, 5, 10), (1400, 0.70, 5, 10), (1600, 0.79, 15, 25),
                             (1800, 0.99, 15, 25), (2000, 1.1, 15, 25), (2200, 1.3, 15, 25)]
] + [
    M("PP%d" % ro, "Porenbeton-Plansteine PP %d kg/m³" % ro, "Porenbetonmauerwerk %d kg/m³" % ro, "Mauerwerk",
      BETON, ro, lam, 5, 10, 1000, "DIN1", "EN1745", desc="Porenbeton-Plansteine mit Dünnbettmörtel")
    for ro, lam in [(350, 0.11), (400, 0.13), (500, 0.16), (600, 0.19), (800, 0.25)]
] + [
    # Concrete.
    M("B1800", "Beton mittlerer Rohdichte 1800 kg/m³", "Leichtbeton 1800 kg/m³", "Beton", BETON, 1800, 1.15, 60,
      100, 1000, "ISO3", "ISO3"),
    M("B2000", "Beton mittlerer Rohdichte 2000 kg/m³", "Beton 2000 kg/m³", "Beton", BETON, 2000, 1.35, 60, 100,
      1000, "ISO3", "ISO3"),
    M("B2200", "Beton mittlerer Rohdichte 2200 kg/m³", "Beton 2200 kg/m³", "Beton", BETON, 2200, 1.65, 70, 120,
      1000, "ISO3", "ISO3"),
    M("B2400", "Beton hoher Rohdichte 2400 kg/m³", "Normalbeton 2400 kg/m³", "Beton", BETON, 2400, 2.0, 80, 130,
      1000, "ISO3", "ISO3"),
    M("SB1", "Stahlbeton (1 % Stahl)", "Stahlbeton (1 % Bewehrung)", "Beton", BETON, 2300, 2.3, 80, 130, 1000,
      "ISO3", "ISO3"),
    M("SB2", "Stahlbeton (2 % Stahl)", "Stahlbeton (2 % Bewehrung)", "Beton", BETON, 2400, 2.5, 80, 130, 1000,
      "ISO3", "ISO3"),
    # Gypsum boards.
    M("GK", "Gipsplatte (Gipskartonplatte)", "Gipskartonplatte", "Gipsbauplatten", GIPS, 900, 0.25, 4, 10, 1000,
      "ISO3", "ISO3"),
    M("GF", "Gipsfaserplatte", "Gipsfaserplatte", "Gipsbauplatten", GIPS, 1000, 0.32, 21, 21, 1100, "DH", "DH"),
    M("GW", "Gips 1200 kg/m³ (Gips-Wandbauplatte)", "Gipsdielen 1200 kg/m³", "Gipsbauplatten", GIPS, 1200, 0.43,
      4, 10, 1000, "ISO3", "ISO3"),
    # Timber.
    M("NH450", "Nadelholz 450 kg/m³", "Fichtenholz 450 kg/m³", "Holz", HOLZ, 450, 0.12, 20, 50, 1600, "ISO3",
      "ISO3"),
    M("NH500", "Nadelholz 500 kg/m³ (Konstruktionsholz)", "Nadelholz 500 kg/m³", "Holz", HOLZ, 500, 0.13, 20, 50,
      1600, "ISO3", "ISO3"),
    M("LH", "Laubholz 700 kg/m³", "Laubholz (Buche, Eiche) 700 kg/m³", "Holz", HOLZ, 700, 0.18, 50, 200, 1600,
      "ISO3", "ISO3"),
    M("BSP", "Brettsperrholz", "Brettsperrholz (BSP)", "Holz", HOLZ, 500, 0.13, 50, 50, 1600, "DH", "DH"),
    # Wood-based boards.
    M("SPH500", "Sperrholz 500 kg/m³", "Sperrholz 500 kg/m³", "Holzwerkstoffe", HWS, 500, 0.13, 70, 200, 1600,
      "ISO3", "ISO3"),
    M("SPH700", "Sperrholz 700 kg/m³", "Sperrholz 700 kg/m³", "Holzwerkstoffe", HWS, 700, 0.17, 90, 220, 1600,
      "ISO3", "ISO3"),
    M("OSB", "OSB-Platte", "OSB-Platte", "Holzwerkstoffe", HWS, 650, 0.13, 30, 50, 1700, "ISO3", "ISO3"),
    M("SPAN", "Spanplatte 600 kg/m³", "Spanplatte 600 kg/m³", "Holzwerkstoffe", HWS, 600, 0.14, 15, 50, 1700,
      "ISO3", "ISO3"),
    M("ZSP", "Zementgebundene Spanplatte", "Zementgebundene Spanplatte", "Holzwerkstoffe", HWS, 1200, 0.23, 30,
      50, 1500, "ISO3", "ISO3"),
    M("HFP250", "Holzfaserplatte 250 kg/m³ (poröse Holzfaserplatte)", "Weichfaserplatte 250 kg/m³",
      "Holzwerkstoffe", HWS, 250, 0.07, 3, 5, 1700, "ISO3", "ISO3"),
    M("HFP800", "Holzfaserplatte 800 kg/m³ (MDF)", "Holzfaserplatte 800 kg/m³ (MDF)", "Holzwerkstoffe", HWS,
      800, 0.18, 20, 30, 1700, "ISO3", "ISO3"),
    # Insulation (design value = thermal conductivity class of the product).
    M("MW035", "Mineralwolle (MW) WLS 035", "Mineralwolle (MW) λ 0,035", "Dämmstoffe", DAEMM, 30, 0.035, 1, 1,
      1030, "DIN2", "ISO4", desc="DIN EN 13162; Rohdichte typisch, Bereich 10 bis 200 kg/m³"),
    M("MW040", "Mineralwolle (MW) WLS 040", "Mineralwolle (MW) λ 0,040", "Dämmstoffe", DAEMM, 20, 0.040, 1, 1,
      1030, "DIN2", "ISO4", desc="DIN EN 13162; Rohdichte typisch, Bereich 10 bis 200 kg/m³"),
    M("EPS035", "Expandierter Polystyrol-Hartschaum (EPS) WLS 035", "EPS-Hartschaum λ 0,035", "Dämmstoffe",
      DAEMM, 20, 0.035, 20, 100, 1450, "DIN2", "ISO4",
      desc="DIN EN 13163; Rohdichte typisch, Bereich 10 bis 50 kg/m³"),
    M("EPS032", "Expandierter Polystyrol-Hartschaum (EPS) WLS 032", "EPS-Hartschaum λ 0,032 (grau)",
      "Dämmstoffe", DAEMM, 15, 0.032, 20, 100, 1450, "DIN2", "ISO4",
      desc="DIN EN 13163, mit Graphit; Rohdichte typisch, Bereich 10 bis 50 kg/m³"),
    M("XPS035", "Extrudierter Polystyrolschaum (XPS) WLS 035", "XPS-Hartschaum λ 0,035", "Dämmstoffe", DAEMM,
      30, 0.035, 80, 250, 1450, "DIN2", "ISO4",
      desc="DIN EN 13164, auch als Perimeterdämmung; Rohdichte typisch, Bereich 20 bis 65 kg/m³"),
    M("PUR024", "Polyurethan-Hartschaum (PUR/PIR) WLS 024", "PUR/PIR-Hartschaum λ 0,024", "Dämmstoffe", DAEMM,
      30, 0.024, 40, 200, 1400, "DIN2", "ISO4",
      desc="DIN EN 13165, kaschiert; Rohdichte typisch, Bereich 28 bis 55 kg/m³"),
    M("PF022", "Phenolharz-Hartschaum (PF) WLS 022", "Phenolharz-Hartschaum λ 0,022", "Dämmstoffe", DAEMM, 35,
      0.022, 10, 60, 1400, "DIN2", "ISO4", desc="DIN EN 13166; Rohdichte typisch, Bereich 30 bis 40 kg/m³"),
    M("WF040", "Holzfaserdämmstoff (WF) WLS 040", "Holzfaserdämmplatte λ 0,040", "Dämmstoffe", DAEMM_NAWARO,
      110, 0.040, 5, 10, 2100, "DIN2", "DH", desc="DIN EN 13171",
      source="λ: %(DIN2)s; µ: de.wikipedia.org, Wasserdampfdiffusionswiderstand (Holzfaserdämmplatte); "
             "ρ: UdK BuildingSystems, Materialdaten DIN V 4108-4; c: %(DH)s"),
    M("ICB045", "Korkdämmplatte (ICB) WLS 045", "Backkork λ 0,045", "Dämmstoffe", DAEMM_NAWARO, 120, 0.045, 5,
      10, 1560, "DIN2", "ISO4", desc="DIN EN 13170; Rohdichte typisch, Bereich 90 bis 140 kg/m³"),
    # Air layers (display type 6: calculated as unventilated air layers).
    M("LUFT", "Luftschicht, ruhend", "Luftschicht, ruhend", "Luftschichten", LUFT, 1.23, 0.025, 1, 1, 1008,
      "ISO3", "ISO3", desc="Ruhende Luftschicht; ihr Widerstand folgt aus Dicke und Wärmestromrichtung"),
    # Membranes and vapour retarders (sd for the stated thickness).
    foil("PE015", "Polyethylenfolie 0,15 mm (Dampfbremse)", "PE-Folie 0,15 mm (Dampfbremse)", 0.15, 50, 0.33,
         920, 2200, "ISO3", "λ, ρ, c von Polyethylen niedriger Dichte"),
    foil("PE025", "Polyethylenfolie 0,25 mm (Dampfsperre)", "PE-Folie 0,25 mm (Dampfsperre)", 0.25, 100, 0.33,
         920, 2200, "ISO3", "λ, ρ, c von Polyethylen niedriger Dichte"),
    foil("ALU", "Aluminiumfolie 0,05 mm (Dampfsperre)", "Alufolie 0,05 mm (Dampfsperre)", 0.05, 1500, 160,
         2800, 880, "ISO3", "λ, ρ, c von Aluminiumlegierungen"),
    M("BIT", "Bitumenbahn", "Bitumenbahn", "Folien und Bahnen", KUNST, 1100, 0.23, 50000, 50000, 1000, "ISO3",
      "ISO3", desc="Bitumendach- und -dichtungsbahnen"),
    M("PVC", "Kunststoffbahn PVC", "Kunststoffbahn PVC", "Folien und Bahnen", KUNST, 1390, 0.17, 50000, 50000,
      900, "ISO3", "ISO3", desc="Polyvinylchlorid (PVC)"),
    # Floor coverings.
    M("LINO", "Linoleum", "Linoleum", "Bodenbeläge", BODEN, 1200, 0.17, 800, 1000, 1400, "ISO3", "ISO3"),
    M("GUMMI", "Gummibelag", "Gummibelag", "Bodenbeläge", BODEN, 1200, 0.17, 10000, 10000, 1400, "ISO3", "ISO3"),
    M("PVCB", "Kunststoffbelag (PVC)", "Kunststoffbelag (PVC)", "Bodenbeläge", BODEN, 1700, 0.25, 10000, 10000,
      1400, "ISO3", "ISO3"),
    M("TEPPICH", "Teppichboden, textiler Bodenbelag", "Teppichboden", "Bodenbeläge", BODEN, 200, 0.06, 5, 5, 1300,
      "ISO3", "ISO3"),
    M("KORKB", "Korkfliesen", "Korkparkett", "Bodenbeläge", BODEN, 400, 0.065, 20, 40, 1500, "ISO3", "ISO3",
      desc="Rohdichte über 400 kg/m³"),
    M("PARKETT", "Parkett (Laubholz 700 kg/m³)", "Parkett (Eiche)", "Bodenbeläge", BODEN, 700, 0.18, 50, 200,
      1600, "ISO3", "ISO3", desc="Werte von Laubholz 700 kg/m³"),
    # Roofing tiles.
    M("DZ", "Dachziegel (Ton)", "Dachziegel", "Dachdeckungen", DACH, 2000, 1.0, 30, 40, 800, "ISO3", "ISO3"),
    M("DS", "Betondachstein", "Betondachstein", "Dachdeckungen", DACH, 2100, 1.5, 60, 100, 1000, "ISO3", "ISO3"),
    # Natural stone.
    M("SAND", "Sandstein (Quarzit)", "Sandstein (Quarzit)", "Naturstein", SONST, 2600, 2.3, 30, 40, 1000, "ISO3",
      "ISO3"),
    M("KALK", "Kalkstein, hart", "Kalkstein, hart", "Naturstein", SONST, 2200, 1.7, 150, 200, 1000, "ISO3",
      "ISO3"),
    M("MARMOR", "Marmor", "Marmor", "Naturstein", SONST, 2800, 3.5, 10000, 10000, 1000, "ISO3", "ISO3"),
]

MAT = {m.key: m for m in MATERIALS}
assert len(MAT) == len(MATERIALS), "duplicate material key"

# Structure groups: name, type, description.
GROUPS = [
    ("Außenwände Mauerwerk", "wall", "Außenwände aus Mauerwerk und Beton"),
    ("Außenwände Holzbau", "wall", "Außenwände in Holzrahmen- und Massivholzbauweise"),
    ("Innenwände", "wall", "Innenwände und Wände gegen unbeheizte Räume"),
    ("Steildächer", "roof", "Geneigte Dächer; Schichten außerhalb der belüfteten Ebene sind nicht angesetzt"),
    ("Flachdächer", "roof", "Nicht belüftete Flachdächer"),
    ("Oberste Geschossdecken", "roof", "Decken gegen unbeheizte Dachräume"),
    ("Kellerdecken", "ceiling", "Decken über unbeheizten Kellern"),
    ("Bodenplatten", "ceiling", "Bodenplatten auf Erdreich"),
    ("Geschossdecken", "ceiling", "Decken zwischen beheizten Geschossen"),
]

# Usages: name, group type, text, Ri, Ra, prefix, Kmax (W/(m2 K); 0: no
# requirement). Surface resistances from EN ISO 6946 (horizontal 0.13,
# upward 0.10, downward 0.17, outside 0.04; a face against an unheated space
# takes the inside value, a face against the ground 0). Limits: Germany,
# Gebäudeenergiegesetz (GEG) Anlage 7, residential buildings; Austria,
# OIB-Richtlinie 6 (2019), Tabelle "Anforderungen an wärmeübertragende
# Bauteile".
USAGES = {
    "D": [
        ("Außenwand", "wall", "Außenwand gegen Außenluft", 0.13, 0.04, "AW", 0.24),
        ("Außenwand gegen Erdreich", "wall", "Wand gegen Erdreich", 0.13, 0.0, "AE", 0.30),
        ("Wand gegen unbeheizt", "wall", "Wand gegen unbeheizte Räume", 0.13, 0.13, "IW", 0.30),
        ("Innenwand", "wall", "Innenwand zwischen beheizten Räumen", 0.13, 0.13, "IW", 0.0),
        ("Steildach", "roof", "Dachfläche, Dachschräge", 0.10, 0.04, "DA", 0.24),
        ("Flachdach", "roof", "Flachdach mit Abdichtung", 0.10, 0.04, "DA", 0.20),
        ("Oberste Geschossdecke", "roof", "Decke gegen unbeheizten Dachraum", 0.10, 0.10, "DA", 0.24),
        ("Kellerdecke", "ceiling", "Decke gegen unbeheizten Keller", 0.17, 0.17, "DK", 0.30),
        ("Bodenplatte", "ceiling", "Fußboden gegen Erdreich", 0.17, 0.0, "FB", 0.30),
        ("Decke gegen Außenluft", "ceiling", "Decke nach unten gegen Außenluft", 0.17, 0.04, "FA", 0.24),
        ("Geschossdecke", "ceiling", "Decke zwischen beheizten Geschossen", 0.17, 0.17, "DE", 0.0),
    ],
    "A": [
        ("Außenwand", "wall", "Wand gegen Außenluft", 0.13, 0.04, "AW", 0.35),
        ("Wand erdberührt", "wall", "Erdberührte Wand", 0.13, 0.0, "AE", 0.40),
        ("Wand gegen Dachraum", "wall", "Wand gegen unbeheizten oder nicht ausgebauten Dachraum", 0.13, 0.13,
         "IW", 0.35),
        ("Wand gegen unbeheizt", "wall", "Wand gegen unbeheizte, frostfrei zu haltende Gebäudeteile", 0.13, 0.13,
         "IW", 0.60),
        ("Trennwand", "wall", "Wand zwischen Wohn- oder Betriebseinheiten", 0.13, 0.13, "IW", 0.90),
        ("Dach", "roof", "Decke, Dachschräge gegen Außenluft", 0.10, 0.04, "DA", 0.20),
        ("Decke gegen Dachraum", "roof", "Decke gegen Dachraum (durchlüftet oder ungedämmt)", 0.10, 0.10, "DA",
         0.20),
        ("Decke gegen unbeheizt", "ceiling", "Decke gegen unbeheizte Gebäudeteile", 0.17, 0.17, "DK", 0.40),
        ("Fußboden erdberührt", "ceiling", "Erdberührter Fußboden", 0.17, 0.0, "FB", 0.40),
        ("Decke über Außenluft", "ceiling", "Decke über Außenluft", 0.17, 0.04, "FA", 0.20),
        ("Trenndecke", "ceiling", "Decke zwischen Wohn- oder Betriebseinheiten", 0.17, 0.17, "DE", 0.90),
    ],
}

# Structures: name, group, report text, layers (material key, thickness in
# cm) from the inside outwards, sublayers (name, share, layers).
STRUCTURES = [
    ("Kalksandstein 17,5 cm mit WDVS EPS 16 cm", "Außenwände Mauerwerk",
     "Kalksandsteinmauerwerk mit Wärmedämmverbundsystem",
     [("KGP", 1.5), ("KS1800", 17.5), ("EPS035", 16), ("KHP", 0.5)], []),
    ("Ziegel 24 cm mit WDVS Mineralwolle 14 cm", "Außenwände Mauerwerk",
     "Ziegelmauerwerk mit Wärmedämmverbundsystem aus Mineralwolle",
     [("KGP", 1.5), ("MZ1400", 24), ("MW035", 14), ("KZP", 1.0)], []),
    ("Porenbeton 36,5 cm, einschalig", "Außenwände Mauerwerk", "Einschaliges Porenbetonmauerwerk, verputzt",
     [("GP", 1.0), ("PP350", 36.5), ("LP", 2.0)], []),
    ("Zweischalig, Kerndämmung 14 cm", "Außenwände Mauerwerk",
     "Zweischaliges Mauerwerk mit Kerndämmung und Verblendschale",
     [("KGP", 1.5), ("KS1800", 17.5), ("MW035", 14), ("MZ1800", 11.5)], []),
    ("Zweischalig mit Luftschicht 4 cm", "Außenwände Mauerwerk",
     "Zweischaliges Mauerwerk mit Wärmedämmung und ruhender Luftschicht",
     [("KGP", 1.5), ("KS1800", 17.5), ("MW035", 10), ("LUFT", 4), ("MZ1800", 11.5)], []),
    ("Stahlbeton 25 cm gegen Erdreich, XPS 12 cm", "Außenwände Mauerwerk",
     "Kelleraußenwand aus Stahlbeton mit Perimeterdämmung",
     [("SB2", 25), ("BIT", 0.4), ("XPS035", 12)], []),
    ("Holzrahmenwand 16 cm, Holzfaser 6 cm", "Außenwände Holzbau",
     "Holzrahmenwand, Gefachdämmung Mineralwolle, Holzfaserdämmplatte verputzt; Holzanteil 12 %",
     [("GK", 1.25), ("OSB", 1.5), ("MW035", 16), ("WF040", 6), ("KZP", 1.0)],
     [("Ständer", 0.12, [("GK", 1.25), ("OSB", 1.5), ("NH500", 16), ("WF040", 6), ("KZP", 1.0)])]),
    ("Brettsperrholz 10 cm, Holzfaser 16 cm", "Außenwände Holzbau",
     "Massivholzwand mit Holzfaserdämmung, verputzt",
     [("GK", 1.25), ("BSP", 10), ("WF040", 16), ("KZP", 1.0)], []),
    ("Innenwand Kalksandstein 11,5 cm", "Innenwände", "Tragende Innenwand, beidseitig verputzt",
     [("KGP", 1.0), ("KS1800", 11.5), ("KGP", 1.0)], []),
    ("Innenwand Ziegel 24 cm", "Innenwände", "Innenwand aus Ziegelmauerwerk, beidseitig verputzt",
     [("KGP", 1.5), ("MZ1400", 24), ("KGP", 1.5)], []),
    ("Ständerwand Gipsplatten, Mineralwolle 7,5 cm", "Innenwände",
     "Nichttragende Trennwand, beidseitig doppelt beplankt",
     [("GK", 1.25), ("GK", 1.25), ("MW040", 7.5), ("GK", 1.25), ("GK", 1.25)], []),
    ("Steildach, Zwischensparrendämmung 20 cm", "Steildächer",
     "Sparrendach mit Dämmung zwischen den Sparren und Unterdeckplatte; Sparrenanteil 10 %",
     [("GK", 1.25), ("PE015", 0.015), ("MW035", 20), ("WF040", 4)],
     [("Sparren", 0.10, [("GK", 1.25), ("PE015", 0.015), ("NH500", 20), ("WF040", 4)])]),
    ("Steildach, Aufsparrendämmung PUR 16 cm", "Steildächer", "Aufsparrendämmung auf Sichtschalung",
     [("NH500", 2.4), ("ALU", 0.005), ("PUR024", 16)], []),
    ("Flachdach Stahlbeton, EPS 20 cm", "Flachdächer",
     "Warmdach auf Stahlbetondecke mit Bitumenabdichtung",
     [("GP", 1.0), ("SB2", 20), ("BIT", 0.4), ("EPS035", 20), ("BIT", 1.0)], []),
    ("Flachdach Stahlbeton, PUR 16 cm", "Flachdächer", "Warmdach mit Kunststoffabdichtung",
     [("GP", 1.0), ("SB2", 18), ("ALU", 0.005), ("PUR024", 16), ("PVC", 0.2)], []),
    ("Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm", "Oberste Geschossdecken",
     "Oberste Geschossdecke, Dämmung zwischen den Balken, begehbar beplankt; Balkenanteil 12 %",
     [("GK", 1.25), ("PE015", 0.015), ("MW040", 20), ("OSB", 2.2)],
     [("Balken", 0.12, [("GK", 1.25), ("PE015", 0.015), ("NH500", 20), ("OSB", 2.2)])]),
    ("Kellerdecke Stahlbeton, Dämmung unterseitig 10 cm", "Kellerdecken",
     "Decke über unbeheiztem Keller mit schwimmendem Estrich und Dämmung an der Unterseite",
     [("PARKETT", 1.0), ("ZE", 5), ("PE015", 0.015), ("EPS035", 4), ("SB2", 18), ("MW035", 10)], []),
    ("Bodenplatte Stahlbeton, XPS 12 cm unterseitig", "Bodenplatten",
     "Bodenplatte auf Erdreich mit Perimeterdämmung unter der Platte und schwimmendem Estrich",
     [("LINO", 0.25), ("ZE", 5), ("PE015", 0.015), ("EPS035", 6), ("BIT", 0.4), ("SB2", 25), ("XPS035", 12)],
     []),
    ("Geschossdecke Stahlbeton mit schwimmendem Estrich", "Geschossdecken",
     "Decke zwischen beheizten Geschossen",
     [("PARKETT", 1.0), ("ZE", 5), ("PE015", 0.015), ("MW040", 3), ("SB2", 20), ("GP", 1.0)], []),
]

# Austria builds its masonry walls of clay rather than calcium silicate.
STRUCTURES_A = {
    "Kalksandstein 17,5 cm mit WDVS EPS 16 cm":
    ("Ziegel 25 cm mit WDVS EPS 16 cm", "Außenwände Mauerwerk",
     "Ziegelmauerwerk mit Wärmedämmverbundsystem aus EPS",
     [("KGP", 1.5), ("MZ1200", 25), ("EPS035", 16), ("KHP", 0.5)], []),
    "Innenwand Kalksandstein 11,5 cm":
    ("Innenwand Ziegel 12 cm", "Innenwände", "Nichttragende Innenwand aus Ziegeln, beidseitig verputzt",
     [("KGP", 1.5), ("MZ1200", 12), ("KGP", 1.5)], []),
}


def structures(country):
    if country == "D":
        return STRUCTURES
    return [STRUCTURES_A.get(s[0], s) for s in STRUCTURES]


# ----------------------------------------------------------------- U-value

def layer_r(code, d, lam, display):
    if d == 0 or lam == 0:
        return 0.0
    if display != 6:
        return d / lam
    ha = 1.95
    if code[:2] in ("AW", "AN", "IW"):
        ha = 1.25
    elif code[:2] in ("FB", "FN", "FA", "DK"):
        ha = 0.12 * d ** -0.44
    ha = max(ha, 0.025 / d)
    return 1.0 / (ha + 4.172727272727272)


def u_value(structure):
    """The catalogue server's U-value (Rsi 0.13, Rse 0.04, Ru 0)."""
    _, group, _, layers, subs = structure
    gtype = dict((g[0], g[1]) for g in GROUPS)[group].lower()
    code = "DA1" if gtype == "roof" else "FB1" if gtype == "ceiling" else "AW1"
    sections = [(1.0 - sum(s[1] for s in subs), layers)] + [(s[1], s[2]) for s in subs]
    secs = [(f, [(d * 0.01, MAT[k].lam, MAT[k].display) for k, d in ls]) for f, ls in sections]
    rs = 0.13 + 0.04
    if len(secs) == 1:
        return 1.0 / (rs + sum(layer_r(code, *l) for l in secs[0][1]))
    upper = 1.0 / sum(f / (rs + sum(layer_r(code, *l) for l in ls)) for f, ls in secs)
    # All sections of the shipped structures have the same layer borders.
    lower = 0.0
    for i in range(len(secs[0][1])):
        lower += 1.0 / sum(f / layer_r(code, *ls[i]) for f, ls in secs)
    lower += rs
    return 2.0 / (upper + lower)


# ----------------------------------------------------------------- writing

def num(v):
    if isinstance(v, int):
        return str(v)
    r = repr(float(v))
    return r[:-2] if r.endswith(".0") else r


def value(tag, v, depth):
    text = escape(v) if isinstance(v, str) else num(v)
    return "\t" * depth + "<%s>%s</%s>\n" % (tag, text, tag)


def start(tag, name, depth):
    attr = " NAME=%s" % quoteattr(name) if name else ""
    return "\t" * depth + "<%s%s>\n" % (tag, attr)


def end(tag, depth):
    return "\t" * depth + "</%s>\n" % tag


def acoustic(depth):
    out = start("ACOUSTICPROPERTIES", "", depth)
    for tag in ("A125HZ", "A250HZ", "A500HZ", "A1000HZ", "A2000HZ", "A4000HZ", "AW"):
        out += value(tag, 0, depth + 1)
    return out + end("ACOUSTICPROPERTIES", depth)


def materials_file(country):
    out = HEADER + "<WALLMATERIALS>\n"
    for m in MATERIALS:
        out += start("WALLMATERIAL", m.name(country), 1)
        out += value("TYPE", m.typ, 2)
        out += value("SUBTYPE", "", 2)
        out += value("NUMBER", m.number, 2)
        out += value("SOURCE", m.source(country), 2)
        out += value("DESCRIPTION", m.desc, 2)
        out += value("DEFAULT", 1, 2)
        out += value("LAMBDA", float(m.lam), 2)
        out += value("MUE", float(m.mue), 2)
        out += value("MUE2", float(m.mue2), 2)
        out += value("RO", float(m.ro), 2)
        out += value("DISPLAYTYPE", m.display, 2)
        out += value("SPECIFICHEATCAPACITY", float(m.c), 2)
        out += value("SD", float(m.sd), 2)
        out += acoustic(2)
        out += end("WALLMATERIAL", 1)
    return out + "</WALLMATERIALS>\n"


def layers_xml(country, layers, depth):
    out = start("WALLLAYERS", "", depth)
    for i, (key, d) in enumerate(layers):
        m = MAT[key]
        out += start("WALLLAYER", "%d %s" % (i + 1, m.name(country)), depth + 1)
        out += value("MATERIAL", m.name(country), depth + 2)
        out += value("TYPE", m.typ, depth + 2)
        out += value("TEXTURE", "", depth + 2)
        out += value("THICKNESS", float(d), depth + 2)
        out += value("LAMBDA", float(m.lam), depth + 2)
        out += value("MUE", float(m.mue), depth + 2)
        out += value("MUE2", float(m.mue2), depth + 2)
        out += value("DISPLAYTYPE", m.display, depth + 2)
        out += value("RO", float(m.ro), depth + 2)
        out += value("SPECIFICHEATCAPACITY", float(m.c), depth + 2)
        out += value("SD", float(m.sd), depth + 2)
        out += acoustic(depth + 2)
        out += end("WALLLAYER", depth + 1)
    return out + end("WALLLAYERS", depth)


def structures_file(country):
    out = HEADER + "<WALLSTRUCTURES>\n"
    out += start("WALLSTRUCTUREGROUPS", "", 1)
    for name, typ, desc in GROUPS:
        out += start("WALLSTRUCTUREGROUP", name, 2)
        out += value("DEFAULT", 1, 3)
        out += value("DESCRIPTION", desc, 3)
        out += value("IMAGE", "", 3)
        out += value("TYPE", typ, 3)
        out += end("WALLSTRUCTUREGROUP", 2)
    out += end("WALLSTRUCTUREGROUPS", 1)
    out += start("WALLUSAGES", "", 1)
    for name, gtype, text, ri, ra, prefix, kmax in USAGES[country]:
        out += start("WALLUSAGE", name, 2)
        out += value("WALLSTRUCTUREGROUPTYPE", gtype, 3)
        out += value("TEXT", text, 3)
        out += value("RI", float(ri), 3)
        out += value("RA", float(ra), 3)
        out += value("PREFIX", prefix, 3)
        out += value("KMAX", float(kmax), 3)
        out += value("KMAXPLAN", 0.0, 3)
        out += end("WALLUSAGE", 2)
    out += end("WALLUSAGES", 1)
    out += start("WALLPARTS", "", 1) + end("WALLPARTS", 1)
    for s in structures(country):
        name, group, report, layers, subs = s
        out += start("WALLSTRUCTURE", name, 1)
        out += value("WALLSTRUCTUREGROUP", group, 2)
        out += value("DEFAULT", 1, 2)
        out += value("IMAGE", "", 2)
        out += value("LAYERNAME", "Hauptaufbau" if subs else "", 2)
        out += value("LAYERPART", 1.0 - sum(x[1] for x in subs), 2)
        out += value("REPORTTEXT", report, 2)
        out += value("UVALUE", 0.0, 2)
        out += value("ISINSIDEFLAT", 1, 2)
        out += value("FIRERESISTANCECLASS", "", 2)
        out += value("SOUNDREDUCTIONINDEX", 0.0, 2)
        out += value("INTERNALCONVECTIVESURFACECOEFFICIENT", 0.0, 2)
        out += value("INTERNALTOTALSURFACECOEFFICIENT", 0.0, 2)
        out += value("EXTERNALTOTALSURFACECOEFFICIENT", 0.0, 2)
        out += value("INTERNALEMISSIVITY", 0.0, 2)
        out += value("EXTERNALEMISSIVITY", 0.0, 2)
        out += value("ABSORPTIONCOEFFICIENT", 0.0, 2)
        out += layers_xml(country, layers, 2)
        out += start("WALLSUBLAYERS", "", 2)
        for sub_name, share, sub_layers in subs:
            out += start("WALLSUBLAYER", sub_name, 3)
            out += value("SUBLAYERPART", float(share), 4)
            out += layers_xml(country, sub_layers, 4)
            out += end("WALLSUBLAYER", 3)
        out += end("WALLSUBLAYERS", 2)
        out += end("WALLSTRUCTURE", 1)
    return out + "</WALLSTRUCTURES>\n"


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    for country in ("D", "A"):
        folder = os.path.join(ROOT, "data", "system", "config", country)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "WallMaterials.cfg"), materials_file(country))
        write(os.path.join(folder, "WallStructures.cfg"), structures_file(country))
        names = [m.name(country) for m in MATERIALS]
        assert len(set(names)) == len(names), "duplicate material name in " + country
        print("%s: %d materials, %d structures, %d groups" % (country, len(MATERIALS), len(structures(country)),
                                                            len(GROUPS)))
        for s in structures(country):
            print("  U = %.3f  %s" % (u_value(s), s[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
