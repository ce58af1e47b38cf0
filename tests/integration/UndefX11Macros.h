#pragma once

// Xlib defines everyday words as macros: None, Status, Bool, Success,
// BadRequest, KeyPress, FocusIn and more. A test file that includes the X11
// headers includes this header after them, so that the code that follows it
// in the same translation unit (the project's headers, Qt's, and the other
// test files of a unity batch) reads those words as the names they are.
// What the X11 tests use themselves stays defined: True, False, CurrentTime,
// NoSymbol and the XK_ key symbols.

#undef Absolute
#undef Always
#undef BadRequest
#undef Below
#undef Bool
#undef Complex
#undef CursorShape
#undef Expose
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef GrayScale
#undef KeyPress
#undef KeyRelease
#undef None
#undef ProtocolVersion
#undef Status
#undef Success
#undef Unsorted
