// A colour as the tests read it back from a picture: red, green and blue,
// each 0 to 255.
#pragma once

#include <ostream>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &other) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
