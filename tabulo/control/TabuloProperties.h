// The seventeen stored properties of the list control, in the order they
// are written to and read from the host's property bag:
// X(name, dispatch type, member type, default).
#pragma once

#define TABULO_STORED_PROPERTIES(X)        \
  X(EditRow, BOOL, TRUE)                   \
  X(HGrid, BOOL, TRUE)                     \
  X(VGrid, BOOL, TRUE)                     \
  X(GSType, LONG, 0)                       \
  X(ShowSelAlways, BOOL, TRUE)             \
  X(ReadOnly, BOOL, FALSE)                 \
  X(SingleSelect, BOOL, FALSE)             \
  X(NoHeader, BOOL, FALSE)                 \
  X(AllowColumnRemoval, BOOL, FALSE)       \
  X(ButtonBar, BOOL, TRUE)                 \
  X(ButtonNew, BOOL, TRUE)                 \
  X(ButtonDelete, BOOL, TRUE)              \
  X(ButtonCopy, BOOL, FALSE)               \
  X(ButtonUp, BOOL, TRUE)                  \
  X(ButtonDown, BOOL, TRUE)                \
  X(VScrollBar, BOOL, TRUE)                \
  X(HScrollBar, BOOL, TRUE)
