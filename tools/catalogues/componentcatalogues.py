#!/usr/bin/env python3
"""Writes the shipped window, door, soil and sun-protection catalogues of
Germany (D) and Austria (A): data/system/config/<country>/WindowTypes.cfg,
WindowStates.cfg, DoorTypes.cfg, SoilMaterials.cfg and Sunprotections.cfg.

The tables below are the one place where these shipped values live; run
this script after changing them and commit its output:

    python3 tools/catalogues/componentcatalogues.py [output folder]

(the output folder defaults to data/system/config; the files go to its
subfolders D and A).

A window or door type's DESCRIPTION, a usage's TEXT and a soil material's
or sun protection's DESCRIPTION name the publication of their values; a
value that was not seen in a published table says so plainly ("Richtwert,
nicht gegen Tabelle geprüft"), so that it can be checked and replaced.
Window and door types are shipped entries (DEFAULT 1).

Meanings of the values (the catalogue itself does not fix them; nothing in
the catalogue server computes with them):
- K_VALUE is U_w (window) or U_D (door) in W/(m²K).
- GLAZINGTRANSLUCENCE is the total solar energy transmittance g of the
  glazing (EN 410); BEAMRADIATIONTRANSMITTANCED65 its light transmittance
  τv (illuminant D65).
- GLAZINGFRACTION is the glazed share of the window or door area.
- EXTERNALTOTALSURFACECOEFFICIENT 25 and INTERNALTOTALSURFACECOEFFICIENT
  7.69 W/(m²K) are 1/Rse and 1/Rsi with Rse 0.04 and Rsi 0.13 m²K/W of
  EN ISO 6946 (horizontal heat flow).
- INTERNALCONVECTIVESURFACECOEFFICIENT 2.5 W/(m²K) is the convective part
  for horizontal heat flow (EN ISO 6946) and the emissivities 0.837 are
  those of uncoated glass (EN 673; low-e coatings face the cavity, so the
  surfaces towards room and outside are uncoated glass). Both are to be
  checked against the standards. Doors take the same coefficients; their
  opaque faces take the emissivity 0.9 usual for building surfaces, not
  checked against a table.
- E_VALUE, EXPONENT, CONVECTIVEFRACTION and a door's RO are 0: no use of
  the catalogue gives them a meaning and nothing computes with them.
- KMAX of a usage is the requirement value its TEXT cites, in W/(m²K).
- Soil LAMBDA in W/(mK), DENSITY in kg/m³, SPECIFICHEAT in J/(kgK). The
  standard gives the heat capacity per volume ρc only; ρ and c are split so
  that ρ·c gives it, and the DESCRIPTION says so.
- A sun protection's TYPE is its position ("außen", "innen", "zwischen den
  Scheiben", "ohne" for none), B_VALUE its reduction factor F_C.
- Acoustic values are 0 (no published values claimed).
"""

import os
import sys

sys.dont_write_bytecode = True  # no cache files beside the script
from wallcatalogues import HEADER, ROOT, U, acoustic, end, start, value, write  # noqa: E402

# Publications the values are taken from.
GEG = "GEG Anlage 7"
OIB = "OIB-Richtlinie 6 (Ausgabe 2011, Punkt 9.2)"
EN13370 = "EN ISO 13370 Tabelle 7 (wie üblich wiedergegeben), nicht gegen die Norm geprüft"
FC = "DIN 4108-2 (baunetzwissen Glossar \"Abminderungsfaktor\")"
SURFACE = ("hi 7.69, he 25: EN ISO 6946 (Rsi 0.13, Rse 0.04); "
           "hc,i 2.5: EN ISO 6946, ε 0.837: EN 673, beide nicht gegen Norm geprüft")
DOOR_SURFACE = ("hi 7.69, he 25: EN ISO 6946 (Rsi 0.13, Rse 0.04); "
                "hc,i 2.5: EN ISO 6946, nicht gegen Norm geprüft; ε 0.9: " + U)

# Surface values of every window (see above).
WINDOW_SURFACE = dict(hci=2.5, hi=7.69, he=25.0, eps_i=0.837, eps_e=0.837)
DOOR_SURFACE_VALUES = dict(hci=2.5, hi=7.69, he=25.0, eps_i=0.9, eps_e=0.9)


# ----------------------------------------------------------------- usages
# name, text (citing the requirement), prefix, KMAX
WINDOW_USAGES = {
    "D": [
        ("Fenster, Fenstertüren", GEG + " Nr. 2a: außen liegende Fenster, Fenstertüren, U_w ≤ 1.3 W/(m²K)",
         "FE", 1.3),
        ("Dachflächenfenster", GEG + " Nr. 2b: Dachflächenfenster, U_w ≤ 1.4 W/(m²K)", "DF", 1.4),
        ("Verglasungen", GEG + " Nr. 2c: Verglasungen, U_g ≤ 1.1 W/(m²K)", "VG", 1.1),
        ("Vorhangfassaden", GEG + " Nr. 2d: Vorhangfassaden, U_cw ≤ 1.5 W/(m²K)", "VF", 1.5),
        ("Glasdächer", GEG + " Nr. 2e: Glasdächer, U_w ≤ 2.0 W/(m²K)", "GD", 2.0),
    ],
    "A": [
        ("Fenster Wohngebäude", OIB + ": Fenster, Fenstertüren, verglaste Türen in Wohngebäuden gegen "
                                      "Außenluft, U ≤ 1.40 W/(m²K)", "FE", 1.40),
        ("Fenster sonstige Gebäude", OIB + ": Fenster, Fenstertüren, verglaste Türen in sonstigen "
                                           "Gebäuden gegen Außenluft, U ≤ 1.70 W/(m²K)", "FE", 1.70),
        ("Dachflächenfenster", OIB + ": Dachflächenfenster gegen Außenluft, U ≤ 1.70 W/(m²K)", "DF", 1.70),
    ],
}

DOOR_USAGES = {
    "D": [
        ("Außentüren", GEG + ": Außentüren, U ≤ 1.8 W/(m²K) (" + U + ")", "AT", 1.8),
    ],
    "A": [
        ("Türen gegen Außenluft", OIB + ": Türen unverglast gegen Außenluft, U ≤ 1.70 W/(m²K)", "AT", 1.70),
        ("Tore", OIB + ": Tore, U ≤ 2.50 W/(m²K)", "TO", 2.50),
    ],
}


# ----------------------------------------------------------------- types
class Opening:
    """A window or door type: name, category, what it is, U (with the
    source of U), g, τv, glazed share, the surface values and the source
    of g and τv."""

    def __init__(self, name, category, what, u, u_src, g, tv, fraction, gt_src=U, surface=None, surface_src=SURFACE):
        self.name, self.category, self.what = name, category, what
        self.u, self.u_src, self.g, self.tv, self.fraction, self.gt_src = u, u_src, g, tv, fraction, gt_src
        self.surface = surface or WINDOW_SURFACE
        self.surface_src = surface_src

    def description(self, u_name):
        glazed = bool(self.g or self.tv)
        if glazed and self.u_src == self.gt_src == U:
            parts = ["%s, g, τv: Richtwerte%s" % (u_name, U[len("Richtwert"):])]
        else:
            parts = ["%s: %s" % (u_name, self.u_src)] + (["g, τv: %s" % self.gt_src] if glazed else [])
        parts.append(self.surface_src)
        return "%s. Quellen: %s" % (self.what, "; ".join(parts))


def windows(country):
    req_u, req_src = (1.3, GEG + " Nr. 2a") if country == "D" else (1.40, OIB + ", Wohngebäude")
    return [
        Opening("Einfachverglasung, Holzrahmen", "Fenster", "Einscheibenverglasung im Holzrahmen (Altbau)",
                5.0, U, 0.85, 0.90, 0.70),
        Opening("Kastenfenster, Holz", "Fenster", "Kastenfenster aus zwei Einfachfenstern in Holzrahmen",
                2.6, U, 0.75, 0.81, 0.65),
        Opening("Isolierverglasung, Holzrahmen", "Fenster", "Zweischeiben-Isolierverglasung ohne Beschichtung, "
                "Luftfüllung, Holzrahmen", 2.9, U, 0.76, 0.81, 0.70),
        Opening("Isolierverglasung, Kunststoffrahmen", "Fenster", "Zweischeiben-Isolierverglasung ohne "
                "Beschichtung, Luftfüllung, Kunststoffrahmen", 2.9, U, 0.76, 0.81, 0.70),
        Opening("Isolierverglasung, Metallrahmen", "Fenster", "Zweischeiben-Isolierverglasung ohne "
                "Beschichtung, Luftfüllung, Metallrahmen mit thermischer Trennung", 3.2, U, 0.76, 0.81, 0.75),
        Opening("Wärmeschutzverglasung 2-fach, Holzrahmen", "Fenster", "Zweischeiben-Wärmeschutzverglasung "
                "(beschichtet, Argon), Holzrahmen", 1.3, U, 0.60, 0.80, 0.70),
        Opening("Wärmeschutzverglasung 2-fach, Kunststoffrahmen", "Fenster", "Zweischeiben-"
                "Wärmeschutzverglasung (beschichtet, Argon), Kunststoffrahmen", 1.3, U, 0.60, 0.80, 0.70),
        Opening("Wärmeschutzverglasung 2-fach, Metallrahmen", "Fenster", "Zweischeiben-Wärmeschutzverglasung "
                "(beschichtet, Argon), Metallrahmen mit thermischer Trennung", 1.5, U, 0.60, 0.80, 0.75),
        Opening("Wärmeschutzverglasung 3-fach, Holzrahmen", "Fenster", "Dreischeiben-Wärmeschutzverglasung "
                "(zwei Beschichtungen, Argon), gedämmter Holzrahmen", 0.9, U, 0.50, 0.70, 0.70),
        Opening("Wärmeschutzverglasung 3-fach, Kunststoffrahmen", "Fenster", "Dreischeiben-"
                "Wärmeschutzverglasung (zwei Beschichtungen, Argon), Mehrkammer-Kunststoffrahmen",
                0.9, U, 0.50, 0.70, 0.70),
        Opening("Dachflächenfenster, Wärmeschutzverglasung", "Dachfenster", "Dachflächenfenster mit "
                "Zweischeiben-Wärmeschutzverglasung, Holzrahmen", 1.4, U, 0.60, 0.78, 0.65),
        Opening("Fenster nach Anforderung", "Fenster", "Fenster, das die Anforderung an außen liegende Fenster "
                "gerade erfüllt", req_u, req_src, 0.60, 0.80, 0.70),
    ]


def doors(country):
    req_u, req_src = (1.8, GEG + ": Außentüren (" + U + ")") if country == "D" else \
        (1.70, OIB + ": Türen unverglast gegen Außenluft")

    def door(name, what, u, u_src, g=0.0, tv=0.0, fraction=0.0):
        return Opening(name, "Tür", what, u, u_src, g, tv, fraction, surface=DOOR_SURFACE_VALUES,
                       surface_src=DOOR_SURFACE)
    return [
        door("Holztür, ungedämmt", "Außentür aus Holz ohne Dämmeinlage, unverglast (Altbau)", 3.5, U),
        door("Holz-Haustür, gedämmt", "Haustür aus Holz mit Dämmeinlage, unverglast", 1.3, U),
        door("Kunststoff-Haustür, gedämmt", "Haustür aus Kunststoff mit Dämmkern, unverglast", 1.1, U),
        door("Aluminium-Haustür, gedämmt", "Haustür aus Aluminium mit thermischer Trennung und Dämmfüllung, "
             "unverglast", 1.4, U),
        door("Haustür mit Glasausschnitt", "Haustür mit Glasausschnitt aus Zweischeiben-Wärmeschutzglas",
             1.6, U, g=0.60, tv=0.80, fraction=0.30),
        door("Tür nach Anforderung", "Außentür, die die Anforderung gerade erfüllt", req_u, req_src),
    ]


# ----------------------------------------------------------------- states
# name, number of panes
WINDOW_STATES = [
    ("Einfachverglasung", 1),
    ("Zweifachverglasung", 2),
    ("Dreifachverglasung", 3),
    ("Kastenfenster", 2),
]


# ----------------------------------------------------------------- soil
# name, λ, ρ, c, ρc of the standard in MJ/(m³K)
SOILS = [
    ("Ton oder Schluff", 1.5, 2000, 1500, 3.0),
    ("Sand oder Kies", 2.0, 2000, 1000, 2.0),
    ("Homogener Fels", 3.5, 2500, 800, 2.0),
    ("Unbekannter Boden", 2.0, 2000, 1000, 2.0),
]


def soil_description(name, rho_c):
    what = "Vorgabe der Norm, wenn die Bodenart nicht bekannt ist" if name == "Unbekannter Boden" \
        else "Bodenart"
    return ("%s, ρc = %.1f MJ/(m³K). Quellen: λ, ρc: %s; ρ und c: so aufgeteilt, dass ρ·c = ρc (%s)"
            % (what, rho_c, EN13370, U))


# ----------------------------------------------------------------- sun protection
# name, text, type (position), F_C, source of F_C
SUNPROTECTIONS = [
    ("Kein Sonnenschutz", "ohne Sonnenschutzvorrichtung", "ohne", 1.0, FC),
    ("Innen, hell", "innenliegender Sonnenschutz, weiß oder hell reflektierend", "innen", 0.75, U),
    ("Innen, dunkel", "innenliegender Sonnenschutz, dunkel oder transparent", "innen", 0.9, FC),
    ("Zwischen den Scheiben", "Jalousie zwischen den Scheiben", "zwischen den Scheiben", 0.65, U),
    ("Rollladen", "außenliegender Rollladen, drei Viertel geschlossen", "außen", 0.3, U),
    ("Raffstore", "außenliegende Jalousie oder Raffstore, drehbare Lamellen", "außen", 0.25, FC),
    ("Markise", "außenliegende Markise", "außen", 0.5, FC),
    ("Vordach", "Vordach, Balkon oder Loggia über dem Fenster", "außen", 0.5, U),
]


# ----------------------------------------------------------------- writing

def usages_xml(tag, item, usages):
    out = start(tag, "", 1)
    for name, text, prefix, kmax in usages:
        out += start(item, name, 2)
        out += value("TEXT", text, 3)
        out += value("PREFIX", prefix, 3)
        out += value("KMAX", float(kmax), 3)
        out += end(item, 2)
    return out + end(tag, 1)


def opening_xml(tag, o, u_name, door):
    s = o.surface
    out = start(tag, o.name, 1)
    out += value("CATEGORIE", o.category, 2)
    out += value("DESCRIPTION", o.description(u_name), 2)
    out += value("DEFAULT", 1, 2)
    out += value("K_VALUE", float(o.u), 2)
    out += value("E_VALUE", 0.0, 2)
    out += value("IMAGE", "", 2)
    glazing = [("GLAZINGFRACTION", o.fraction), ("EXPONENT", 0.0), ("GLAZINGTRANSLUCENCE", o.g)] if door else \
        [("EXPONENT", 0.0), ("GLAZINGTRANSLUCENCE", o.g), ("GLAZINGFRACTION", o.fraction)]
    for t, v in glazing:
        out += value(t, float(v), 2)
    if door:
        out += value("RO", 0.0, 2)
    out += value("CONVECTIVEFRACTION", 0.0, 2)
    out += value("INTERNALCONVECTIVESURFACECOEFFICIENT", s["hci"], 2)
    out += value("INTERNALTOTALSURFACECOEFFICIENT", s["hi"], 2)
    out += value("EXTERNALTOTALSURFACECOEFFICIENT", s["he"], 2)
    out += value("INTERNALEMISSIVITY", s["eps_i"], 2)
    out += value("EXTERNALEMISSIVITY", s["eps_e"], 2)
    out += value("BEAMRADIATIONTRANSMITTANCED65", float(o.tv), 2)
    out += value("REPORTTEXT", o.name, 2)
    out += acoustic(2)
    return out + end(tag, 1)


def window_types_file(country):
    out = HEADER + "<WINDOWTYPES>\n"
    out += usages_xml("WINDOWUSAGES", "WINDOWUSAGE", WINDOW_USAGES[country])
    for w in windows(country):
        out += opening_xml("WINDOWTYPE", w, "U_w", False)
    return out + "</WINDOWTYPES>\n"


def door_types_file(country):
    out = HEADER + "<DOORTYPES>\n"
    out += usages_xml("DOORUSAGES", "DOORUSAGE", DOOR_USAGES[country])
    for d in doors(country):
        out += opening_xml("DOORTYPE", d, "U", True)
    return out + "</DOORTYPES>\n"


def window_states_file(_country):
    out = HEADER + "<WINDOWSTATES>\n"
    for name, glasses in WINDOW_STATES:
        out += start("WINDOWSTATE", name, 1) + value("GLASSES", glasses, 2) + end("WINDOWSTATE", 1)
    return out + "</WINDOWSTATES>\n"


def soil_materials_file(_country):
    out = HEADER + "<SOILMATERIALS>\n"
    for name, lam, rho, c, rho_c in SOILS:
        assert abs(rho * c / 1e6 - rho_c) < 1e-9, name
        out += start("SOILMATERIAL", name, 1)
        out += value("DESCRIPTION", soil_description(name, rho_c), 2)
        out += value("LAMBDA", float(lam), 2)
        out += value("DENSITY", float(rho), 2)
        out += value("SPECIFICHEAT", float(c), 2)
        out += end("SOILMATERIAL", 1)
    return out + "</SOILMATERIALS>\n"


def sunprotections_file(_country):
    out = HEADER + "<SUNPROTECTIONS>\n"
    for name, text, typ, fc, src in SUNPROTECTIONS:
        out += start("SUNPROTECTION", name, 1)
        out += value("TEXT", text, 2)
        out += value("TYPE", typ, 2)
        out += value("DESCRIPTION", "Abminderungsfaktor F_C. Quelle: " + src, 2)
        out += value("B_VALUE", float(fc), 2)
        out += end("SUNPROTECTION", 1)
    return out + "</SUNPROTECTIONS>\n"


FILES = {
    "WindowTypes": window_types_file,
    "WindowStates": window_states_file,
    "DoorTypes": door_types_file,
    "SoilMaterials": soil_materials_file,
    "Sunprotections": sunprotections_file,
}


def main(argv):
    base = argv[1] if len(argv) > 1 else os.path.join(ROOT, "data", "system", "config")
    for country in ("D", "A"):
        folder = os.path.join(base, country)
        os.makedirs(folder, exist_ok=True)
        for part, make in FILES.items():
            write(os.path.join(folder, part + ".cfg"), make(country))
        print("%s: %d window types, %d door types, %d window usages, %d door usages" % (
            country, len(windows(country)), len(doors(country)), len(WINDOW_USAGES[country]),
            len(DOOR_USAGES[country])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
