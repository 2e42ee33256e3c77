// A window's layout as a person looking at it would judge it, for every GUI
// test: each visible label, push button, check box, radio button and group
// box title shows its whole text in the widget's font; no two visible
// sibling widgets overlap (a group box or plain frame drawn around a
// sibling it wholly holds is meant to; so are the pages of a stacked widget
// and the inner parts of scroll areas, combo boxes, spin boxes, tab bars,
// item views, lists with scroll bars of their own and other composite
// widgets, which are not looked into); and every visible child lies inside
// its parent.
//
// Item views and tab bars elide by design and are not looked into; a label
// meant to elide says so with the dynamic property "elides" set to true.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The faults at the window's current size, one line each naming the widget
// (class, object name, text) and what is wrong.
std::vector<std::string> LayoutFaults(QWidget& window);

// The faults at the window's default size (the size it has when shown) and
// at the smallest size it allows (its minimum size, else its minimum size
// hint); a resizable dialog or main window without a smallest size is a
// fault of its own.
// The window is shown for the check and gets its size back afterwards.
std::vector<std::string> LayoutFaultsAtSizes(QWidget& window);

// For EXPECT_TRUE: success when LayoutFaultsAtSizes finds nothing, else
// the faults as the message.
::testing::AssertionResult LooksRight(QWidget& window);

}  // namespace testsupport
