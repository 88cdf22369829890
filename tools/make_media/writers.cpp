// Turning a canvas into files: PNG and BMP through Allegro's image addon,
// and the Windows .ico written byte by byte, as Allegro cannot write one;
// and a sound into a WAV file, byte by byte too, so that no library's
// choices can change it.

#include "make_media.h"

#include <cstdio>
#include <vector>

static unsigned char to_byte(float v)
{
    return (unsigned char)std::lround(clamp01(v) * 255);
}

// Straight-alpha RGBA bytes for a pixel; fully transparent pixels are zeroed
// so that invisible colour never changes the files.
static void pixel_bytes(const Canvas &c, int x, int y, unsigned char out[4])
{
    Rgba p = c.px[(size_t)y * c.w + x];
    out[3] = to_byte(p.a);
    if (out[3] == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = to_byte(p.r / p.a);
    out[1] = to_byte(p.g / p.a);
    out[2] = to_byte(p.b / p.a);
}

// A pixel the .ico's AND mask marks as transparent.
static bool see_through(const Canvas &c, int x, int y)
{
    unsigned char b[4];
    pixel_bytes(c, x, y, b);
    return b[3] < 128;
}

static ALLEGRO_BITMAP *to_bitmap(const Canvas &c)
{
    ALLEGRO_BITMAP *bmp = al_create_bitmap(c.w, c.h);
    if (!bmp)
        return nullptr;
    al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY);
    ALLEGRO_BITMAP *old = al_get_target_bitmap();
    al_set_target_bitmap(bmp);
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            unsigned char b[4];
            pixel_bytes(c, x, y, b);
            al_put_pixel(x, y, al_map_rgba(b[0], b[1], b[2], b[3]));
        }
    }
    al_set_target_bitmap(old);
    al_unlock_bitmap(bmp);
    return bmp;
}

bool save(ALLEGRO_BITMAP *bmp, const std::string &path)
{
    bool ok = bmp && al_save_bitmap(path.c_str(), bmp);
    if (!ok)
        std::fprintf(stderr, "make_media: cannot write %s\n", path.c_str());
    al_destroy_bitmap(bmp);
    return ok;
}

bool save_canvas(const Canvas &c, const std::string &path)
{
    return save(to_bitmap(c), path);
}

static bool write_bytes(const std::vector<unsigned char> &out, const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "make_media: cannot write %s\n", path.c_str());
    return ok;
}

// The .ico carries one 32-bit DIB: BGRA rows bottom-up, then the 1-bit AND
// mask (set where transparent) with rows padded to 32 bits.
bool save_ico(const Canvas &c, const std::string &path)
{
    std::vector<unsigned char> out;
    auto u16 = [&](unsigned v) { out.push_back(v & 0xff); out.push_back((v >> 8) & 0xff); };
    auto u32 = [&](unsigned v) { u16(v & 0xffff); u16(v >> 16); };
    unsigned mask_row = ((c.w + 31) / 32) * 4;
    unsigned image_bytes = 40 + c.w * c.h * 4 + mask_row * c.h;

    u16(0), u16(1), u16(1);                   // ICONDIR: reserved, icon, one image
    out.push_back((unsigned char)c.w);        // ICONDIRENTRY
    out.push_back((unsigned char)c.h);
    out.push_back(0), out.push_back(0);       // no palette, reserved
    u16(1), u16(32), u32(image_bytes), u32(6 + 16);
    u32(40), u32(c.w), u32(c.h * 2);          // BITMAPINFOHEADER, height covers the mask
    u16(1), u16(32), u32(0), u32(c.w * c.h * 4 + mask_row * c.h);
    u32(0), u32(0), u32(0), u32(0);
    for (int y = c.h - 1; y >= 0; y--) {
        for (int x = 0; x < c.w; x++) {
            unsigned char b[4];
            pixel_bytes(c, x, y, b);
            out.push_back(b[2]), out.push_back(b[1]), out.push_back(b[0]), out.push_back(b[3]);
        }
    }
    // Each mask byte is put together on its own and appended, bits past the
    // right edge left clear.  No scratch row per line: GCC 14 lost track of
    // such a row's start and took its delete for one inside the block.
    for (int y = c.h - 1; y >= 0; y--) {
        for (unsigned i = 0; i < mask_row; i++) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; bit++) {
                int x = (int)i * 8 + bit;
                if (x < c.w && see_through(c, x, y))
                    bits |= (unsigned char)(0x80 >> bit);
            }
            out.push_back(bits);
        }
    }
    return write_bytes(out, path);
}

// 16-bit PCM, mono, little-endian, as every WAV reader takes it.
bool save_wav(const Sound &sound, const std::string &path)
{
    std::vector<unsigned char> out;
    auto u16 = [&](unsigned v) { out.push_back(v & 0xff); out.push_back((v >> 8) & 0xff); };
    auto u32 = [&](unsigned v) { u16(v & 0xffff); u16(v >> 16); };
    auto tag = [&](const char *four) { out.insert(out.end(), four, four + 4); };
    unsigned data_bytes = (unsigned)sound.samples.size() * 2;

    tag("RIFF"), u32(36 + data_bytes), tag("WAVE");
    tag("fmt "), u32(16), u16(1), u16(1);          // PCM, one channel
    u32(SOUND_RATE), u32(SOUND_RATE * 2), u16(2), u16(16);
    tag("data"), u32(data_bytes);
    for (float sample : sound.samples) {
        long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, sample)) * 32767);
        u16((unsigned)(v & 0xffff));
    }
    return write_bytes(out, path);
}
