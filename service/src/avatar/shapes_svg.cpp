/*
 * Builds a 100 by 100 SVG avatar from a 32-byte libsodium generic hash of the seed: a background
 * colour from a fixed palette, then three shapes. Each shape takes its colour, position, size,
 * rotation and kind from successive hash bytes. HashReader hands out those bytes in order, so the
 * picture depends only on the seed and on the order of next() calls; reordering the calls changes
 * every picture.
 */
#include "avatar/shapes_svg.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace zephro {

namespace {

constexpr std::array<const char*, 12> palette = {"#5865f2", "#57f287", "#fee75c", "#f47b67",
                                                 "#eb459e", "#ed4245", "#9b59b6", "#1abc9c",
                                                 "#e67e22", "#3498db", "#00bcd4", "#8bc34a"};

class HashReader {
public:
    explicit HashReader(std::string_view seed) {
        crypto_generichash(bytes_.data(), bytes_.size(),
                           reinterpret_cast<const unsigned char*>(seed.data()), seed.size(),
                           nullptr, 0);
    }
    // Each call uses one byte, reduced modulo the argument; a picture reads 1 + 3 × 6 = 19 bytes,
    // fewer than 32, so the index never wraps.
    int next(int modulo) { return bytes_[position_++ % bytes_.size()] % modulo; }

private:
    std::array<unsigned char, 32> bytes_{};
    std::size_t position_ = 0;
};

}  // namespace

std::string shapes_svg(std::string_view seed) {
    HashReader hash(seed);
    const int background = hash.next(static_cast<int>(palette.size()));
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" "
        "height=\"100\"><rect width=\"100\" height=\"100\" fill=\"";
    svg += palette[background];
    svg += "\"/>";
    for (int i = 0; i < 3; ++i) {
        int colour = hash.next(static_cast<int>(palette.size()));
        // A shape never takes the background colour: a clash moves to the next palette entry,
        // wrapping around, so 11 becomes 0.
        if (colour == background) colour = (colour + 1) % static_cast<int>(palette.size());
        // Centres fall in 15..84 and sizes in 18..47.
        const int x = 15 + hash.next(70);
        const int y = 15 + hash.next(70);
        const int size = 18 + hash.next(30);
        const int angle = hash.next(360);
        const std::string transform = " transform=\"rotate(" + std::to_string(angle) + " " +
                                      std::to_string(x) + " " + std::to_string(y) + ")\"";
        const std::string fill =
            std::string(" fill=\"") + palette[colour] + "\" fill-opacity=\"0.9\"";
        // The last byte read for a shape picks its kind; circles get no transform, while squares
        // and triangles rotate about (x, y).
        switch (hash.next(3)) {
            case 0:
                svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
                       "\" r=\"" + std::to_string(size / 2) + "\"" + fill + "/>";
                break;
            case 1:
                // A rounded square centred on (x, y); for example, size 30 at (50, 50) spans
                // 35..65 on both axes.
                svg += "<rect x=\"" + std::to_string(x - size / 2) + "\" y=\"" +
                       std::to_string(y - size / 2) + "\" width=\"" + std::to_string(size) +
                       "\" height=\"" + std::to_string(size) + "\" rx=\"4\"" + fill + transform +
                       "/>";
                break;
            default:
                // A triangle with its apex size/2 above (x, y) and its base size/2 below, reaching
                // size/2 to either side.
                svg += "<polygon points=\"" + std::to_string(x) + "," +
                       std::to_string(y - size / 2) + " " + std::to_string(x + size / 2) + "," +
                       std::to_string(y + size / 2) + " " + std::to_string(x - size / 2) + "," +
                       std::to_string(y + size / 2) + "\"" + fill + transform + "/>";
        }
    }
    svg += "</svg>";
    return svg;
}

}  // namespace zephro
