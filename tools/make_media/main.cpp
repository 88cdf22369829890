// Generates Dromelka's media (tile sheet, player sprite strip, bitmap font,
// mouse pointer, window icon, sounds) so that every file in media/ can be
// rebuilt from the files beside this one.
//
// Usage: make_media [OUT_DIR] [--icons DIR]
//   OUT_DIR defaults to "media".  --icons also writes the desktop icon at
//   several sizes plus a one-image .ico for packaging.

#include "make_media.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <filesystem>

static bool write_icons(const std::string &dir)
{
    std::error_code err;
    std::filesystem::create_directories(dir, err);
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256})
        ok = save_canvas(draw_icon(size, false), dir + "/" + std::to_string(size) + ".png") && ok;
    return save_ico(draw_icon(ICON_SIZE, false), dir + "/ikona.ico") && ok;
}

static bool write_media(const std::string &dir)
{
    std::error_code err;
    std::filesystem::create_directories(dir, err);
    bool ok = save_canvas(draw_tile_sheet(), dir + "/kafelki.png");
    ok = save_canvas(draw_sprite_strip(), dir + "/ono.png") && ok;
    ok = save(draw_font_sheet(), dir + "/courier_16.png") && ok;
    ok = save_canvas(draw_pointer(), dir + "/kursor.png") && ok;
    ok = save_canvas(draw_icon(ICON_SIZE, true), dir + "/ikona.bmp") && ok;
    ok = save_wav(make_coin_sound(true), dir + "/moneta_prawy.wav") && ok;
    ok = save_wav(make_coin_sound(false), dir + "/moneta_lewy.wav") && ok;
    ok = save_wav(make_end_sound(), dir + "/koniec.wav") && ok;
    return save_wav(make_new_game_sound(), dir + "/nowa_gra.wav") && ok;
}

int main(int argc, char **argv)
{
    std::string out_dir = "media", icon_dir;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--icons" && i + 1 < argc) {
            icon_dir = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            out_dir = arg;
        } else {
            std::fprintf(stderr, "usage: make_media [OUT_DIR] [--icons DIR]\n");
            return 2;
        }
    }
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon()) {
        std::fprintf(stderr, "make_media: cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    bool ok = write_media(out_dir);
    if (!icon_dir.empty())
        ok = write_icons(icon_dir) && ok;
    return ok ? 0 : 1;
}
