// Packs the program icon for Windows: reads the 48, 32 and 16 pixel artwork
// and writes an .ico with nine images, each size at 4, 8 and 24 bits per
// pixel (in that order, which the resource compiler keeps as image ids 1 to
// 9), every one an uncompressed DIB with its AND mask.
//
//   pack_ico OUT.ico ART-48.png ART-32.png ART-16.png
//
// The quantising is our own and has no randomness, so the same artwork
// always gives the same bytes and the committed icon can be checked.

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// The defaulted ordering compares r, then g, then b. Palette256 relies on it to bring equal
// colours together, and MedianCut to break ties.
struct tcRgb {
    int r, g, b;
    bool operator==(const tcRgb&) const = default;
    auto operator<=>(const tcRgb&) const = default;
};

using tcPalette = std::vector<tcRgb>;

// Both vectors are parallel and hold size * size entries; pixel (x, y) is at index y * size + x.
struct tcArt {
    int size;
    std::vector<tcRgb> colours; // top row first
    std::vector<bool> opaque;
};

// main encodes the images with this list as its outer loop and later finds an image's depth again
// by dividing its index, so the order here decides the order in the file.
constexpr int DEPTHS[] = {4, 8, 24};

// The sixteen colours every Windows display has.
const tcPalette VGA_PALETTE = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Squared distance is enough for comparing. Its maximum, 3 * 255 * 255 = 195075, fits easily in an
// int.
int Distance(const tcRgb& a, const tcRgb& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The strict comparison keeps the lowest index on a tie, so black finds entry 0 and not the black
// padding at the end of a 256-colour palette. The palette needs at least one entry and at most
// 256, or the index would not fit the byte.
std::uint8_t Nearest(const tcPalette& palette, const tcRgb& colour) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < palette.size(); ++i) {
        if (Distance(palette[i], colour) < Distance(palette[best], colour)) {
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Median cut: split the box with the widest channel at its median until
// there are `count` boxes; each box gives its mean colour.
tcPalette MedianCut(std::vector<tcRgb> colours, std::size_t count) {
    std::vector<std::vector<tcRgb>> boxes{std::move(colours)};
    const auto channel = [](const tcRgb& c, int which) {
        return which == 0 ? c.r : which == 1 ? c.g : c.b;
    };
    // Returns the largest spread and puts its channel in `which`; on a tie red goes before green
    // and green before blue. The box must not be empty, because both iterators are dereferenced.
    const auto widest = [&](const std::vector<tcRgb>& box, int& which) {
        int best = -1;
        for (int ch = 0; ch < 3; ++ch) {
            const auto [lo, hi] =
                std::minmax_element(box.begin(), box.end(), [&](auto& a, auto& b) {
                    return channel(a, ch) < channel(b, ch);
                });
            if (channel(*hi, ch) - channel(*lo, ch) > best) {
                best = channel(*hi, ch) - channel(*lo, ch);
                which = ch;
            }
        }
        return best;
    };
    while (boxes.size() < count) {
        std::size_t split = 0;
        int splitChannel = 0, splitWidth = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int which = 0;
            // A box with one pixel counts as width 0 and is never split, so both halves of a split
            // hold at least one pixel and the mean below never divides by zero.
            const int width = boxes[i].size() > 1 ? widest(boxes[i], which) : 0;
            if (width > splitWidth) {
                split = i, splitChannel = which, splitWidth = width;
            }
        }
        // Every box now holds a single colour, so further cuts would only repeat palette entries.
        // The result may then be shorter than `count`.
        if (splitWidth == 0) {
            break;
        }
        auto& box = boxes[split];
        // Falling back to the whole colour makes elements that compare equal identical, so the
        // result does not depend on how std::sort arranges ties.
        std::sort(box.begin(), box.end(), [&](auto& a, auto& b) {
            return channel(a, splitChannel) != channel(b, splitChannel)
                       ? channel(a, splitChannel) < channel(b, splitChannel)
                       : a < b;
        });
        // The upper half takes the odd element: of 5 pixels, 2 stay and 3 move. It is copied out
        // before the resize drops it, and `box` must not be used after the push_back, which may
        // reallocate `boxes`.
        std::vector<tcRgb> upper(box.begin() + static_cast<std::ptrdiff_t>(box.size() / 2),
                                 box.end());
        box.resize(box.size() / 2);
        boxes.push_back(std::move(upper));
    }
    tcPalette palette;
    for (const auto& box : boxes) {
        long r = 0, g = 0, b = 0;
        for (const auto& c : box) {
            r += c.r, g += c.g, b += c.b;
        }
        // Adding n / 2 rounds the mean to the nearest integer: a sum of 7 over 2 pixels gives (7 +
        // 1) / 2 = 4.
        const long n = static_cast<long>(box.size());
        palette.push_back({static_cast<int>((r + n / 2) / n), static_cast<int>((g + n / 2) / n),
                           static_cast<int>((b + n / 2) / n)});
    }
    return palette;
}

// Black first, for the pixels the mask makes transparent; then the image's
// own colours, all of them when they fit.
tcPalette Palette256(const tcArt& art) {
    std::vector<tcRgb> colours;
    for (std::size_t i = 0; i < art.colours.size(); ++i) {
        if (art.opaque[i]) {
            colours.push_back(art.colours[i]);
        }
    }
    tcPalette palette{{0, 0, 0}};
    std::vector<tcRgb> distinct = colours;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The median cut gets the list with its repeats, so that a colour covering many pixels weighs
    // more in the medians and means. The limit is 255 and not 256 because black already holds
    // entry 0.
    const tcPalette own = distinct.size() <= 255 ? distinct : MedianCut(colours, 255);
    palette.insert(palette.end(), own.begin(), own.end());
    // EncodeImage leaves the header's colour count at 0, which readers take as a full table of 256
    // entries, so a short palette has to be padded.
    palette.resize(256, tcRgb{0, 0, 0});
    return palette;
}

// Low byte first, as both file formats want; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// DIB rows are padded to a multiple of 4 bytes. 48 pixels at 4 bits are 192 bits, or 24 bytes; a
// 16-pixel mask row needs only 2 bytes but takes 4.
std::size_t RowBytes(int width, int depth) {
    return (static_cast<std::size_t>(width * depth) + 31) / 32 * 4;
}

// BITMAPINFOHEADER, palette, colour rows and mask rows, both bottom-up.
std::vector<std::uint8_t> EncodeImage(const tcArt& art, int depth) {
    const int n = art.size;
    // At 24 bits the palette stays empty, so the palette loop below writes nothing and the rows
    // follow the header directly.
    const tcPalette palette = depth == 4 ? VGA_PALETTE : depth == 8 ? Palette256(art) : tcPalette{};
    const std::size_t colourRow = RowBytes(n, depth), maskRow = RowBytes(n, 1);
    // Counts colour and mask rows together: for 48 pixels at 4 bits, (24 + 8) * 48 = 1536 bytes.
    const auto sizeImage =
        static_cast<std::uint32_t>((colourRow + maskRow) * static_cast<std::size_t>(n));

    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(n));
    Put32(out, static_cast<std::uint32_t>(2 * n)); // colour rows, then mask rows
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(depth));
    Put32(out, 0); // BI_RGB
    Put32(out, sizeImage);
    // Two resolutions, the number of colours used and the number of important ones. Zero colours
    // used stands for the full table of the depth, 16 or 256 entries, which is what the palette
    // holds.
    for (int i = 0; i < 4; ++i) {
        Put32(out, 0);
    }
    for (const auto& c : palette) {
        // Palette entries are stored blue, green, red, then a reserved zero.
        out.insert(out.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.r), 0});
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(colourRow, 0);
        for (int x = 0; x < n; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * n + x);
            // Transparent pixels must be black: where the mask is set, Windows keeps the screen
            // and XORs the colour onto it, so any other value would show as a tint. Index 0 does
            // the same job in the two palette depths, as both palettes start with black.
            const tcRgb c = art.opaque[i] ? art.colours[i] : tcRgb{0, 0, 0};
            const auto ux = static_cast<std::size_t>(x);
            if (depth == 24) {
                row[3 * ux] = static_cast<std::uint8_t>(c.b);
                row[3 * ux + 1] = static_cast<std::uint8_t>(c.g);
                row[3 * ux + 2] = static_cast<std::uint8_t>(c.r);
            } else if (depth == 8) {
                row[ux] = art.opaque[i] ? Nearest(palette, c) : 0;
            } else {
                const std::uint8_t index = art.opaque[i] ? Nearest(palette, c) : 0;
                // The left pixel of each pair takes the high nibble: indices 9 and 15 give 0x9F.
                // Indices stay below 16 here because the palette is the VGA one.
                row[ux / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRow, 0);
        for (int x = 0; x < n; ++x) {
            if (!art.opaque[static_cast<std::size_t>(y * n + x)]) {
                // A set bit means transparent, and the leftmost pixel has the highest bit: x = 10
                // sets 0x20 in byte 1.
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Appends to `art`, so the caller must pass an empty one. Pixels are stored top row first, the
// order EncodeImage expects.
bool ReadArt(const char* path, tcArt& art) {
    const QImage image =
        QImage(QString::fromLocal8Bit(path)).convertToFormat(QImage::Format_ARGB32);
    // Converting a null image gives a null image again, so this one check also catches a file that
    // could not be loaded.
    if (image.isNull() || image.width() != image.height()) {
        std::fprintf(stderr, "pack_ico: %s: not a readable square image\n", path);
        return false;
    }
    art.size = image.width();
    for (int y = 0; y < art.size; ++y) {
        for (int x = 0; x < art.size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            art.colours.push_back({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // The mask has one bit per pixel, so partial alpha is cut at the middle: 127 becomes
            // transparent, 128 opaque.
            art.opaque.push_back(qAlpha(pixel) >= 128);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pack_ico OUT.ico ART-48.png ART-32.png ART-16.png\n");
        return 2;
    }
    std::array<tcArt, 3> arts;
    constexpr int SIZES[] = {48, 32, 16};
    for (std::size_t i = 0; i < arts.size(); ++i) {
        if (!ReadArt(argv[i + 2], arts[i])) {
            return 1;
        }
        // The sizes are checked against the argument order, because the order of the images in the
        // icon follows it.
        if (arts[i].size != SIZES[i]) {
            std::fprintf(stderr, "pack_ico: %s is %d pixels wide, not %d\n", argv[i + 2],
                         arts[i].size, SIZES[i]);
            return 1;
        }
    }

    std::vector<std::vector<std::uint8_t>> images;
    // Image i therefore has depth i / 3 and artwork i % 3, which the directory loop below relies
    // on.
    for (const int depth : DEPTHS) {
        for (const auto& art : arts) {
            images.push_back(EncodeImage(art, depth));
        }
    }
    std::vector<std::uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1); // an icon, not a cursor
    Put16(ico, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte directory entry per image: 6 + 16
    // * 9 = 150.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // For example, i = 5 is DEPTHS[1], 8 bits, with artwork 2, the 16-pixel one.
        const int depth = DEPTHS[i / arts.size()];
        ico.push_back(static_cast<std::uint8_t>(arts[i % arts.size()].size));
        // The height here is that of the visible icon, unlike the doubled height in the DIB
        // header.
        ico.push_back(static_cast<std::uint8_t>(arts[i % arts.size()].size));
        // The colour count is a single byte and cannot hold 256, so 0 stands for 256 colours or
        // more.
        ico.push_back(depth == 4 ? 16 : 0);
        ico.push_back(0);
        Put16(ico, 1);
        Put16(ico, static_cast<unsigned>(depth));
        Put32(ico, static_cast<std::uint32_t>(images[i].size()));
        Put32(ico, offset);
        // This holds only while the images are appended below in the same order and without gaps.
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        ico.insert(ico.end(), image.begin(), image.end());
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    // Flushing brings out write errors that buffering would hide until the destructor. A file that
    // failed to open ends up here too, since the stream is already in a failed state.
    if (!out.flush()) {
        std::fprintf(stderr, "pack_ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
