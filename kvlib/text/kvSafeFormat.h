#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// One argument of a checked format: an integer, a floating-point number or a text.
class kvFormatArg {
  public:
    enum Kind { INTEGER, REAL, TEXT };

    kvFormatArg(int value) : _kind(INTEGER), _integer(value) {}
    kvFormatArg(long value) : _kind(INTEGER), _integer(value) {}
    kvFormatArg(long long value) : _kind(INTEGER), _integer(value) {}
    kvFormatArg(unsigned value) : _kind(INTEGER), _integer(value) {}
    kvFormatArg(double value) : _kind(REAL), _real(value) {}
    kvFormatArg(float value) : _kind(REAL), _real(value) {}
    kvFormatArg(const char* value) : _kind(TEXT), _text(value ? value : "") {}
    kvFormatArg(std::string value) : _kind(TEXT), _text(std::move(value)) {}

    Kind GetKind() const { return _kind; }
    long long GetInteger() const { return _integer; }
    double GetReal() const { return _real; }
    const std::string& GetText() const { return _text; }

  private:
    Kind _kind;
    long long _integer = 0;
    double _real = 0;
    std::string _text;
};

// printf-style formatting of a format that comes from data (a translation), against arguments
// whose types the caller knows. A conversion is substituted only when it is well formed and its
// argument exists with the matching type (d i u x X o c for integers, f F e E g G for reals, s
// for texts); "%%" gives "%"; positional "%2$s" forms are understood. A sequential conversion
// takes the next argument only when it is substituted. Anything else (a stray
// "%", "%n", a type mismatch, a missing argument, a width or precision above MAX_WIDTH) stays in
// the result as literal text, so a faulty translation shows up instead of doing harm.
class kvSafeFormat {
  public:
    static constexpr int MAX_WIDTH = 64;

    static std::string Format(const std::string& format, std::initializer_list<kvFormatArg> args);
};
