/*
 * Compares pictures, makes blank ones and writes them to PNG files through Allegro.
 * keep_failure_picture builds on save_png to give each failed check a file of its own.
 */
#include "picture.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool operator==(const Picture &a, const Picture &b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

Picture blank_picture(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(width * height, Rgb{0, 0, 0});
    return picture;
}

bool save_png(const Picture &picture, const std::string &path)
{
    // A memory bitmap needs no display, so a test without an Allegro window can save too. The flag
    // stays set for this thread's later bitmaps.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(picture.width, picture.height);
    if (!bitmap)
        return false;
    ALLEGRO_BITMAP *old_target = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    // One lock around the loop spares a lock for each pixel; it is released before the bitmap is
    // saved.
    al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            Rgb c = picture.at(x, y);
            al_put_pixel(x, y, al_map_rgb(c.r, c.g, c.b));
        }
    al_unlock_bitmap(bitmap);
    al_set_target_bitmap(old_target);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bool saved = al_save_bitmap(path.c_str(), bitmap);
    al_destroy_bitmap(bitmap);
    return saved;
}

std::string keep_failure_picture(const Picture &picture, const std::string &name)
{
    // Atomic, so two threads never share a number; the first picture named "walk" becomes
    // walk-1.png.
    static std::atomic<int> count{0};
    std::string path = std::string(E2E_FAILURE_DIR) + "/" + name + "-" +
                       std::to_string(++count) + ".png";
    if (!save_png(picture, path))
        return "(could not save " + path + ")";
    return path;
}
