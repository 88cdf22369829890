#include "program/media.h"

#include <cstdio>

#include <allegro5/allegro_image.h>

#include "match/match.h"

// The texts on screen use the codes from space (32) up to the Polish 'ż'
// (380, in "się rozeszły" of a game over the network), the highest in the
// texts; the game's font holds Latin Extended-A to its end (383).
constexpr int FONT_FIRST_CODE = 32;
constexpr int FONT_LAST_CODE = 0x17C;

// Every message about a file names it as opened and the folder it was
// looked for in: the paths are relative to the folder the game was started
// from, which is the usual reason for a file to be missing.
static void report_file(const char *prefix, const char *what, const char *path,
                        const char *problem, const char *advice)
{
    char *cwd = al_get_current_directory();
    fprintf(stderr, "dromelka: %s%s \"%s\" %s (working folder %s); %s\n", prefix, what, path,
            problem, cwd ? cwd : "unknown", advice);
    al_free(cwd);
}

static const char *NOT_AN_IMAGE = "is not a readable image";
static const char *NOT_A_SOUND = "is not a readable sound";

// Why a file did not load: it is missing, or it is there but unreadable.
static const char *why_not_loaded(const char *path, const char *unreadable)
{
    return al_filename_exists(path) ? unreadable : "was not found";
}

static const char *START_HINT = "start the game from the folder that holds \"media\"";

static ALLEGRO_BITMAP *load_required_bitmap(const char *what, const char *path, int min_width,
                                            int min_height)
{
    ALLEGRO_BITMAP *bitmap = al_load_bitmap(path);
    if (!bitmap) {
        report_file("", what, path, why_not_loaded(path, NOT_AN_IMAGE), START_HINT);
        return NULL;
    }
    int width = al_get_bitmap_width(bitmap);
    int height = al_get_bitmap_height(bitmap);
    if (width < min_width || height < min_height) {
        char found[64], needed[64];
        snprintf(found, sizeof found, "is %dx%d pixels", width, height);
        snprintf(needed, sizeof needed, "it needs at least %dx%d", min_width, min_height);
        report_file("", what, path, found, needed);
        al_destroy_bitmap(bitmap);
        return NULL;
    }
    return bitmap;
}

static ALLEGRO_BITMAP *load_optional_bitmap(const char *what, const char *path,
                                            const char *consequence)
{
    ALLEGRO_BITMAP *bitmap = al_load_bitmap(path);
    if (!bitmap)
        report_file("warning: ", what, path, why_not_loaded(path, NOT_AN_IMAGE), consequence);
    return bitmap;
}

// Fonts made from an image hold one range of codes; others may hold a few.
constexpr int MAX_FONT_RANGES = 16;

static bool ranges_cover(const int *ranges, int count, int first, int last)
{
    for (int code = first; code <= last; code++) {
        bool found = false;
        for (int i = 0; i < count && !found; i++)
            found = code >= ranges[2 * i] && code <= ranges[2 * i + 1];
        if (!found)
            return false;
    }
    return true;
}

static ALLEGRO_FONT *load_font(const char *path)
{
    ALLEGRO_FONT *font = al_load_font(path, 0, 0);
    if (!font) {
        report_file("", "the font", path, why_not_loaded(path, NOT_AN_IMAGE), START_HINT);
        return NULL;
    }
    int ranges[2 * MAX_FONT_RANGES];
    int count = al_get_font_ranges(font, MAX_FONT_RANGES, ranges);
    if (count > MAX_FONT_RANGES)
        count = MAX_FONT_RANGES;
    if (!ranges_cover(ranges, count, FONT_FIRST_CODE, FONT_LAST_CODE)) {
        char found[32 + 24 * MAX_FONT_RANGES] = "has no glyphs";
        for (int i = 0, used = 0; i < count; i++)
            used += snprintf(found + used, sizeof found - used, "%s%d to %d",
                             i ? ", " : "has glyphs for the codes ", ranges[2 * i],
                             ranges[2 * i + 1]);
        char needed[64];
        snprintf(needed, sizeof needed, "it needs glyphs for the codes %d to %d",
                 FONT_FIRST_CODE, FONT_LAST_CODE);
        report_file("", "the font", path, found, needed);
        al_destroy_font(font);
        return NULL;
    }
    return font;
}

struct SoundFile {
    ALLEGRO_SAMPLE **sound;
    const char *what;
    const char *path;
};

// Stops at the first that does not load, as the pictures do, so that the
// player reads one line.
static bool load_sounds(Sounds *sounds)
{
    const SoundFile files[] = {
        {&sounds->coin[RIGHT_SIDE], "the right player's coin sound", "media/moneta_prawy.wav"},
        {&sounds->coin[LEFT_SIDE], "the left player's coin sound", "media/moneta_lewy.wav"},
        {&sounds->end, "the end sound", "media/koniec.wav"},
        {&sounds->new_game, "the new game sound", "media/nowa_gra.wav"},
    };
    for (const SoundFile &file : files) {
        *file.sound = load_sound(file.path);
        if (!*file.sound) {
            report_file("", file.what, file.path, why_not_loaded(file.path, NOT_A_SOUND),
                        START_HINT);
            return false;
        }
    }
    return true;
}

bool load_media(ALLEGRO_DISPLAY *display, Media *media, bool with_sounds)
{
    media->pictures.font = load_font("media/courier_16.png");
    if (!media->pictures.font)
        return false;
    media->cursor_bitmap = load_optional_bitmap("the cursor picture", "media/kursor.png",
                                                "keeping the system's pointer");
    media->icon_bitmap = load_optional_bitmap("the icon picture", "media/ikona.bmp",
                                              "keeping the default window icon");
    media->pictures.tile_sheet = load_required_bitmap("the tile sheet", "media/kafelki.png",
                                             3 * TILE_SIZE, TILE_SIZE);
    if (!media->pictures.tile_sheet)
        return false;
    // Each player gets a bitmap of its own, loaded from the same strip.
    media->pictures.right_sprite = load_required_bitmap("the sprite strip", "media/ono.png",
                                               ANIM_FRAMES * TILE_SIZE, TILE_SIZE);
    if (!media->pictures.right_sprite)
        return false;
    media->pictures.left_sprite = load_required_bitmap("the sprite strip", "media/ono.png",
                                              ANIM_FRAMES * TILE_SIZE, TILE_SIZE);
    if (!media->pictures.left_sprite)
        return false;
    if (with_sounds && !load_sounds(&media->sounds))
        return false;

    if (media->icon_bitmap)
        al_set_display_icon(display, media->icon_bitmap);
    if (media->cursor_bitmap) {
        media->cursor = al_create_mouse_cursor(media->cursor_bitmap, 0, 0);
        if (!media->cursor) {
            char problem[96];
            snprintf(problem, sizeof problem, "(%dx%d pixels) makes no cursor on this window system",
                     al_get_bitmap_width(media->cursor_bitmap),
                     al_get_bitmap_height(media->cursor_bitmap));
            report_file("warning: ", "the cursor picture", "media/kursor.png", problem,
                        "keeping the system's pointer");
        }
    }
    return true;
}

void release_media(Media *media)
{
    if (media->cursor)
        al_destroy_mouse_cursor(media->cursor);
    if (media->pictures.font)
        al_destroy_font(media->pictures.font);
    ALLEGRO_BITMAP *bitmaps[] = {media->cursor_bitmap, media->icon_bitmap, media->pictures.tile_sheet,
                                 media->pictures.right_sprite, media->pictures.left_sprite};
    for (ALLEGRO_BITMAP *bitmap : bitmaps)
        if (bitmap)
            al_destroy_bitmap(bitmap);
    release_sounds(&media->sounds);
    *media = Media{};
}
