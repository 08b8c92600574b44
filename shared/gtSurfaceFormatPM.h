#pragma once

namespace shared {

// Sets the default surface format every OpenGL view of the builder and the scanner uses: a
// compatibility profile (the views draw with the fixed-function pipeline, display lists and
// selection mode), RGBA with 24 colour bits, 16 depth bits, double-buffered. Must run before the
// application object exists; the programs' main() and the test main() both call it.
//
// Every OpenGL context of a program is made and ended on the user-interface thread, one at a
// time. Mesa's software renderer counts the contexts that share objects without a lock: two
// shared contexts made at once on different threads could lose a count, and the shared objects
// were then freed twice when the last context ended (a crash at window close).
void SetDefaultSurfaceFormat();

} // namespace shared
