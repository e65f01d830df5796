#pragma once
// The framework's colour: red, green and blue bytes and an alpha byte that counts
// transparency (0 opaque, 255 invisible), the opposite of QColor's alpha.
#include <QColor>
#include <algorithm>
#include <cstdint>

namespace fw {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;  // transparency: 0 opaque, 255 invisible

    QColor toQColor() const { return QColor(red, green, blue, 255 - alpha); }
    static Color fromQColor(const QColor& color);

    friend bool operator==(const Color&, const Color&) = default;
};

inline Color RGB(int red, int green, int blue, int alpha = 0)
{
    const auto byte = [](int value) { return std::uint8_t(std::clamp(value, 0, 255)); };
    return Color{byte(red), byte(green), byte(blue), byte(alpha)};
}

inline Color Color::fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue(), 255 - rgb.alpha());
}

}
