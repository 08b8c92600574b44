#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Rounding and the real-number text forms the programs write. Everything here ignores the
// C locale: the decimal separator is always '.'.

// Truncates toward zero, then adds one when x is at least the truncated value plus 0.5.
// Positive halves round up (2.5 -> 3); negative values are truncated (-2.5 and -2.7 -> -2).
// NaN gives 0; values beyond the int32 range saturate at its ends.
int32_t RoundHalfUp(double x);

// Nearest integer; an exact half goes to the even neighbour (0.5 -> 0, 1.5 and 2.5 -> 2).
// NaN gives 0; values beyond the int32 range saturate at its ends.
int32_t RoundHalfEven(double x);

// Longest text any formatter below produces, terminating zero not included.
inline constexpr std::size_t kMaxNumberText = 32;

// General format with 8 significant digits, as the export files and the model file's point
// lines use it. With E the decimal exponent of the rounded value (value = 0.d1d2... x 10^E),
// zero and -3 <= E <= 8 give fixed notation without trailing zeros or a trailing point
// (12.5, -0.0003, 7); all other values give the first digit, '.' and the remaining digits if
// any, "E", '-' for a negative exponent and at least three exponent digits (1.5E-005, 2E009).
//
// Rounding works on the shortest decimal text that reads back as the same double, and a
// dropped first digit of 5 or more rounds away from zero; so a value typed as 2.675 prints
// as 2.68 with three digits although its binary value lies just below. "-0" never appears:
// negative zero prints as 0. Non-finite values print as "INF", "-INF" and "NAN".
std::string FormatGeneral8(double value);

// The same general format with 15 significant digits and no minimum exponent width; fixed
// notation holds for -3 <= E <= 15 (up to the digit count, as for the 8-digit form).
std::string FormatGeneral15(double value);

// The same general format with 6 significant digits and at least two exponent digits: the
// text of lengths and of the distance scale in the measuring windows. Fixed notation holds for
// -3 <= E <= 6 (0.0001 <= |v| < 10^6 after rounding): 12.3456, 200, 0.5; all other values are
// scientific: 1.23457E06, 1.5E-05.
std::string FormatGeneral6(double value);

// The same general format with 12 significant digits and at least two exponent digits: the
// coordinates of the scanner's OBJ export. Fixed notation holds for -3 <= E <= 12.
std::string FormatGeneral12(double value);

// The 23-character scientific form of the settings files and the model file's header: a blank
// for a positive value or '-' for a negative one, one digit, '.', 14 digits, "E", the exponent's
// sign and 4 exponent digits (0.5 -> " 5.00000000000000E-0001"). Zero, also negative zero,
// prints as " 0.00000000000000E+0000". Non-finite values print as " INF", "-INF" and " NAN",
// padded on the left with blanks to 23 characters.
std::string FormatScientific23(double value);

// The same three forms written into a caller's buffer of at least kMaxNumberText characters,
// for loops that format millions of numbers. They return the number of characters written
// (no terminating zero).
std::size_t FormatGeneral8To(char* out, double value);

// FormatGeneral8To without its fast path for common magnitudes: the plain definition, kept so
// tests can check that both always agree.
std::size_t FormatGeneral8ReferenceTo(char* out, double value);
std::size_t FormatGeneral15To(char* out, double value);
std::size_t FormatGeneral6To(char* out, double value);
std::size_t FormatGeneral12To(char* out, double value);
std::size_t FormatScientific23To(char* out, double value);

// Plain decimal integer text; returns the characters written (at most 20).
std::size_t FormatIntTo(char* out, int64_t value);

// Reads a real typed by a person: blanks around it are allowed, then an optional sign, digits
// with at most one '.', at least one digit, and an optional exponent ("25.4", "1.", ".5",
// "-3E2"). Any other text, an empty one or a lone "." included, gives false and leaves `value`
// as it was. The decimal separator is always '.'.
bool ParseReal(std::string_view text, double& value);

} // namespace common
