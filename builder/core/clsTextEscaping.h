#pragma once

#include <string>
#include <string_view>

namespace builder {

// Turns file names, which on Linux may hold any byte but '/' and NUL, into text that keeps an
// export file well formed wherever a name goes into it: inside a quoted string, an XML element,
// a URI or a comment line. All functions work on bytes; UTF-8 passes through unless a function
// says otherwise.

// Percent-encodes every byte outside the URI's unreserved characters (letters, digits, '-', '.',
// '_', '~'), so the result is one relative URI path segment in plain ASCII that names the same
// file: "my cup#1.jpg" -> "my%20cup%231.jpg", UTF-8 "é" -> "%C3%A9".
std::string PercentEncodeUriSegment(std::string_view bytes);

// Replaces '&', '<', '>', '"' and '\'' by their entity references, for XML text and attribute
// values. Control characters are not valid XML even as references; pass only text without them
// (a percent-encoded URI, a fixed text).
std::string EscapeXmlText(std::string_view text);

// The body of a VRML string: a backslash before '"' and '\'. VRML strings know no other escape,
// so control characters, which would break the line, become '?'.
std::string EscapeVrmlString(std::string_view text);

// The body of a RIB string: C escapes for '"', '\', newline, carriage return, tab, backspace and
// form feed, and a three-digit octal escape for every other control character.
std::string EscapeRibString(std::string_view text);

// Text that must stay on its own line (a comment, a name at the end of an OBJ or MTL statement):
// control characters, CR and LF among them, become `replacement`. With `requireUtf8`, every byte
// that is not part of a well-formed UTF-8 sequence becomes `replacement` too, for files that
// declare their text UTF-8.
std::string OneLineText(std::string_view text, char replacement, bool requireUtf8);

} // namespace builder
