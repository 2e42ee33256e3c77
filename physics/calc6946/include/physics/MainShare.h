// The share of a component's main section: what its other sections leave.
//
// Every place that gives the main section (the main layer) its share of the
// area decides by this one function: the layer pages and the structure
// dialog when they set the main page's share, the element list, the
// structure lists' check, the reports, and the catalogue server and the
// data model when they compute from a stored component. The other sections'
// shares are taken from 1 in turn; what is left is the main share, and a
// rest not above kShareTolerance is 0: shares that add up to 100 % leave a
// binary rounding rest (1 − 0.7 − 0.2 − 0.1 is 2.8e-17), which is no
// section, and shares above 100 % leave a negative one. A share that is
// not a number leaves no main share either.
//
// Header only and the same for both builds of the calculator (the main
// program's and the catalogue server's): one definition, whichever build a
// program links.
#pragma once

#include <initializer_list>
#include <span>

namespace physics {

// Fractions of the area (0.12 for 12 %).
inline constexpr double kShareTolerance = 1e-9;

constexpr double MainShare(std::span<const double> otherShares) {
  double main = 1.0;
  for (const double share : otherShares) main -= share;
  return main > kShareTolerance ? main : 0.0;
}

constexpr double MainShare(std::initializer_list<double> otherShares) {
  return MainShare(std::span<const double>(otherShares.begin(), otherShares.size()));
}

}  // namespace physics
