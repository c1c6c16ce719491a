#pragma once

// Included first in every file of the web build. Emscripten's C++ library (Debian's, 3.1.6) has
// std::from_chars and std::to_chars for integers only; this gives the floating-point overloads the
// sources use under the same names, so the sources stay as they are. strtod in the C locale reads the same
// numbers the desktop does.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quarn_compat {

template <class T> std::from_chars_result fromCharsFloat(const char* first, const char* last, T& value) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    long double parsed = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {stop, std::errc()};
}

inline std::from_chars_result from_chars(const char* first, const char* last, float& value,
                                         std::chars_format = std::chars_format::general) {
    return fromCharsFloat(first, last, value);
}
inline std::from_chars_result from_chars(const char* first, const char* last, double& value,
                                         std::chars_format = std::chars_format::general) {
    return fromCharsFloat(first, last, value);
}
// The floating-point to_chars with a precision (the page's C locale is always "C": printf agrees).
inline std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format,
                                     int precision) {
    const char* pattern = format == std::chars_format::fixed        ? "%.*f"
                          : format == std::chars_format::scientific ? "%.*e"
                                                                    : "%.*g";
    int n = std::snprintf(first, static_cast<size_t>(last - first), pattern, precision, value);
    if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
}

} // namespace quarn_compat

namespace std {
using quarn_compat::from_chars;
using quarn_compat::to_chars;
} // namespace std
