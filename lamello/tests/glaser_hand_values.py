#!/usr/bin/env python3
"""Hand values for the Glaser check's table test (GlaserFactorChoiceTest.cpp).

Worked out independently of the program: the standard climate of DIN 4108-3
(condensation 20 degC / 50 % inside, -10 degC / 80 % outside, 1440 h;
evaporation 12 degC / 70 % on both sides, 2160 h), the saturation pressure
of DIN 4108-3

    ps = 288.68 (1.098 + t/100)^8.02    for t >= 0
    ps = 4.689 (1.486 + t/100)^12.3     for t < 0,

Z = mu d N with the diffusion factor N(T) at a layer's mean temperature (the
check's own, about 1.5e6 m h Pa/kg), and the classic construction: from the
inside air the steepest line down to any face's saturation point or to the
outside air; a face it ends on is a condensation plane, and the line goes on
from there. Of a mu pair the less favourable value counts: for each
candidate plane k the lower value for every layer up to and including the
one whose outside face is k, the upper beyond it; a choice counts where k
is then really the first plane; the choice with the most condensate is
taken; where none counts there is no condensate.

    python3 lamello/tests/glaser_hand_values.py

prints each case's planes, condensate and evaporation. The shipped walls
are read from tools/catalogues/wallcatalogues.py (the values the catalogues
are written from).
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "catalogues"))


def ps(t):
    if t >= 0:
        return 288.68 * (1.098 + t / 100) ** 8.02
    return 4.689 * (1.486 + t / 100) ** 12.3


def n_factor(t_mean):
    T = t_mean + 273.15
    return 462 * T / (0.08033122131754257 * (T / 273.15) ** 1.81)


AIR = 6


def glaser(layers, rsi=0.25, rse=0.04, roof=False):
    """layers: (name, d in m, lambda, mu1, mu2, sd or 0, kind) inside first.
    Returns (planes {layer index: kg/m2}, total, evaporated, mu used)."""
    ti, te, phii, phie, hours = 20.0, -10.0, 0.5, 0.8, 1440
    R = []
    for name, d, lam, m1, m2, sd, kind in layers:
        if kind == AIR:
            R.append(1 / (max(1.25, lam / d) + 4.172727272727272))
        else:
            R.append(d / lam if lam > 0 else 0.0)
    rall = [rsi] + R + [rse]
    q = (ti - te) / sum(rall)
    # Face temperatures: face j is the outside face of layer j (0-based)
    t = [ti - q * rsi]
    for r in R:
        t.append(t[-1] - q * r)
    faces_t = t[1:]
    pi, pe = phii * ps(ti), phie * ps(te)

    def run(k):
        # mu of layer j: lower for j <= k, upper beyond
        Z, used = [], []
        for j, (name, d, lam, m1, m2, sd, kind) in enumerate(layers):
            tm = (t[j] + t[j + 1]) / 2
            if sd > 0 and m1 == 0:
                Z.append(sd * n_factor(tm))
                used.append(0)
                continue
            lo, hi = min(m1, m2 or m1), max(m1, m2 or m1)
            mu = lo if j <= k else hi
            used.append(mu)
            Z.append(mu * d * n_factor(tm))
        x = [0.0]
        for z in Z:
            x.append(x[-1] + z)
        ztot = x[-1]
        # points: inside air, each face but the outermost, outside air
        pts = [(0.0, pi, None)] + [(x[j + 1], ps(faces_t[j]), j) for j in range(len(layers) - 1)] + [(ztot, pe, None)]
        # steepest descent from the current point
        cur = 0
        chain = [0]
        while cur != len(pts) - 1:
            best, slope = None, None
            for m in range(cur + 1, len(pts)):
                dx = pts[m][0] - pts[cur][0]
                if dx <= 0:
                    continue
                s = (pts[m][1] - pts[cur][1]) / dx
                if slope is None or s < slope - 1e-15 or (abs(s - slope) <= 1e-15):
                    best, slope = m, s
            cur = best
            chain.append(cur)
        planes = {}
        for a, b, c in zip(chain, chain[1:], chain[2:]):
            P = pts[b]
            gin = (pts[a][1] - P[1]) / (P[0] - pts[a][0])
            gout = (P[1] - pts[c][1]) / (pts[c][0] - P[0])
            planes[P[2]] = (gin - gout) * hours
        evap = 0.0
        if planes:
            first, last = min(planes), max(planes)
            zin, zout = x[first + 1], ztot - x[last + 1]
            drive = ps(12) - 0.7 * ps(12)
            evap = (drive / zin + drive / zout) * 2160
        return planes, evap, used

    best = None
    for k in range(len(layers)):
        planes, evap, used = run(k)
        if planes and min(planes) == k:
            total = sum(planes.values())
            if best is None or total > best[1]:
                best = (planes, total, evap, used, k)
    if best is None:
        planes, evap, used = run(len(layers) - 1)
        return {}, 0.0, 0.0, used
    return best[0], best[1], best[2], best[3]


def shipped(country, name):
    import wallcatalogues as wc
    for s in wc.structures(country):
        if s[0] == name:
            out = []
            for key, dcm in s[3]:
                m = wc.MAT[key]
                d = dcm * 0.01
                if m.sd:
                    out.append((m.name_d, d, m.lam, m.sd / d, m.sd / d, 0, m.display))
                else:
                    out.append((m.name_d, d, m.lam, m.mue, m.mue2, 0, m.display))
            return out, s
    raise KeyError(name)


def show(what, layers, **kw):
    planes, total, evap, used = glaser(layers, **kw)
    print("%-55s planes %s total %.5f evaporated %.5f mu %s" %
          (what, {k + 1: round(v, 5) for k, v in planes.items()}, total, evap, used))


if __name__ == "__main__":
    show("calcium-silicate ETICS", [("KS", 0.175, 0.99, 5, 25, 0, 0), ("EPS", 0.14, 0.035, 20, 100, 0, 0),
                                     ("Putz", 0.01, 1.0, 15, 35, 0, 0)])
    show("retarder sd 15 m, inside insulation", [("GK", 0.0125, 0.25, 4, 10, 0, 0),
                                                 ("Dampfbremse", 0.0002, 0.17, 75000, 75000, 0, 0),
                                                 ("MW", 0.10, 0.035, 1, 1, 0, 0), ("Vollziegel", 0.24, 0.81, 5, 10, 0, 0),
                                                 ("KZP", 0.02, 1.0, 15, 35, 0, 0)])
    show("inside insulation EPS 20/100", [("GK", 0.0125, 0.25, 10, 10, 0, 0), ("EPS", 0.04, 0.035, 20, 100, 0, 0),
                                          ("VZ", 0.24, 0.81, 10, 10, 0, 0), ("KZP", 0.02, 1.0, 15, 35, 0, 0)])
    for country in ("D", "A"):
        import wallcatalogues as wc
        for s in wc.structures(country):
            if not s[1].startswith("Außenwände"):
                continue
            for rsi in (0.13,):
                layers, _ = shipped(country, s[0])
                show("%s %s Rsi %.2f" % (country, s[0], rsi), layers, rsi=rsi)
                for sub in s[4]:
                    sl = []
                    for key, dcm in sub[2]:
                        m = wc.MAT[key]
                        d = dcm * 0.01
                        sl.append((m.name_d, d, m.lam, m.sd / d if m.sd else m.mue, m.sd / d if m.sd else m.mue2, 0,
                                   m.display))
                    show("   section %s" % sub[0], sl, rsi=rsi)
