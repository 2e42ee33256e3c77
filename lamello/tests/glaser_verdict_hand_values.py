#!/usr/bin/env python3
"""Hand values for the Glaser verdict table (GlaserVerdictTest.cpp).

Takes the Glaser construction of glaser_hand_values.py (standard climate,
saturation pressure of DIN 4108-3, diffusion factor at a layer's mean
temperature, the mu pair rule) and adds, worked out independently of the
program:

- the inside surface: theta_si = 20 - 30 Rsi / R_total; where ps(theta_si)
  is not above the inside air's vapour pressure 0.5 ps(20) the room's
  surface condenses, and no Glaser amount is given;
- the verdict: no condensate where the amount is 0; not acceptable where
  the evaporation does not exceed it or it is above 1.0 kg/m2; otherwise
  acceptable;
- the wood rule of DIN 4108-3:2001, 4.2.1: a plane on a wood layer raises
  its mass-related moisture by condensate / (rho d), at most 5 % for wood,
  3 % for wood-based materials.

    python3 lamello/tests/glaser_verdict_hand_values.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glaser_hand_values import glaser, ps  # noqa: E402


def dew_point(p):
    lo, hi = -60.0, 60.0
    for _ in range(80):
        mid = (lo + hi) / 2
        if ps(mid) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def verdict(layers, rsi, rse, wood=None):
    """layers as glaser_hand_values.glaser takes them; wood: {layer index:
    (limit %, rho)}. Prints and returns (state, total, evaporation)."""
    R = [d / lam for (_, d, lam, *_rest) in layers]
    theta_si = 20 - 30 * rsi / (rsi + sum(R) + rse)
    pi = 0.5 * ps(20)
    if ps(theta_si) <= pi:
        return 3, 0.0, 0.0, "surface theta_si %.2f dew point %.2f" % (theta_si, dew_point(pi))
    planes, total, evap, used = glaser(layers, rsi=rsi, rse=rse)
    if total <= 0:
        return 1, 0.0, 0.0, "no condensate"
    state = 3 if (evap <= total or total > 1.0) else 2
    notes = ["planes %s" % {k + 1: round(v, 5) for k, v in planes.items()}]
    for k, c in planes.items():
        for j in (k, k + 1):
            if wood and j in wood:
                limit, rho = wood[j]
                mass = rho * layers[j][1]
                pct = c / mass * 100
                notes.append("layer %d: %.4f / %.3f = %.3f %% (limit %d %%)" % (j + 1, c, mass, pct, limit))
                if pct > limit:
                    state = 3
    return state, total, evap, "; ".join(notes)


CASES = [
    ("OSB wall, tiny condensate (Rsi 0.25, Rse 0.08)",
     [("OSB", 0.022, 0.13, 4, 10, 0, 0), ("Folie", 0.001, 0.2, 75000, 75000, 0, 0),
      ("MW", 0.06, 0.035, 2, 5, 0, 0), ("Mauerwerk", 0.115, 0.68, 50, 100, 0, 0)], 0.25, 0.08, None),
    ("plasterboard, retarder sd 2, wool 160, OSB 15 (3 %)",
     [("GK", 0.0125, 0.25, 4, 10, 0, 0), ("Dampfbremse", 0.0002, 0.17, 10000, 10000, 0, 0),
      ("MW", 0.16, 0.035, 1, 1, 0, 0), ("OSB", 0.015, 0.13, 200, 200, 0, 0)], 0.25, 0.04, {3: (3, 600)}),
    ("plasterboard, retarder sd 2, wool 160, softwood 24 (5 %)",
     [("GK", 0.0125, 0.25, 4, 10, 0, 0), ("Dampfbremse", 0.0002, 0.17, 10000, 10000, 0, 0),
      ("MW", 0.16, 0.035, 1, 1, 0, 0), ("Nadelholz", 0.024, 0.13, 50, 50, 0, 0)], 0.25, 0.04, {3: (5, 450)}),
    ("uninsulated concrete 200 with plaster and render",
     [("Gipsputz", 0.015, 0.70, 10, 10, 0, 0), ("Beton", 0.20, 2.0, 80, 130, 0, 0),
      ("KZP", 0.02, 1.0, 15, 35, 0, 0)], 0.25, 0.04, None),
    ("single-leaf brick 240 with plaster and render",
     [("Gipsputz", 0.015, 0.70, 10, 10, 0, 0), ("Vollziegel", 0.24, 0.81, 5, 10, 0, 0),
      ("KZP", 0.02, 1.0, 15, 35, 0, 0)], 0.25, 0.04, None),
]

if __name__ == "__main__":
    for what, layers, rsi, rse, wood in CASES:
        state, total, evap, note = verdict(layers, rsi, rse, wood)
        print("%-58s state %d total %.5f evaporated %.5f  %s" % (what, state, total, evap, note))
    # One wall under the element's Rsi 0.13 and under the method's 0.25.
    wall = [("GK", 0.0125, 0.25, 4, 10, 0, 0), ("MW", 0.10, 0.035, 1, 1, 0, 0),
            ("OSB", 0.015, 0.13, 200, 200, 0, 0)]
    for rsi in (0.13, 0.25):
        planes, total, evap, used = glaser(wall, rsi=rsi, rse=0.04)
        print("GK 12.5 / MW 100 / OSB 15 at Rsi %.2f: total %.5f evaporated %.5f" % (rsi, total, evap))
