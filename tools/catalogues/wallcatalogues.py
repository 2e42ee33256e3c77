#!/usr/bin/env python3
"""Writes the shipped wall catalogues of Germany (D) and Austria (A):
data/system/config/<country>/WallMaterials.cfg and WallStructures.cfg.

The tables below are the one place where the shipped values live; run this
script after changing them and commit its output:

    python3 tools/catalogues/wallcatalogues.py

SOURCE names, for each value, the publication it is taken from; a value
that was not checked against a published table says so plainly
("Richtwert, nicht gegen Tabelle geprüft"), so that it can be checked and
replaced. Conventions:
- LAMBDA is the design value of the thermal conductivity in W/(m K).
- MUE is the smaller and MUE2 the larger of the two water-vapour diffusion
  resistance factors the source gives (the wet-cup and the dry-cup value);
  the less favourable one is chosen by the check.
- Sheets are given by their sd; SD holds it and MUE = MUE2 = sd / d for the
  thickness the description names.
- RO in kg/m3, SPECIFICHEATCAPACITY in J/(kg K).
- Insulation products have a range of densities; RO is a typical density
  (the U-value does not depend on it); the DESCRIPTION names the range where
  a source gives one.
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

# Publications the values are taken from.
KS = "DIN V 4108-4 via Kalksandstein 'Wärmeschutz' Tafel 3"
UDK = "DIN V 4108-4 via UdK-VPT BuildingSystems (MaterialProperties/Thermal/DIN_V_4108)"
WP = "de.wikipedia Wasserdampfdiffusionswiderstand"
DH = "dataholz.eu ddrtxn01a/awmoho05a"
EN = "EN 12524 table"
BN = "baunetzwissen.de sd-Glossar"
BT = "BauphysikToolWPF InitialDB"
# A value that was not seen in a published table.
U = "Richtwert, nicht gegen Tabelle geprüft"
# The conductivity of an insulation product is the design value of the
# product that is built in; the catalogue entry stands for its class.
WLS = "Nennwert der Wärmeleitfähigkeitsstufe (Bemessungswert des eingebauten Produkts maßgebend), " \
      "nicht gegen Tabelle geprüft"

# Display types of the layer editor.
SONST, PUTZ, DAEMM, ZIEGEL, BETON, HOLZ, LUFT, KUNST, GIPS, DAEMM_NAWARO, HWS, DACH, SCHINDEL, BODEN = range(14)

VALUE_NAMES = ("λ", "µ", "ρ", "c", "sd")


class M:
    """One material: key (used by the structures), German and Austrian names,
    type (group), display type, density, lambda, mu (small, large), c, the
    source of each value (a tuple of publications or U for lambda, mu, rho,
    c; or one text for all), sd, description."""

    def __init__(self, key, name_d, name_a, typ, display, ro, lam, mue, mue2, c, src, sd=0.0, sd_src=None,
                 desc="", number=""):
        self.key, self.name_d, self.name_a, self.typ = key, name_d, name_a or name_d, typ
        self.display, self.ro, self.lam, self.mue, self.mue2, self.c, self.sd = display, ro, lam, mue, mue2, c, sd
        self.src = (src,) * 4 if isinstance(src, str) else tuple(src)
        assert len(self.src) == 4, key
        if sd:
            self.src += (sd_src,)
        self.desc, self.number = desc, number

    def name(self, country):
        return self.name_d if country == "D" else self.name_a

    def source(self, country):
        """Names the publication of each value; values that were not checked
        against a published table say so, after the checked ones."""
        groups = []
        for value_name, s in zip(VALUE_NAMES, self.src):
            for g in groups:
                if g[1] == s:
                    g[0].append(value_name)
                    break
            else:
                groups.append(([value_name], s))
        groups.sort(key=lambda g: "nicht gegen Tabelle geprüft" in g[1])
        return "; ".join(", ".join(names) + ": " + ("Richtwerte" + s[len("Richtwert"):] if s == U and len(names) > 1
                                                     else s)
                         for names, s in groups)


def foil(key, name_d, name_a, d_mm, sd, sd_src, lam, ro, c, desc):
    """A sheet given by its sd; MUE = MUE2 = sd / d for the thickness d."""
    mu = round(sd / (d_mm / 1000.0))
    return M(key, name_d, name_a, "Folien und Bahnen", KUNST, ro, lam, mu, mu, c, (U, sd_src, U, U), sd=sd,
             sd_src=sd_src, desc=desc)


MATERIALS = [
    # Plasters and mortars.
    M("KZP", "Kalkputz, Kalkzementputz", "Kalkzementputz", "Putze und Mörtel", PUTZ, 1800, 1.0, 15, 35, 1000,
      (KS, KS, KS, UDK), desc="Kalkmörtel, Kalkzementmörtel, Mörtel aus hydraulischem Kalk"),
    M("ZP", "Zementputz", "Zementputz", "Putze und Mörtel", PUTZ, 2000, 1.6, 15, 35, 1000, U, desc="Zementmörtel"),
    M("KGP", "Kalkgipsputz, Gipsputz", "Kalkgipsputz", "Putze und Mörtel", PUTZ, 1400, 0.70, 10, 10, 1000,
      (KS, KS, KS, U), desc="Kalkgipsmörtel, Gipsmörtel, Anhydritmörtel, Kalkanhydritmörtel"),
    M("GP", "Gipsputz ohne Zuschlag", "Gipsputz ohne Zuschlag", "Putze und Mörtel", PUTZ, 1200, 0.51, 10, 10,
      1000, (KS, KS, KS, U)),
    M("LP", "Leichtputz ≤ 1000 kg/m³", "Leichtputz ≤ 1000 kg/m³", "Putze und Mörtel", PUTZ, 1000, 0.38, 15, 20,
      1000, U),
    M("KHP", "Kunstharzputz", "Kunstharzputz", "Putze und Mörtel", PUTZ, 1100, 0.70, 50, 200, 1000, U),
    M("NM", "Normalmauermörtel NM", "Normalmauermörtel", "Putze und Mörtel", PUTZ, 1800, 1.2, 15, 35, 1000,
      (KS, KS, KS, U)),
    M("DM", "Dünnbettmörtel DM", "Dünnbettmörtel", "Putze und Mörtel", PUTZ, 1600, 1.0, 15, 35, 1000,
      (KS, KS, KS, U)),
    # Screeds.
    M("ZE", "Zementestrich", "Zementestrich", "Estriche", BETON, 2000, 1.4, 15, 35, 1000, (KS, KS, KS, U)),
    M("AE", "Calciumsulfat-Fließestrich (Anhydritestrich)", "Anhydritestrich", "Estriche", SONST, 2100, 1.2,
      15, 35, 1000, (KS, KS, KS, U)),
    M("ASP", "Asphalt (Gussasphalt)", "Gussasphalt", "Estriche", SONST, 2100, 0.70, 50000, 50000, 1000, U),
    # Clay masonry (solid and vertically perforated bricks, normal or thin-bed
    # mortar); the density is the class of the table row.
] + [
    M("MZ%d" % ro, "Mauerwerk aus Vollziegeln, Hochlochziegeln %d kg/m³" % ro,
      "Ziegelmauerwerk (Vollziegel, Hochlochziegel) %d kg/m³" % ro, "Mauerwerk", ZIEGEL, ro, lam, 10, 16, 1000,
      (src, WP, src, src), desc="Vollziegel, Hochlochziegel, Füllziegel; Normal- oder Dünnbettmörtel")
    for ro, lam, src in [(1200, 0.50, UDK), (1400, 0.58, U), (1800, 0.81, UDK), (2400, 1.40, UDK)]
] + [
    M("KS%d" % ro, "Kalksandsteinmauerwerk %d kg/m³" % ro, "Kalksandsteinmauerwerk %d kg/m³" % ro, "Mauerwerk",
      ZIEGEL, ro, lam, 15, 20, 1000, (lam_src, WP, lam_src, UDK), desc="Kalksandsteine; Normal- oder Dünnbettmörtel")
    for ro, lam, lam_src in [(1000, 0.50, UDK), (1200, 0.56, KS), (1400, 0.70, KS), (1600, 0.79, KS),
                             (1800, 0.99, KS), (2000, 1.1, KS), (2200, 1.3, KS)]
] + [
    M("PP%d" % ro, "Porenbeton-Plansteine PP %d kg/m³" % ro, "Porenbetonmauerwerk %d kg/m³" % ro, "Mauerwerk",
      BETON, ro, lam, 6, 10, 1000, (UDK, WP, UDK, UDK), desc="Porenbeton-Plansteine mit Dünnbettmörtel")
    for ro, lam in [(350, 0.11), (600, 0.19), (800, 0.25)]
] + [
    # Concrete.
    M("B1800", "Beton mittlerer Rohdichte 1800 kg/m³", "Leichtbeton 1800 kg/m³", "Beton", BETON, 1800, 1.15, 60,
      100, 1000, (U, WP, WP, WP)),
    M("B2400", "Beton hoher Rohdichte 2400 kg/m³", "Normalbeton 2400 kg/m³", "Beton", BETON, 2400, 2.0, 80, 130,
      1000, WP),
    M("SB2", "Stahlbeton (2 % Stahl)", "Stahlbeton (2 % Bewehrung)", "Beton", BETON, 2400, 2.5, 80, 130, 1000,
      U),
    # Gypsum boards.
    M("GK", "Gipsplatte (Gipskartonplatte)", "Gipskartonplatte", "Gipsbauplatten", GIPS, 900, 0.25, 4, 10, 1050,
      (UDK, WP, WP, DH)),
    M("GF", "Gipsfaserplatte", "Gipsfaserplatte", "Gipsbauplatten", GIPS, 1000, 0.32, 21, 21, 1100, DH),
    # Timber.
    M("NH450", "Nadelholz 450 kg/m³", "Fichtenholz 450 kg/m³", "Holz", HOLZ, 450, 0.12, 20, 50, 1600,
      (DH, WP, DH, DH)),
    M("NH500", "Nadelholz 500 kg/m³ (Konstruktionsholz)", "Nadelholz 500 kg/m³", "Holz", HOLZ, 500, 0.13, 20, 50,
      1600, (EN, WP, EN, EN)),
    M("LH", "Laubholz 700 kg/m³", "Laubholz (Buche, Eiche) 700 kg/m³", "Holz", HOLZ, 700, 0.18, 50, 200, 1600,
      (EN, WP, EN, EN)),
    M("BSP", "Brettsperrholz", "Brettsperrholz (BSP)", "Holz", HOLZ, 500, 0.13, 50, 50, 1600, DH),
    # Wood-based boards.
    M("SPH500", "Sperrholz 500 kg/m³", "Sperrholz 500 kg/m³", "Holzwerkstoffe", HWS, 500, 0.13, 50, 110, 1600,
      (U, WP, U, WP)),
    M("SPH700", "Sperrholz 700 kg/m³", "Sperrholz 700 kg/m³", "Holzwerkstoffe", HWS, 700, 0.17, 50, 110, 1600,
      (U, WP, U, WP)),
    M("OSB", "OSB-Platte", "OSB-Platte", "Holzwerkstoffe", HWS, 600, 0.13, 200, 200, 1700, DH),
    M("SPAN", "Spanplatte 600 kg/m³", "Spanplatte 600 kg/m³", "Holzwerkstoffe", HWS, 600, 0.14, 15, 50, 1700, U),
    M("ZSP", "Zementgebundene Spanplatte", "Zementgebundene Spanplatte", "Holzwerkstoffe", HWS, 1200, 0.23, 30,
      50, 1500, U),
    M("HFP250", "Holzfaserplatte 250 kg/m³ (poröse Holzfaserplatte)", "Weichfaserplatte 250 kg/m³",
      "Holzwerkstoffe", HWS, 250, 0.07, 2, 5, 1700, (U, WP, WP, U)),
    M("HFP800", "Holzfaserplatte 800 kg/m³ (MDF)", "Holzfaserplatte 800 kg/m³ (MDF)", "Holzwerkstoffe", HWS,
      800, 0.18, 20, 30, 1700, U),
    # Insulation. Products are sold by conductivity class; the class entries
    # stand for the product that is built in.
    M("MW035", "Mineralwolle (MW) WLS 035", "Mineralwolle (MW) λ 0,035", "Dämmstoffe", DAEMM, 30, 0.035, 1, 1,
      840, (WLS, WP, U, UDK), desc="DIN EN 13162; Rohdichte typisch"),
    M("MW040", "Mineralwolle (MW) WLS 040", "Mineralwolle (MW) λ 0,040", "Dämmstoffe", DAEMM, 20, 0.040, 1, 1,
      840, (WLS, WP, UDK, UDK), desc="DIN EN 13162"),
    M("MW040I", "Mineralwolle (MW) λD 0,040, Kategorie I", "Mineralwolle (MW) λD 0,040 (Kategorie I)",
      "Dämmstoffe", DAEMM, 20, 0.048, 1, 1, 840, (UDK, WP, UDK, UDK),
      desc="DIN EN 13162; Bemessungswert = 1,2 × Nennwert 0,040"),
    M("EPS035", "Expandierter Polystyrol-Hartschaum (EPS) WLS 035", "EPS-Hartschaum λ 0,035", "Dämmstoffe",
      DAEMM, 20, 0.035, 60, 60, 1500, (WLS, WP, U, BT),
      desc="DIN EN 13163; Rohdichte typisch, Bereich 15 bis 30 kg/m³"),
    M("EPS032", "Expandierter Polystyrol-Hartschaum (EPS) WLS 032", "EPS-Hartschaum λ 0,032 (grau)",
      "Dämmstoffe", DAEMM, 15, 0.032, 60, 60, 1500, (WLS, WP, U, BT),
      desc="DIN EN 13163, mit Graphit; Rohdichte typisch, Bereich 15 bis 30 kg/m³"),
    M("XPS035", "Extrudierter Polystyrolschaum (XPS) WLS 035", "XPS-Hartschaum λ 0,035", "Dämmstoffe", DAEMM,
      30, 0.035, 150, 150, 1500, (WLS, WP, U, BT),
      desc="DIN EN 13164, auch als Perimeterdämmung; Rohdichte typisch, Bereich 20 bis 65 kg/m³"),
    M("PUR024", "Polyurethan-Hartschaum (PUR/PIR) WLS 024", "PUR/PIR-Hartschaum λ 0,024", "Dämmstoffe", DAEMM,
      30, 0.024, 60, 60, 1500, (WLS, WP, U, BT),
      desc="DIN EN 13165; Rohdichte typisch, Bereich 28 bis 55 kg/m³"),
    M("PF022", "Phenolharz-Hartschaum (PF) WLS 022", "Phenolharz-Hartschaum λ 0,022", "Dämmstoffe", DAEMM, 35,
      0.022, 10, 60, 1400, (WLS, U, U, U), desc="DIN EN 13166; Rohdichte typisch"),
    M("WF040", "Holzfaserdämmstoff (WF) WLS 040", "Holzfaserdämmplatte λ 0,040", "Dämmstoffe", DAEMM_NAWARO,
      110, 0.040, 5, 10, 1000, (UDK, WP, UDK, UDK), desc="DIN EN 13171"),
    M("ICB045", "Korkdämmplatte (ICB) WLS 045", "Backkork λ 0,045", "Dämmstoffe", DAEMM_NAWARO, 120, 0.045, 5,
      10, 1560, (WLS, U, U, U), desc="DIN EN 13170; Rohdichte typisch"),
    # Air layers (display type 6: calculated as unventilated air layers).
    M("LUFT", "Luftschicht, ruhend", "Luftschicht, ruhend", "Luftschichten", LUFT, 1.23, 0.025, 1, 1, 1008, U,
      desc="Ruhende Luftschicht; ihr Widerstand folgt aus Dicke und Wärmestromrichtung"),
    # Membranes and vapour retarders, given by their sd; µ is sd over the
    # thickness named in the description.
    foil("PE", "Polyethylenfolie (Dampfbremse) sd = 20 m", "PE-Folie (Dampfbremse) sd = 20 m", 0.15, 20, BN, 0.33,
         920, 2200, "µ für eine Dicke von 0,15 mm; λ, ρ, c von Polyethylen niedriger Dichte"),
    foil("DB", "Dampfbremsbahn sd = 15 m", "Dampfbremse sd = 15 m", 0.2, 15, DH, 0.2, 1000, 1500,
         "Dampfbremse mit sd ≥ 15 m, angesetzt mit 15 m; µ für eine Dicke von 0,2 mm"),
    foil("UDB", "Diffusionsoffene Unterdeck- und Winddichtungsbahn sd = 0,3 m", "Diffusionsoffene Bahn sd = 0,3 m",
         0.5, 0.3, DH, 0.2, 500, 1500,
         "Bahn mit sd ≤ 0,3 m, angesetzt mit 0,3 m; µ für eine Dicke von 0,5 mm"),
    foil("ALU", "Aluminiumfolie 0,05 mm (Dampfsperre)", "Alufolie 0,05 mm (Dampfsperre)", 0.05, 1500, BN, 160,
         2800, 880, "Metallfolie ≥ 50 µm, sd ≥ 1500 m angesetzt mit 1500 m; λ, ρ, c von Aluminiumlegierungen"),
    M("BIT", "Bitumenbahn", "Bitumenbahn", "Folien und Bahnen", KUNST, 1100, 0.23, 50000, 50000, 1000, U,
      desc="Bitumendach- und -dichtungsbahnen"),
    M("PVC", "Kunststoffbahn PVC", "Kunststoffbahn PVC", "Folien und Bahnen", KUNST, 1390, 0.17, 50000, 50000,
      900, U, desc="Polyvinylchlorid (PVC)"),
    # Floor coverings.
    M("LINO", "Linoleum", "Linoleum", "Bodenbeläge", BODEN, 1200, 0.17, 800, 1000, 1400, U),
    M("GUMMI", "Gummibelag", "Gummibelag", "Bodenbeläge", BODEN, 1200, 0.17, 10000, 10000, 1400, U),
    M("PVCB", "Kunststoffbelag (PVC)", "Kunststoffbelag (PVC)", "Bodenbeläge", BODEN, 1700, 0.25, 10000, 10000,
      1400, U),
    M("TEPPICH", "Teppichboden, textiler Bodenbelag", "Teppichboden", "Bodenbeläge", BODEN, 200, 0.06, 5, 5, 1300,
      U),
    M("KORKB", "Korkfliesen", "Korkparkett", "Bodenbeläge", BODEN, 400, 0.065, 20, 40, 1500, U,
      desc="Rohdichte über 400 kg/m³"),
    M("PARKETT", "Parkett (Laubholz 700 kg/m³)", "Parkett (Eiche)", "Bodenbeläge", BODEN, 700, 0.18, 50, 200,
      1600, (EN, WP, EN, EN), desc="Werte von Laubholz 700 kg/m³"),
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

# Where a country files a group under another kind than GROUPS: in Germany
# the ceiling under an unheated attic is a ceiling (code DE, held to the
# requirement of "Decken unter nicht ausgebauten Dachräumen"); Austria
# treats it as a ceiling against the attic with the roof's code DA.
GROUP_TYPES = {"D": {"Oberste Geschossdecken": "ceiling"}, "A": {}}


def groups(country):
    return [(name, GROUP_TYPES[country].get(name, typ), desc) for name, typ, desc in GROUPS]


# Usages: name, group type, text, Ri, Ra, prefix, Kmax (W/(m2 K); 0: no
# requirement). An element stores the name of the usage it was made with;
# the program judges it by that usage (merulin/layers/src/Usages.cpp holds
# each usage's kind, air-layer heat flow, requirement and temperature
# factor, and a test holds these rows to it). The prefix starts the short
# name "Neues Bauteil" gives; only an element of a file that stores no
# usage is judged by it (the country's first usage with that prefix). The
# ceiling between heated storeys gets ZD (Zwischendecke) and
# the wall between heated rooms ZW (Zwischenwand): both sides are heated, so
# neither gets a requirement, a temperature factor, nor a moisture or corner
# verdict; ZD's air layers take the upward heat flow as DE's do, ZW's the
# horizontal one of a wall, and the program knows them as a ceiling and a
# wall. In Germany a wall against unheated rooms (IW) is held to the walls'
# R 1,2 (Neubau) and 0,5 W/m2K (Bestand); the staircase rows (R 0,25 and
# 0,07) hold only for the wall against a staircase (TR, Treppenraum), which
# counts as a wall against unheated rooms otherwise. In Austria each usage
# is held to its own line of the OIB table; walls and ceilings between
# dwelling or business units are heated on both sides (their 0,90 stays,
# no moisture, corner or factor), a wall at the plot boundary is held to
# 0,50. Surface resistances from EN ISO 6946 (horizontal 0.13,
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
        ("Wand gegen Treppenraum", "wall", "Wand gegen Treppenraum", 0.13, 0.13, "TR", 0.30),
        ("Innenwand", "wall", "Innenwand zwischen beheizten Räumen", 0.13, 0.13, "ZW", 0.0),
        ("Steildach", "roof", "Dachfläche, Dachschräge", 0.10, 0.04, "DA", 0.24),
        ("Flachdach", "roof", "Flachdach mit Abdichtung", 0.10, 0.04, "DA", 0.20),
        ("Oberste Geschossdecke", "ceiling", "Decke gegen unbeheizten Dachraum", 0.10, 0.10, "DE", 0.24),
        ("Kellerdecke", "ceiling", "Decke gegen unbeheizten Keller", 0.17, 0.17, "DK", 0.30),
        ("Bodenplatte", "ceiling", "Fußboden gegen Erdreich", 0.17, 0.0, "FB", 0.30),
        ("Decke gegen Außenluft", "ceiling", "Decke nach unten gegen Außenluft", 0.17, 0.04, "FA", 0.24),
        ("Geschossdecke", "ceiling", "Decke zwischen beheizten Geschossen", 0.17, 0.17, "ZD", 0.0),
    ],
    "A": [
        ("Außenwand", "wall", "Wand gegen Außenluft", 0.13, 0.04, "AW", 0.35),
        ("Wand erdberührt", "wall", "Erdberührte Wand", 0.13, 0.0, "AE", 0.40),
        ("Wand gegen Dachraum", "wall", "Wand gegen unbeheizten oder nicht ausgebauten Dachraum", 0.13, 0.13,
         "IW", 0.35),
        ("Wand gegen unbeheizt", "wall", "Wand gegen unbeheizte, frostfrei zu haltende Gebäudeteile", 0.13, 0.13,
         "IW", 0.60),
        ("Trennwand", "wall", "Wand zwischen Wohn- oder Betriebseinheiten", 0.13, 0.13, "IW", 0.90),
        ("Grenzwand", "wall", "Wand gegen andere Bauwerke an Grundstücks- bzw. Bauplatzgrenzen", 0.13, 0.13,
         "AW", 0.50),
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
     [("GK", 1.25), ("PE", 0.015), ("MW035", 20), ("WF040", 4)],
     [("Sparren", 0.10, [("GK", 1.25), ("PE", 0.015), ("NH500", 20), ("WF040", 4)])]),
    ("Steildach, Aufsparrendämmung PUR 16 cm", "Steildächer", "Aufsparrendämmung auf Sichtschalung",
     [("NH500", 2.4), ("ALU", 0.005), ("PUR024", 16)], []),
    ("Flachdach Stahlbeton, EPS 20 cm", "Flachdächer",
     "Warmdach auf Stahlbetondecke mit Bitumenabdichtung",
     [("GP", 1.0), ("SB2", 20), ("BIT", 0.4), ("EPS035", 20), ("BIT", 1.0)], []),
    ("Flachdach Stahlbeton, PUR 16 cm", "Flachdächer", "Warmdach mit Kunststoffabdichtung",
     [("GP", 1.0), ("SB2", 18), ("ALU", 0.005), ("PUR024", 16), ("PVC", 0.2)], []),
    ("Holzbalkendecke gegen Dachraum, Mineralwolle 20 cm", "Oberste Geschossdecken",
     "Oberste Geschossdecke, Dämmung zwischen den Balken, begehbar beplankt; Balkenanteil 12 %",
     [("GK", 1.25), ("PE", 0.015), ("MW040", 20), ("OSB", 2.2)],
     [("Balken", 0.12, [("GK", 1.25), ("PE", 0.015), ("NH500", 20), ("OSB", 2.2)])]),
    ("Kellerdecke Stahlbeton, Dämmung unterseitig 10 cm", "Kellerdecken",
     "Decke über unbeheiztem Keller mit schwimmendem Estrich und Dämmung an der Unterseite",
     [("PARKETT", 1.0), ("ZE", 5), ("PE", 0.015), ("EPS035", 4), ("SB2", 18), ("MW035", 10)], []),
    ("Bodenplatte Stahlbeton, XPS 12 cm unterseitig", "Bodenplatten",
     "Bodenplatte auf Erdreich mit Perimeterdämmung unter der Platte und schwimmendem Estrich",
     [("LINO", 0.25), ("ZE", 5), ("PE", 0.015), ("EPS035", 6), ("BIT", 0.4), ("SB2", 25), ("XPS035", 12)],
     []),
    ("Geschossdecke Stahlbeton mit schwimmendem Estrich", "Geschossdecken",
     "Decke zwischen beheizten Geschossen",
     [("PARKETT", 1.0), ("ZE", 5), ("PE", 0.015), ("MW040", 3), ("SB2", 20), ("GP", 1.0)], []),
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

def layer_r(flow, d, lam, display):
    """A layer's resistance; an unventilated air layer's by the heat flow
    ("horizontal", "upward", "downward")."""
    if d == 0 or lam == 0:
        return 0.0
    if display != 6:
        return d / lam
    ha = 1.95
    if flow == "horizontal":
        ha = 1.25
    elif flow == "downward":
        ha = 0.12 * d ** -0.44
    ha = max(ha, 0.025 / d)
    return 1.0 / (ha + 4.172727272727272)


def u_value(country, structure):
    """The catalogue server's U-value (Rsi 0.13, Rse 0.04, Ru 0)."""
    _, group, _, layers, subs = structure
    gtype = dict((g[0], g[1]) for g in groups(country))[group].lower()
    # The group's kind decides the heat flow, as in the catalogue server.
    flow = "upward" if gtype == "roof" else "downward" if gtype == "ceiling" else "horizontal"
    sections = [(1.0 - sum(s[1] for s in subs), layers)] + [(s[1], s[2]) for s in subs]
    secs = [(f, [(d * 0.01, MAT[k].lam, MAT[k].display) for k, d in ls]) for f, ls in sections]
    rs = 0.13 + 0.04
    if len(secs) == 1:
        return 1.0 / (rs + sum(layer_r(flow, *l) for l in secs[0][1]))
    upper = 1.0 / sum(f / (rs + sum(layer_r(flow, *l) for l in ls)) for f, ls in secs)
    # All sections of the shipped structures have the same layer borders.
    lower = 0.0
    for i in range(len(secs[0][1])):
        lower += 1.0 / sum(f / layer_r(flow, *ls[i]) for f, ls in secs)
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
    for name, typ, desc in groups(country):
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
            print("  U = %.3f  %s" % (u_value(country, s), s[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
